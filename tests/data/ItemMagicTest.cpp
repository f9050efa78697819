/*
 * Pins how an item turns random draws and added effects into properties, a name, a grade and a
 * magic level. The fixture makes plain swords and rings; a test then either seeds the generator
 * and rolls, or adds effects by hand and calls BuildName or UpdateMagicLevel itself. Rolls share
 * one generator, so an extra draw between GameSrand and the check shifts the results that follow.
 * Passive effects sit in list 0, while damage kinds are kept in two parallel vectors, and names
 * draw on both.
 */
#include "data/Item.h"

#include "data/NameGenerator.h"
#include "platform/core/Random.h"
#include "tests/data/ItemDoubles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

class ItemMagicTest : public ::testing::Test
{
  protected:
    void SetUp() override { GameSrand(1); }

    std::unique_ptr<Item> Sword()
    {
        auto source = MakeTemplate("Short Sword", ItemType::Sword, 100);
        source->damageMin = 3;
        source->damageMax = 7;
        return MakeItem(*source);
    }
    std::unique_ptr<Item> Ring() { return MakeItem(*MakeTemplate("Copper Ring", ItemType::Ring, 150)); }

    // Name, then each passive effect as type:value(+ or -), then each damage kind as kind=amount.
    static std::string Describe(const Item& item)
    {
        std::string text = item.fullName + " |";
        for (int32_t i = 0; i < item.GetEffectCount(0); ++i)
        {
            const ItemEffect& e = *item.GetEffect(0, i);
            // The cast drops the fraction, so type 3 with 7.9 reads 3:7+ and a change below a
            // whole unit does not show.
            text += " " + std::to_string(e.type) + ":" + std::to_string(static_cast<int>(e.value)) +
                    (e.positive ? "+" : "-");
        }
        for (std::size_t i = 0; i < item.damageKinds.size(); ++i)
            text +=
                " d" + std::to_string(item.damageKinds[i]) + "=" + std::to_string(item.damageKindValues[i]);
        text += item.identified ? " | id" : " | unid";
        text += " m" + std::to_string(item.magicLevel);
        return text;
    }

    std::unique_ptr<Item> MakeItem(const ItemTemplate& source) const { return ::MakeItem(services, source); }

    RecordingModelFactory models;
    // Filled by a lambda run on the spot, which lets the services be const; apart from the model
    // factory they keep their defaults. models stands above so that it outlives them.
    const GameServices services = [this]
    {
        GameServices s;
        s.itemModels = &models;
        return s;
    }();
};
} // namespace

// Recorded once: any change in the number or order of draws changes these lines.
TEST_F(ItemMagicTest, RandomMagicOnASwordIsPinnedBySeed)
{
    struct Case
    {
        unsigned seed;
        int32_t level;
        const char* expected;
    };
    const Case cases[] = {
#include "tests/data/ItemMagicGolden.inc"
    };
    const unsigned seeds[] = {1u, 2u, 10u, 15u, 19u, 1234u};
    // With RECORD_ITEM_MAGIC set the lines are printed in the table's form, for a deliberate change of draws.
    const bool record = std::getenv("RECORD_ITEM_MAGIC") != nullptr;
    for (const unsigned seed : seeds)
        for (const int32_t level : {5, 20, 60, 100})
        {
            // Seeded anew for each combination, before the sword is made, so that a row depends on
            // nothing drawn for another.
            GameSrand(seed);
            auto sword = Sword();
            sword->AddRandomMagic(level, true, 0);
            const std::string got = Describe(*sword);
            if (record)
                std::printf("        {%uu, %d, \"%s\"},\n", seed, level, got.c_str());
            // A missing row fails only when not recording. Rows that exist are compared in both
            // modes, so a recording run still reports the lines that changed.
            bool found = false;
            for (const Case& c : cases)
                if (c.seed == seed && c.level == level)
                {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " level " << level);
                    EXPECT_EQ(c.expected, got);
                    found = true;
                }
            EXPECT_TRUE(found || record) << seed << " " << level;
        }
}

TEST_F(ItemMagicTest, LowLevelsMakeOnlyPercentageProperties)
{
    // Level 5 gives top = 0.025: a stat bonus truncates to 0 and is dropped, a percentage one is at least 1.
    for (unsigned seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        GameSrand(seed);
        auto ring = Ring();
        ring->AddRandomMagic(5, false, 0);
        for (int32_t i = 0; i < ring->GetEffectCount(0); ++i)
        {
            const ItemEffect& e = *ring->GetEffect(0, i);
            // Relies on the order of the type numbers: flat bonuses come before kPercentStrength.
            EXPECT_GE(e.type, EffectTypes::kPercentStrength);
            EXPECT_TRUE(e.positive);
            EXPECT_EQ(kDurationAlways, e.duration);
            EXPECT_NE(0.0f, e.value);
        }
    }
}

TEST_F(ItemMagicTest, PenaltiesComeOutAsThePartSays)
{
    // Counts how often each kind of penalty turned up; were one to stay at 0, its checks in the
    // loop would have passed without ever running.
    int statPenalties = 0, zeroBoundPenalties = 0, damageTaken = 0;
    for (unsigned seed = 1; seed <= 600; ++seed)
    {
        GameSrand(seed);
        auto ring = Ring();
        ring->AddRandomMagic(100, true, 50);
        for (int32_t i = 0; i < ring->GetEffectCount(0); ++i)
        {
            const ItemEffect& e = *ring->GetEffect(0, i);
            if (e.positive)
                continue;
            SCOPED_TRACE(testing::Message() << "seed " << seed << " type " << e.type);
            const float negative = kEffectTypes[e.type].negativeBound;
            if (e.type == EffectTypes::kDamageTaken)
            {
                ++damageTaken; // bound 30 keeps its value
                EXPECT_GE(e.value, 1.0f);
            }
            else if (e.type <= EffectTypes::kLastFlat)
            {
                ++statPenalties;
                // A flat penalty is cut to size 1, and its sign follows the bound: +1 where the
                // negative bound is 0, otherwise -1.
                EXPECT_EQ(negative == 0.0f ? 1.0f : -1.0f, e.value);
            }
            else if (negative == 0.0f)
            {
                ++zeroBoundPenalties; // PERCENTGOLDDROP and its kind: +1 with the positive flag clear
                EXPECT_EQ(1.0f, e.value);
            }
            EXPECT_GT(e.valueWeight, 0.0f);
        }
    }
    EXPECT_GT(statPenalties, 0);
    EXPECT_GT(zeroBoundPenalties, 0);
    EXPECT_GT(damageTaken, 0);
}

TEST_F(ItemMagicTest, ArtifactsDrawNothingAndOtherGoodsDrawOnce)
{
    // Keeps the second number of this sequence. After the same seed the artifact must take none
    // and the potion one, so the next draw has to be this number.
    GameSrand(5);
    GameRand();
    const int second = GameRand();

    auto artifactSource = MakeTemplate("Old Blade", ItemType::Sword, 1);
    artifactSource->artifact = true;
    auto artifact = MakeItem(*artifactSource);
    auto potion = MakeItem(*MakeTemplate("Potion", ItemType::Potion, 1));
    GameSrand(5);
    artifact->AddRandomMagic(50, true, 0);
    potion->AddRandomMagic(50, true, 0);
    EXPECT_EQ(second, GameRand());
    EXPECT_EQ(0, potion->GetEffectCount(0));
    EXPECT_TRUE(potion->identified);
}

TEST_F(ItemMagicTest, NameFromTheStrongestProperties)
{
    auto sword = Sword();
    // 12 / 30 x 5 = 2, which picks the third strength word, Legendary.
    sword->AddEffectOwned(Passive(EffectTypes::kStrength, 12));
    sword->AddEffectOwned(Passive(EffectTypes::kPercentSpeed, 21));
    sword->BuildName();
    EXPECT_EQ("Legendary Short Sword of Lightning", sword->fullName);
    EXPECT_EQ("Short Sword", sword->shortName);

    sword->AddKindBonus(DamageTypes::kFire, 3);
    sword->AddKindBonus(DamageTypes::kIce, 3);
    sword->AddKindBonus(DamageTypes::kPiercing, 3);
    sword->grade = 1;
    sword->BuildName();
    EXPECT_EQ("\bSuperior \bIcy Flaming Legendary Short Sword of Lightning", sword->fullName);
    EXPECT_EQ("\bSuperior \bShort Sword", sword->shortName);
}

TEST_F(ItemMagicTest, NameWordsByTier)
{
    // Each row puts one effect on a fresh ring, so the name comes from it alone. In the strength
    // rows the value over the bound for its sign, times the number of words, is cut to a whole
    // number and used as a word index from 0.
    struct Case
    {
        int32_t type;
        float value;
        const char* name;
    };
    const Case cases[] = {
        {EffectTypes::kStrength, 30, "Godly Copper Ring"},       // tier 5 held at 4
        {EffectTypes::kStrength, 5, "Strong Copper Ring"},       // 5 / 30 x 5 = 0.83
        {EffectTypes::kStrength, -4, "Frail Copper Ring"},       // penalty 4 / 10 x 2 = 0.8
        {EffectTypes::kStrength, -10, "Weak Copper Ring"},       // penalty tier 1
        {EffectTypes::kDamageTaken, -10, "Blessed Copper Ring"}, // lower is better
        {EffectTypes::kDamageTaken, 30, "Sickened Copper Ring"},
        {EffectTypes::kSkillSword, 10, "Journeyman's Copper Ring"},
        {EffectTypes::kPercentHp, -50, "Copper Ring of Quivering"},
        {38, 10, "Copper Ring of  the Mighty"},       // the word's own space stays
        {51, 30, "Copper Ring"},                      // resistances give no word
        {EffectTypes::kKnockback, -3, "Copper Ring"}, // no penalty words: no prefix, no stray blank
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto ring = Ring();
        ring->AddEffectOwned(Passive(c.type, c.value));
        ring->BuildName();
        EXPECT_EQ(c.name, ring->fullName);
    }
}

TEST_F(ItemMagicTest, PrefixSourceComparesMagnitudeWithTheSignedValue)
{
    // DAMAGETAKEN -8 leads, yet any later stat property beats its signed value.
    auto ring = Ring();
    // The first effect sets the value to beat, -8. The next is compared by size, 1 against -8 and
    // not against 8, so Strength takes the prefix though it is smaller.
    ring->AddEffectOwned(Passive(EffectTypes::kDamageTaken, -8));
    ring->AddEffectOwned(Passive(EffectTypes::kStrength, 1));
    ring->BuildName();
    EXPECT_EQ("Strong Copper Ring", ring->fullName);
}

TEST_F(ItemMagicTest, UniqueOwnerPartSurvivesRebuilds)
{
    const NameGenerator names("NO_SUCH_NAMES");
    auto ring = Ring();
    GameSrand(3);
    ring->MakeUnique(names, 40, false, 0);
    EXPECT_TRUE(ring->unique);
    // The ending is apostrophe, s, blank, newline, so the newline lies 3 past the match, and the
    // check after next also proves that it is the first newline in the name.
    const std::size_t owner = ring->fullName.find("'s \n");
    ASSERT_NE(std::string::npos, owner);
    EXPECT_EQ(owner + 3, ring->fullName.find('\n'));
    const std::string first = ring->fullName;
    ring->BuildName();
    ring->BuildName();
    EXPECT_EQ(first, ring->fullName);
    const std::string body = first.substr(first.find('\n') + 1);
    // Swapping the owner by hand shows that a rebuild takes the part up to the newline from
    // fullName itself.
    ring->fullName = "Aldo's \n" + body;
    ring->BuildName();
    EXPECT_EQ("Aldo's \n" + body, ring->fullName);
    EXPECT_GE(ring->GetEffectCount(0), 1);
    EXPECT_FALSE(ring->identified);

    // Unique already: nothing more is drawn or added.
    const int32_t count = ring->GetEffectCount(0);
    ring->MakeUnique(names, 40, false, 0);
    EXPECT_EQ(count, ring->GetEffectCount(0));
}

TEST_F(ItemMagicTest, GradesByTier)
{
    // Rolls on a new helmet each time, since a graded item is not rolled again, and seeds after
    // making it so that creation cannot shift the draws.
    auto once = [this](int32_t tier, unsigned seed)
    {
        auto source = MakeTemplate("Helm", ItemType::Helmet, 1);
        auto helm = MakeItem(*source);
        GameSrand(seed);
        helm->RollGrade(tier);
        return helm->grade;
    };
    EXPECT_EQ(1, once(1, 1));
    EXPECT_EQ(0, once(0, 1));
    EXPECT_EQ(0, once(4, 1));
    int seen2[4] = {}, seen3[4] = {};
    for (unsigned seed = 1; seed <= 300; ++seed)
    {
        ++seen2[once(2, seed)];
        ++seen3[once(3, seed)];
    }
    EXPECT_EQ(0, seen2[0] + seen2[3]);
    EXPECT_GT(seen2[1], seen2[2]);
    EXPECT_GT(seen2[2], 0);
    EXPECT_EQ(0, seen3[0]);
    // The product is above 0 only if all three grades turned up; with 300 rolls it cannot pass 100
    // x 100 x 100, so int holds it.
    EXPECT_GT(seen3[1] * seen3[2] * seen3[3], 0);

    auto ring = Ring();
    ring->RollGrade(1);
    EXPECT_EQ(0, ring->grade);
}

TEST_F(ItemMagicTest, RollingAGradedItemChangesNothing)
{
    auto sword = Sword();
    sword->RollGrade(1);
    EXPECT_EQ("\bSuperior \bShort Sword", sword->fullName);
    // A name BuildName would not produce, so that a rebuild by the second roll would show.
    sword->fullName = "Hand-named";
    sword->RollGrade(3);
    EXPECT_EQ(1, sword->grade);
    EXPECT_EQ("Hand-named", sword->fullName);
}

TEST_F(ItemMagicTest, MagicLevelDividesInFloatingPoint)
{
    // For Strength the value over 30, times 40, is cut to a whole number: 10 / 30 x 40 = 13.3
    // gives 13. Without the first truncation 10.9 would give 14.5 and so 14, which tells the two
    // orders apart.
    struct Case
    {
        int32_t type;
        float value;
        int32_t level;
    };
    const Case cases[] = {
        {EffectTypes::kStrength, 1, 1},      // 1 / 30 x 40 = 1.3
        {EffectTypes::kStrength, 10, 13},    // integer division would make it 0
        {EffectTypes::kStrength, 10.9f, 13}, // the value is truncated first
        {EffectTypes::kDamageTaken, -10, 40},
        {EffectTypes::kDamageTaken, 10, 40},
        {EffectTypes::kPercentGoldDrop, 400, 100}, // a positive x is capped
        {EffectTypes::kStrength, -300, 400},       // a negative one is not
        {61, 50, 1},                               // action effects do not count
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        auto ring = Ring();
        ring->AddEffectOwned(Passive(c.type, c.value));
        ring->UpdateMagicLevel();
        EXPECT_EQ(c.level, ring->magicLevel);
    }
}

TEST_F(ItemMagicTest, KindBonusesAddAndRemove)
{
    auto sword = Sword();
    sword->AddKindBonus(DamageTypes::kFire, 12);
    sword->AddKindBonus(DamageTypes::kIce, 4);
    sword->AddKindBonus(DamageTypes::kElectric, 2);
    sword->RemoveKindBonus(DamageTypes::kFire, 5);
    EXPECT_EQ((std::vector<int32_t>{7, 4, 2}), sword->damageKindValues);
    // Taking the remaining 7 brings Fire to 0 and drops it. The last entry moves into its place,
    // so Electric now precedes Ice, and the values move in step with the kinds.
    sword->RemoveKindBonus(DamageTypes::kFire, 7);
    EXPECT_EQ((std::vector<int32_t>{DamageTypes::kElectric, DamageTypes::kIce}), sword->damageKinds);
    EXPECT_EQ((std::vector<int32_t>{2, 4}), sword->damageKindValues);
    sword->RemoveKindBonus(DamageTypes::kUndead, 3);
    EXPECT_EQ(2u, sword->damageKinds.size());
}

TEST_F(ItemMagicTest, ClearMagicKeepsTheGems)
{
    auto sword = Sword();
    auto gemSource = MakeTemplate("Fire Opal", ItemType::Gem, 1);
    // This effect becomes a damage kind chosen by its name, not a listed effect, which is why one
    // effect is left at the end.
    auto fire = Passive(EffectTypes::kAddDamageType, 5);
    fire->name = "fire";
    gemSource->effects.push_back(std::move(fire));
    gemSource->effects.push_back(Passive(EffectTypes::kStrength, 2));
    sword->AddTemplateContent(*gemSource);
    sword->AddEffectOwned(Passive(1, 9));
    sword->AddKindBonus(DamageTypes::kIce, 8);
    sword->unique = true;
    sword->ClearMagic();
    EXPECT_FALSE(sword->unique);
    EXPECT_EQ(std::vector<int32_t>{DamageTypes::kFire}, sword->damageKinds);
    EXPECT_EQ(std::vector<int32_t>{5}, sword->damageKindValues);
    ASSERT_EQ(1, sword->GetEffectCount(0));
    EXPECT_EQ(EffectTypes::kStrength, sword->GetEffect(0, 0)->type);
    // ClearMagic has rebuilt the name as well: 2 / 30 x 5 = 0.33 keeps Strength at its first word.
    EXPECT_EQ("Flaming Strong Short Sword", sword->fullName);
}

TEST_F(ItemMagicTest, HugeValuesFromADamagedSaveStayDefined)
{
    auto ring = Ring();
    // 1e30 is far outside int32_t, and converting such a float directly is undefined in C++, so
    // the values have to be limited first.
    ring->AddEffectOwned(Passive(EffectTypes::kStrength, 1e30f));
    ring->AddEffectOwned(Passive(EffectTypes::kPercentHp, -1e30f));
    ring->BuildName();
    EXPECT_EQ("Godly Copper Ring of Quivering", ring->fullName);
    ring->UpdateMagicLevel();
    EXPECT_EQ(INT32_MAX, ring->magicLevel);
    // 2147483648 is the size of the lowest int32_t, one more than the highest, so negating in 32
    // bits could not yield it.
    EXPECT_EQ("+2147483647 Strength Bonus\n2147483648% Life Penalty", ring->DescriptionText(0));
}
