/*
 * Checks which templates enter a level's weighted spawn tables, and with what weight, for chosen
 * depths, difficulties and hero levels. A test hands small item and monster lists to Load, which
 * writes them as data files and reads them back through the real template sets; Built then makes a
 * level and fills its tables. WeightOf finds a weight by a template's index, so a table must be
 * paired with the list it indexes: potions with the potion list, fish and quest rewards with all
 * items, loot and gems with the takeable goods. Outside the gem stock, a fitting template weighs
 * 1000 less its rarity.
 */
#include "world/level/Level.h"

#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/formats/BlockTextWriter.h"
#include "world/level/Difficulty.h"

#include <string>
#include <vector>

using formats::BlockTextWriter;

namespace
{
// One ITEM block in short form. The depths are inclusive: an item of 56 to 56 still fits depth 56.
// The three fishing values count only when fishingRarity is above 0.
struct ItemSpec
{
    const char* name;
    const char* type;
    int minimum, maximum, rarity;
    bool unique;
    int fishingMinimum, fishingMaximum, fishingRarity;
};

struct MonsterSpec
{
    const char* name;
    const char* alignment;
    int minimum, maximum, rarity;
};

// The weight the table gives the template of exactly that name in its list; 0 when it is not entered.
template <class T>
int WeightOf(const WeightedTable& table, const std::vector<T*>& list, const std::string& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->name == name)
            return table.Weight(static_cast<int>(i));
    // A name missing from the list gives -1, not 0, so an expectation of 0 also proves that the
    // template was loaded into that list and merely got no weight.
    return -1;
}

class SpawnTableTest : public LevelTest
{
  protected:
    // Writes both files before either set is constructed, because the sets read them. The services
    // only borrow the sets through raw pointers, so the fixture keeps them alive for as long as a
    // level may use them. The assertions leave Load alone, not the calling test.
    void Load(const std::vector<ItemSpec>& itemSpecs, const std::vector<MonsterSpec>& monsterSpecs)
    {
        BlockTextWriter itemFile;
        for (const ItemSpec& s : itemSpecs)
        {
            itemFile.Open("ITEM")
                .Line("NAME", s.name)
                .Line("TYPE", s.type)
                .Line("MINIMUM_DEPTH", s.minimum)
                .Line("MAXIMUM_DEPTH", s.maximum)
                .Line("RARITY", s.rarity)
                .Line("UNIQUE", s.unique ? 1 : 0)
                .Line("TAKEABLE", 1);
            // Without these keys the item has no fishing entry of its own, which is how most specs
            // leave it.
            if (s.fishingRarity > 0)
                itemFile.Line("FISHING_RARITY", s.fishingRarity)
                    .Line("MINIMUM_FISHING_DEPTH", s.fishingMinimum)
                    .Line("MAXIMUM_FISHING_DEPTH", s.fishingMaximum);
            itemFile.Close();
        }
        ASSERT_TRUE(itemFile.Save(world.folder.Path() + "ITEMS/items.dat"));
        BlockTextWriter monsterFile;
        for (const MonsterSpec& s : monsterSpecs)
            monsterFile.Open("MONSTER")
                .Line("NAME", s.name)
                .Line("ALIGNMENT", s.alignment)
                .Line("MINIMUM_DEPTH", s.minimum)
                .Line("MAXIMUM_DEPTH", s.maximum)
                .Line("RARITY", s.rarity)
                .Close();
        ASSERT_TRUE(monsterFile.Save(world.folder.Path() + "MONSTERS/monsters.dat"));
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        world.services.itemTemplates = items.get();
        world.services.monsterTemplates = monsters.get();
    }

    // Depth must be set between construction and BuildSpawnTables, since the tables are worked out
    // from it. heroLevel matters for the quest rewards and defaults to 1 where a test does not
    // look at them.
    std::unique_ptr<Level> Built(int32_t depth, int32_t difficulty, int32_t heroLevel = 1)
    {
        auto level = std::make_unique<Level>(world.services, difficulty, "");
        level->depth = depth;
        level->BuildSpawnTables(heroLevel);
        return level;
    }

    // Rebuilds the database's full list as raw pointers in the same order, so that an index into
    // it matches the index the fish and quest reward tables use.
    std::vector<ItemTemplate*> All() const
    {
        std::vector<ItemTemplate*> all;
        for (const auto& t : items->all)
            all.push_back(t.get());
        return all;
    }

    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<MonsterTemplateSet> monsters;
};

// Tonics of rarity 100 weigh 1000 - 100 = 900, and the one starting at depth 1 is out at depth 0.
// Carp fits fishing depth 3 although its ordinary depths are 50 to 60; Trout, fishable at 0 only,
// does not. Crow covers depth 0 like Rat but is not evil, so it gets no weight.
TEST_F(SpawnTableTest, TheTownFillsForDepthZeroAndFishesAtThree)
{
    Load({{"Town Tonic", "POTION", 0, 5, 100, false, 0, 0, 0},
          {"Deep Tonic", "POTION", 1, 5, 100, false, 0, 0, 0},
          {"Carp", "GENERIC", 50, 60, 900, false, 3, 3, 200},
          {"Trout", "GENERIC", 50, 60, 900, false, 0, 0, 200}},
         {{"Rat", "EVIL", 0, 3, 0}, {"Bat", "EVIL", 1, 3, 0}, {"Crow", "GOOD", 0, 3, 0}});
    const auto town = Built(0, 3);
    const auto& potions = items->byType[static_cast<size_t>(ItemType::Potion)];
    EXPECT_EQ(WeightOf(town->tables.potionTable, potions, "Town Tonic"), 900);
    EXPECT_EQ(WeightOf(town->tables.potionTable, potions, "Deep Tonic"), 0);
    EXPECT_EQ(WeightOf(town->tables.fishTable, All(), "Carp"),
              1000 - items->FindByName("Carp")->fishingRarity);
    EXPECT_EQ(WeightOf(town->tables.fishTable, All(), "Trout"), 0);
    EXPECT_EQ(WeightOf(town->tables.monsterTable, monsters->allTemplates, "Rat"), 1000);
    EXPECT_EQ(WeightOf(town->tables.monsterTable, monsters->allTemplates, "Bat"), 0);
    EXPECT_EQ(WeightOf(town->tables.monsterTable, monsters->allTemplates, "Crow"), 0);
}

TEST_F(SpawnTableTest, TheDepthsOfTheHardestDifficulty)
{
    // Depth 40 at difficulty 3: items at 56, monsters at 120 held to 98.
    Load({{"Ember", "GENERIC", 56, 56, 0, false, 0, 0, 0}, {"Cinder", "GENERIC", 55, 55, 0, false, 0, 0, 0}},
         {{"Wyrm", "EVIL", 98, 98, 0},
          {"Drake", "EVIL", 97, 97, 0},
          {"Hatchling", "EVIL", 99, 99, 0},
          {"Elder", "EVIL", 99, 100, 0}});
    const auto level = Built(40, 3);
    EXPECT_EQ(WeightOf(level->tables.lootTable, items->takeableGoods, "Ember"), 1000);
    EXPECT_EQ(WeightOf(level->tables.lootTable, items->takeableGoods, "Cinder"), 0);
    const auto& all = monsters->allTemplates;
    // Single-depth ranges pin the limit from both sides: 98 is in and 97 is out. The deep table
    // needs a range that reaches 98 + 2 = 100, so Elder with 99 to 100 enters and Hatchling,
    // ending at 99, does not.
    EXPECT_EQ(WeightOf(level->tables.monsterTable, all, "Wyrm"), 1000);
    EXPECT_EQ(WeightOf(level->tables.monsterTable, all, "Drake"), 0);
    EXPECT_EQ(WeightOf(level->tables.deepMonsterTable, all, "Hatchling"), 0)
        << "M + 1 only: it must reach M + 2";
    EXPECT_EQ(WeightOf(level->tables.deepMonsterTable, all, "Elder"), 1000);
    // The depths above were worked out by hand from these factors, 40 * 1.4 = 56 and 40 * 3.0 =
    // 120. Changing a factor stops the build here, so the specs get reworked along with it.
    static_assert(ItemDepthFactorByDifficulty[3] == 1.4f && MonsterDepthFactorByDifficulty[3] == 3.0f);
}

TEST_F(SpawnTableTest, GemStockReachesFurtherAtHalfTheRarity)
{
    // Depth 10 at difficulty 1: D = 10.
    Load({{"Rare Opal", "GEM", 15, 30, 1500, false, 0, 0, 0},
          {"Rare Ruby", "GEM", 5, 30, 1500, false, 0, 0, 0},
          {"Far Opal", "GEM", 22, 30, 1500, false, 0, 0, 0},
          {"Garnet", "GEM", 5, 30, 400, false, 0, 0, 0},
          {"Near Garnet", "GEM", 12, 30, 400, false, 0, 0, 0}},
         {});
    const auto level = Built(10, 1);
    const auto& goods = items->takeableGoods;
    // Rare Opal starts at 15, beyond D, and its rarity is halved: 1000 - 1500 / 2 = 250. Rare Ruby
    // already covers 10, so its full rarity of 1500 leaves nothing. Far Opal starts at 22, out of
    // reach.
    EXPECT_EQ(WeightOf(level->tables.gemStockTable, goods, "Rare Opal"), 250);
    EXPECT_EQ(WeightOf(level->tables.gemStockTable, goods, "Rare Ruby"), 0)
        << "it covers D, where its rarity rules";
    EXPECT_EQ(WeightOf(level->tables.gemStockTable, goods, "Far Opal"), 0);
    // Half of 400 gives 1000 - 200 = 800 in the stock, for a gem at D as well as one starting at
    // 12. The ordinary gem table takes the full rarity, 1000 - 400 = 600, and only gems that cover
    // D.
    EXPECT_EQ(WeightOf(level->tables.gemStockTable, goods, "Garnet"), 800);
    EXPECT_EQ(WeightOf(level->tables.gemStockTable, goods, "Near Garnet"), 800);
    EXPECT_EQ(WeightOf(level->tables.gemTable, goods, "Garnet"), 600);
    EXPECT_EQ(WeightOf(level->tables.gemTable, goods, "Near Garnet"), 0);
    EXPECT_EQ(WeightOf(level->tables.jewelTable, goods, "Garnet"), 600);
    EXPECT_EQ(WeightOf(level->tables.deepLootTable, goods, "Near Garnet"), 600);
}

TEST_F(SpawnTableTest, UniqueWeaponsNeverPayQuests)
{
    // Hero level 2: rewards must start by depth 7 and reach depth 12; depth 5 puts D at 5.
    Load({{"Named Blade", "SWORD", 1, 12, 100, true, 0, 0, 0},
          {"Plain Blade", "SWORD", 1, 12, 100, false, 0, 0, 0},
          {"Short Blade", "SWORD", 1, 11, 100, false, 0, 0, 0},
          {"Late Blade", "SWORD", 8, 11, 100, false, 0, 0, 0},
          {"Buckler", "SHIELD", 9, 11, 100, false, 0, 0, 0},
          {"Tonic", "POTION", 1, 12, 100, false, 0, 0, 0}},
         {});
    const auto level = Built(5, 1, 2);
    const auto all = All();
    const auto& weapons = items->byCategory[static_cast<size_t>(ItemCategory::Weapon)];
    const auto& shields = items->byType[static_cast<size_t>(ItemType::Shield)];
    EXPECT_EQ(WeightOf(level->tables.weaponTable, weapons, "Named Blade"), 900);
    // Named Blade and Plain Blade differ only in being unique, so that alone keeps the first out
    // of the rewards. Short Blade ends one depth short of 12, and Tonic has the right depths but
    // is no gear.
    EXPECT_EQ(WeightOf(level->tables.questRewardTable, all, "Named Blade"), 0);
    EXPECT_EQ(WeightOf(level->tables.questRewardTable, all, "Plain Blade"), 900);
    EXPECT_EQ(WeightOf(level->tables.questRewardTable, all, "Short Blade"), 0);
    EXPECT_EQ(WeightOf(level->tables.questRewardTable, all, "Tonic"), 0);
    EXPECT_EQ(WeightOf(level->tables.deepWeaponTable, weapons, "Late Blade"), 900)
        << "reached within five depths";
    EXPECT_EQ(WeightOf(level->tables.weaponTable, weapons, "Late Blade"), 0);
    EXPECT_EQ(WeightOf(level->tables.deepShieldTable, shields, "Buckler"), 900);
    EXPECT_EQ(WeightOf(level->tables.shieldTable, shields, "Buckler"), 0);
}
} // namespace
