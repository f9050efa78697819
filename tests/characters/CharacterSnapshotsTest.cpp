#include "characters/Character.h"

#include "characters/CharacterRecord.h"
#include "characters/CharacterTables.h"
#include "characters/Quest.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplate.h"
#include "tests/characters/CharacterFixtures.h"
#include "tools/formats/BlockTextWriter.h"
#include "world/level/Level.h"
#include "world/level/VisitedLevel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A hero standing in a small room of a given depth, with the rat it fills the room with and the items it
// lays on the floor.
class StoreVisitedLevelTest : public ::testing::Test
{
  protected:
    StoreVisitedLevelTest()
    {
        formats::BlockTextWriter itemFile;
        itemFile.Open("ITEM").Line("TYPE", "SWORD").Line("NAME", "Short Sword").Close();
        itemFile.Open("ITEM").Line("TYPE", "STAIRSUP").Line("NAME", "Stairs Up").Close();
        EXPECT_TRUE(itemFile.Save(world.folder.Path() + "ITEMS/items.dat"));
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        world.services.itemTemplates = items.get();
    }

    Level& Dungeon(int32_t depth)
    {
        test_level::Options options;
        options.depth = depth;
        level = test_level::Dungeon(world.services, world.folder.Path(),
                                    {"######", "#....#", "#....#", "######"}, options);
        PutHero();
        return *level;
    }

    Level& Town()
    {
        level = test_level::Town(world.services, world.folder.Path(), {-20.0f, 0.0f, -20.0f},
                                 {20.0f, 0.0f, 20.0f});
        PutHero();
        return *level;
    }

    void PutHero()
    {
        auto made = std::make_unique<Character>(world.services);
        made->identity.headIndex = 0;
        hero = level->AddCharacter(std::move(made), level->CellCentre(1, 1));
    }

    Character& Add(const std::string& name)
    {
        Character& character = *level->CreateCharacter(*rat, level->CellCentre(2, 2));
        character.SetName(name);
        return character;
    }

    static void Follow(Character& minion, Character& leader)
    {
        minion.SetMaster(&leader);
        leader.AddMinion(&minion);
    }

    // Snapshots of these depths, each stored at the given age of the hero.
    void Hold(const std::vector<int32_t>& depths, float stamp)
    {
        for (const int32_t depth : depths)
        {
            auto snapshot = std::make_unique<VisitedLevel>(depth, 4, 4);
            snapshot->timeStamp = stamp;
            hero->journey.visitedLevels.push_back(std::move(snapshot));
        }
    }

    std::vector<int32_t> HeldDepths() const
    {
        std::vector<int32_t> depths;
        for (const std::unique_ptr<VisitedLevel>& snapshot : hero->journey.visitedLevels)
            depths.push_back(snapshot->depth);
        return depths;
    }

    static std::unique_ptr<Quest> QuestAt(uint32_t depth)
    {
        auto quest = std::make_unique<Quest>();
        quest->depth = depth;
        return quest;
    }

    static std::vector<std::string> Names(const VisitedLevel& snapshot)
    {
        std::vector<std::string> names;
        for (const std::unique_ptr<CharacterRecord>& record : snapshot.monsterRecords)
            names.push_back(record->name + ":" + std::to_string(record->masterIndex));
        return names;
    }

    CharacterWorld world;
    std::unique_ptr<ItemDatabase> items;
    const std::unique_ptr<MonsterTemplate> rat =
        std::make_unique<MonsterTemplate>("", "", "Rat", "", 2, 15.0f, 20.0f, 10.0f, 40.0f, 10.0f, 50.0f,
                                          72.0f, 10, 10, 10, 5, 0, 16, 16, 16, 16);
    // A master that is in no level; it outlives the level whose minion follows it.
    std::unique_ptr<Character> outsider;
    std::unique_ptr<Level> level;
    Character* hero = nullptr;
};

// Leaders are recorded before their minions, which name the leader's record; the hero, its own followers,
// quest givers, the dying and the dead stay behind, and so does a minion's link to a master that did.
TEST_F(StoreVisitedLevelTest, ADungeonKeepsItsCreaturesLeadersFirstAndItsItems)
{
    Level& dungeon = Dungeon(3);
    dungeon.grids.exploredMap->Set(2, 3, 1);
    hero->age = 42.0f;
    Follow(Add("pet"), *hero);
    Character& chief = Add("chief");
    Follow(Add("guard"), chief);
    Character& dying = Add("dying");
    dying.ai.aiState = AiStates::kDying;
    Follow(Add("orphan"), dying);
    Add("dead").ai.aiState = AiStates::kDead;
    Add("giver").party.isQuestGiver = true;
    Add("trader").SetMerchant(true);
    outsider = std::make_unique<Character>(world.services);
    Follow(Add("stray"), *outsider);
    Add("loner");
    dungeon.CreateItem(*items->FindByName("Short Sword"), dungeon.CellCentre(3, 2));
    dungeon.CreateItem(*items->FindByName("Stairs Up"), dungeon.CellCentre(3, 3));
    dungeon.CreateGold(25, dungeon.CellCentre(2, 3));

    hero->StoreVisitedLevel(dungeon);

    ASSERT_EQ(std::vector<int32_t>{3}, HeldDepths());
    const VisitedLevel& snapshot = *hero->journey.visitedLevels[0];
    EXPECT_EQ(42.0f, snapshot.timeStamp);
    EXPECT_EQ(1, snapshot.Get(2, 3));
    EXPECT_EQ(0, snapshot.Get(3, 2));
    // The level's lists run newest first.
    EXPECT_EQ(
        (std::vector<std::string>{"loner:-1", "trader:-1", "chief:-1", "stray:-1", "orphan:-1", "guard:2"}),
        Names(snapshot));
    ASSERT_EQ(2u, snapshot.itemRecords.size());
    EXPECT_EQ("Gold", snapshot.itemRecords[0]->name);
    EXPECT_EQ(25, snapshot.itemRecords[0]->value);
    EXPECT_EQ("Short Sword", snapshot.itemRecords[1]->name);
    EXPECT_EQ(0, snapshot.itemRecords[1]->slot);
}

TEST_F(StoreVisitedLevelTest, TheTownKeepsTheStashOfItsMerchantsAndNoItems)
{
    Level& town = Town();
    Add("smith").SetMerchant(true);
    Character& stash = Add("stash");
    stash.SetMerchant(true);
    stash.SetMerchantKind(MerchantKinds::kStash);
    Add("villager");
    town.CreateItem(*items->FindByName("Short Sword"), {1.0f, 0.0f, 1.0f});

    hero->StoreVisitedLevel(town);

    ASSERT_EQ(std::vector<int32_t>{0}, HeldDepths());
    const VisitedLevel& snapshot = *hero->journey.visitedLevels[0];
    EXPECT_EQ((std::vector<std::string>{"villager:-1", "stash:-1"}), Names(snapshot));
    EXPECT_TRUE(snapshot.itemRecords.empty());
}

// Storing a depth again replaces its snapshot but keeps the age of its first storing; a level without an
// explored map leaves no snapshot of its depth at all.
TEST_F(StoreVisitedLevelTest, StoringAgainReplacesTheSnapshotAndAMaplessLevelDropsIt)
{
    Level& dungeon = Dungeon(4);
    Hold({2}, 5.0f);
    Add("rat");
    hero->age = 10.0f;
    hero->StoreVisitedLevel(dungeon);
    hero->age = 900.0f;
    hero->StoreVisitedLevel(dungeon);
    ASSERT_EQ((std::vector<int32_t>{2, 4}), HeldDepths());
    EXPECT_EQ(10.0f, hero->journey.visitedLevels[1]->timeStamp);
    EXPECT_EQ(1u, hero->journey.visitedLevels[1]->monsterRecords.size());

    dungeon.grids.exploredMap.reset();
    hero->StoreVisitedLevel(dungeon);
    EXPECT_EQ(std::vector<int32_t>{2}, HeldDepths());
}

// Over 20 snapshots the first one the hero has no business in goes, one per storing; the town, the depths
// of its quests and the open portal's depth are kept.
TEST_F(StoreVisitedLevelTest, OverTheCapTheFirstSnapshotNothingHoldsGoes)
{
    struct Case
    {
        const char* name;
        int32_t quests;
        bool masterQuestAtOne;
        bool portalAtOne;
        int32_t removed;
    };
    for (const Case& c :
         {Case{"nothing held", 0, false, false, 1}, Case{"master quest", 0, true, false, 2},
          Case{"open portal", 0, false, true, 2}, Case{"every depth a quest's", 21, false, false, -1}})
    {
        SCOPED_TRACE(c.name);
        Level& dungeon = Dungeon(21);
        Hold({0}, 0.0f);
        for (int32_t depth = 1; depth <= 20; ++depth)
            Hold({depth}, 0.0f);
        for (int32_t depth = 1; depth <= c.quests; ++depth)
            hero->journey.quests.push_back(QuestAt(static_cast<uint32_t>(depth)));
        if (c.masterQuestAtOne)
            hero->journey.masterQuest = QuestAt(1);
        hero->journey.portalOpen = c.portalAtOne;
        hero->journey.portalDepth = 1;

        hero->StoreVisitedLevel(dungeon);

        const std::vector<int32_t> depths = HeldDepths();
        EXPECT_EQ(c.removed == -1 ? 22u : 21u, depths.size());
        for (int32_t depth = 0; depth <= 21; ++depth)
            EXPECT_EQ(depth != c.removed, hero->HasVisitedLevel(depth)) << depth;
    }
}

// A snapshot goes once its first storing is more than 1800 s of the hero's age ago, unless it is the town,
// the level being stored, a quest's depth or the depth the open portal leads to.
TEST_F(StoreVisitedLevelTest, OldSnapshotsExpireUnlessTheHeroStillNeedsThem)
{
    Level& dungeon = Dungeon(3);
    hero->age = 5000.0f;
    Hold({0, 3, 4, 5, 6, 9, 11}, 3199.0f);
    Hold({7}, 3200.0f);
    Hold({8}, 4000.0f);
    hero->journey.quests.push_back(QuestAt(4));
    hero->journey.masterQuest = QuestAt(9);
    hero->journey.portalOpen = true;
    hero->journey.portalDepth = 5;

    hero->StoreVisitedLevel(dungeon);
    EXPECT_EQ((std::vector<int32_t>{0, 4, 5, 9, 7, 8, 3}), HeldDepths());
    EXPECT_EQ(3199.0f, hero->FindVisitedLevel(3)->timeStamp);

    hero->journey.portalOpen = false;
    hero->StoreVisitedLevel(dungeon);
    EXPECT_EQ((std::vector<int32_t>{0, 4, 9, 7, 8, 3}), HeldDepths());
}
} // namespace
