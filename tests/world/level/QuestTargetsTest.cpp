/*
 * Checks how quests put their creatures and items into a level, using a real level whose first
 * random spots are chosen by the test. The fixture writes small monster, item and name files,
 * loads them into the shared services, and then builds a fresh level on one fixed room for each
 * entry. A test queues points, makes a quest and places it, directly or through the hero's
 * journey, then inspects characters, items and search counts. Enter must come before the helpers
 * that read the current level, and entering again destroys the previous level, so earlier
 * references and character pointers are no longer usable.
 */
#include "world/level/QuestTargets.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "characters/Character.h"
#include "characters/CharacterRecord.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "tests/support/RandScript.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/formats/BlockTextWriter.h"
#include "world/level/Difficulty.h"
#include "world/level/Level.h"
#include "world/level/VisitedLevel.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A room 12 cells wide with the stairs up in its north-west corner.
const std::vector<std::string> kRoom = {
    "##############", "#<...........#", "#............#",
    "#............#", "#............#", "##############",
};

// The level's searches for free points answer the test's points first, and every search is counted.
class RecordingLevel : public Level
{
  public:
    // The style is written while the base class is being initialised, because Level takes the
    // result as an argument. The room is laid in the body, once there is a complete level to lay
    // it in.
    RecordingLevel(const GameServices& services, const std::string& folder, int32_t depth, int32_t difficulty)
        : Level(services, difficulty, test_level::WriteDungeonStyle(folder, {}))
    {
        test_level::LayDungeon(*this, kRoom, depth);
    }

    // Queued points are handed out in order with no check that they are free. Once the queue is
    // empty the real search takes over, so a test can fix the first spots and leave the rest to
    // the level. The count rises before that choice and so covers both cases.
    Vec3 FindRandomFreePosition() override
    {
        ++randomSearches;
        if (points.empty())
            return Level::FindRandomFreePosition();
        const Vec3 point = points.front();
        points.pop_front();
        return point;
    }

    // The answer is the level's own; just the request is recorded, which lets a test check the
    // centre and radius without steering the result.
    Vec3 FindFreePositionNear(const Vec3& centre, float radius) override
    {
        nearSearches.push_back({centre, radius});
        return Level::FindFreePositionNear(centre, radius);
    }

    struct Near
    {
        Vec3 centre;
        float radius;
    };
    // Points left here after a placement were never asked for, so the remaining size shows where
    // the drawing stopped.
    std::deque<Vec3> points;
    int32_t randomSearches = 0;
    std::vector<Near> nearSearches;
};

class QuestTargetsTest : public LevelTest
{
  protected:
    // The data files must be on disk before the template sets are built from them, and the
    // services get their pointers before the first Enter passes them to a level.
    QuestTargetsTest()
    {
        formats::BlockTextWriter monsterFile;
        // Both templates have base level 1, so a higher level on a placed target comes from the
        // quest. A name outside this list, such as "Nobody", stands for a missing template.
        for (const char* name : {"Orc", "Soldier"})
            monsterFile.Open("MONSTER")
                .Line("NAME", name)
                .Line("ALIGNMENT", "EVIL")
                .Line("BASE_LEVEL", 1)
                .Close();
        EXPECT_TRUE(monsterFile.Save(world.folder.Path() + "MONSTERS/monsters.dat"));
        formats::BlockTextWriter itemFile;
        itemFile.Open("ITEM").Line("TYPE", "GENERIC").Line("NAME", "Ancient Idol").Close();
        itemFile.Open("ITEM").Line("TYPE", "CHESTSMALL").Line("NAME", "Small Chest").Close();
        EXPECT_TRUE(itemFile.Save(world.folder.Path() + "ITEMS/items.dat"));
        world.folder.Write("NAMES/prefix.dat", "Gor\n");
        world.folder.Write("NAMES/suffix.dat", "ak\n");
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        names = std::make_unique<NameGenerator>("NAMES");
        world.services.monsterTemplates = monsters.get();
        world.services.itemTemplates = items.get();
        world.services.names = names.get();
        hero.identity.headIndex = 0;
    }

    // The new level is fully built before the old one is released by the assignment. At the
    // default difficulty of 1 the expected quest level equals the depth: depth 3 gives followers
    // of level 5, which is 3 + 2.
    RecordingLevel& Enter(int32_t depth, int32_t difficulty = 1)
    {
        level = std::make_unique<RecordingLevel>(world.services, world.folder.Path(), depth, difficulty);
        return *level;
    }

    // A point of the room at least this far east of the stairs.
    Vec3 Far(float east = 60.0f) const { return level->CellCentre(1, 1) + Vec3{east, 0.0f, -8.0f}; }

    // The three required counts are, in order, creatures to kill, followers and wanted items. An
    // item quest keeps its idol as a record, not as a live item, so placing it has to make the
    // item anew.
    Quest MakeQuest(QuestKind kind, uint32_t depth, uint32_t kills, uint32_t followers,
                    bool withItem = false) const
    {
        Quest quest;
        quest.kind = static_cast<uint32_t>(kind);
        quest.depth = depth;
        quest.targetTemplate = "Orc";
        quest.targetName = "Grubnak";
        quest.secondTargetName = "Soldier";
        quest.required = {kills, followers, withItem ? 1u : 0u};
        if (withItem)
        {
            quest.requiredItem = std::make_unique<ItemRecord>();
            Item::CreateFromTemplate(world.services, *items->FindByName("Ancient Idol"))
                ->FillRecord(*quest.requiredItem, 0, 0);
        }
        return quest;
    }

    // Copies the pointers out of the level's linked list, so tests can count and index them. The
    // level still owns the characters.
    std::vector<Character*> Characters() const
    {
        std::vector<Character*> found;
        for (auto* node = level->contents.characters.Head(); node; node = node->next)
            found.push_back(node->element);
        return found;
    }

    // Returns the first match, or null if there is none, so callers assert on the result before
    // using it. Two targets with the same name could not be told apart.
    Character* Named(const std::string& name) const
    {
        for (Character* c : Characters())
            if (c->identity.name == name)
                return c;
        return nullptr;
    }

    static bool CarriesIdol(const Character& c)
    {
        for (const auto& entry : c.inventory->Entries())
            if (entry->item->name == "Ancient Idol")
                return true;
        return false;
    }

    // The services hold bare pointers to these three objects. The level is declared after them and
    // is therefore destroyed before them.
    std::unique_ptr<MonsterTemplateSet> monsters;
    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<NameGenerator> names;
    std::unique_ptr<RecordingLevel> level;
    Character hero{world.services};
};

// The quest level comes from the quest's depth and the level's difficulty; a named target stands two
// levels above it, a master quest's boss ten. The highest of them all, at the deepest depth on the hardest
// difficulty, is a creature a saved game keeps.
TEST_F(QuestTargetsTest, TargetsAreRaisedAboveTheQuestLevel)
{
    struct Case
    {
        int32_t difficulty;
        uint32_t depth;
        QuestKind kind;
        int32_t level;
    };
    // Taking the raise off gives the quest level: 3 - 2 = 1 at depth 1 on difficulty 0. On
    // difficulty 3, depth 10 gives 23 from both 25 - 2 and 33 - 10, and depth 49 gives 101, which
    // fits twice the depth plus three.
    const Case cases[] = {{0, 1, QuestKind::KillMonster, 3},
                          {3, 10, QuestKind::KillMonster, 25},
                          {3, 10, QuestKind::MasterQuest, 33},
                          {3, 49, QuestKind::KillMonster, 103},
                          {3, kDeepestDepth, QuestKind::MasterQuest, kHighestCreatureLevel}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        RecordingLevel& l = Enter(static_cast<int32_t>(c.depth), c.difficulty);
        l.points = {Far()};
        Quest quest = MakeQuest(c.kind, c.depth, 1, 0);
        quest.PlaceTargets(l);
        EXPECT_TRUE(quest.targetPlaced);
        Character* target = Named("Grubnak");
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->stats.level, c.level);
        // The target goes through a full write and read, because reading can refuse a record. The
        // last case shows that the highest level is still accepted.
        CharacterRecord record;
        target->FillRecord(record, l);
        ByteWriter out;
        record.Write(out);
        const std::vector<uint8_t> bytes = out.Take();
        ByteReader in(bytes);
        CharacterRecord back;
        EXPECT_TRUE(back.Read(in));
    }
}

TEST_F(QuestTargetsTest, TheSpotIsDrawnAgainNearTheEntry)
{
    RecordingLevel& l = Enter(2);
    const Vec3 entry = l.EntryPosition();
    // The entry itself and a point 20 away are both refused, so the third draw is the one used.
    l.points = {entry, entry + Vec3{20.0f, 0.0f, 0.0f}, Far()};
    Quest quest = MakeQuest(QuestKind::KillMonster, 2, 1, 0);
    quest.PlaceTargets(l);
    EXPECT_EQ(l.randomSearches, 3);
    Character* target = Named("Grubnak");
    ASSERT_NE(target, nullptr);
    EXPECT_NEAR(target->placement.position.x, Far().x, 0.01f);

    // Every point near the entry: the 101st is taken.
    RecordingLevel& crowded = Enter(2);
    // With one first draw and a hundred repeats, the search gives up on distance at draw 101. The
    // far point queued behind them would be taken if the limit were any higher.
    crowded.points.assign(101, crowded.EntryPosition() + Vec3{1.0f, 0.0f, 0.0f});
    crowded.points.push_back(Far());
    Quest again = MakeQuest(QuestKind::KillMonster, 2, 1, 0);
    // A missing template creates no creature, yet the spot is still searched for, so the draws can
    // be counted alone.
    again.targetTemplate = "Nobody";
    again.PlaceTargets(crowded);
    EXPECT_EQ(crowded.randomSearches, 101);
    EXPECT_EQ(crowded.points.size(), 1u);
}

// A rebuilt level gets the targets again; a restored one only those of quests not placed before; quests
// done or of another depth place nothing; two quests of one depth each have their own spot; a level the
// hero holds a snapshot of gains its visitors once.
TEST_F(QuestTargetsTest, TheHerosQuestsOfTheDepthArePlaced)
{
    hero.journey.quests.push_back(std::make_unique<Quest>(MakeQuest(QuestKind::KillMonster, 4, 1, 0)));
    hero.journey.quests.push_back(std::make_unique<Quest>(MakeQuest(QuestKind::KillMonster, 4, 1, 0)));
    // The second quest needs its own name, or the lookup by name would find just one of the two
    // targets.
    hero.journey.quests.back()->targetName = "Ulfang";
    hero.journey.quests.push_back(std::make_unique<Quest>(MakeQuest(QuestKind::KillMonster, 5, 1, 0)));
    hero.journey.masterQuest = std::make_unique<Quest>(MakeQuest(QuestKind::MasterQuest, 4, 1, 0));
    hero.journey.masterQuest->objectiveMet = true;

    RecordingLevel& first = Enter(4);
    // Spots are used up in the order of the hero's quests: the first takes the point 50 east and
    // the second the one 80 east. A further draw by the other two quests would show up as an extra
    // character.
    first.points = {Far(50.0f), Far(80.0f)};
    PlaceQuestTargets(hero, first, false);
    ASSERT_NE(Named("Grubnak"), nullptr);
    ASSERT_NE(Named("Ulfang"), nullptr);
    EXPECT_NEAR(Named("Grubnak")->placement.position.x, Far(50.0f).x, 0.01f);
    EXPECT_NEAR(Named("Ulfang")->placement.position.x, Far(80.0f).x, 0.01f);
    EXPECT_EQ(Characters().size(), 2u);
    // Quest 2 belongs to depth 5, while the master quest is of this depth but already met. Neither
    // may be marked as placed, since a restored level skips quests with that mark.
    EXPECT_FALSE(hero.journey.quests[2]->targetPlaced);
    EXPECT_FALSE(hero.journey.masterQuest->targetPlaced);
    EXPECT_EQ(first.counters.visitorCalls, 0);

    RecordingLevel& restored = Enter(4);
    // The first call left both quests marked as placed, and the marks live in the hero's journey,
    // not in the level. A restored level therefore adds nothing.
    PlaceQuestTargets(hero, restored, true);
    EXPECT_TRUE(Characters().empty());

    // From here on the hero holds a snapshot of depth 4, which is what makes the rebuilt level
    // call for visitors. The first level had none and made no such call.
    hero.journey.visitedLevels.push_back(std::make_unique<VisitedLevel>(4, 4, 4));
    RecordingLevel& rebuilt = Enter(4);
    // The quests are already marked as placed, but a rebuilt level starts without their targets,
    // so the mark must be ignored here.
    PlaceQuestTargets(hero, rebuilt, false);
    // The visitors the level gains come beside the two targets.
    EXPECT_NE(Named("Grubnak"), nullptr);
    EXPECT_NE(Named("Ulfang"), nullptr);
    EXPECT_EQ(rebuilt.counters.visitorCalls, 1);

    RecordingLevel& restoredAgain = Enter(4);
    PlaceQuestTargets(hero, restoredAgain, true);
    EXPECT_EQ(restoredAgain.counters.visitorCalls, 0);
}

TEST_F(QuestTargetsTest, AHuntPlacesPlainMonstersEachAtItsOwnPoint)
{
    RecordingLevel& l = Enter(3);
    l.points = {Far()};
    Quest quest = MakeQuest(QuestKind::KillMonsters, 3, 4, 0);
    quest.PlaceTargets(l);
    // One search finds the quest's spot and four more find a point for each monster, which makes
    // five. Just the first is scripted; the level answers the others.
    EXPECT_EQ(l.randomSearches, 5);
    const std::vector<Character*> orcs = Characters();
    ASSERT_EQ(orcs.size(), 4u);
    for (const Character* orc : orcs)
    {
        EXPECT_EQ(orc->GetTemplateName(), "Orc");
        EXPECT_NE(orc->identity.name, "Grubnak");
        EXPECT_FALSE(orc->identity.isBoss);
    }
}

// A saved quest asking for more creatures than a level can take places the most one count allows.
TEST_F(QuestTargetsTest, ACraftedCountPlacesAtMostAHundred)
{
    // The count of 4000000000 fits an unsigned 32-bit value but would turn negative in a signed
    // one, so it has to be limited before any such conversion. The 200 queued points are more than
    // the capped hunt needs.
    RecordingLevel& l = Enter(3);
    l.points.assign(200, Far());
    Quest quest = MakeQuest(QuestKind::KillMonsters, 3, 4000000000u, 0);
    quest.PlaceTargets(l);
    EXPECT_EQ(Characters().size(), static_cast<size_t>(kMaxQuestCreatures));
}

TEST_F(QuestTargetsTest, TheTargetCarriesTheWantedItem)
{
    RecordingLevel& l = Enter(3);
    l.points = {Far(), Far(30.0f)};
    Quest quest = MakeQuest(QuestKind::MonsterItem, 3, 1, 0, true);
    quest.PlaceTargets(l);
    Character* target = Named("Grubnak");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(CarriesIdol(*target));
    // The idol goes straight into the target's inventory, so the floor list must stay empty.
    EXPECT_EQ(l.contents.items.Head(), nullptr);
}

// The item stays on the floor at the spot on a draw of 0 in 0..50, and is hidden in a container otherwise.
TEST_F(QuestTargetsTest, AFoundItemLiesOnTheFloorOrInAContainer)
{
    for (const int draw : {0, 1})
    {
        SCOPED_TRACE(draw);
        RecordingLevel& l = Enter(3);
        // The chest has to exist before the quest is placed, as it is the container the item can
        // be hidden in.
        Item* chest = l.CreateItem(*items->FindByName("Small Chest"), l.CellCentre(6, 4));
        l.points = {Far()};
        Quest quest = MakeQuest(QuestKind::FindItem, 3, 0, 0, true);
        {
            // Making the item draws too; every draw gives the same.
            ScopedRandScript script({draw, draw, draw, draw, draw, draw, draw, draw, draw, draw});
            quest.PlaceTargets(l);
        }
        // With a draw of 0 the floor holds both chest and idol, and the idol is expected at the
        // head, in front of the older chest. With a draw of 1 the chest stays at the head and the
        // idol is in its contents.
        auto* node = l.contents.items.Head();
        ASSERT_NE(node, nullptr);
        if (draw == 0)
        {
            EXPECT_EQ(node->element->name, "Ancient Idol");
            EXPECT_NEAR(node->element->position.x, Far().x, 0.01f);
            EXPECT_TRUE(chest->contents.empty());
        }
        else
        {
            EXPECT_EQ(node->element, chest);
            ASSERT_EQ(chest->contents.size(), 1u);
            EXPECT_EQ(chest->contents[0]->name, "Ancient Idol");
        }
    }
}

// An army's followers join their leader within 20 of the spot, two levels above the quest level; a missing
// leader template makes no followers.
TEST_F(QuestTargetsTest, AnArmyGathersRoundItsLeader)
{
    for (const QuestKind kind : {QuestKind::KillArmy, QuestKind::ArmyItem})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        RecordingLevel& l = Enter(3);
        l.points = {Far(), Far(30.0f)};
        Quest quest = MakeQuest(kind, 3, 1, 3, kind == QuestKind::ArmyItem);
        quest.PlaceTargets(l);
        Character* leader = Named("Grubnak");
        ASSERT_NE(leader, nullptr);
        // The link is checked from both sides: the leader lists three minions, and each minion
        // names the leader as its master.
        ASSERT_EQ(leader->party.minions.size(), 3u);
        for (const Character* follower : leader->party.minions)
        {
            EXPECT_EQ(follower->GetTemplateName(), "Soldier");
            EXPECT_EQ(follower->party.master, leader);
            EXPECT_EQ(follower->stats.level, 5);
        }
        // Each of the three followers makes its own search around the spot, so they do not share
        // one point.
        ASSERT_EQ(l.nearSearches.size(), 3u);
        EXPECT_FLOAT_EQ(l.nearSearches[0].radius, 20.0f);
        EXPECT_NEAR(l.nearSearches[0].centre.x, Far().x, 0.01f);
        EXPECT_EQ(CarriesIdol(*leader), kind == QuestKind::ArmyItem);
    }

    RecordingLevel& leaderless = Enter(3);
    leaderless.points = {Far()};
    Quest quest = MakeQuest(QuestKind::KillArmy, 3, 1, 3);
    quest.targetTemplate = "Nobody";
    quest.PlaceTargets(leaderless);
    EXPECT_TRUE(Characters().empty());
}

TEST_F(QuestTargetsTest, TheMasterQuestAsksOnlyForItsBossAfterwards)
{
    RecordingLevel& l = Enter(2);
    l.points = {Far()};
    Quest quest = MakeQuest(QuestKind::MasterQuest, 2, 1, 2);
    quest.PlaceTargets(l);
    // Placing the quest clears the follower count, so killing the guards is not required. The two
    // guards still appear below, which means the count is used before it is cleared.
    EXPECT_EQ(quest.required[1], 0u);
    Character* boss = Named("Grubnak");
    ASSERT_NE(boss, nullptr);
    // The quest level is 2 at this depth, and the boss stands ten above it.
    EXPECT_EQ(boss->stats.level, 12);
    ASSERT_EQ(boss->party.minions.size(), 2u);
    for (const Character* guard : boss->party.minions)
    {
        // The guards are scaled like any monster of the depth; only the boss has a level of its own.
        EXPECT_GE(guard->stats.level, 1);
        EXPECT_LT(guard->stats.level, boss->stats.level);
        EXPECT_NE(guard->identity.name, "Soldier");
    }

    // Even when the boss's template is missing and nothing is placed, the follower count is still
    // cleared.
    RecordingLevel& empty = Enter(2);
    empty.points = {Far()};
    Quest alone = MakeQuest(QuestKind::MasterQuest, 2, 1, 2);
    alone.targetTemplate = "Nobody";
    alone.PlaceTargets(empty);
    EXPECT_EQ(alone.required[1], 0u);
    EXPECT_TRUE(Characters().empty());
}
} // namespace
