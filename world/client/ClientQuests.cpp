// The quest givers' conversations: offers, notices of met objectives, hand-ins.
#include "world/client/Client.h"

#include "app/StringUtils.h"
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemRecord.h"
#include "world/client/ClientSupport.h"
#include "world/client/GameUiServices.h"
#include "world/level/Level.h"

namespace
{
// Carries the talk between the hero and the quest givers, from offer to hand-in. QuestGiverDialog
// reads the hero's talk state and target, then makes an offer, announces a met objective or passes
// the quest to HandInQuest. An offer spans two steps: the dialog stays open while the hero keeps
// state and target, and AnswerQuestOffer later acts on the button and ends the talk.
constexpr int32_t kAcceptOffer = UiIds::kQuestAccept;
constexpr int32_t kDeclineOffer = UiIds::kQuestDecline;
// Counts the ordinary quests only; the master quest is held apart and takes up no place.
constexpr size_t kMaxCarriedQuests = 3;

const char* const kNoErrands = "I don't have any \berrands\b for you right now... Come back \blater!\b";
const char* const kBusy = "Please come back when you're not so \bbusy\b and I'll have a task for you...";

bool SameName(const std::string& a, const std::string& b)
{
    return StringToUpper(a) == StringToUpper(b);
}

// The giver is known by name, ignoring case, not by pointer. The state tells this talk from kTalk,
// which asks for a new errand.
bool AtGiverOf(const Character& hero, const Quest& quest)
{
    return hero.ai.aiState == AiStates::kTalkQuestGiver && hero.ai.target &&
           SameName(hero.ai.target->identity.name, quest.giverName);
}

// The whole count leaves one inventory or none of it does: hero and pet never make up a count together.
bool TakeRequiredItems(Inventory* inventory, const ItemRecord& record, int32_t count)
{
    // Checked before anything is taken, so a refusal leaves the inventory as it was.
    if (!inventory || !inventory->CountMatching(record, count))
        return false;
    // Each pass searches anew, because the item found before has just been removed.
    for (int32_t i = 0; i < count; ++i)
        if (Item* found = inventory->FindMatching(record))
            inventory->RemoveItemByPointer(found);
    return true;
}

// The quest at the index, or the master quest for -1; the hero stands at its giver.
void HandInQuest(Client& game, GraphicsDevice* device, int32_t index)
{
    Player& talker = *game.hero;
    GameUiServices& ui = game.ui;
    // Neither pointer is checked here: the caller passes an index inside the list, or -1 only once
    // it has found a master quest.
    Quest& quest =
        index < 0 ? *talker.journey.masterQuest : *talker.journey.quests[static_cast<size_t>(index)];

    bool rewarded = false;
    if (quest.objectiveMet)
    {
        rewarded = true;
        if (quest.requiredItem)
        {
            const ItemRecord& wanted = *quest.requiredItem;
            const int32_t count = static_cast<int32_t>(quest.required[2]);
            Character* pet = PetOf(talker);
            // The pet is tried only when the hero's own inventory falls short. For a count of 3,
            // two items on the hero and one on the pet give no reward, and all three stay where
            // they are.
            rewarded = TakeRequiredItems(talker.inventory.get(), wanted, count) ||
                       (pet && TakeRequiredItems(pet->inventory.get(), wanted, count));
        }
    }

    if (rewarded)
    {
        if (index < 0)
            talker.Say(NarratorEvents::kDornGood, true);
        PlayOnFreeChannel(game.rewardSound);
        if (quest.rewardGold > 0)
            PlayOnFreeChannel(game.goldSound);
        ui.ShowInfo(device, quest.rewardText, "Done");
        talker.GrantQuestReward(quest, *game.level);
        // The quest is dropped only after its texts and reward have been used, since the reference
        // may not outlive its removal.
        if (index < 0)
            talker.ClearMasterQuest();
        else
        {
            talker.RemoveQuest(index);
            talker.AddStatistic(kStatisticQuestsCompleted, 1);
        }
    }
    else
        ui.ShowInfo(device, quest.reminderText, "Done");

    if (talker.ai.target)
        talker.ai.target->SetTarget(nullptr, true);
    talker.SetTarget(nullptr, true);
    // Idle again, the hero no longer passes AtGiverOf; otherwise the next call would hand in or
    // remind once more.
    talker.SetState(AiStates::kIdle);
}
} // namespace

void Client::QuestGiverDialog(GraphicsDevice* device)
{
    if (!hero || !level)
        return;
    Player& talker = *hero;

    if (talker.ai.aiState == AiStates::kTalk)
    {
        const Character* giver = talker.ai.target;
        if (!giver || giver->journey.quests.empty())
            ui.ShowInfo(device, kNoErrands, "OK");
        else if (talker.journey.quests.size() < kMaxCarriedQuests)
        {
            ui.ShowConfirmDialog(device, giver->journey.quests.front()->offerText, "Accept", kAcceptOffer,
                                 "Decline", kDeclineOffer, 1.0f);
            // State and target stay set here, because AnswerQuestOffer takes the quest from the
            // hero's target.
            return;
        }
        else
            ui.ShowInfo(device, kBusy, "OK");
        // A refusal ends the talk at once, but the quests below are still looked through for a
        // completion notice.
        talker.SetState(AiStates::kIdle);
        talker.SetTarget(nullptr, true);
    }

    for (size_t i = 0; i < talker.journey.quests.size(); ++i)
    {
        Quest& quest = *talker.journey.quests[i];
        // The flag makes the notice appear once per quest. It comes before the hand-in, so a hero
        // already at the giver sees the notice first and hands in on a later call.
        if (quest.objectiveMet && !quest.completionAnnounced)
        {
            talker.Say(NarratorEvents::kQuestComplete, true);
            ui.ShowInfo(device,
                        "\bQuest Completed\b! Return to \b" + quest.giverName +
                            "\b to receive your \breward\b!",
                        "Done");
            quest.completionAnnounced = true;
            return;
        }
        if (AtGiverOf(talker, quest))
        {
            HandInQuest(*this, device, static_cast<int32_t>(i));
            // The walk must stop here, as the hand-in may have taken the quest out of this very
            // list.
            return;
        }
    }

    if (Quest* master = talker.journey.masterQuest.get())
    {
        if (master->objectiveMet && !master->completionAnnounced)
        {
            talker.Say(NarratorEvents::kJourneyComplete, true);
            ui.ShowInfo(device,
                        "Your \bjourney\b is \bcomplete\b! \b" + master->targetName +
                            "\b is at last \bdefeated\b! Return to \b" + master->giverName +
                            "\b to receive your \breward\b, and the \badulation\b of the town!",
                        "Done");
            master->completionAnnounced = true;
            return;
        }
        if (AtGiverOf(talker, *master))
        {
            HandInQuest(*this, device, -1);
            return;
        }
    }

    // Reached when none of the hero's quests led to a notice or a hand-in: both sides let go of
    // each other.
    if (talker.ai.aiState == AiStates::kTalkQuestGiver && talker.ai.target)
    {
        talker.ai.target->SetTarget(nullptr, true);
        talker.SetTarget(nullptr, true);
    }
}

void Client::AnswerQuestOffer()
{
    // An answer of -1 means that no button has been chosen yet.
    if (!hero || ui.ConfirmAnswer() == -1)
        return;
    if (ui.ConfirmAnswer() == kAcceptOffer)
    {
        PlayOnFreeChannel(questSound);
        if (Character* giver = hero->ai.target; giver && !giver->journey.quests.empty())
        {
            // The offer is passed on before the giver's list is cleared, because the argument
            // refers to an entry of that list.
            hero->AddQuest(*giver->journey.quests.front());
            giver->ClearQuests();
        }
    }
    // Read before the dialog closes, so the test below does not depend on the answer outliving it.
    const bool accepted = ui.ConfirmAnswer() == kAcceptOffer;
    ui.CloseConfirmDialog();
    if (accepted)
        ui.OpenQuestWindow();
    hero->SetTarget(nullptr, true);
    hero->SetState(AiStates::kIdle);
    ResetInput();
}
