// The answers of the two-step dialogs, collected before the world is drawn: journeys, the pet's trip, the
// objects' questions, the merchants' services and the retirement question.
#include "world/client/Client.h"

#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "characters/ProgressTables.h"
#include "data/Inventory.h"
#include "engine/render/Camera.h"
#include "world/client/ClientSupport.h"
#include "world/client/GameUiServices.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>

namespace
{
// These ids are what ConfirmAnswer gives back once a button is pressed; until then it gives -1,
// which the functions below take as "ask again next frame".
constexpr int32_t kTravelYes = UiIds::kTravelYes;
constexpr int32_t kServiceYes = UiIds::kYes;
constexpr int32_t kNo = UiIds::kNo;
constexpr int32_t kObjectAccept = UiIds::kObjectAccept;
constexpr int32_t kObjectDecline = UiIds::kObjectDecline;
// The send-pet question shares the objects' accept id.
constexpr int32_t kPetTripYes = UiIds::kObjectAccept;
// The portal line is well under way before the loading screen freezes the frame.
constexpr float kPortalLineLead = 1.0f;

const char* const kPetInTown = "Your pet is already in town!";
const char* const kPetTripQuestion =
    "Will you send your pet to \bTown\b to \bsell\b any items it isn't wearing?\nThe deeper you are, the "
    "longer it will take for your pet to return.";

// The answer that ends a conversation must not go on to the world as a click.
void EndConversation(Client& game, Character& actor)
{
    actor.SetTarget(nullptr, true);
    game.ResetInput();
}

// Runs for as long as the hero stays in kServiceDialog. The first pass finds no window and opens
// the question; later passes read its answer. In town there is nothing to ask, so the hero goes
// idle at once and the information window is left to stand by itself.
void AnswerPetTrip(Client& game, GraphicsDevice* device)
{
    GameUiServices& ui = game.ui;
    Player& hero = *game.hero;
    if (!ui.IsModalOpen() && !ui.IsQuestionPopupOpen())
    {
        if (game.level->depth == 0)
        {
            ui.ShowInfo(device, kPetInTown, "Done");
            hero.SetState(AiStates::kIdle);
            EndConversation(game, hero);
        }
        else
            ui.ShowConfirmDialog(device, kPetTripQuestion, "Yes", kPetTripYes, "No", kNo, 1.0f);
        return;
    }
    if (ui.ConfirmAnswer() == -1)
        return;
    // The pet is looked up again here, because it may be gone since the question was asked.
    // Without one the window still closes and the hero still goes idle, so the conversation cannot
    // hang.
    if (ui.ConfirmAnswer() == kPetTripYes)
        if (Character* pet = PetOf(hero))
            pet->SendPetToTown(*game.level);
    ui.CloseConfirmDialog();
    hero.SetState(AiStates::kIdle);
    EndConversation(game, hero);
}

// Serves two windows: the confirm dialog answered with accept or decline, and the question popup,
// whose answer goes on to AnswerQuestionPopup. The actor is whichever of hero and pet is in
// kObjectDialog.
void AnswerObject(Client& game, GraphicsDevice* device, Character& actor)
{
    GameUiServices& ui = game.ui;
    const int32_t answer = ui.ConfirmAnswer();
    if (answer == kObjectAccept || answer == kObjectDecline)
    {
        // Completing the activation needs the name generator. Where there is none the actor only
        // goes idle, so the dialog does not open again for it.
        if (game.names)
            actor.CompleteObjectActivation(*game.names, *game.level, answer, nullptr);
        else
            actor.SetState(AiStates::kIdle);
        ui.CloseConfirmDialog();
        EndConversation(game, actor);
    }
    if (ui.QuestionAnswer() != -1)
        game.AnswerQuestionPopup(device, actor);
}

// Each amount added is the whole maximum, which fills the value even from zero, so what is left
// need not be read first.
void Refresh(Character& character)
{
    character.AdjustLife(static_cast<float>(character.GetMaxLife()));
    character.AdjustStamina(static_cast<float>(character.GetMaxStamina()));
    character.AdjustMana(static_cast<float>(character.GetMaxMana()));
    character.RemoveEffectsNamed("POISON");
}

void Heal(Client& game)
{
    Player& hero = *game.hero;
    hero.Say(NarratorEvents::kRefreshed, false);
    Vec3 above = hero.GetPosition();
    above.y += 6.0f;
    game.level->AddWorldText(&hero, &hero, above, "You Feel Refreshed!", 0.75f, false, 0.6f, false);
    Refresh(hero);
    if (Character* pet = PetOf(hero))
        Refresh(*pet);
}

// The rank is used as an index without a check, so callers must pass one that kFameRanks has.
int32_t FameThreshold(int32_t rank)
{
    return kFameRanks[static_cast<size_t>(rank)].threshold;
}

// Sells the hero exactly the fame missing to the threshold of its present rank. With a threshold
// of 1000 and a fame of 700, the award is 300.
void BuyRenown(Client& game)
{
    Player& hero = *game.hero;
    const int32_t rank = hero.stats.fameRank;
    // The offer is never made at the last rank, which has no next threshold to price against.
    const int32_t price = RenownPrice(rank, hero.stats.fame);
    // A negative price means there is no offer. It has to be caught before the casts below, where
    // -1 would become 4294967295 and be answered as a lack of gold.
    if (price < 0)
        return;
    const int32_t ceiling = FameThreshold(rank);
    if (hero.inventory->GetGold() >= static_cast<uint32_t>(price))
    {
        PlayOnFreeChannel(game.goldSound);
        hero.RemoveGold(static_cast<uint32_t>(price));
        hero.AwardFame(*game.level, nullptr, ceiling - hero.stats.fame, false);
    }
    else
        hero.Say(NarratorEvents::kLowGold, false);
}

// The actor is the hero or the pet, whichever stands at the merchant. Healing and renown go
// through the hero in both cases; only the state changes and the trading are the actor's own.
void AnswerMerchant(Client& game, Character& actor)
{
    GameUiServices& ui = game.ui;
    if (!ui.IsModalOpen() || ui.ConfirmAnswer() == -1)
        return;
    if (ui.ConfirmAnswer() != kServiceYes)
    {
        actor.SetState(AiStates::kIdle);
        ui.CloseConfirmDialog();
        EndConversation(game, actor);
        return;
    }
    ui.CloseConfirmDialog();
    // The target is read before EndConversation clears it. With no target the kind is -1 and no
    // service runs: the actor just goes idle.
    const Character* merchant = actor.ai.target;
    const int32_t kind = merchant ? merchant->party.merchantKind : -1;
    if (kind == MerchantKinds::kHealer)
        Heal(game);
    else if (kind == MerchantKinds::kMinstrel)
        BuyRenown(game);
    else if (merchant)
    {
        // The trade windows open on the merchant, so the target stays.
        actor.SetState(AiStates::kTrading);
        game.ResetInput();
        return;
    }
    actor.SetState(AiStates::kIdle);
    EndConversation(game, actor);
}

void AnswerRetirement(Client& game)
{
    GameUiServices& ui = game.ui;
    Player& hero = *game.hero;
    if (!ui.IsModalOpen() || ui.ConfirmAnswer() == -1)
        return;
    const bool retiring = ui.ConfirmAnswer() == kServiceYes;
    ui.CloseConfirmDialog();
    // Agreeing keeps the hero's target and only drops the pending input; declining ends the
    // conversation like the other dialogs.
    if (retiring)
    {
        hero.SetState(AiStates::kRetirement);
        game.ResetInput();
        return;
    }
    hero.SetState(AiStates::kIdle);
    EndConversation(game, hero);
}

// False when the journey was answered: the world is not drawn in this frame.
bool AnswerTravel(Client& game, GraphicsDevice* device)
{
    GameUiServices& ui = game.ui;
    Level& level = *game.level;
    // The window is opened even for an immediate journey, which then does not wait:
    // travelImmediately passes the test for -1 below and the journey starts in this same call.
    if (!ui.IsModalOpen())
        ui.ShowConfirmDialog(device, level.travel.travelPrompt, "Yes", kTravelYes, "No", kNo, 1.0f);
    const int32_t answer = ui.ConfirmAnswer();
    if (answer == -1 && !level.travel.travelImmediately)
        return true;
    // A refusal requests the depth the hero is already on, because AnswerDialogs takes a target
    // other than the current depth as a journey still to be answered.
    if (answer == kTravelYes || level.travel.travelImmediately)
    {
        // The four values are copied out because EnterLevel destroys the level they are read from.
        // Going from depth 3 to 4 counts as descending, from 4 to 3 does not.
        const int32_t target = level.travel.targetDepth;
        const bool descending = target > level.depth;
        const bool byPortal = level.travel.travelByPortal;
        const bool forced = level.travel.travelImmediately;
        if (byPortal)
        {
            game.hero->Say(NarratorEvents::kPortal, true);
            game.hero->UpdateNarrator(kPortalLineLead);
        }
        // The old level goes here; nothing of it is read after.
        game.EnterLevel(device, target, descending, byPortal, forced);
    }
    else
        level.RequestPortalTravel(level.depth);
    ui.CloseConfirmDialog();
    game.ResetInput();
    // A refusal returns false as well, so that frame goes undrawn too. After an entry that failed
    // the client may have no level left to draw.
    return false;
}
} // namespace

// Handles at most one dialog a frame. A pending journey comes before every conversation, and the
// hero's states are tested before the pet's, except that a pet in kObjectDialog is served first
// when both are.
bool Client::AnswerDialogs(GraphicsDevice* device)
{
    if (!camera || camera->viewMode == 0 || !level || !hero)
        return true;
    if (level->travel.targetDepth != level->depth)
        return AnswerTravel(*this, device);

    Character* pet = PetOf(*hero);
    const int32_t heroState = hero->ai.aiState;
    // The value -1 stands for having no pet; the branches that dereference the pet are reached
    // only through a state read from it.
    const int32_t petState = pet ? pet->ai.aiState : -1;
    if (heroState == AiStates::kServiceDialog)
        AnswerPetTrip(*this, device);
    else if (heroState == AiStates::kObjectDialog || petState == AiStates::kObjectDialog)
        AnswerObject(*this, device, petState == AiStates::kObjectDialog ? *pet : *hero);
    else if (heroState == AiStates::kTalk)
        AnswerQuestOffer();
    else if (heroState == AiStates::kAtMerchant)
        AnswerMerchant(*this, *hero);
    else if (heroState == AiStates::kMasterQuestTalk)
        AnswerRetirement(*this);
    else if (petState == AiStates::kAtMerchant)
        AnswerMerchant(*this, *pet);
    return true;
}
