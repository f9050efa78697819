/*
 * Writes small item files into a temporary program folder, loads them and checks the resulting
 * templates, lists and lookups. The file is read in three passes, normal, elite and legendary, so
 * all normal templates stand first in the order of their blocks and the deeper copies follow.
 * Weapons and armour that reach depth 12 get the two copies, with prices, damage, depths and
 * requirements raised; other blocks give one template. Each load replaces the file on disk and
 * builds a new database, so cases in a loop do not affect one another.
 */
#include "data/ItemDatabase.h"

#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "data/SpellTables.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using formats::BlockTextWriter;

namespace
{
// The templates store these enums as plain int32_t and the lists are indexed by them, so the casts
// are made once here.
constexpr int32_t kStrength = static_cast<int32_t>(RequirementType::Strength);
constexpr int32_t kRenown = static_cast<int32_t>(RequirementType::Renown);
constexpr int32_t kSword = static_cast<int32_t>(ItemType::Sword);
constexpr int32_t kWeapons = static_cast<int32_t>(ItemCategory::Weapon);

class ItemDatabaseTest : public ::testing::Test
{
  protected:
    // The folder setting lives outside the fixture, so it is replaced again in TearDown, which
    // runs before the temporary folder is destroyed.
    void SetUp() override { SetProgramDirectoryForTesting(dir.Path()); }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    std::unique_ptr<ItemDatabase> Load(const BlockTextWriter& writer)
    {
        EXPECT_TRUE(writer.Ok()) << writer.Str();
        // The path is joined without a separator, so the folder's path has to end in one. The file
        // is then opened by a relative name with a backslash, which the loader must accept as well
        // as the forward slash used elsewhere.
        EXPECT_TRUE(writer.Save(dir.Path() + "ITEMS/items.dat"));
        return std::make_unique<ItemDatabase>("ITEMS\\items.dat");
    }

    // One ITEM block of the given keys.
    std::unique_ptr<ItemDatabase> LoadBlock(const std::function<void(BlockTextWriter&)>& keys)
    {
        BlockTextWriter writer;
        writer.Open("ITEM");
        keys(writer);
        writer.Close();
        return Load(writer);
    }

    // For the lists of plain pointers. The list of all templates holds unique_ptrs, so tests that
    // need its names walk it themselves.
    static std::vector<std::string> Names(const std::vector<ItemTemplate*>& list)
    {
        std::vector<std::string> names;
        for (const ItemTemplate* item : list)
            names.push_back(item->name);
        return names;
    }

    TempFolder dir;
};

// A plain function, so it can be passed as the key callback by more than one test. The maximum
// depth of 20 is past 12, so it yields three templates.
void ShortSword(BlockTextWriter& w)
{
    w.Line("TYPE", "SWORD")
        .Line("NAME", "Short Sword")
        .Line("VALUE", 100)
        .Line("DAMAGE", 3, 7)
        .Line("REQUIRES", "STRENGTH", 10)
        .Line("RARITY", 50)
        .Line("MINIMUM_DEPTH", 3)
        .Line("MAXIMUM_DEPTH", 20);
}
} // namespace

TEST_F(ItemDatabaseTest, TheShortSwordInItsThreeVariants)
{
    const auto db = LoadBlock(ShortSword);
    ASSERT_EQ(3u, db->all.size());
    struct Expected
    {
        const char* name;
        int32_t value, damageMin, damageMax;
        std::vector<int32_t> requirementTypes, requirementAmounts;
        int32_t rarity, minDepth, maxDepth;
    };
    // From normal to elite and legendary, the value goes times 3 and 6, damage times 2 and 4,
    // rarity times 5 and 10. The minimum depth rises by 12 and 30, from 3 to 15 and 33, and the
    // maximum opens up to 32000. The added renown follows from the new depth: (15 - 15) / 10 + 4 =
    // 4, and (33 - 15) / 7 + 9 = 11 with the fraction cut.
    const Expected expected[] = {
        {"Short Sword", 100, 3, 7, {kStrength}, {10}, 50, 3, 20},
        {"Elite Short Sword", 300, 6, 14, {kStrength, kRenown}, {15, 4}, 250, 15, 32000},
        {"Legendary Short Sword", 600, 12, 28, {kStrength, kRenown}, {20, 11}, 500, 33, 32000},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const ItemTemplate& item = *db->all[i];
        EXPECT_EQ(expected[i].name, item.name);
        EXPECT_EQ(expected[i].value, item.value);
        EXPECT_EQ(expected[i].damageMin, item.damageMin);
        EXPECT_EQ(expected[i].damageMax, item.damageMax);
        EXPECT_EQ(expected[i].requirementTypes, item.requirementTypes);
        EXPECT_EQ(expected[i].requirementAmounts, item.requirementAmounts);
        EXPECT_EQ(expected[i].rarity, item.rarity);
        EXPECT_EQ(expected[i].minDepth, item.minDepth);
        EXPECT_EQ(expected[i].maxDepth, item.maxDepth);
        // The fishing depths follow the drop depths.
        EXPECT_EQ(expected[i].minDepth, item.minFishingDepth);
        EXPECT_EQ(expected[i].maxDepth, item.maxFishingDepth);
        EXPECT_EQ(kSword, item.type);
        EXPECT_EQ(kWeapons, item.category);
    }
}

TEST_F(ItemDatabaseTest, OnlyDeepWeaponsAndArmourGetVariants)
{
    struct Case
    {
        const char* what;
        std::function<void(BlockTextWriter&)> keys;
        size_t templates;
    };
    // The maximum depth decides, and 12 itself is deep enough. The helmet gives no depth and gets
    // the default maximum of 32000, so it qualifies. The potion and ring reach deep too, but their
    // types get no copies.
    const Case cases[] = {
        {"sword shallower than 12",
         [](BlockTextWriter& w) { w.Line("TYPE", "SWORD").Line("MAXIMUM_DEPTH", 8); }, 1},
        {"sword reaching 12", [](BlockTextWriter& w) { w.Line("TYPE", "SWORD").Line("MAXIMUM_DEPTH", 12); },
         3},
        {"helmet without depths", [](BlockTextWriter& w) { w.Line("TYPE", "HELMET"); }, 3},
        {"deep potion", [](BlockTextWriter& w) { w.Line("TYPE", "POTION").Line("MINIMUM_DEPTH", 20); }, 1},
        {"ring", [](BlockTextWriter& w) { w.Line("TYPE", "RING"); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.templates, LoadBlock(c.keys)->all.size());
    }
}

TEST_F(ItemDatabaseTest, ListsOfAPotionAndASword)
{
    BlockTextWriter writer;
    writer.Open("ITEM").Line("TYPE", "POTION").Line("NAME", "Red Draught").Close();
    writer.Open("ITEM").Line("TYPE", "SWORD").Line("NAME", "Short Sword").Close();
    const auto db = Load(writer);
    std::vector<std::string> names;
    for (const auto& item : db->all)
        names.push_back(item->name);
    const std::vector<std::string> expected{"Red Draught", "Short Sword", "Elite Short Sword",
                                            "Legendary Short Sword"};
    EXPECT_EQ(expected, names);
    const std::vector<std::string> swords(expected.begin() + 1, expected.end());
    // The lists keep the order of the passes, so the normal sword comes before its copies.
    EXPECT_EQ(swords, Names(db->byType[kSword]));
    EXPECT_EQ(swords, Names(db->byCategory[kWeapons]));
    EXPECT_EQ(std::vector<std::string>{"Red Draught"}, Names(db->byType[static_cast<int>(ItemType::Potion)]));
    EXPECT_EQ(std::vector<std::string>{"Red Draught"},
              Names(db->byCategory[static_cast<int>(ItemCategory::Goods)]));
    // The swords are here as well, though their category is Weapon: this list goes by being
    // takeable, not by the Goods category.
    EXPECT_EQ(expected, Names(db->takeableGoods));
    EXPECT_TRUE(db->containers.empty());
    // The sum over all types equals the number of templates, so none is filed twice or left out.
    size_t filed = 0;
    for (const auto& list : db->byType)
        filed += list.size();
    EXPECT_EQ(4u, filed);
}

TEST_F(ItemDatabaseTest, AChestIsAContainerEvenWhenTakeable)
{
    BlockTextWriter writer;
    // The chest is marked takeable on purpose: being a container wins and keeps it out of the
    // takeable list. The shrine, neither container nor takeable, must appear in neither list.
    writer.Open("ITEM").Line("TYPE", "CHESTSMALL").Line("NAME", "Iron Chest").Line("TAKEABLE", 1).Close();
    writer.Open("ITEM").Line("TYPE", "GOLD").Line("NAME", "Gold").Close();
    writer.Open("ITEM").Line("TYPE", "SHRINE").Line("NAME", "Shrine").Line("TAKEABLE", 0).Close();
    const auto db = Load(writer);
    EXPECT_EQ(std::vector<std::string>{"Iron Chest"}, Names(db->containers));
    EXPECT_EQ(std::vector<std::string>{"Gold"}, Names(db->takeableGoods));
    EXPECT_EQ(std::vector<std::string>{"Iron Chest"},
              Names(db->byCategory[static_cast<int>(ItemCategory::Container)]));
}

TEST_F(ItemDatabaseTest, RarityAndFishingRarityScaleByVariant)
{
    struct Case
    {
        const char* key;
        int value; // 0: the key is left out
        int32_t normal, elite, legendary;
    };
    // Rarity 150 becomes 750 and then 1500, cut to 999. The fishing numbers fit a factor of 0.985
    // that doubles with each variant, fractions cut: 200 gives 197, 394 and 788, and 1 gives 0, 1
    // and 3. Scaling stops at 999, while a written 1000 is left as it is. Without the key, rarity
    // is 1 and fishing rarity 1000 for all three.
    const Case cases[] = {
        {"RARITY", 150, 150, 750, 999},
        {"RARITY", 1000, 1000, 1000, 1000},
        {"RARITY", 0, 1, 1, 1},
        {"FISHING_RARITY", 200, 197, 394, 788},
        {"FISHING_RARITY", 1, 0, 1, 3},
        {"FISHING_RARITY", 1000, 1000, 1000, 1000},
        {"FISHING_RARITY", 0, 1000, 1000, 1000},
        {"FISHING_RARITY", 600, 591, 999, 999},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        const auto db = LoadBlock(
            [&c](BlockTextWriter& w)
            {
                w.Line("TYPE", "AXE");
                if (c.value != 0)
                    w.Line(c.key, c.value);
            });
        ASSERT_EQ(3u, db->all.size());
        // Compared as a std::string because == on two char pointers would compare addresses, not
        // letters.
        const bool fishing = std::string(c.key) == "FISHING_RARITY";
        const int32_t expected[] = {c.normal, c.elite, c.legendary};
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(expected[v], fishing ? db->all[v]->fishingRarity : db->all[v]->rarity)
                << "variant " << v;
    }
}

TEST_F(ItemDatabaseTest, LookupsIgnoreLetterCaseAndGiveTheFirst)
{
    BlockTextWriter writer;
    writer.Open("ITEM").Line("TYPE", "SWORD").Line("NAME", "Short Sword").Line("VALUE", 1).Close();
    // The file holds a backslash and an n, which the loader turns into a line break in the name
    // and into a space in the single-line name.
    writer.Open("ITEM").Line("TYPE", "GENERIC").Line("NAME", "Old\\nLantern").Close();
    writer.Open("ITEM").Line("TYPE", "POTION").Line("NAME", "short sword").Line("VALUE", 2).Close();
    const auto db = Load(writer);
    const ItemTemplate* plain = db->FindByName("short SWORD");
    ASSERT_NE(nullptr, plain);
    // The potion in the third block matches this name too, so the answer shows that the earlier
    // template wins.
    EXPECT_EQ(db->all[0].get(), plain);
    const ItemTemplate* elite = db->FindByName("ELITE short sword");
    ASSERT_NE(nullptr, elite);
    EXPECT_EQ("Elite Short Sword", elite->name);
    // The elite copy has three times the value 1 of the sword; the potion with value 2 has no
    // copies.
    EXPECT_EQ(3, elite->value);

    // Index 1 is the second block and not the elite sword, because the copies are added only after
    // all normal templates.
    const ItemTemplate* lantern = db->all[1].get();
    EXPECT_EQ("Old\nLantern", lantern->name);
    EXPECT_EQ("Old Lantern", lantern->singleLineName);
    EXPECT_EQ(lantern, db->FindByName("old\nlantern"));
    // Each lookup compares with its own form of the name, so the form with a space fails here and
    // the one with a line break fails in the other lookup.
    EXPECT_EQ(nullptr, db->FindByName("Old Lantern"));
    EXPECT_EQ(lantern, db->FindBySingleLineName("OLD LANTERN"));
    EXPECT_EQ(nullptr, db->FindBySingleLineName("Old\nLantern"));

    // Only letter case is ignored: a trailing space, an empty name and a missing letter all find
    // nothing.
    EXPECT_EQ(nullptr, db->FindByName("Short Sword "));
    EXPECT_EQ(nullptr, db->FindByName(""));
    EXPECT_EQ(nullptr, db->FindBySingleLineName("Shor Sword"));
}

TEST_F(ItemDatabaseTest, AMissingFileGivesAnEmptyDatabase)
{
    // A missing file, a path that climbs out of the program folder and an absolute path must all
    // end in an empty but usable database, without an exception.
    for (const char* path : {"ITEMS/none.dat", "../items.dat", "/etc/passwd"})
    {
        SCOPED_TRACE(path);
        const ItemDatabase db(path);
        EXPECT_TRUE(db.all.empty());
        EXPECT_TRUE(db.takeableGoods.empty());
        EXPECT_EQ(nullptr, db.FindByName(""));
    }
}

TEST_F(ItemDatabaseTest, AnEmptyBlockGivesTheDefaults)
{
    const auto db = LoadBlock([](BlockTextWriter&) {});
    // The default depths run from 1 to 32000, past the limit for copies, yet a block without a
    // type is Generic and stays single.
    ASSERT_EQ(1u, db->all.size());
    const ItemTemplate& item = *db->all[0];
    EXPECT_EQ("", item.name);
    EXPECT_EQ(static_cast<int32_t>(ItemType::Generic), item.type);
    EXPECT_EQ(static_cast<int32_t>(ItemCategory::Goods), item.category);
    EXPECT_FALSE(item.collideable);
    EXPECT_TRUE(item.shadow);
    EXPECT_TRUE(item.takeable);
    EXPECT_TRUE(item.fliesWhenDropped);
    EXPECT_FALSE(item.destructible);
    EXPECT_TRUE(item.purchaseable);
    EXPECT_EQ(0, item.value);
    EXPECT_EQ(kUnlimitedUses, item.uses);
    EXPECT_EQ(1, item.collisionMaskRadius);
    EXPECT_EQ(2, item.speed);
    EXPECT_EQ(48, item.iconWidth);
    EXPECT_EQ(48, item.iconHeight);
    EXPECT_EQ(0, item.merchantMin);
    EXPECT_EQ(100, item.merchantMax);
    EXPECT_FLOAT_EQ(16.0f, item.activateRadius);
    EXPECT_FLOAT_EQ(32.0f, item.baseSoundRadius);
    EXPECT_EQ(255, item.baseSoundVolume);
    EXPECT_EQ(1, item.rarity);
    EXPECT_EQ(1000, item.fishingRarity);
    EXPECT_EQ(1, item.minDepth);
    EXPECT_EQ(32000, item.maxDepth);
    EXPECT_FALSE(item.hasLight);
    EXPECT_TRUE(item.effects.empty());
    EXPECT_TRUE(item.requirementTypes.empty());
}

TEST_F(ItemDatabaseTest, KeywordsAndTheirFallbacks)
{
    const auto db = LoadBlock(
        [](BlockTextWriter& w)
        {
            // Keywords are matched without regard to letter case. The shield is held to depth 5 so
            // that it yields one template.
            w.Line("TYPE", "shield")
                .Line("SPEED", "fast")
                .Line("GRADE", "sUPERIOR ")
                .Line("TARGET", "character")
                .Line("DAMAGE_BONUS", "ice", 5)
                .Line("DAMAGE_BONUS", "lava", 2)
                .Line("REQUIRES", "skillshield", 3)
                .Line("REQUIRES", "charisma", 7)
                .Line("LIGHT", "ITEMS/glow.png", 2.5f, "pulse")
                .Line("MAXIMUM_DEPTH", 5);
        });
    ASSERT_EQ(1u, db->all.size());
    const ItemTemplate& item = *db->all[0];
    EXPECT_EQ(static_cast<int32_t>(ItemType::Shield), item.type);
    EXPECT_EQ(static_cast<int32_t>(ItemCategory::Armor), item.category);
    EXPECT_EQ(3, item.speed);
    // The grade word in the file format includes its trailing space. With it, superior is 1; the
    // same word without it falls back to 0 in the table below.
    EXPECT_EQ(1, item.grade);
    EXPECT_EQ(static_cast<int32_t>(SpellTargetKind::Character), item.target);
    // An unknown damage type counts as fire, and an unknown requirement as strength. The amounts
    // are kept, so the type and amount lists stay the same length.
    EXPECT_EQ((std::vector<int32_t>{DamageTypes::kIce, DamageTypes::kFire}), item.damageBonusTypes);
    EXPECT_EQ((std::vector<int32_t>{5, 2}), item.damageBonusAmounts);
    EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(RequirementType::SkillShield), kStrength}),
              item.requirementTypes);
    EXPECT_EQ((std::vector<int32_t>{3, 7}), item.requirementAmounts);
    EXPECT_TRUE(item.hasLight);
    EXPECT_EQ("ITEMS/glow.png", item.lightImage);
    EXPECT_FLOAT_EQ(2.5f, item.lightRadius);
    EXPECT_EQ(1, item.lightMode);

    struct Case
    {
        const char* key;
        const char* word;
        int32_t expected;
    };
    // Unknown words give the same values as leaving the key out. The flawless row is the
    // exception: its trailing space makes it a known word, with grade 3.
    const Case fallbacks[] = {
        {"TYPE", "SPATULA", static_cast<int32_t>(ItemType::Generic)},
        {"SPEED", "Quick", 2},
        {"GRADE", "Superior", 0},
        {"GRADE", "Flawless ", 3},
        {"TARGET", "EVERYONE", 0},
    };
    for (const Case& c : fallbacks)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.word);
        const auto one = LoadBlock([&c](BlockTextWriter& w) { w.Line(c.key, c.word); });
        // None of these blocks names a weapon or armour type, so index 0 is the only template.
        const ItemTemplate& t = *one->all[0];
        const std::string key = c.key;
        const int32_t got = key == "TYPE"    ? t.type
                            : key == "SPEED" ? t.speed
                            : key == "GRADE" ? t.grade
                                             : t.target;
        EXPECT_EQ(c.expected, got);
        if (key == "TYPE")
        {
            EXPECT_EQ(static_cast<int32_t>(ItemCategory::Goods), t.category);
        }
    }
}

TEST_F(ItemDatabaseTest, IconsTakeTheirOptionalValues)
{
    struct Case
    {
        std::vector<std::string> values;
        const char* alpha;
        int32_t width, height;
    };
    // The second value is the alpha image, the third and fourth are the size. A width without a
    // height is ignored, so three values keep the default of 48 x 48.
    const Case cases[] = {
        {{"ITEMS/icon.png"}, "", 48, 48},
        {{"ITEMS/icon.png", "ITEMS/iconA.png", "96"}, "ITEMS/iconA.png", 48, 48},
        {{"ITEMS/icon.png", "ITEMS/iconA.png", "96", "144"}, "ITEMS/iconA.png", 96, 144},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.values.size());
        const auto db = LoadBlock([&c](BlockTextWriter& w) { w.Value("ICON", c.values); });
        const ItemTemplate& item = *db->all[0];
        EXPECT_EQ("ITEMS/icon.png", item.iconImage);
        EXPECT_EQ(c.alpha, item.iconAlphaImage);
        EXPECT_EQ(c.width, item.iconWidth);
        EXPECT_EQ(c.height, item.iconHeight);
    }
}

// Read as unsigned numbers, negative prices and combat numbers would scale into billions; they count as 0.
TEST_F(ItemDatabaseTest, NegativePricesAndCombatNumbersCountAsZero)
{
    const auto db = LoadBlock(
        [](BlockTextWriter& w)
        {
            w.Line("TYPE", "CLUB")
                .Line("VALUE", -5)
                .Line("ARMOR", -1, 4)
                .Line("DAMAGE", -3, -2)
                .Line("DAMAGE_BONUS", "FIRE", -7)
                .Line("TOHITBONUS", -2);
        });
    ASSERT_EQ(3u, db->all.size());
    for (int v = 0; v < 3; ++v)
    {
        SCOPED_TRACE(v);
        const ItemTemplate& item = *db->all[v];
        EXPECT_EQ(0, item.value);
        EXPECT_EQ(0, item.armorMin);
        // The -1 is raised to 0 by itself and the 4 beside it still counts, doubling to 4, 8 and
        // 16.
        EXPECT_EQ(4 << v, item.armorMax);
        EXPECT_EQ(0, item.damageMin);
        EXPECT_EQ(0, item.damageMax);
        EXPECT_EQ(std::vector<int32_t>{0}, item.damageBonusAmounts);
        // A to-hit bonus is a decimal that may well be negative.
        EXPECT_EQ(-2 * (1 << v), item.toHitBonus);
    }
}

TEST_F(ItemDatabaseTest, DepthKeysOfTheDeepCopies)
{
    const auto db = LoadBlock(
        [](BlockTextWriter& w)
        {
            w.Line("TYPE", "BOW")
                .Line("MINIMUM_DEPTH", 40)
                .Line("MINIMUM_FISHING_DEPTH", 2)
                .Line("MAXIMUM_FISHING_DEPTH", 9)
                .Line("MERCHANT_MINIMUM", 1)
                .Line("MERCHANT_MAXIMUM", 50)
                .Line("SOCKETS", 1.5f);
        });
    ASSERT_EQ(3u, db->all.size());
    struct Expected
    {
        // A renown of -1 stands for no renown requirement at all, which the loop checks as an
        // empty list.
        int32_t minDepth, maxDepth, minFishing, maxFishing, merchantMin, merchantMax, renown, sockets;
    };
    // Renown: elite (52 - 15) / 10 + 4 = 7; legendary min((70 - 15) / 7, 10) + 9 = 16.
    const Expected expected[] = {
        {40, 32000, 2, 9, 1, 50, -1, 1},
        {52, 32000, 14, 32000, 13, 32000, 7, 3},
        {70, 32000, 32, 32000, 31, 32000, 16, 6},
    };
    for (int v = 0; v < 3; ++v)
    {
        SCOPED_TRACE(v);
        const ItemTemplate& item = *db->all[v];
        const Expected& e = expected[v];
        EXPECT_EQ(e.minDepth, item.minDepth);
        EXPECT_EQ(e.maxDepth, item.maxDepth);
        EXPECT_EQ(e.minFishing, item.minFishingDepth);
        EXPECT_EQ(e.maxFishing, item.maxFishingDepth);
        EXPECT_EQ(e.merchantMin, item.merchantMin);
        EXPECT_EQ(e.merchantMax, item.merchantMax);
        EXPECT_EQ(e.sockets, item.sockets);
        if (e.renown < 0)
        {
            EXPECT_TRUE(item.requirementTypes.empty());
        }
        else
        {
            EXPECT_EQ(std::vector<int32_t>{kRenown}, item.requirementTypes);
            EXPECT_EQ(std::vector<int32_t>{e.renown}, item.requirementAmounts);
        }
    }
}

TEST_F(ItemDatabaseTest, RenownOfTheDeepCopiesStaysWithinItsBounds)
{
    struct Case
    {
        int minimumDepth;
        int32_t elite, legendary;
    };
    // The depth part adds at most 10, hence the tops 10 + 4 = 14 and 10 + 9 = 19. At -100 the
    // elite sum (-88 - 15) / 10 + 4 = -6 is raised to 0, while a legendary copy does not go below
    // 9. The largest int must reach the same tops, so adding 12 or 30 to it may not wrap.
    const Case cases[] = {{-100, 0, 9}, {0, 4, 11}, {3, 4, 11}, {500, 14, 19}, {2147483647, 14, 19}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minimumDepth);
        const auto db = LoadBlock([&c](BlockTextWriter& w)
                                  { w.Line("TYPE", "STAFF").Line("MINIMUM_DEPTH", c.minimumDepth); });
        ASSERT_EQ(3u, db->all.size());
        EXPECT_EQ(std::vector<int32_t>{c.elite}, db->all[1]->requirementAmounts);
        EXPECT_EQ(std::vector<int32_t>{c.legendary}, db->all[2]->requirementAmounts);
    }
}

TEST_F(ItemDatabaseTest, SoundsModelsAndEffectsAsWritten)
{
    const auto db = LoadBlock(
        [](BlockTextWriter& w)
        {
            w.Line("TYPE", "HAMMER")
                .Line("NAME", "Maul")
                .Line("MAXIMUM_DEPTH", 4)
                .Line("MODEL", "ITEMS/maul.mdl")
                .Line("COLLISION", "ITEMS/maul.col")
                .Line("ANIMATED_MODEL", "ITEMS/maul_worn.mdl")
                .Line("DESCRIPTION", "Heavy\\nand slow")
                .Line("ATTACK_SOUND", "SOUNDS/swing1.wav")
                .Line("ATTACK_SOUND", "SOUNDS/swing2.wav")
                .Line("STRIKE_SOUND", "SOUNDS/thud.wav")
                .Line("TAKE_SOUND", "SOUNDS/take.wav")
                .Line("TAKE_SOUND", "SOUNDS/ignored.wav")
                .Line("SFX", "BEAM", 1.5f, 1, 2, 0, "SPELLS/beam.mdl")
                .Line("ARTIFACT", 1);
            // The effect is a block nested in the still open ITEM block, which LoadBlock closes
            // afterwards.
            w.Open("EFFECT").Line("TYPE", "STRENGTH").Line("VALUE", 15).Close();
        });
    ASSERT_EQ(1u, db->all.size());
    const ItemTemplate& item = *db->all[0];
    EXPECT_EQ("ITEMS/maul.mdl", item.model);
    EXPECT_EQ("ITEMS/maul.col", item.collisionModel);
    EXPECT_EQ("ITEMS/maul_worn.mdl", item.wornModel);
    // The description keeps the backslash and n as written, unlike a name, where they become a
    // line break.
    EXPECT_EQ("Heavy\\nand slow", item.description);
    // A repeated attack sound adds to the list, while a repeated take sound is ignored and the
    // first one stays.
    EXPECT_EQ((std::vector<std::string>{"SOUNDS/swing1.wav", "SOUNDS/swing2.wav"}), item.attackSounds);
    EXPECT_EQ(std::vector<std::string>{"SOUNDS/thud.wav"}, item.strikeSounds);
    EXPECT_EQ("SOUNDS/take.wav", item.takeSound);
    ASSERT_EQ(1u, item.visualEffects.size());
    EXPECT_EQ(static_cast<int32_t>(SfxMotion::Beam), item.visualEffects[0]->motion);
    EXPECT_EQ("SPELLS/beam.mdl", item.visualEffects[0]->model);
    ASSERT_EQ(1u, item.effects.size());
    EXPECT_EQ(EffectTypes::kStrength, item.effects[0]->type);
    // ARTIFACT is read before the effects, wherever it stands in the block: 15 of 30 weighs half of 60.
    EXPECT_FLOAT_EQ(30.0f, item.effects[0]->valueWeight);
}

TEST_F(ItemDatabaseTest, NamesOutsideTheProgramFolderCountAsMissing)
{
    // Capturing starts before the load, because the message is written while the file is read.
    testing::internal::CaptureStderr();
    {
        const auto db = LoadBlock(
            [](BlockTextWriter& w)
            {
                w.Line("TYPE", "SWORD")
                    .Line("MODEL", "../../secret.mdl")
                    .Line("ICON", "/etc/icon.png", "ITEMS/a.png")
                    .Line("OPEN_MODEL", "ITEMS/open.mdl")
                    .Line("ATTACK_SOUND", "\\sounds\\x.wav")
                    .Line("ATTACK_SOUND", "SOUNDS/ok.wav")
                    .Line("LIGHT", "ITEMS/../../glow.png", 3, "PULSE")
                    .Line("SFX", "BEAM", 1, 1, 1, 0, "/tmp/beam.mdl")
                    .Line("DAMAGE", 4); // short: skipped
            });
        ASSERT_EQ(3u, db->all.size());
        // A line with a path outside the folder is skipped as a whole: the light stays off
        // although its radius and mode are readable, and no visual effect is added. The good lines
        // among them still count.
        const ItemTemplate& item = *db->all[0];
        EXPECT_EQ("", item.model);
        EXPECT_EQ("", item.iconImage);
        EXPECT_EQ("ITEMS/open.mdl", item.openModel);
        EXPECT_EQ(std::vector<std::string>{"SOUNDS/ok.wav"}, item.attackSounds);
        EXPECT_FALSE(item.hasLight);
        EXPECT_TRUE(item.visualEffects.empty());
        EXPECT_EQ(0, item.damageMax);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // One line for the whole file, over all three passes.
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    // The six are MODEL, ICON, the first ATTACK_SOUND, LIGHT, SFX and the short DAMAGE. The sword
    // is read in three passes, but each line counts once, not as 18.
    EXPECT_NE(std::string::npos, err.find("6 line(s)")) << err;
}

TEST_F(ItemDatabaseTest, OnePassAppendsItsVariant)
{
    auto db = LoadBlock(ShortSword);
    // The file written by LoadBlock is still in the folder. Load adds to what is there and clears
    // nothing, so three templates become four and the elite sword is present twice.
    db->Load("ITEMS/items.dat", ItemVariant::Elite);
    ASSERT_EQ(4u, db->all.size());
    EXPECT_EQ("Elite Short Sword", db->all[3]->name);
    EXPECT_EQ(4u, db->byType[kSword].size());
    // The lookup still answers the first of the two elite templates.
    EXPECT_EQ(db->all[1].get(), db->FindByName("Elite Short Sword"));
}

TEST_F(ItemDatabaseTest, ScaledNumbersStayInRange)
{
    const auto db = LoadBlock(
        [](BlockTextWriter& w)
        {
            // Written as text, because these numbers do not fit an int or are not numbers at all.
            w.Line("TYPE", "SWORD")
                .Line("VALUE", "99999999999")
                .Line("TOHITBONUS", "nan")
                .Line("SOCKETS", "1e30")
                .Line("REQUIRES", "MAGIC", "-inf")
                .Line("MINIMUM_DEPTH", "-99999999999")
                .Line("COLLISION_MASK_RADIUS", "2147483647");
        });
    ASSERT_EQ(3u, db->all.size());
    // The legendary copy has the largest factors, so it would show an overflow first. A value
    // already cut to 2147483647 has to stay there when multiplied by 6.
    const ItemTemplate& legendary = *db->all[2];
    EXPECT_EQ(kMaxCollisionMaskRadius, legendary.collisionMaskRadius);
    EXPECT_EQ(2147483647, legendary.value);
    EXPECT_EQ(0, legendary.toHitBonus);
    EXPECT_EQ(2147483647, legendary.sockets);
    EXPECT_EQ(-2147483647 - 1, legendary.requirementAmounts[0]);
    // The minimum depth is first raised to the smallest int32_t and then moved up by 30. That
    // number is spelled as a difference because the literal 2147483648 does not fit an int.
    EXPECT_EQ(-2147483647 - 1 + 30, legendary.minDepth);
    // Index 0 is the MAGIC requirement from the file; renown is appended after it and stops at its
    // lower bound of 9 for so low a depth.
    EXPECT_EQ(9, legendary.requirementAmounts[1]);
}
