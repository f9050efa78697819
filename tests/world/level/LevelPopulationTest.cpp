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
#include "tests/world/level/LevelFixtures.h"
#include "tools/formats/BlockTextWriter.h"
#include "tools/formats/LevelStyleFile.h"

#include <set>
#include <string>

using formats::BlockTextWriter;

namespace
{
class PopulationTest : public LevelTest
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

        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        this->monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        names = std::make_unique<NameGenerator>("NAMES");
        world.services.itemTemplates = items.get();
        world.services.monsterTemplates = this->monsters.get();
        world.services.names = names.get();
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
        for (auto* node = level.items.Head(); node; node = node->next)
            loot += IsLoot(*node->element) ? 1 : 0;
        return loot;
    }

    static void ClearItems(Level& level)
    {
        while (!level.items.IsEmpty())
            level.DeleteItem(level.items.Head()->element);
    }

    static int CountCharacters(const Level& level)
    {
        int n = 0;
        for (auto* node = level.characters.Head(); node; node = node->next)
            ++n;
        return n;
    }

    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<MonsterTemplateSet> monsters;
    std::unique_ptr<NameGenerator> names;
    std::string stylePath;
};

TEST_F(PopulationTest, TheTownGetsNothing)
{
    auto town = Town(40.0f);
    town->BuildSpawnTables(1);
    GameSrand(3);
    town->Populate();
    town->AddVisitors();
    EXPECT_TRUE(town->characters.IsEmpty());
    EXPECT_TRUE(town->items.IsEmpty());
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
        for (auto* node = level->items.Head(); node; node = node->next)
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
        for (auto* node = level->characters.Head(); node; node = node->next)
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

TEST_F(PopulationTest, ALevelAtItsTargetCountGetsOnlyItsMerchants)
{
    auto level = Generated(2, 1);
    const int32_t area = level->maze->width * level->maze->height;
    for (int32_t n = 0; n <= area / 20; ++n)
        AddScripted(*level, level->FindRandomFreePosition());
    const int before = CountCharacters(*level);
    int merchants = 0;
    for (unsigned seed = 0; seed < 30; ++seed)
    {
        GameSrand(seed);
        level->AddVisitors();
    }
    for (auto* node = level->characters.Head(); node; node = node->next)
        merchants += node->element->IsMerchant() ? 1 : 0;
    EXPECT_GT(merchants, 0);
    EXPECT_EQ(CountCharacters(*level), before + merchants);
}

TEST_F(PopulationTest, VisitorsBringAnEmptyLevelUpToAboutItsCount)
{
    auto level = Generated(2, 1);
    const int32_t area = level->maze->width * level->maze->height;
    GameSrand(9);
    level->AddVisitors();
    int monstersMade = 0;
    for (auto* node = level->characters.Head(); node; node = node->next)
        monstersMade += node->element->IsMerchant() ? 0 : 1;
    // Each pass counts its leader and its minions; the merchants count toward the target too.
    EXPECT_GE(monstersMade, area / 30 - 2);
}
} // namespace
