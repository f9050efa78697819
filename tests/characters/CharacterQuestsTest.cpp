/*
 * Takes the hero's quests from acceptance through progress to reward. Quests wait in his journey,
 * at most three besides the master quest; kills reported to CountQuestKill and items picked up by
 * him or his pet raise their counts until the objective is met. Rewards and tips for finds are
 * checked by calling their methods directly, without playing through a quest. State carries over
 * between the passes of a loop, so the loops reset the voice, quests or tip queue they are about
 * to look at.
 */
#include "characters/Character.h"

#include "characters/Quest.h"
#include "data/QuestTextTable.h"
#include "tests/characters/ObjectFixtures.h"
#include "tests/support/RandScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t kNewQuestVoice = 29;

class CharacterQuestsTest : public ::testing::Test
{
  protected:
    // One stranger serves for all kills: he is renamed and reported dead without a fight, since
    // counting goes by the name and the level's depth.
    void Kill(const std::string& name)
    {
        n.stranger.SetName(name);
        n.hero.CountQuestKill(n.level, &n.stranger);
    }

    ObjectWorld n;
};

TEST_F(CharacterQuestsTest, AFourthQuestIsRefusedInSilence)
{
    // The depths 1 to 3 serve as labels, so the last check can tell that the third quest is still
    // at the end and the fourth was not stored.
    for (uint32_t depth = 1; depth <= 3; ++depth)
    {
        // Silenced first, so that the voice heard afterwards belongs to this quest and not to the
        // one before.
        n.hero.narrator = {};
        n.hero.AddQuest(n.MakeQuest(QuestKind::KillMonster, depth, {1, 0, 0}));
        EXPECT_TRUE(ObjectWorld::Said(n.hero, kNewQuestVoice)) << depth;
    }
    n.hero.narrator = {};
    n.hero.AddQuest(n.MakeQuest(QuestKind::KillMonster, 4, {1, 0, 0}));
    EXPECT_EQ(n.hero.journey.quests.size(), 3u);
    EXPECT_FALSE(ObjectWorld::Said(n.hero, kNewQuestVoice));
    EXPECT_EQ(n.hero.journey.quests.back()->depth, 3u);
}

// Kills count at the quest's depth, by name in any letter case, never past the requirement; an army is done
// when both counts are met in either order; a finding quest ignores kills.
TEST_F(CharacterQuestsTest, KillsCountTowardTheQuestsOfTheirDepth)
{
    struct Case
    {
        const char* what;
        QuestKind kind;
        // The kills happen at depth 1; a quest for depth 2 must not notice them.
        uint32_t depth;
        // Three counts side by side: the named target or leader, the soldiers of an army, and the
        // wanted item. An army of {1, 5, 0} asks for one leader and five soldiers.
        std::array<uint32_t, 3> required;
        std::vector<std::string> kills;
        std::array<uint32_t, 3> progress;
        // After the last kill, and after the one before it.
        bool met;
        bool metBeforeLast;
    };
    const std::vector<std::string> fiveSoldiers(5, "soldier");
    std::vector<std::string> soldiersThenLeader = fiveSoldiers;
    soldiersThenLeader.push_back("GRUBNAK");
    std::vector<std::string> leaderThenSoldiers = {"grubnak"};
    leaderThenSoldiers.insert(leaderThenSoldiers.end(), fiveSoldiers.begin(), fiveSoldiers.end());
    // In the capped case the count reaches 2 with the second kill, so the objective is met before
    // the last one and the third kill adds nothing. In the last case the kill is counted, 1 of 1,
    // but the objective stays open because 0 of 1 items are found.
    const std::vector<Case> cases = {
        {"another depth", QuestKind::KillMonster, 2, {1, 0, 0}, {"Grubnak"}, {0, 0, 0}, false, false},
        {"any case, capped",
         QuestKind::KillMonsters,
         1,
         {2, 0, 0},
         {"grubnak", "GRUBNAK", "Grubnak"},
         {2, 0, 0},
         true,
         true},
        {"once per kill", QuestKind::KillMonster, 1, {3, 0, 0}, {"Grubnak", "Rat"}, {1, 0, 0}, false, false},
        {"army, leader last", QuestKind::KillArmy, 1, {1, 5, 0}, soldiersThenLeader, {1, 5, 0}, true, false},
        {"army, leader first", QuestKind::KillArmy, 1, {1, 5, 0}, leaderThenSoldiers, {1, 5, 0}, true, false},
        {"finding ignores kills", QuestKind::FindItem, 1, {1, 0, 1}, {"Grubnak"}, {0, 0, 0}, false, false},
        {"an item still wanted", QuestKind::MonsterItem, 1, {1, 0, 1}, {"Grubnak"}, {1, 0, 0}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The limit of three quests would refuse the later cases if the earlier quests stayed.
        n.hero.ClearQuests();
        n.hero.AddQuest(n.MakeQuest(c.kind, c.depth, c.required));
        Quest& quest = *n.hero.journey.quests[0];
        for (size_t k = 0; k < c.kills.size(); ++k)
        {
            // Looked at just before the last kill, to show that the objective is met by the right
            // kill and not sooner.
            if (k + 1 == c.kills.size())
            {
                EXPECT_EQ(quest.objectiveMet, c.metBeforeLast);
            }
            Kill(c.kills[k]);
        }
        EXPECT_EQ(quest.progress, c.progress);
        EXPECT_EQ(quest.objectiveMet, c.met);
    }
}

TEST_F(CharacterQuestsTest, TheMasterQuestCountsItsBoss)
{
    // The master quest is held apart from the other quests but is advanced by the same kill count.
    n.hero.SetMasterQuest(n.MakeQuest(QuestKind::MasterQuest, 1, {1, 0, 0}));
    Kill("Grubnak");
    EXPECT_TRUE(n.hero.journey.masterQuest->objectiveMet);
    n.hero.ClearMasterQuest();
    EXPECT_EQ(n.hero.journey.masterQuest, nullptr);
}

// Found items advance the quests that want them, also when the pet finds them; a hunt ignores items.
TEST_F(CharacterQuestsTest, FoundItemsAdvanceTheQuestsThatWantThem)
{
    // The hunt names the cap as well, so its item count staying at zero is due to its kind and not
    // to the name.
    n.hero.AddQuest(n.MakeQuest(QuestKind::KillMonster, 1, {1, 0, 0}, "Cap"));
    n.hero.AddQuest(n.MakeQuest(QuestKind::FindItem, 1, {0, 0, 1}, "Cap"));
    n.hero.AddQuest(n.MakeQuest(QuestKind::FindItem, 1, {0, 0, 1}, "Gold Ring"));
    // The pet finds the cap, while the quests that advance are the hero's.
    n.pet.PickUpFromLevel(n.Lay("Cap"), n.level);
    EXPECT_EQ(n.hero.journey.quests[0]->progress[2], 0u);
    EXPECT_TRUE(n.hero.journey.quests[1]->objectiveMet);
    EXPECT_EQ(n.hero.journey.quests[1]->progress[2], 1u);
    EXPECT_FALSE(n.hero.journey.quests[2]->objectiveMet);
}

TEST_F(CharacterQuestsTest, RemovingAQuestMovesTheLastIntoItsPlace)
{
    for (uint32_t depth = 1; depth <= 3; ++depth)
        n.hero.AddQuest(n.MakeQuest(QuestKind::KillMonster, depth, {1, 0, 0}));
    // With three quests the valid places are 0 to 2. Both 3, one past the end, and -1 are ignored.
    n.hero.RemoveQuest(3);
    n.hero.RemoveQuest(-1);
    ASSERT_EQ(n.hero.journey.quests.size(), 3u);
    // The last quest fills the gap, turning depths 1, 2, 3 into 3, 2. The order is not kept, so a
    // place remembered from before a removal may name another quest.
    n.hero.RemoveQuest(0);
    ASSERT_EQ(n.hero.journey.quests.size(), 2u);
    EXPECT_EQ(n.hero.journey.quests[0]->depth, 3u);
    EXPECT_EQ(n.hero.journey.quests[1]->depth, 2u);
}

TEST_F(CharacterQuestsTest, GiversAreKnownByNameInAnyCase)
{
    Quest quest = n.MakeQuest(QuestKind::KillMonster, 1, {1, 0, 0});
    quest.giverName = "Bremen";
    n.hero.AddQuest(quest);
    EXPECT_TRUE(n.hero.HasQuestFrom("BREMEN"));
    EXPECT_FALSE(n.hero.HasQuestFrom("Alia"));
}

TEST_F(CharacterQuestsTest, ARewardPaysGoldExperienceAndFame)
{
    Quest quest = n.MakeQuest(QuestKind::KillMonster, 1, {1, 0, 0});
    quest.rewardGold = 250;
    quest.rewardExperience = 12;
    quest.rewardFame = 3;
    // The reward is paid from the quest handed in, which need not be among the hero's own.
    n.hero.GrantQuestReward(quest, n.level);
    EXPECT_EQ(n.hero.inventory->GetGold(), 250u);
    EXPECT_EQ(n.hero.stats.experience, 12);
    EXPECT_EQ(n.hero.stats.fame, 3);
}

// A damaged save's negative gold reward takes nothing from the purse.
TEST_F(CharacterQuestsTest, ANegativeGoldRewardPaysNothing)
{
    // Starting from 70 instead of an empty purse, a reward that was subtracted would show as well
    // as one that was added.
    n.hero.inventory->AddGold(70);
    Quest quest = n.MakeQuest(QuestKind::KillMonster, 1, {1, 0, 0});
    quest.rewardGold = -500;
    n.hero.GrantQuestReward(quest, n.level);
    EXPECT_EQ(n.hero.inventory->GetGold(), 70u);
}

TEST_F(CharacterQuestsTest, ARewardItemForAFullPackLandsAtTheFeet)
{
    n.FillUp(n.hero);
    Quest quest = n.MakeQuest(QuestKind::KillMonster, 1, {1, 0, 0});
    quest.rewardItem = std::make_unique<ItemRecord>();
    // The reward holds a record and not an item. The ring made here is gone at the end of the
    // statement, and the one found on the floor is built from the record.
    n.Make("Gold Ring")->FillRecord(*quest.rewardItem, 0, 0);
    n.hero.GrantQuestReward(quest, n.level);
    auto* node = n.level.contents.items.Head();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->element->name, "Gold Ring");
}

// The first find of each kind shows its tip once, only while tips are on.
TEST_F(CharacterQuestsTest, FindsShowTheirTipsOnce)
{
    struct Case
    {
        const char* item;
        // A magic item gets an effect and is left unidentified, which is what calls for the
        // identify tip.
        bool magic;
        TipContext tip;
    };
    const Case cases[] = {{"Gold Ring", true, TipContext::Identify},
                          {"Spark", false, TipContext::Spell},
                          {"Rough Garnet", false, TipContext::Gem},
                          {"Fishing Pole", false, TipContext::Fish}};
    // Tips are off in the first pass and on in the second, with the same level. A find made while
    // they are off must not be remembered as shown, or the second pass would see no tip.
    for (bool tipsOn : {false, true})
    {
        n.world.settings.SetInt(IntSetting::ShowTips, tipsOn ? 1 : 0);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.item);
            std::unique_ptr<Item> item = n.Make(c.item);
            if (c.magic)
                item->AddEffect(ItemEffect(EffectTypes::kStrength, true, Activations::kPassive,
                                           kDurationAlways, 2.0f, 0.0f));
            item->identified = !c.magic;
            // Emptied before both pickups. The second pickup of the same item must then leave the
            // queue empty even with tips on.
            n.level.prompts.tipQueue.clear();
            n.hero.OnItemPickedUp(*item, n.level);
            EXPECT_EQ(n.TipShown(c.tip), tipsOn);
            EXPECT_EQ(n.level.prompts.tipQueue.size(), tipsOn ? 1u : 0u);
            n.level.prompts.tipQueue.clear();
            n.hero.OnItemPickedUp(*item, n.level);
            EXPECT_TRUE(n.level.prompts.tipQueue.empty());
        }
    }
}

TEST_F(CharacterQuestsTest, AGreetingIsDrawnFromTheList)
{
    // Without greetings the answer is an empty string, and there is no entry to index.
    EXPECT_EQ(n.hero.GetRandomGreeting(), "");
    n.hero.identity.greetings = {"Hail!", "Well met."};
    // The scripted random value 1 picks the second of the two greetings.
    ScopedRandScript script({1});
    EXPECT_EQ(n.hero.GetRandomGreeting(), "Well met.");
}
} // namespace
