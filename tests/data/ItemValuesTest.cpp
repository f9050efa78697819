/*
 * Checks the numbers and rules of an item: damage, armour, prices, sockets, gems, effect lists,
 * requirements, and the use of scrolls and books. Items come from small templates and are then set
 * field by field, so each expected figure can be worked out by hand. Effects sit in lists by
 * activation, 0 for passive and 1 for usage, and gems feed those lists or the damage kinds until
 * they are broken. Characters, levels and particles are doubles that record what they were asked.
 */
#include "data/Item.h"

#include "data/SpellDatabase.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "support/TempFolder.h"
#include "tests/data/ItemDoubles.h"
#include "tests/data/RecordingServices.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

using formats::BlockTextWriter;

namespace
{

class ItemValuesTest : public ::testing::Test
{
  protected:
    void SetUp() override { GameSrand(1); }

    // The template is a temporary that is gone when this returns, so the item has to stand without
    // it.
    std::unique_ptr<Item> Make(ItemType type, int32_t value) const
    {
        return MakeItem(*MakeTemplate("Thing", type, value));
    }

    // The element travels in the name of the effect, and the effect sits on the template so that
    // the gem is created with it.
    std::unique_ptr<Item> Gem(const char* element, float value) const
    {
        auto source = MakeTemplate("Gem", ItemType::Gem, 10);
        auto effect = Passive(EffectTypes::kAddDamageType, value);
        effect->name = element;
        source->effects.push_back(std::move(effect));
        return MakeItem(*source);
    }
    std::unique_ptr<Item> StatGem(int32_t type, float value) const
    {
        auto source = MakeTemplate("Gem", ItemType::Gem, 10);
        source->effects.push_back(Passive(type, value));
        return MakeItem(*source);
    }

    // The value is 1, so a sum over usage effects of one type also counts them.
    static std::unique_ptr<ItemEffect> Usage(int32_t type, const std::string& name = "")
    {
        auto effect =
            std::make_unique<ItemEffect>(type, true, Activations::kUsage, kDurationInstant, 1.0f, 0.0f);
        effect->name = name;
        return effect;
    }

    std::unique_ptr<Item> MakeItem(const ItemTemplate& source) const { return ::MakeItem(services, source); }

    RecordingModelFactory models;
    // Declared after models because the lambda takes its address, and members initialise in
    // declaration order.
    const GameServices services = [this]
    {
        GameServices s;
        s.itemModels = &models;
        return s;
    }();
};
} // namespace

TEST_F(ItemValuesTest, GradeBonusOnDamageAndArmour)
{
    struct Case
    {
        int32_t grade, damageMin, damageMax;
        int32_t expectedMin, expectedMax;
    };
    // The expected figures fit a bonus of maximum x 0.2 x grade, rounded up and added to both
    // ends. Grade 3 on 5-10 gives 10 x 0.6 = 6, so 11-16; grade 2 on 0-1 gives 0.4, rounded up to
    // 1, so 1-2. Grade 0 adds nothing.
    const Case cases[] = {
        {1, 2, 10, 4, 12}, {1, 1, 3, 2, 4}, {0, 1, 3, 1, 3}, {3, 5, 10, 11, 16}, {2, 0, 1, 1, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.grade << " " << c.damageMin << "-" << c.damageMax);
        auto sword = Make(ItemType::Sword, 1);
        sword->grade = c.grade;
        sword->damageMin = c.damageMin;
        sword->damageMax = static_cast<uint32_t>(c.damageMax);
        EXPECT_EQ(c.expectedMin, sword->GetMinDamage());
        EXPECT_EQ(c.expectedMax, sword->GetMaxDamage());
    }

    // A graded helmet takes its maximum, not the roll: 7 + ceil(1.4).
    auto helm = Make(ItemType::Helmet, 1);
    // The roll and the maximum differ so that the test can tell which of the two is used.
    helm->armor = 4;
    helm->armorMax = 7;
    EXPECT_EQ(4, helm->GetArmorValue());
    helm->grade = 1;
    EXPECT_EQ(9, helm->GetArmorValue());
    helm->armorMax = 0;
    EXPECT_EQ(1, helm->GetArmorValue()); // at least 1 once graded
}

TEST_F(ItemValuesTest, PriceTable)
{
    struct Case
    {
        const char* what;
        int32_t value;
        std::vector<float> weights; // one passive property each
        std::vector<int32_t> damage;
        int32_t sockets, grade, uses, usesLeft;
        uint32_t expected;
    };
    // The grade multiplies the price by 1 + grade. Damage scales with the price: 5 points add half
    // of 100, and 30 points on 2000000000 pass the range. Limited uses then take their share, 100
    // x 3 / 5 = 60, while unlimited uses skip that step even with none left. Zero uses must give 0
    // and not divide. The price is capped before the share is taken: 2000000000 x 4 stops at
    // 4294967295, and half of that, cut, is 2147483647.
    const Case cases[] = {
        {"plain", 50, {}, {}, 0, 0, kUnlimitedUses, 0, 50},
        {"unweighted properties count nothing", 50, {0.0f, 0.0f}, {}, 0, 0, kUnlimitedUses, 0, 50},
        // 2 x 50 = 100, below 1000: 100 / 10 + 1000, then 50 x 0.5 and 50 x 1.0.
        {"two weighted properties", 50, {0.5f, 1.0f}, {}, 0, 0, kUnlimitedUses, 0, 1085},
        {"weighted, 1000 or more", 600, {1.0f, 1.0f}, {}, 0, 0, kUnlimitedUses, 0, 2400},
        {"fire damage", 100, {}, {5}, 0, 0, kUnlimitedUses, 0, 150},
        // 1000 + 2 x 500 = 2000, then 2000 + 2 x 2000 x 0.5.
        {"two sockets", 1000, {}, {}, 2, 0, kUnlimitedUses, 0, 4000},
        {"superior", 100, {}, {}, 0, 1, kUnlimitedUses, 0, 200},
        {"exceptional", 100, {}, {}, 0, 2, kUnlimitedUses, 0, 300},
        {"flawless", 100, {}, {}, 0, 3, kUnlimitedUses, 0, 400},
        {"potion 3 of 5", 100, {}, {}, 0, 0, 5, 3, 60},
        {"potion used up", 100, {}, {}, 0, 0, 5, 0, 0},
        {"no uses at all", 100, {}, {}, 0, 0, 0, 0, 0},
        {"uses left below nothing", 100, {}, {}, 0, 0, 5, -4, 0},
        // Past the top of the range a price stops there.
        {"ten million sockets", 1000, {}, {}, 10000000, 0, kUnlimitedUses, 0, 4294967295u},
        {"three weighted properties of a dear item",
         2000000000,
         {0.0001f, 0.0001f, 0.0001f},
         {},
         0,
         0,
         kUnlimitedUses,
         0,
         4294967295u},
        {"a flawless dear item", 2000000000, {}, {}, 0, 3, kUnlimitedUses, 0, 4294967295u},
        {"a damage kind worth more than the range",
         2000000000,
         {},
         {30},
         0,
         0,
         kUnlimitedUses,
         0,
         4294967295u},
        {"half the uses of the top price", 2000000000, {}, {}, 0, 3, 2, 1, 2147483647u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto item = Make(ItemType::Sword, c.value);
        // Passive effects of one type merge, so the index serves as the type to keep the
        // properties apart.
        for (std::size_t i = 0; i < c.weights.size(); ++i)
            item->AddEffectOwned(Passive(static_cast<int32_t>(i), 3, c.weights[i]));
        for (const int32_t amount : c.damage)
            item->AddKindBonus(DamageTypes::kFire, amount);
        item->sockets = c.sockets;
        item->grade = c.grade;
        item->uses = c.uses;
        item->usesLeft = c.usesLeft;
        EXPECT_EQ(c.expected, item->GetValue());
    }
}

TEST_F(ItemValuesTest, MerchantPrices)
{
    // An unidentified magic ring sells for its VALUE / 8, whatever its full value.
    auto ring = Make(ItemType::Ring, 800);
    ring->AddEffectOwned(Passive(EffectTypes::kStrength, 12, 2.0f));
    // The hidden bonus must not leak through the price: 800 / 8 = 100, although the full value is
    // 2680.
    ring->identified = false;
    EXPECT_EQ(100u, ring->GetSellPrice());
    ring->identified = true;
    EXPECT_EQ(ring->GetValue() / 8, ring->GetSellPrice());
    EXPECT_EQ(2680u / 8, ring->GetSellPrice()); // 800 / 10 + 1000, then 800 x 2

    // The ring, worth 2680, costs the same as the sword worth 40000 below, so by then the cost has
    // stopped rising with the value.
    EXPECT_EQ(10000u, ring->GetEnchantCost());
    auto sword = Make(ItemType::Sword, 100);
    EXPECT_EQ(1000u, sword->GetEnchantCost());
    auto dear = Make(ItemType::Sword, 40000);
    EXPECT_EQ(10000u, dear->GetEnchantCost());
    // The factor scales the value: 40000 x 0.25 = 10000. It is set by hand here to get a fixed
    // figure.
    dear->gambleFactor = 0.25f;
    EXPECT_EQ(10000u, dear->GetGamblePrice());
    // This sword keeps the factor it was created with, so just its lower bound is checked.
    EXPECT_GE(sword->gambleFactor, 0.1f);
}

TEST_F(ItemValuesTest, HugeValuesSaturateInsteadOfWrapping)
{
    auto item = Make(ItemType::Sword, 2000000000);
    // 2000000000 x 30 is far past 32 bits. With one use of one left the share is whole, so the
    // capped price comes through unchanged.
    item->AddEffectOwned(Passive(EffectTypes::kStrength, 1, 30.0f));
    item->uses = 1;
    item->usesLeft = 1;
    EXPECT_EQ(item->GetValue(), 4294967295u);
}

TEST_F(ItemValuesTest, SavedExtremesStopAtTheEndsOfTheRange)
{
    RecordingLevel level;
    RecordingCharacter hero;
    // Uses left at the bottom of the range stay there, on an item and in the world; unlimited stays so.
    for (const int32_t left : {INT32_MIN, kUnlimitedUses})
    {
        SCOPED_TRACE(left);
        auto scroll = Make(ItemType::Scroll, 10);
        auto target = Make(ItemType::Ring, 10);
        // Both ways of using an item are tried on the same scroll, as each has its own chance to
        // count down.
        scroll->usesLeft = left;
        scroll->UseOnItem(level, hero, *target);
        EXPECT_EQ(left, scroll->usesLeft);
        scroll->UseOn(level, hero);
        EXPECT_EQ(left, scroll->usesLeft);
    }
    auto sword = Make(ItemType::Sword, 10);
    // A second bonus of the same kind adds to the first entry, so the 5 would wrap past INT32_MAX
    // if the sum were not held there.
    sword->AddKindBonus(DamageTypes::kFire, INT32_MAX);
    sword->AddKindBonus(DamageTypes::kFire, 5);
    EXPECT_EQ(std::vector<int32_t>{INT32_MAX}, sword->damageKindValues);
    // Removal is the mirror case: INT32_MIN less 5 has to stay put. The entry is kept because its
    // value has not come to zero.
    sword->AddKindBonus(DamageTypes::kIce, INT32_MIN);
    sword->RemoveKindBonus(DamageTypes::kIce, 5);
    sword->RemoveKindBonus(DamageTypes::kIce, INT32_MAX);
    EXPECT_EQ((std::vector<int32_t>{INT32_MAX, INT32_MIN}), sword->damageKindValues);
}

TEST_F(ItemValuesTest, SocketsRollUpToTheIconHeight)
{
    auto shield = Make(ItemType::Shield, 1);
    shield->iconHeight = 3;
    shield->RollSockets(false);
    EXPECT_GE(shield->sockets, 1);
    EXPECT_LE(shield->sockets, 3);
    // Already at the limit of three, so even a forced roll cannot go higher.
    shield->sockets = 3;
    shield->RollSockets(true);
    EXPECT_EQ(3, shield->sockets);

    auto unique = Make(ItemType::Shield, 1);
    unique->iconHeight = 3;
    unique->unique = true;
    // An ordinary roll passes a unique item by; the forced roll below does give it sockets.
    unique->RollSockets(false);
    EXPECT_EQ(0, unique->sockets);
    unique->RollSockets(true);
    EXPECT_GT(unique->sockets, 0);

    // A potion cannot take sockets, and neither the tall icon nor the forced roll changes that.
    auto potion = Make(ItemType::Potion, 1);
    potion->iconHeight = 3;
    potion->RollSockets(true);
    EXPECT_EQ(0, potion->sockets);
}

TEST_F(ItemValuesTest, GemsOnWeaponsAndOnArmour)
{
    struct Case
    {
        ItemType type;
        const char* element;
        std::vector<int32_t> kinds;
        int32_t resistanceType;
        float resistance;
    };
    // A gem on a sword adds its value to a damage kind; on the other types here it turns into a
    // resistance, 5 becoming 20. Element names match in either case, and one with no kind or
    // resistance of its own falls back to fire. A resistance type of -1 marks the weapon rows.
    const Case cases[] = {
        {ItemType::Sword, "FIRE", {DamageTypes::kFire}, -1, 0},
        {ItemType::Sword, "ice", {DamageTypes::kIce}, -1, 0},
        {ItemType::Sword, "nonsense", {DamageTypes::kFire}, -1, 0},
        {ItemType::Shield, "FIRE", {}, EffectTypes::kPercentFireResistance, 20},
        {ItemType::Ring, "UNDEAD", {}, EffectTypes::kPercentFireResistance, 20},
        {ItemType::Helmet, "PIERCING", {}, EffectTypes::kPercentPiercingResistance, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " " << c.element);
        auto item = Make(c.type, 1);
        item->AddContent(Gem(c.element, 5));
        item->ApplyGems();
        EXPECT_EQ(c.kinds, item->damageKinds);
        if (c.resistanceType < 0)
        {
            EXPECT_EQ(std::vector<int32_t>{5}, item->damageKindValues);
            // The gem's effect must not end up among the passive ones as well, or it would count
            // twice.
            EXPECT_EQ(0, item->GetEffectCount(0));
        }
        else
        {
            ASSERT_EQ(1, item->GetEffectCount(0));
            EXPECT_EQ(c.resistanceType, item->GetEffect(0, 0)->type);
            EXPECT_EQ(c.resistance, item->GetEffect(0, 0)->value);
        }
        // Breaking takes back what ApplyGems gave and destroys the gems, so the item ends up as it
        // began.
        item->BreakGems();
        EXPECT_TRUE(item->damageKinds.empty());
        EXPECT_EQ(0, item->GetEffectCount(0));
        EXPECT_TRUE(item->contents.empty());
    }
}

TEST_F(ItemValuesTest, BreakingAMergedGemLeavesTheRestOfTheProperty)
{
    auto shield = Make(ItemType::Shield, 1);
    // The shield has properties of its own with the same types as the gems, so applying merges the
    // values and breaking has to subtract just the gem's part: 5 + 2 = 7, then 7 - 2 = 5.
    shield->AddEffectOwned(Passive(EffectTypes::kStrength, 5));
    shield->AddEffectOwned(Passive(EffectTypes::kVitality, 4));
    shield->AddContent(StatGem(EffectTypes::kStrength, 2));
    // The plain 2 names the same type as kVitality, as the sum of 4 + 1 = 5 below shows.
    shield->AddContent(StatGem(2, 1));
    shield->sockets = 2;
    shield->ApplyGems();
    EXPECT_EQ(7.0f, shield->SumEffectValues(0, EffectTypes::kStrength));
    EXPECT_EQ(5.0f, shield->SumEffectValues(0, 2));
    shield->BreakGems();
    EXPECT_EQ(5.0f, shield->SumEffectValues(0, EffectTypes::kStrength));
    EXPECT_EQ(4.0f, shield->SumEffectValues(0, 2));
    // The gems are gone but their sockets stay, free to be filled again.
    EXPECT_EQ(2, shield->sockets);
}

TEST_F(ItemValuesTest, EffectsMergeOnlyWhenPassive)
{
    auto ring = Make(ItemType::Ring, 1);
    const auto strength = Passive(EffectTypes::kStrength, 3);
    // AddEffect takes a reference and AddEffectOwned takes the object itself. Merging adds to the
    // ring's own copy, 3 + 3 = 6.
    ring->AddEffect(*strength);
    ring->AddEffect(*strength);
    // Equal usage effects stay separate entries, since each one stands for an action of its own.
    ring->AddEffectOwned(Usage(EffectTypes::kIdentify));
    ring->AddEffectOwned(Usage(EffectTypes::kIdentify));
    EXPECT_EQ(1, ring->GetEffectCount(0));
    EXPECT_EQ(6.0f, ring->GetEffect(0, 0)->value);
    EXPECT_EQ(3.0f, strength->value); // the caller keeps its own
    EXPECT_EQ(2, ring->GetEffectCount(1));
    EXPECT_EQ(2.0f, ring->SumEffectValues(1, EffectTypes::kIdentify));
    EXPECT_EQ(0.0f, ring->SumEffectValues(0, EffectTypes::kIdentify));

    // Values that reach exactly 0 go, the last effect taking their place.
    ring->AddEffectOwned(Passive(EffectTypes::kDexterity, 2));
    ring->AddEffectOwned(Passive(EffectTypes::kMagic, 0.5f));
    // The list was Strength 6, Dexterity 2, Magic 0.5. With Strength at 0 the last entry moves to
    // the front, leaving Magic, Dexterity: indices into the list do not survive a removal.
    ring->RemoveEffectValue(*Passive(EffectTypes::kStrength, 6));
    ASSERT_EQ(2, ring->GetEffectCount(0));
    EXPECT_EQ(EffectTypes::kMagic, ring->GetEffect(0, 0)->type);
    EXPECT_EQ(EffectTypes::kDexterity, ring->GetEffect(0, 1)->type);
    EXPECT_FALSE(ring->HasNegativeEffect());
    ring->AddEffectOwned(std::make_unique<ItemEffect>(EffectTypes::kHp, false, Activations::kPassive,
                                                      kDurationAlways, -1.0f, 0.0f));
    EXPECT_TRUE(ring->HasNegativeEffect());
    ring->ClearEffects();
    EXPECT_EQ(0, ring->GetEffectCount(0) + ring->GetEffectCount(1));
}

TEST_F(ItemValuesTest, RequirementsAskTheCharacter)
{
    auto sword = Make(ItemType::Sword, 1);
    // Kinds and amounts are parallel lists: entry i of one goes with entry i of the other.
    sword->requirementKinds = {0, 4};
    sword->requirementAmounts = {20, 3};
    RecordingCharacter hero;
    EXPECT_TRUE(sword->CanBeUsedBy(hero));
    EXPECT_EQ((std::vector<RecordingCharacter::Requirement>{{0, 20, true}, {4, 3, true}}), hero.asked);
    // One failed answer is enough to refuse the item, even after the first one passed.
    hero.meets = {true, false};
    hero.asked.clear();
    EXPECT_FALSE(sword->CanBeUsedBy(hero));

    auto scroll = Make(ItemType::Scroll, 1);
    scroll->requirementKinds = {3};
    scroll->requirementAmounts = {9};
    RecordingCharacter mage;
    EXPECT_TRUE(scroll->CanBeUsedBy(mage));
    // The flag passed along with a requirement is true for the sword and false for a scroll.
    EXPECT_FALSE(mage.asked[0].reduce);
    // An item without requirements is open to anyone.
    EXPECT_TRUE(Make(ItemType::Potion, 1)->CanBeUsedBy(mage));
}

TEST_F(ItemValuesTest, IdentifyingUsesAScrollOnAnItem)
{
    auto source = MakeTemplate("Scroll", ItemType::Scroll, 1);
    source->uses = 3;
    source->effects.push_back(Usage(EffectTypes::kIdentify));
    source->AddSfx(0, "SPELLS/sparkle.mdl", 1.0f, false, 1.0f, 0.0f, false, false);
    auto scroll = MakeItem(*source);
    auto ring = Make(ItemType::Ring, 1);
    ring->identified = false;
    EXPECT_FALSE(scroll->CanIdentify(*ring)); // nothing to find yet
    // A damage bonus gives the ring something hidden, which an unidentified item needs before a
    // scroll is of use on it.
    ring->AddKindBonus(DamageTypes::kIce, 2);
    EXPECT_TRUE(scroll->CanIdentify(*ring));
    // The ring has no identifying effect of its own, so it fails as the tool although it is a
    // valid target.
    EXPECT_FALSE(ring->CanIdentify(*ring));

    RecordingLevel level;
    RecordingCharacter hero;
    // The position is set so that the start of the visual can be traced to the character: the
    // effect plays on the reader, not on the ring, and z is 4.
    hero.position = {3, 0, 4};
    scroll->UseOnItem(level, hero, *ring);
    EXPECT_TRUE(ring->identified);
    // One of the three uses is spent.
    EXPECT_EQ(2, scroll->usesLeft);
    ASSERT_EQ(1u, level.instances.size());
    EXPECT_EQ(&hero, level.instances[0].caster);
    EXPECT_EQ(&hero, level.instances[0].target);
    EXPECT_EQ(4.0f, level.instances[0].to.z);
    EXPECT_EQ(0.0f, level.instances[0].extraSeconds);
    EXPECT_FALSE(scroll->CanIdentify(*ring));
}

TEST_F(ItemValuesTest, WritingSpellsNeedsAFreeSlotAndANewSpell)
{
    TempFolder dir;
    // The database path is relative, so the folder must be set before loading. It is reset
    // straight after, ahead of the assertion, so that a failure does not leave other tests
    // pointing at the temporary folder.
    SetProgramDirectoryForTesting(dir.Path());
    BlockTextWriter w;
    w.Open("SPELL").Line("NAME", "Spark").Line("SPHERE", "ATTACK").Close();
    w.Open("SPELL").Line("NAME", "Mend").Line("SPHERE", "DEFENSE").Close();
    ASSERT_TRUE(w.Save(dir.Path() + "SPELLS/spells.dat"));
    TableParticles particles;
    const SpellDatabase spells(nullptr, nullptr, nullptr, &particles, nullptr, "SPELLS\\spells.dat");
    SetProgramDirectoryForTesting("");
    ASSERT_EQ(2u, spells.all.size());

    auto book = Make(ItemType::Book, 1);
    // The unknown spell comes first to show that it is passed over and does not end the search.
    // The second is written in lower case and still finds "Spark".
    book->AddEffectOwned(Usage(EffectTypes::kWriteSpell, "Unknown Words"));
    book->AddEffectOwned(Usage(EffectTypes::kWriteSpell, "spark"));
    RecordingCharacter hero;
    EXPECT_TRUE(book->CanWriteSpells(spells, hero));
    // One question was asked, so the unknown spell never reached the character.
    EXPECT_EQ(std::vector<int32_t>{spells.FindByName("Spark")->sphere}, hero.schoolsAsked);
    // Spells are looked up in the character under the database's spelling, not the one in the
    // book.
    hero.known["Spark"] = true;
    EXPECT_FALSE(book->CanWriteSpells(spells, hero));
    hero.known.clear();
    // -1 stands for no free slot; the spell is new again, so the slot alone decides.
    hero.freeSlot = -1;
    EXPECT_FALSE(book->CanWriteSpells(spells, hero));
}
