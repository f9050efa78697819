// Population of generated dungeon levels from small template sets: what the rooms, clusters and piles
// hold, the level and gear of monsters, minions, and the visitors that arrive with the hero.
#include "world/level/Level.h"

#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "platform/core/Random.h"
#include "tests/support/MazeStyles.h"
#include "tests/support/RandScript.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/formats/BlockTextWriter.h"
#include "tools/formats/LevelStyleFile.h"

#include <algorithm>
#include <set>
#include <string>

using formats::BlockTextWriter;

namespace
{
// A level test whose services hold the item and monster templates the test wrote, and the names.
class TemplateLevelTest : public LevelTest
{
  protected:
    void LoadTemplates()
    {
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        names = std::make_unique<NameGenerator>("NAMES");
        world.services.itemTemplates = items.get();
        world.services.monsterTemplates = monsters.get();
        world.services.names = names.get();
    }

    static void ClearItems(Level& level)
    {
        while (!level.contents.items.IsEmpty())
            level.DeleteItem(level.contents.items.Head()->element);
    }

    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<MonsterTemplateSet> monsters;
    std::unique_ptr<NameGenerator> names;
};

class PopulationTest : public TemplateLevelTest
{
  protected:
    void SetUp() override
    {
        BlockTextWriter file;
        const auto item = [&file](const char* name, const char* type, bool takeable)
        {
            file.Open("ITEM").Line("NAME", name).Line("TYPE", type).Line("MAXIMUM_DEPTH", 100);
            if (takeable)
                file.Line("TAKEABLE", 1);
            file.Close();
        };
        item("Great Chest", "CHESTLARGE", false);
        item("Barrel", "CONTAINER", false);
        item("Short Sword", "SWORD", true);
        item("Red Potion", "POTION", true);
        ASSERT_TRUE(file.Save(world.folder.Path() + "ITEMS/items.dat"));

        BlockTextWriter monsters;
        const auto monster = [&monsters](const char* name, const char* family, const char* alignment)
        {
            monsters.Open("MONSTER")
                .Line("NAME", name)
                .Line("FAMILY", family)
                .Line("ALIGNMENT", alignment)
                .Line("MAXIMUM_DEPTH", 100);
        };
        monster("Grunt", "GOBLIN", "EVIL");
        monsters.Line("MINION", "Pup", 1, 2).Close();
        monster("Pup", "GOBLIN", "EVIL");
        monsters.Line("RARITY", 1000).Close();
        monster("Chest Fiend", "MIMIC", "EVIL");
        monsters.Line("RARITY", 1000).Close();
        monster("Getts the Traveler", "TOWNSFOLK", "NEUTRAL");
        monsters.Line("RARITY", 1000).Close();
        monster("Pikko the Fisherman", "TOWNSFOLK", "NEUTRAL");
        monsters.Line("RARITY", 1000).Close();
        ASSERT_TRUE(monsters.Save(world.folder.Path() + "MONSTERS/monsters.dat"));

        LoadTemplates();
        stylePath = world.folder.Write("TEMPLATES/full.dat",
                                       formats::WriteLevelStyle(maze_styles::FullStyle()).Str());
    }

    std::unique_ptr<Level> Generated(int32_t depth, int32_t difficulty, int32_t seed = 77)
    {
        auto level = test_level::Generated(world.services, stylePath, seed, depth, difficulty);
        level->BuildSpawnTables(1);
        return level;
    }

    const MonsterTemplate& Template(const char* name) const { return *monsters->FindByName(name); }

    // The takeable goods, in their plain, elite and legendary kinds.
    static bool IsLoot(const Item& item)
    {
        return item.name.ends_with("Short Sword") || item.name == "Red Potion";
    }

    // What the creature carries, and what did not fit its pack and lies in the level.
    static int CountLoot(const Level& level, const Character& c)
    {
        int loot = 0;
        for (const auto& entry : c.inventory->Entries())
            loot += IsLoot(*entry->item) ? 1 : 0;
        for (auto* node = level.contents.items.Head(); node; node = node->next)
            loot += IsLoot(*node->element) ? 1 : 0;
        return loot;
    }

    static int CountCharacters(const Level& level)
    {
        int n = 0;
        for (auto* node = level.contents.characters.Head(); node; node = node->next)
            ++n;
        return n;
    }

    std::string stylePath;
};

TEST_F(PopulationTest, TheTownGetsNothing)
{
    auto town = Town(40.0f);
    town->BuildSpawnTables(1);
    GameSrand(3);
    town->Populate();
    town->AddVisitors();
    EXPECT_TRUE(town->contents.characters.IsEmpty());
    EXPECT_TRUE(town->contents.items.IsEmpty());
}

// A Page level at depth 1 loots at level 1 (ceil(0.75) - 5 is below 1): gold of 1-8, chests of 2-5
// contents with gold of at most 4 x 3, and no trap anywhere; its monsters are of level 1 and their minions
// drop nothing.
TEST_F(PopulationTest, APageLevelAtDepthOneLootsAtLevelOne)
{
    int chests = 0, monstersSeen = 0, minionsSeen = 0;
    for (int seed = 0; seed < 6; ++seed)
    {
        SCOPED_TRACE(seed);
        auto level = Generated(1, 0, 50 + seed);
        GameSrand(static_cast<unsigned>(seed));
        level->Populate();
        for (auto* node = level->contents.items.Head(); node; node = node->next)
        {
            const Item& item = *node->element;
            EXPECT_EQ(item.trap, TrapKinds::kNone) << item.name;
            if (item.type == static_cast<int32_t>(ItemType::Gold))
            {
                EXPECT_LE(item.value, 8u);
            }
            if (item.type != static_cast<int32_t>(ItemType::ChestLarge))
                continue;
            // A cluster's chest holds 2-5, one of a room group 1-3.
            chests += item.contents.size() >= 2 ? 1 : 0;
            EXPECT_LE(item.contents.size(), 5u);
            for (const auto& content : item.contents)
                if (content->type == static_cast<int32_t>(ItemType::Gold))
                {
                    EXPECT_LE(content->value, 12u);
                }
        }
        for (auto* node = level->contents.characters.Head(); node; node = node->next)
        {
            const Character& c = *node->element;
            // The elite and legendary kinds start above it.
            if (c.identity.rarity == 0)
            {
                EXPECT_EQ(c.stats.level, 1);
            }
            ++monstersSeen;
            if (c.party.master)
            {
                ++minionsSeen;
                EXPECT_FALSE(c.combat.dropsLoot);
                EXPECT_FALSE(c.combat.dropsEverything);
            }
        }
    }
    EXPECT_GT(chests, 0);
    EXPECT_GT(monstersSeen, 0);
    EXPECT_GT(minionsSeen, 0);
}

TEST_F(PopulationTest, MinionsComeAsTheTemplateListsAndAreLinkedToTheirLeader)
{
    auto level = Generated(3, 1);
    GameSrand(5);
    Character* leader = level->CreateCharacter(Template("Grunt"), level->FindRandomFreePosition());
    const int32_t made = level->SpawnMinions(Template("Grunt"), *leader);
    EXPECT_GE(made, 1);
    EXPECT_LE(made, 2);
    EXPECT_EQ(leader->party.minions.size(), static_cast<size_t>(made));
    EXPECT_EQ(CountCharacters(*level), made + 1);
    EXPECT_EQ(level->SpawnMinions(Template("Pup"), *leader), 0);
}

// Legend at depth 10: r in 8-10 gives ceil(2 r) + 3.
TEST_F(PopulationTest, ScaledMonstersAtLegendDepthTen)
{
    auto level = Generated(10, 3);
    std::set<int32_t> levels;
    for (unsigned seed = 0; seed < 40; ++seed)
    {
        GameSrand(seed);
        Character* m = level->CreateCharacter(Template("Grunt"), level->FindRandomFreePosition());
        level->ScaleMonster(Template("Grunt"), *m, false);
        levels.insert(m->stats.level);
        level->DeleteCharacter(m);
    }
    EXPECT_EQ(levels, (std::set<int32_t>{19, 21, 23}));
}

// A boss is raised with a name of its own and outfitted as one: gold of 4-10 x the depth (the chance gold
// adds at most 4 x the item level) and a deep loot item that always carries magic.
TEST_F(PopulationTest, ABossIsNamedAndCarriesGoldAndADeepItem)
{
    auto level = Generated(5, 1);
    for (unsigned seed = 0; seed < 10; ++seed)
    {
        SCOPED_TRACE(seed);
        GameSrand(seed);
        Character* m = level->CreateCharacter(Template("Grunt"), level->FindRandomFreePosition());
        level->ScaleMonster(Template("Grunt"), *m, true);
        EXPECT_TRUE(m->identity.isBoss);
        EXPECT_NE(m->identity.name, "Grunt");
        EXPECT_GE(m->inventory->GetGold(), 4u * 5u);
        EXPECT_LE(m->inventory->GetGold(), 10u * 5u + 4u * 8u);
        EXPECT_GE(CountLoot(*level, *m), 1);
        level->DeleteCharacter(m);
        ClearItems(*level);
    }
}

// At depth 1 the outfit's r in 1-4 is cut to 2, so a mimic's item level is at most 2: its three amounts and
// the chance gold stay within 3 x 15 x 2 + 4 x 2, and it always carries a loot item.
TEST_F(PopulationTest, AMimicAtDepthOneCarriesLootAndThreeAmountsOfItsItemLevel)
{
    auto level = Generated(1, 1);
    for (unsigned seed = 0; seed < 40; ++seed)
    {
        SCOPED_TRACE(seed);
        GameSrand(seed);
        Character* m = level->CreateCharacter(Template("Chest Fiend"), level->FindRandomFreePosition());
        ASSERT_TRUE(m->identity.isMimic);
        level->OutfitMonster(Template("Chest Fiend"), *m);
        EXPECT_GE(m->inventory->GetGold(), 3u * 2u);
        EXPECT_LE(m->inventory->GetGold(), 3u * 15u * 2u + 4u * 2u);
        EXPECT_GE(CountLoot(*level, *m), 1);
        level->DeleteCharacter(m);
        ClearItems(*level);
    }
}

// A loot draw that comes up gold goes into the purse: nothing is enchanted, socketed or graded after it.
TEST_F(PopulationTest, LootThatIsGoldGoesIntoThePurseAndIsWorkedNoFurther)
{
    BlockTextWriter file;
    file.Open("ITEM")
        .Line("NAME", "Gold")
        .Line("TYPE", "GOLD")
        .Line("TAKEABLE", 1)
        .Line("MAXIMUM_DEPTH", 100);
    file.Line("VALUE", 10).Close();
    ASSERT_TRUE(file.Save(world.folder.Path() + "ITEMS/items.dat"));
    LoadTemplates();
    auto level = Generated(1, 3);
    for (unsigned seed = 0; seed < 60; ++seed)
    {
        SCOPED_TRACE(seed);
        GameSrand(seed);
        Character* m = level->CreateCharacter(Template("Chest Fiend"), level->FindRandomFreePosition());
        level->OutfitMonster(Template("Chest Fiend"), *m);
        EXPECT_TRUE(m->inventory->Entries().empty());
        EXPECT_GT(m->inventory->GetGold(), 0u);
        level->DeleteCharacter(m);
        ClearItems(*level);
    }
}

TEST_F(PopulationTest, ALevelAtItsTargetCountGetsOnlyItsMerchants)
{
    auto level = Generated(2, 1);
    const int32_t area = level->geometry.maze->width * level->geometry.maze->height;
    for (int32_t n = 0; n <= area / 20; ++n)
        AddScripted(*level, level->FindRandomFreePosition());
    const int before = CountCharacters(*level);
    int merchants = 0;
    for (unsigned seed = 0; seed < 30; ++seed)
    {
        GameSrand(seed);
        level->AddVisitors();
    }
    for (auto* node = level->contents.characters.Head(); node; node = node->next)
        merchants += node->element->IsMerchant() ? 1 : 0;
    EXPECT_GT(merchants, 0);
    EXPECT_EQ(CountCharacters(*level), before + merchants);
}

TEST_F(PopulationTest, VisitorsBringAnEmptyLevelUpToAboutItsCount)
{
    auto level = Generated(2, 1);
    const int32_t area = level->geometry.maze->width * level->geometry.maze->height;
    GameSrand(9);
    level->AddVisitors();
    int monstersMade = 0;
    for (auto* node = level->contents.characters.Head(); node; node = node->next)
        monstersMade += node->element->IsMerchant() ? 0 : 1;
    // Each pass counts its leader and its minions; the merchants count toward the target too.
    EXPECT_GE(monstersMade, area / 30 - 2);
}
} // namespace

namespace
{
// At depth 1 the outfit's r is cut to 2 even when it draws 4: with the chance gold and the mimic's three
// amounts all drawn at their top, the gold is exactly 4 x L + 3 x 15 x L for L = ceil(2 x F).
TEST_F(PopulationTest, AnOutfitAtDepthOneNeverGoesAboveTwiceTheItemFactor)
{
    const struct
    {
        int32_t difficulty;
        uint32_t itemLevel;
    } cases[] = {{0, 2}, {1, 2}, {2, 3}, {3, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        auto level = Generated(1, c.difficulty);
        GameSrand(4);
        Character* m = level->CreateCharacter(Template("Chest Fiend"), level->FindRandomFreePosition());
        const int l = static_cast<int>(c.itemLevel);
        {
            ScopedRandScript script({3, 0, 3 * l, 13 * l, 13 * l, 13 * l});
            level->OutfitMonster(Template("Chest Fiend"), *m);
        }
        EXPECT_EQ(m->inventory->GetGold(), 49u * c.itemLevel);
    }
}

// Population over a drawn maze whose one room is described by the test, with item lists that draw nothing
// before the room groups: no fixtures, potions or clusters.
class RoomGroupTest : public TemplateLevelTest
{
  protected:
    void SetUp() override
    {
        BlockTextWriter file;
        file.Open("ITEM").Line("NAME", "Great Chest").Line("TYPE", "CHESTLARGE").Line("MAXIMUM_DEPTH", 100);
        file.Close();
        file.Open("ITEM").Line("NAME", "Short Sword").Line("TYPE", "SWORD").Line("MAXIMUM_DEPTH", 100);
        file.Line("TAKEABLE", 1).Close();
        ASSERT_TRUE(file.Save(world.folder.Path() + "ITEMS/items.dat"));
        BlockTextWriter monsters;
        monsters.Open("MONSTER").Line("NAME", "Grunt").Line("FAMILY", "GOBLIN").Line("ALIGNMENT", "EVIL");
        monsters.Line("MAXIMUM_DEPTH", 100).Close();
        ASSERT_TRUE(monsters.Save(world.folder.Path() + "MONSTERS/monsters.dat"));
        LoadTemplates();
    }

    // A floor of side x side cells, stairs up in its corner, every cell in room 0 when the room is there.
    std::unique_ptr<Level> Floor(int32_t side, int32_t difficulty, bool room, int32_t exits = 1,
                                 int32_t width = 3, int32_t height = 3)
    {
        test_level::Options options;
        options.depth = 3;
        options.difficulty = difficulty;
        std::vector<std::string> rows(static_cast<size_t>(side), std::string(static_cast<size_t>(side), '.'));
        // The stairs give the visitors their entry without a draw.
        rows[0][0] = '<';
        auto level = Dungeon(rows, options);
        Maze& maze = *level->geometry.maze;
        maze.roomIds.assign(static_cast<size_t>(side * side), room ? 0 : -1);
        maze.roomCount = room ? 1 : 0;
        maze.roomExits = {exits};
        maze.roomWidths = {width};
        maze.roomHeights = {height};
        level->BuildSpawnTables(1);
        return level;
    }

    // No gold piles, the potions' count, the room's roll, then every cell but the last refuses a group and
    // the last one takes it with its own roll and then the boss draw.
    static void ScriptOneGroup(int32_t cells, int bossDraw)
    {
        ScriptGameRand({0, 0, 0});
        for (int32_t n = 1; n < cells; ++n)
            ScriptGameRand({99});
        ScriptGameRand({0, 0, bossDraw});
    }

    static std::vector<const Character*> Monsters(const Level& level)
    {
        std::vector<const Character*> found;
        for (auto* node = level.contents.characters.Head(); node; node = node->next)
            if (!node->element->IsMerchant())
                found.push_back(node->element);
        return found;
    }
};

TEST_F(RoomGroupTest, OnlySmallDeadEndRoomsGetAGroup)
{
    const struct
    {
        int32_t exits, width, height;
        bool group;
    } cases[] = {{0, 3, 3, true}, {1, 6, 6, true}, {2, 3, 3, false}, {1, 7, 3, false}, {1, 3, 7, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.exits << " exits, " << c.width << " x " << c.height);
        auto level = Floor(5, 1, true, c.exits, c.width, c.height);
        GameSrand(2);
        ClearGameRandScript();
        ScriptOneGroup(25, 500);
        level->Populate();
        ClearGameRandScript();
        EXPECT_EQ(!Monsters(*level).empty(), c.group);
    }
}

// The group's boss is rand() % 1000 below F x 10, the visitors' below the monster depth factor x 10; Legend
// tells the two apart (14 and 30).
TEST_F(RoomGroupTest, TheBossRollsOfGroupsAndVisitors)
{
    const struct
    {
        bool visitors;
        int32_t difficulty;
        int draw;
        bool boss;
    } cases[] = {{false, 1, 9, true},   {false, 1, 10, false}, {false, 1, 1009, true}, {false, 3, 13, true},
                 {false, 3, 14, false}, {true, 1, 9, true},    {true, 1, 10, false},   {true, 2, 14, true},
                 {true, 3, 29, true},   {true, 3, 30, false},  {true, 0, 7, true},     {true, 0, 8, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.visitors ? "visitors" : "group") << ", difficulty "
                                        << c.difficulty << ", draw " << c.draw);
        auto level = Floor(5, c.difficulty, !c.visitors);
        GameSrand(6);
        ClearGameRandScript();
        if (c.visitors)
        {
            // No traveler, no fisherman, a target of one monster on the 25 cells.
            ScriptGameRand({kGameRandMax, kGameRandMax, 1, c.draw});
            level->AddVisitors();
        }
        else
        {
            ScriptOneGroup(25, c.draw);
            level->Populate();
        }
        ClearGameRandScript();
        const auto found = Monsters(*level);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.back()->identity.isBoss, c.boss);
    }
}

// Every cluster member here is a large chest: 2-5 contents, its gold drawn at the loot level + 2.
TEST_F(RoomGroupTest, ALargeChestHoldsTwoToFiveContentsAtTheLootLevelPlusTwo)
{
    const struct
    {
        int32_t difficulty;
        uint32_t contentLevel;
    } cases[] = {{0, 3}, {1, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        auto level = Floor(10, c.difficulty, false);
        uint32_t lowest = ~0u, highest = 0;
        int chests = 0;
        for (unsigned seed = 0; seed < 8; ++seed)
        {
            GameSrand(seed);
            level->Populate();
            for (auto* node = level->contents.items.Head(); node; node = node->next)
            {
                const Item& item = *node->element;
                if (item.type != static_cast<int32_t>(ItemType::ChestLarge))
                    continue;
                ++chests;
                EXPECT_GE(item.contents.size(), 2u);
                EXPECT_LE(item.contents.size(), 5u);
                for (const auto& content : item.contents)
                    if (content->type == static_cast<int32_t>(ItemType::Gold))
                    {
                        lowest = std::min(lowest, content->value);
                        highest = std::max(highest, content->value);
                    }
            }
            ClearItems(*level);
        }
        EXPECT_GT(chests, 0);
        EXPECT_GE(lowest, c.contentLevel);
        EXPECT_LE(highest, 4 * c.contentLevel);
        // Drawn at the loot level itself, no amount would pass its fourfold.
        EXPECT_GT(highest, 4 * (c.contentLevel - 2));
    }
}
} // namespace
