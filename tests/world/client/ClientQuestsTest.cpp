// Quest givers in town: offers and their answers, the busy notice, the notices of met objectives and the
// hand-in with the items a quest asks for.
#include "tests/world/client/ClientFixtures.h"

#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplateSet.h"
#include "world/level/Level.h"

#include <memory>
#include <string>

namespace
{
// Plays conversations between the hero and quest givers in a town level and checks the dialogs,
// the quests that change hands and the rewards. Each test calls EnterTown() first, then usually
// sets up a giver with MakeGiver() and points the hero at it with TalkTo(). One call of
// Client::QuestGiverDialog() stands for one frame and shows a notice or an offer; an offer is then
// settled by Client::AnswerDialogs() once an answer has been written into the popup state. Dialogs
// are recorded in ui.infos and ui.confirms, and their texts tell which quest was picked.
constexpr int32_t kQuestsCompleted = 3;

class ClientQuestsTest : public ClientTest
{
  protected:
    // Not part of SetUp, so every test has to call it before touching client, hero or pet.
    void EnterTown()
    {
        MakeClient();
        ASSERT_EQ(client->EnterLevel(device, 0, true, false, false), EnterResult::Entered);
        hero = client->hero;
        ASSERT_NE(hero, nullptr);
        ASSERT_FALSE(hero->party.minions.empty());
        pet = hero->party.minions.front();
        // Entering the level may leave records of its own, and the tests count dialogs from zero.
        ui.infos.clear();
        ui.confirms.clear();
        ui.calls.clear();
    }

    // Any creature will do as a giver: what matters here is the name, the quest giver flag and the
    // quests. Those it came with are cleared, so that a test sees only the ones it adds.
    Character& MakeGiver(const std::string& name)
    {
        const MonsterTemplate* source = client->monsterTemplates->FindByName("Terrier");
        Vec3 at = hero->GetPosition();
        at.x += 4.0f;
        Character* giver = client->level->CreateCharacter(*source, at);
        giver->SetName(name);
        giver->party.isQuestGiver = true;
        giver->ClearQuests();
        return *giver;
    }

    // The tag goes into all three texts, so the text of a dialog shows both which quest was chosen
    // and which of its texts was used.
    static Quest MakeQuest(const std::string& giver, const std::string& tag)
    {
        Quest quest;
        quest.giverName = giver;
        quest.title = giver + "'s Quest";
        quest.offerText = "offer " + tag;
        quest.rewardText = "reward " + tag;
        quest.reminderText = "reminder " + tag;
        quest.rewardGold = 100;
        return quest;
    }

    // Gives null for an unknown name without reporting it; the callers check the result.
    std::unique_ptr<Item> MakeItem(const std::string& name) const
    {
        const ItemTemplate* source = client->itemTemplates->FindByName(name);
        return source ? Item::CreateFromTemplate(client->services, *source) : nullptr;
    }

    // A failed ASSERT leaves only this helper and not the calling test, but the test is still
    // marked as failed. A count of 0 adds nothing.
    void Give(Character& holder, const std::string& name, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::unique_ptr<Item> item = MakeItem(name);
            ASSERT_TRUE(item);
            ASSERT_TRUE(holder.inventory->AddItemAuto(item, *client->level));
        }
    }

    int CountOf(const Character& holder, const ItemRecord& record) const
    {
        int count = 0;
        // CountMatching() answers whether at least so many items match, so the count is found by
        // asking for one more each time: with two garnets it says yes to 1 and 2 and no to 3.
        while (holder.inventory->CountMatching(record, count + 1))
            ++count;
        return count;
    }

    // kTalk asks the giver for work, kTalkQuestGiver is the talk about a quest the hero already
    // carries.
    void TalkTo(Character& giver, int32_t state)
    {
        hero->SetState(state);
        hero->SetTarget(&giver, true);
    }

    Player* hero = nullptr;
    Character* pet = nullptr;
};

TEST_F(ClientQuestsTest, AskingForWorkWithoutAnOfferOrWhenBusyEndsWithANotice)
{
    EnterTown();
    struct Case
    {
        const char* name;
        int offered;
        int carried;
        const char* notice;
    };
    // The second giver does have an offer, so the busy notice can only come from the three quests
    // the hero carries.
    const Case cases[] = {
        {"no offer", 0, 0, "I don't have any \berrands\b for you right now... Come back \blater!\b"},
        {"three carried", 1, 3,
         "Please come back when you're not so \bbusy\b and I'll have a task for you..."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui.infos.clear();
        ui.confirms.clear();
        hero->ClearQuests();
        // Each pass adds another giver of the same name to the level; the hero's target decides
        // which of them he talks to.
        Character& giver = MakeGiver("Gerta");
        for (int i = 0; i < c.offered; ++i)
            giver.AddQuest(MakeQuest("Gerta", "offered"));
        for (int i = 0; i < c.carried; ++i)
            hero->AddQuest(MakeQuest("Other", "carried"));
        TalkTo(giver, AiStates::kTalk);

        client->QuestGiverDialog(device);
        ASSERT_EQ(ui.infos.size(), 1u);
        EXPECT_EQ(ui.infos[0].text, c.notice);
        EXPECT_EQ(ui.infos[0].acceptCaption, "OK");
        EXPECT_TRUE(ui.confirms.empty());
        EXPECT_EQ(hero->ai.aiState, AiStates::kIdle);
        EXPECT_EQ(hero->ai.target, nullptr);
        // A refusal moves nothing: the offer stays with the giver and the hero's list is
        // unchanged.
        EXPECT_EQ(giver.journey.quests.size(), static_cast<size_t>(c.offered));
        EXPECT_EQ(hero->journey.quests.size(), static_cast<size_t>(c.carried));
    }
}

TEST_F(ClientQuestsTest, AnOfferWaitsAndAcceptingTakesOnlyTheFirstQuest)
{
    EnterTown();
    Character& giver = MakeGiver("Gerta");
    for (const char* tag : {"first", "second", "third"})
        giver.AddQuest(MakeQuest("Gerta", tag));
    TalkTo(giver, AiStates::kTalk);

    client->QuestGiverDialog(device);
    ASSERT_EQ(ui.confirms.size(), 1u);
    const RecordedDialog& offer = ui.confirms[0];
    EXPECT_EQ(offer.text, "offer first");
    EXPECT_EQ(offer.acceptCaption, "Accept");
    EXPECT_EQ(offer.acceptId, 19);
    EXPECT_EQ(offer.declineCaption, "Decline");
    EXPECT_EQ(offer.declineId, 20);
    EXPECT_FLOAT_EQ(offer.scale, 1.0f);
    EXPECT_TRUE(ui.infos.empty());
    // While the offer is open the hero stays in the talk and keeps his target, which the answer
    // still needs to find the giver.
    EXPECT_EQ(hero->ai.aiState, AiStates::kTalk);
    EXPECT_EQ(hero->ai.target, &giver);

    // No answer yet: the hero keeps waiting.
    EXPECT_TRUE(client->AnswerDialogs(device));
    EXPECT_EQ(hero->ai.aiState, AiStates::kTalk);
    EXPECT_TRUE(ui.state.confirmOpen);

    // 19 is the accept id the dialog was opened with; 20 would decline.
    ui.state.confirmAnswer = 19;
    EXPECT_TRUE(client->AnswerDialogs(device));
    ASSERT_EQ(hero->journey.quests.size(), 1u);
    EXPECT_EQ(hero->journey.quests[0]->offerText, "offer first");
    // Accepting one offer also removes the giver's other two, although the hero receives only the
    // first.
    EXPECT_TRUE(giver.journey.quests.empty());
    EXPECT_FALSE(ui.state.confirmOpen);
    EXPECT_EQ(ui.state.confirmAnswer, -1);
    EXPECT_TRUE(ui.state.questWindowOpen);
    EXPECT_EQ(hero->ai.aiState, AiStates::kIdle);
    EXPECT_EQ(hero->ai.target, nullptr);
    EXPECT_EQ(ui.calls.back(), "ResetWindowInput");
}

TEST_F(ClientQuestsTest, ADeclinedOfferStaysWithTheGiver)
{
    EnterTown();
    Character& giver = MakeGiver("Gerta");
    giver.AddQuest(MakeQuest("Gerta", "only"));
    TalkTo(giver, AiStates::kTalk);
    client->QuestGiverDialog(device);
    // The decline id of the offer dialog.
    ui.state.confirmAnswer = 20;
    client->AnswerDialogs(device);
    EXPECT_TRUE(hero->journey.quests.empty());
    EXPECT_EQ(giver.journey.quests.size(), 1u);
    EXPECT_FALSE(ui.state.confirmOpen);
    EXPECT_FALSE(ui.state.questWindowOpen);
    EXPECT_EQ(hero->ai.aiState, AiStates::kIdle);
    EXPECT_EQ(hero->ai.target, nullptr);
}

TEST_F(ClientQuestsTest, ObjectivesMetTogetherAreAnnouncedOneFrameEachInListOrder)
{
    EnterTown();
    for (const char* giver : {"Ada", "Bert"})
    {
        Quest quest = MakeQuest(giver, giver);
        // Both objectives are met before the first call, so the two notices compete for the same
        // frame.
        quest.objectiveMet = true;
        hero->AddQuest(quest);
    }
    hero->SetState(AiStates::kIdle);

    client->QuestGiverDialog(device);
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].text, "\bQuest Completed\b! Return to \bAda\b to receive your \breward\b!");
    EXPECT_EQ(ui.infos[0].acceptCaption, "Done");
    // This flag is what keeps a notice from coming twice: the first call sets it for Ada only, the
    // second goes on to Bert, and the third finds nothing left to announce.
    EXPECT_TRUE(hero->journey.quests[0]->completionAnnounced);
    EXPECT_FALSE(hero->journey.quests[1]->completionAnnounced);

    client->QuestGiverDialog(device);
    ASSERT_EQ(ui.infos.size(), 2u);
    EXPECT_EQ(ui.infos[1].text, "\bQuest Completed\b! Return to \bBert\b to receive your \breward\b!");

    client->QuestGiverDialog(device);
    EXPECT_EQ(ui.infos.size(), 2u);
}

TEST_F(ClientQuestsTest, TheItemsAskedForComeWholeFromTheHeroOrWholeFromThePet)
{
    EnterTown();
    const std::string wantedName = "Rough Garnet";
    std::unique_ptr<Item> sample = MakeItem(wantedName);
    ASSERT_TRUE(sample);
    ItemRecord wanted;
    // The record describes the wanted item and serves both as the quest's demand and for counting
    // what is left afterwards.
    sample->FillRecord(wanted, 0, 0);

    struct Case
    {
        const char* name;
        int onHero;
        int onPet;
        bool rewarded;
    };
    // Two garnets are in the party in every case, so only the way they are spread decides. One on
    // each side is not enough, because neither holder can supply both.
    const Case cases[] = {
        {"one each", 1, 1, false},
        {"both on the pet", 0, 2, true},
        {"both on the hero", 2, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui.infos.clear();
        hero->ClearQuests();
        // Both packs are emptied so that garnets left from the case before cannot complete the
        // demand.
        hero->inventory->DeleteAllItems();
        pet->inventory->DeleteAllItems();
        Give(*hero, wantedName, c.onHero);
        Give(*pet, wantedName, c.onPet);
        Character& giver = MakeGiver("Gerta");
        // The giver looks at the hero too, so that the end of the talk can be seen to release both
        // sides.
        giver.SetTarget(hero, true);
        // Written in capitals while the giver is called Gerta: the names are matched without
        // regard to case.
        Quest quest = MakeQuest("GERTA", "items");
        quest.objectiveMet = true;
        // Marked as announced, so that the one notice counted below is the giver's reply and not
        // the news of the completion.
        quest.completionAnnounced = true;
        quest.requiredItem = std::make_unique<ItemRecord>(wanted);
        // Two of the required item are asked for.
        quest.required[2] = 2;
        hero->AddQuest(quest);
        const uint32_t gold = hero->inventory->GetGold();
        const int32_t completed = hero->stats.statistics[kQuestsCompleted];
        TalkTo(giver, AiStates::kTalkQuestGiver);

        client->QuestGiverDialog(device);
        ASSERT_EQ(ui.infos.size(), 1u);
        EXPECT_EQ(ui.infos[0].acceptCaption, "Done");
        if (c.rewarded)
        {
            EXPECT_EQ(ui.infos[0].text, "reward items");
            EXPECT_TRUE(hero->journey.quests.empty());
            // The 100 is the reward set by MakeQuest().
            EXPECT_EQ(hero->inventory->GetGold(), gold + 100);
            EXPECT_EQ(hero->stats.statistics[kQuestsCompleted], completed + 1);
            EXPECT_EQ(CountOf(*hero, wanted) + CountOf(*pet, wanted), 0);
        }
        else
        {
            EXPECT_EQ(ui.infos[0].text, "reminder items");
            EXPECT_EQ(hero->journey.quests.size(), 1u);
            EXPECT_EQ(hero->inventory->GetGold(), gold);
            EXPECT_EQ(hero->stats.statistics[kQuestsCompleted], completed);
            // A refused hand-in takes nothing, not even the part that was there.
            EXPECT_EQ(CountOf(*hero, wanted), c.onHero);
            EXPECT_EQ(CountOf(*pet, wanted), c.onPet);
        }
        EXPECT_EQ(hero->ai.aiState, AiStates::kIdle);
        EXPECT_EQ(hero->ai.target, nullptr);
        EXPECT_EQ(giver.ai.target, nullptr);
    }
}

TEST_F(ClientQuestsTest, AnUnfinishedQuestGetsTheReminder)
{
    EnterTown();
    Character& giver = MakeGiver("Gerta");
    // The objective is not marked as met, so the giver answers with the reminder and the quest
    // stays with the hero.
    hero->AddQuest(MakeQuest("Gerta", "early"));
    TalkTo(giver, AiStates::kTalkQuestGiver);
    client->QuestGiverDialog(device);
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].text, "reminder early");
    EXPECT_EQ(hero->journey.quests.size(), 1u);
    EXPECT_EQ(hero->ai.aiState, AiStates::kIdle);
}

TEST_F(ClientQuestsTest, TheMasterQuestIsAnnouncedThenPaidWithoutCountingAsAQuest)
{
    EnterTown();
    ASSERT_TRUE(hero->journey.masterQuest);
    // The master quest is kept apart from the list of ordinary quests. This reference is good only
    // until the quest is paid, when the journey lets go of it.
    Quest& master = *hero->journey.masterQuest;
    master.objectiveMet = true;
    master.targetName = "Old Wyrm";
    master.rewardText = "master reward";
    // Copied, since the name is needed for the giver and the expected text independently of the
    // quest itself.
    const std::string giverName = master.giverName;
    hero->SetState(AiStates::kIdle);

    client->QuestGiverDialog(device);
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].text,
              "Your \bjourney\b is \bcomplete\b! \bOld Wyrm\b is at last \bdefeated\b! Return "
              "to \b" +
                  giverName + "\b to receive your \breward\b, and the \badulation\b of the town!");
    EXPECT_TRUE(hero->journey.masterQuest->completionAnnounced);

    Character& giver = MakeGiver(giverName);
    TalkTo(giver, AiStates::kTalkQuestGiver);
    const int32_t completed = hero->stats.statistics[kQuestsCompleted];
    client->QuestGiverDialog(device);
    ASSERT_EQ(ui.infos.size(), 2u);
    EXPECT_EQ(ui.infos[1].text, "master reward");
    EXPECT_FALSE(hero->journey.masterQuest);
    // The paid master quest disappears from the journey, yet the count of completed quests stays
    // as it was.
    EXPECT_EQ(hero->stats.statistics[kQuestsCompleted], completed);
    EXPECT_EQ(hero->ai.aiState, AiStates::kIdle);
}

TEST_F(ClientQuestsTest, AGiverWithNothingForTheHeroLetsHimGo)
{
    EnterTown();
    Character& giver = MakeGiver("Stranger");
    // Both sides hold a target, so the checks below show that each of them is released.
    giver.SetTarget(hero, true);
    TalkTo(giver, AiStates::kTalkQuestGiver);
    client->QuestGiverDialog(device);
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_EQ(hero->ai.target, nullptr);
    EXPECT_EQ(giver.ai.target, nullptr);
    // Only the targets are dropped. The hero's state is left as it was, unlike after a reminder or
    // a reward, which put him back to idle.
    EXPECT_EQ(hero->ai.aiState, AiStates::kTalkQuestGiver);
}
} // namespace
