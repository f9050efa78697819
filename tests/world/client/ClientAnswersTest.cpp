// The answers collected before the world is drawn: journeys, the pet's trip, the healer, the minstrel's
// renown, trade, the retirement question and the level objects' questions.
#include "tests/world/client/ClientFixtures.h"

#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/ItemEffect.h"
#include "data/MonsterTemplateSet.h"
#include "engine/render/Camera.h"
#include "world/level/Level.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
// The event a row expects when the purse falls short of the minstrel's price; Said looks for it.
constexpr int32_t kNarratorLowGold = 46;

// Each test calls Enter first, which fills hero and pet. It then puts the dialog state into ui by
// hand, calls AnswerDialogs once per simulated frame, and reads the outcome from the characters
// and the recorded interface calls.
class ClientAnswersTest : public ClientTest
{
  protected:
    // An ASSERT that fails in here leaves only this helper, not the test that called it. The
    // narrator and the interface records are emptied last, so whatever entering the level said or
    // showed is not counted as an effect of the answers.
    void Enter(int32_t depth)
    {
        MakeClient();
        ASSERT_EQ(client->EnterLevel(device, depth, true, false, false), EnterResult::Entered);
        hero = client->hero;
        ASSERT_NE(hero, nullptr);
        ASSERT_FALSE(hero->party.minions.empty());
        pet = hero->party.minions.front();
        SilenceNarrator();
        ui.infos.clear();
        ui.confirms.clear();
        ui.calls.clear();
    }

    // Clears the waiting events as well as the last one, because Said accepts an event from either
    // place. Without this a remark from one row would still be found in the next.
    void SilenceNarrator()
    {
        hero->narrator.narratorQueue.clear();
        hero->narrator.narratorTimer = 0.0f;
        hero->narrator.lastNarratorEvent = kNoNarratorEvent;
    }

    // An event may still be waiting in the queue or may already have been taken up as the last
    // one, so both are searched.
    bool Said(int32_t event) const
    {
        const auto& queue = hero->narrator.narratorQueue;
        return hero->narrator.lastNarratorEvent == event ||
               std::find(queue.begin(), queue.end(), event) != queue.end();
    }

    // Borrows an ordinary creature template and turns the result into a merchant afterwards. The
    // template is used without a check, so the sample content must contain it. Repeated calls put
    // further merchants on the same spot beside the hero; tests tell them apart by pointer.
    Character& MakeMerchant(int32_t kind)
    {
        const MonsterTemplate* source = client->monsterTemplates->FindByName("Terrier");
        Vec3 at = hero->GetPosition();
        at.x += 4.0f;
        Character* merchant = client->level->CreateCharacter(*source, at);
        merchant->SetMerchant(true);
        merchant->SetMerchantKind(kind);
        return *merchant;
    }

    // The interface's offer as the player answers it: the actor waits at the merchant, the dialog is open.
    void Answer(Character& actor, int32_t waiting, Character* target, int32_t answer)
    {
        // The dialog's fields are written directly, with no question going through the interface,
        // so an offer answered this way adds nothing to ui.confirms.
        actor.SetState(waiting);
        actor.SetTarget(target, true);
        ui.state.confirmOpen = true;
        ui.state.confirmAnswer = answer;
    }

    // Empties the purse before filling it, so the holder ends with exactly this amount whatever an
    // earlier row left.
    void SetGold(Character& holder, uint32_t gold)
    {
        holder.inventory->RemoveGold(holder.inventory->GetGold());
        holder.inventory->AddGold(gold);
    }

    // The call is searched for anywhere in the record, so a loop must clear ui.calls before each
    // row or the previous row's reset would satisfy the check. An answer of -1 means that none is
    // pending.
    void ExpectConversationEnded(const Character& actor, int32_t state)
    {
        EXPECT_EQ(actor.ai.aiState, state);
        EXPECT_EQ(actor.ai.target, nullptr);
        EXPECT_FALSE(ui.state.confirmOpen);
        EXPECT_EQ(ui.state.confirmAnswer, -1);
        EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "ResetWindowInput"), ui.calls.end());
    }

    // Borrowed from the client and never deleted here. A journey can replace the hero, so this
    // pointer has to be read again from client->hero after a change of level.
    Player* hero = nullptr;
    Character* pet = nullptr;
};

// In these rows the price comes to 10 gold for each point of fame missing from 500: with no fame
// it is 5000, with 250 it is 2500. Paying lifts fame to 500 and the rank from 1 to 2.
TEST_F(ClientAnswersTest, RenownCostsFiveTimesTheNextThresholdLessTheProgressMade)
{
    Enter(0);
    Character& minstrel = MakeMerchant(MerchantKinds::kMinstrel);
    struct Case
    {
        const char* name;
        bool throughPet;
        int32_t fame;
        uint32_t gold;
        uint32_t goldAfter;
        int32_t fameAfter;
        int32_t rankAfter;
    };
    // The third row has the pet do the talking while the hero's purse pays and the hero's fame
    // grows. The last row is one coin short of 5000, so nothing at all may be taken.
    const Case cases[] = {
        {"no fame", false, 0, 6000, 1000, 500, 2},
        {"half the rank", false, 250, 2500, 0, 500, 2},
        {"through the pet", true, 0, 5000, 0, 500, 2},
        {"too little gold", false, 0, 4999, 4999, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SilenceNarrator();
        ui.calls.clear();
        // A paid row leaves the hero at rank 2, so rank and fame are set back before each case.
        hero->stats.fameRank = 1;
        hero->stats.fame = c.fame;
        SetGold(*hero, c.gold);
        Character& actor = c.throughPet ? *pet : static_cast<Character&>(*hero);
        Answer(actor, AiStates::kAtMerchant, &minstrel, 26);

        // True lets the frame go on to draw the world; the journey tests below get false instead.
        EXPECT_TRUE(client->AnswerDialogs(device));
        EXPECT_EQ(hero->inventory->GetGold(), c.goldAfter);
        // A rank still at 1 marks the refused row, whose fame must stay as it was and whose
        // refusal the narrator must comment on.
        EXPECT_EQ(hero->stats.fame, c.rankAfter == 1 ? c.fame : c.fameAfter);
        EXPECT_EQ(hero->stats.fameRank, c.rankAfter);
        EXPECT_EQ(Said(kNarratorLowGold), c.rankAfter == 1);
        ExpectConversationEnded(actor, AiStates::kIdle);
    }
}

// Only the hero speaks to the healer, yet the pet must be treated by the same answer, and the
// purse must not change.
TEST_F(ClientAnswersTest, TheHealerRefreshesAndCuresHeroAndPet)
{
    Enter(0);
    Character& healer = MakeMerchant(MerchantKinds::kHealer);
    for (Character* c : {static_cast<Character*>(hero), pet})
    {
        // All three values start well below their maximum, so a full reading afterwards can only
        // come from the healer's work.
        c->stats.life = 5.0f;
        c->stats.mana = 0.0f;
        c->stats.stamina = 0.0f;
        auto poison = std::make_unique<ItemEffect>(EffectTypes::kHpRecharge, true, Activations::kUsage, 10,
                                                   -1.0f, 0.0f);
        poison->name = "POISON";
        c->ApplyEffect(*client->level, std::move(poison), 0, nullptr, false);
        // Proves that the poison took hold; otherwise its absence after the healing would show
        // nothing.
        ASSERT_TRUE(c->HasEffectNamed("POISON"));
    }
    const uint32_t gold = hero->inventory->GetGold();
    Answer(*hero, AiStates::kAtMerchant, &healer, 26);

    EXPECT_TRUE(client->AnswerDialogs(device));
    for (const Character* c : {static_cast<const Character*>(hero), static_cast<const Character*>(pet)})
    {
        EXPECT_EQ(c->GetLife(), c->GetMaxLife());
        EXPECT_EQ(c->GetMana(), c->GetMaxMana());
        EXPECT_FALSE(c->HasEffectNamed("POISON"));
    }
    EXPECT_FLOAT_EQ(hero->GetStaminaFloat(), static_cast<float>(hero->GetMaxStamina()));
    EXPECT_EQ(hero->inventory->GetGold(), gold);
    ASSERT_NE(client->level->contents.worldTexts.Head(), nullptr);
    ExpectConversationEnded(*hero, AiStates::kIdle);
}

// Yes moves the hero into the trading or retirement state, which still needs the merchant as its
// target. No drops the target and returns him to idle. Neither answer may heal or charge him.
TEST_F(ClientAnswersTest, YesToTradeOrToRetireKeepsTheTargetAndNoEndsTheTalk)
{
    Enter(0);
    struct Case
    {
        const char* name;
        int32_t waiting;
        int32_t kind;
        int32_t answer;
        int32_t stateAfter;
    };
    const Case cases[] = {
        {"trade", AiStates::kAtMerchant, MerchantKinds::kWeapons, 26, AiStates::kTrading},
        {"retire", AiStates::kMasterQuestTalk, MerchantKinds::kTraveling, 26, AiStates::kRetirement},
        {"no trade", AiStates::kAtMerchant, MerchantKinds::kWeapons, 27, AiStates::kIdle},
        {"no healing", AiStates::kAtMerchant, MerchantKinds::kHealer, 27, AiStates::kIdle},
        {"no retirement", AiStates::kMasterQuestTalk, MerchantKinds::kTraveling, 27, AiStates::kIdle},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui.calls.clear();
        Character& merchant = MakeMerchant(c.kind);
        // Low life makes a wrongly given healing visible in the refused row, where it must still
        // read 5.
        hero->stats.life = 5.0f;
        const uint32_t gold = hero->inventory->GetGold();
        Answer(*hero, c.waiting, &merchant, c.answer);

        EXPECT_TRUE(client->AnswerDialogs(device));
        EXPECT_EQ(hero->GetLife(), 5);
        EXPECT_EQ(hero->inventory->GetGold(), gold);
        if (c.stateAfter == AiStates::kIdle)
            ExpectConversationEnded(*hero, AiStates::kIdle);
        else
        {
            EXPECT_EQ(hero->ai.aiState, c.stateAfter);
            // Comparing the pointer matters because the merchants of earlier rows still stand on
            // the same spot.
            EXPECT_EQ(hero->ai.target, &merchant);
            EXPECT_FALSE(ui.state.confirmOpen);
            EXPECT_EQ(ui.calls.back(), "ResetWindowInput");
        }
    }
}

// Two halves of one condition: first an answer is present but the dialog is closed, then the
// dialog is open but the answer is still -1. In both the hero keeps waiting at the merchant and
// pays nothing.
TEST_F(ClientAnswersTest, AnOfferIsAnsweredOnlyWhileItsDialogIsUp)
{
    Enter(0);
    Character& minstrel = MakeMerchant(MerchantKinds::kMinstrel);
    SetGold(*hero, 6000);
    Answer(*hero, AiStates::kAtMerchant, &minstrel, 26);
    ui.state.confirmOpen = false;
    client->AnswerDialogs(device);
    EXPECT_EQ(hero->ai.aiState, AiStates::kAtMerchant);
    EXPECT_EQ(hero->ai.target, &minstrel);
    EXPECT_EQ(hero->inventory->GetGold(), 6000u);

    ui.state.confirmOpen = true;
    ui.state.confirmAnswer = -1;
    client->AnswerDialogs(device);
    EXPECT_EQ(hero->ai.aiState, AiStates::kAtMerchant);
    EXPECT_EQ(hero->inventory->GetGold(), 6000u);
}

// At depth 0 there is nowhere to send the pet, so the request ends in the same call with a notice,
// not a question, and the hero is released at once.
TEST_F(ClientAnswersTest, ThePetInTownGetsOnlyANotice)
{
    Enter(0);
    hero->SetState(AiStates::kServiceDialog);
    const int32_t petState = pet->ai.aiState;
    EXPECT_TRUE(client->AnswerDialogs(device));
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].text, "Your pet is already in town!");
    EXPECT_EQ(ui.infos[0].acceptCaption, "Done");
    EXPECT_TRUE(ui.confirms.empty());
    EXPECT_EQ(pet->ai.aiState, petState);
    EXPECT_EQ(hero->ai.aiState, AiStates::kIdle);
    EXPECT_EQ(hero->ai.target, nullptr);
}

// Takes two calls for each row: the first puts the question, the second reads the answer. The
// refusal runs first because acceptance changes the pet's state for good.
TEST_F(ClientAnswersTest, ThePetIsSentToTownFromTheDungeonOnYes)
{
    Enter(1);
    struct Case
    {
        const char* name;
        int32_t answer;
        bool sent;
    };
    for (const Case& c : {Case{"no", 27, false}, Case{"yes", 33, true}})
    {
        SCOPED_TRACE(c.name);
        ui.confirms.clear();
        ui.calls.clear();
        hero->SetState(AiStates::kServiceDialog);
        client->AnswerDialogs(device);
        ASSERT_EQ(ui.confirms.size(), 1u);
        EXPECT_EQ(
            ui.confirms[0].text,
            "Will you send your pet to \bTown\b to \bsell\b any items it isn't wearing?\nThe deeper you "
            "are, the longer it will take for your pet to return.");
        EXPECT_EQ(ui.confirms[0].acceptId, 33);
        EXPECT_EQ(ui.confirms[0].declineId, 27);
        // The hero stays in the dialog state between the two calls; that is how the second one
        // knows which question the answer belongs to.
        EXPECT_EQ(hero->ai.aiState, AiStates::kServiceDialog);

        ui.state.confirmAnswer = c.answer;
        client->AnswerDialogs(device);
        EXPECT_EQ(pet->ai.aiState == AiStates::kLeavingForTown, c.sent);
        // Still one question, so the answering call did not ask again.
        EXPECT_EQ(ui.confirms.size(), 1u);
        ExpectConversationEnded(*hero, AiStates::kIdle);
    }
}

// The step of 1 leads from depth 0 to depth 1. The question is recorded once but needs no answer,
// and the false result tells the caller not to draw the world in this frame.
TEST_F(ClientAnswersTest, AnImmediateTravelHappensInTheFrameItIsAsked)
{
    Enter(0);
    client->level->ConfirmTravelText(1, true);
    ASSERT_NE(client->level->travel.targetDepth, client->level->depth);
    ASSERT_TRUE(client->level->travel.travelImmediately);

    EXPECT_FALSE(client->AnswerDialogs(device));
    ASSERT_TRUE(client->level && client->hero);
    EXPECT_EQ(client->level->depth, 1);
    EXPECT_EQ(client->level->travel.targetDepth, 1);
    EXPECT_EQ(ui.confirms.size(), 1u);
    EXPECT_FALSE(ui.state.confirmOpen);
    EXPECT_EQ(ui.state.confirmAnswer, -1);
}

// From depth 1 a step of -1 aims at depth 0. Declining sets the target back to the current depth,
// so the journey is no longer pending; accepting moves there. Either answer returns false.
TEST_F(ClientAnswersTest, ATravelQuestionWaitsForItsAnswer)
{
    Enter(1);
    struct Case
    {
        const char* name;
        int32_t answer;
        int32_t depthAfter;
    };
    for (const Case& c : {Case{"no", 27, 1}, Case{"yes", 21, 0}})
    {
        SCOPED_TRACE(c.name);
        ui.confirms.clear();
        client->level->ConfirmTravelText(-1, false);
        ASSERT_EQ(client->level->travel.targetDepth, 0);
        // A copy, so the comparison below does not depend on the level's travel data staying
        // unchanged.
        const std::string prompt = client->level->travel.travelPrompt;

        // Asked once; while the question is up every other answer waits and the world is drawn.
        hero->SetState(AiStates::kServiceDialog);
        // The hero also waits in the service dialog, which by itself would ask about the pet. The
        // single recorded question and his unchanged state show that the travel question holds
        // that back.
        EXPECT_TRUE(client->AnswerDialogs(device));
        EXPECT_TRUE(client->AnswerDialogs(device));
        ASSERT_EQ(ui.confirms.size(), 1u);
        EXPECT_EQ(ui.confirms[0].text, prompt);
        EXPECT_EQ(ui.confirms[0].acceptId, 21);
        EXPECT_EQ(ui.confirms[0].declineId, 27);
        EXPECT_TRUE(ui.infos.empty());
        EXPECT_EQ(client->hero->ai.aiState, AiStates::kServiceDialog);

        ui.calls.clear();
        ui.state.confirmAnswer = c.answer;
        EXPECT_FALSE(client->AnswerDialogs(device));
        EXPECT_EQ(client->level->depth, c.depthAfter);
        EXPECT_EQ(client->level->travel.targetDepth, c.depthAfter);
        EXPECT_FALSE(ui.state.confirmOpen);
        EXPECT_EQ(ui.calls.back(), "ResetWindowInput");
        // The accepted journey changes the level, so the hero is fetched again before he is
        // touched.
        hero = client->hero;
        hero->SetState(AiStates::kIdle);
    }
}

// The object question has its own id for no, 34, where the offers above use 27.
TEST_F(ClientAnswersTest, AnObjectQuestionAnsweredNoLeavesTheObjectAlone)
{
    Enter(0);
    hero->SetState(AiStates::kObjectDialog);
    ui.state.confirmOpen = true;
    ui.state.confirmAnswer = 34;
    client->AnswerDialogs(device);
    ExpectConversationEnded(*hero, AiStates::kIdle);
    EXPECT_EQ(hero->ai.interactionObject, nullptr);
}

TEST_F(ClientAnswersTest, RenderAnswersFirstAndDrawsNoWorldAfterAJourney)
{
    Enter(0);
    client->level->ConfirmTravelText(1, true);
    ui.calls.clear();
    client->Render(device);
    EXPECT_EQ(client->level->depth, 1);
    EXPECT_FALSE(ui.state.confirmOpen);

    // With the revival dialog over the screen nothing is answered.
    client->camera->viewMode = 0;
    // The journey is immediate, so a Render that did handle answers would go to depth 0 here.
    // Staying at depth 1 with the target still different shows that it is left pending.
    client->level->ConfirmTravelText(-1, true);
    client->Render(device);
    EXPECT_EQ(client->level->depth, 1);
    EXPECT_NE(client->level->travel.targetDepth, client->level->depth);
}
} // namespace
