// The question popup's item services and the hero's retirement: the popup holds the item the player dropped
// into its slot until the service is done, and every road out of here gives it back, destroys it or hands
// it to the anvil.
#include "world/client/ClientItemServices.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/RandomUtils.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemRecord.h"
#include "data/ItemTemplate.h"
#include "data/NameGenerator.h"
#include "world/client/Client.h"
#include "world/client/ClientSupport.h"
#include "world/client/GameUiServices.h"
#include "world/level/Level.h"
#include "world/level/LevelStock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// These ids are matched against the popup's answer in AnswerQuestionPopup; the two anvil ids are
// also passed on unchanged to CompleteObjectActivation.
constexpr int32_t kAnvilAccept = UiIds::kObjectAccept;
constexpr int32_t kAnvilDecline = UiIds::kObjectDecline;
constexpr int32_t kBreakGems = UiIds::kBreak;
constexpr int32_t kExtractGems = UiIds::kExtract;
constexpr int32_t kDecline = UiIds::kCancel;
constexpr int32_t kEnchant = UiIds::kEnchant;
constexpr int32_t kRetire = UiIds::kRetire;

constexpr const char* kNoGems = "There are no \bgems\b in this item!";
// The leading \b closes the pair opened before the item's name in the Enchanter's message, so each
// text returned by Enchant has to begin with one.
constexpr const char* kNothingHappens = "\b but ... nothing happens!";

// A pet that cannot act keeps the state it is in.
void IdlePet(const Client& game)
{
    if (Character* pet = game.hero ? PetOf(*game.hero) : nullptr; pet && pet->CanAct())
        pet->SetState(AiStates::kIdle);
}

// The popup's item back to whoever put it in; the hero when the popup lost track of that.
void GiveBack(Client& game)
{
    GameUiServices& ui = game.ui;
    // The owner is read while the item still lies in the slot, before TakeQuestionItem empties it.
    Character* owner = ui.QuestionItemOwner() ? ui.QuestionItemOwner() : game.hero;
    std::unique_ptr<Item> item = ui.TakeQuestionItem();
    // An empty slot makes this a no-op. Without an owner or a level the item would be destroyed on
    // return, which is why AnswerQuestionPopup checks hero and level before anything else.
    if (item && owner && game.level)
        owner->PickUpItem(std::move(item), *game.level);
}

// Callers settle the slot's item first; this only shuts the windows and frees the actor and the
// pet from the service.
void CloseService(Client& game, Character& actor)
{
    game.ui.CloseQuestionPopup(game.level.get());
    game.ui.CloseAllWindows(game.level.get());
    actor.SetState(AiStates::kIdle);
    IdlePet(game);
}

struct Ending
{
    const char* text;
    bool good;
};

// The outcomes are tried in order, each with its own roll, and the first that applies ends the
// service. A later threshold therefore counts only for items that got past the earlier ones: with
// free sockets, a first roll of 19 adds sockets while 20 moves on to the enchantment roll.
Ending Enchant(Item& item, const NameGenerator& names, int32_t power)
{
    if (!item.IsEquipment())
        return {kNothingHappens, false};
    // An item of iconHeight 3 with 2 sockets can still gain some; with 3 it skips this step
    // without rolling.
    if (item.sockets < item.iconHeight && RandomInt(0, 100) < 20)
    {
        item.RollSockets(true);
        return {"\b - and new \bSockets\b are added!", true};
    }
    // Once this roll succeeds the service ends here, even if no magic could be added. Artifacts
    // pass on to the rolls below.
    if (RandomInt(0, 100) < 50 && !item.artifact)
    {
        if (AddMagicUntilShown(item, power))
            return {"\b - and your item receives extra enchantment!", true};
        return {kNothingHappens, false};
    }
    if (RandomInt(0, 100) < 25 && !item.unique)
    {
        item.MakeUnique(names, power, false, -1);
        item.identified = true;
        return {"\b - and your item is imbued with unique powers!", true};
    }
    // Only an item with passive effects can lose its powers; one without them ends with nothing
    // happening.
    if (RandomInt(0, 100) < 6 && item.GetEffectCount(Activations::kPassive) > 0)
    {
        item.ClearMagic();
        return {"\b - and accidentally removes all powers from your item!", false};
    }
    return {kNothingHappens, false};
}

// Every value grows by its quarter rounded up, for the next generation.
void ImproveHeirloom(ItemRecord& heirloom, int32_t category)
{
    // A value of 10 gains 3 and becomes 13; -10 gains -2 and becomes -12, since ceil rounds
    // towards zero there. Empty entries are skipped.
    for (auto& list : heirloom.effects)
        for (const std::unique_ptr<ItemEffect>& effect : list)
            if (effect)
                effect->value += std::ceil(effect->value * 0.25f);
    // The sum is made in 64 bits and clamped, so a huge bonus cannot overflow. A bonus of 5
    // becomes 7 and 0 stays 0.
    for (int32_t& bonus : heirloom.damageKindValues)
        bonus =
            ClampedInt(int64_t{bonus} + static_cast<int64_t>(std::ceil(static_cast<double>(bonus) * 0.25)));
    // One more use for an item that has no limit would give it one.
    if (heirloom.usesLeft != kUnlimitedUses)
        heirloom.usesLeft = ClampedInt(int64_t{heirloom.usesLeft} + 1);
    const bool graded = category == static_cast<int32_t>(ItemCategory::Weapon) ||
                        category == static_cast<int32_t>(ItemCategory::Armor);
    // The top grade stays as it is, and a negative grade counts as 0, so -1 becomes 1.
    if (graded && heirloom.grade < kItemGradeCount - 1)
        heirloom.grade = std::max(heirloom.grade, 0) + 1;
}
} // namespace

// Carries out the popup's current answer on the item in its slot. The actor's state is reset,
// while payment, speech and retirement concern the hero. Where a needed item or the gold is
// lacking, enchanting, accepting at the anvil and retiring return with the popup still open.
void Client::AnswerQuestionPopup(GraphicsDevice* device, Character& actor)
{
    if (!hero || !level)
        return;
    // Borrowed: the popup owns the item, so this pointer must not be used after GiveBack or
    // TakeQuestionItem.
    Item* item = ui.QuestionItem();
    const int32_t answer = ui.QuestionAnswer();
    switch (answer)
    {
    case kDecline:
        GiveBack(*this);
        CloseService(*this, actor);
        return;

    case kBreakGems:
        if (item)
        {
            if (!item->contents.empty())
            {
                item->BreakGems();
                // A unique item keeps its name; any other gets it rebuilt after the gems are gone.
                if (!item->unique)
                    item->BuildName();
                ui.ShowInfo(device, "All \bgems\b have been removed!", "OK");
                PlayOnFreeChannel(questSound);
            }
            else
            {
                PlayOnFreeChannel(errorSound);
                ui.ShowInfo(device, kNoGems, "OK");
            }
            GiveBack(*this);
        }
        CloseService(*this, actor);
        return;

    case kExtractGems:
        if (item && !item->contents.empty())
        {
            Character* owner = ui.QuestionItemOwner() ? ui.QuestionItemOwner() : hero;
            std::unique_ptr<Item> destroyed = ui.TakeQuestionItem();
            std::string text =
                "Your \b" + destroyed->name + "\b was destroyed, returning the following gems to you:";
            // Taken in the item's own order, so the list reads as the sockets did.
            std::vector<std::unique_ptr<Item>> gems = std::move(destroyed->contents);
            // The gems now belong to the local list, so destroying the item cannot take them
            // along.
            destroyed->contents.clear();
            for (std::unique_ptr<Item>& gem : gems)
            {
                // The name is copied before the move below leaves the pointer null.
                text += "\n\b" + gem->name + "\b";
                owner->PickUpItem(std::move(gem), *level);
            }
            destroyed.reset();
            ui.ShowInfo(device, text, "OK");
            PlayOnFreeChannel(questSound);
        }
        else if (item)
        {
            PlayOnFreeChannel(errorSound);
            GiveBack(*this);
            ui.ShowInfo(device, kNoGems, "OK");
        }
        CloseService(*this, actor);
        return;

    case kEnchant:
    {
        // Pressed before an item lay in the slot: the answer waits for one.
        if (!item)
            return;
        const uint32_t cost = item->GetEnchantCost();
        // Gold equal to the cost is enough.
        if (hero->inventory->GetGold() < cost)
        {
            hero->Say(NarratorEvents::kLowGold, false);
            // The item stays in the slot; clearing the answer keeps the refusal from repeating on
            // the next call.
            ui.ClearQuestionAnswer();
            return;
        }
        // The price is paid before the rolls and is kept even when nothing happens.
        hero->RemoveGold(cost);
        PlayOnFreeChannel(goldSound);
        // Copied before the enchantment can change the item, so the message names it as it was
        // handed over.
        const std::string name = item->fullName;
        const Ending ending = Enchant(*item, *names, EnchantingPower(hero->stats.level, difficulty));
        PlayOnFreeChannel(anvilSound);
        if (ending.good && !item->HasNegativeEffect())
            hero->Say(NarratorEvents::kDornGood, false);
        level->PostMessage("The \bEnchanter\b waves his hands over the \b" + name + ending.text);
        GiveBack(*this);
        // Totals are recomputed after the return, so they see the altered item if it went back to
        // the hero.
        hero->inventory->RecomputeEffectTotals();
        CloseService(*this, actor);
        return;
    }

    case kAnvilAccept:
    case kAnvilDecline:
        // Only accepting needs an item; declining goes on with an empty slot.
        if (answer == kAnvilAccept && !item)
        {
            ui.ClearQuestionAnswer();
            PlayOnFreeChannel(errorSound);
            return;
        }
        IdlePet(*this);
        actor.CompleteObjectActivation(*names, *level, answer, item);
        // The slot is asked again because the activation may have taken the item, leaving the
        // earlier pointer stale.
        if (ui.QuestionItem())
            GiveBack(*this);
        // CloseService is not used here, as it would overwrite the state the activation left the
        // actor in.
        ui.CloseQuestionPopup(level.get());
        ui.CloseAllWindows(level.get());
        return;

    case kRetire:
    {
        if (!item)
        {
            ui.ClearQuestionAnswer();
            return;
        }
        actor.SetState(AiStates::kIdle);
        IdlePet(*this);
        // Kept so that a failed save can put the generation back.
        retiredGeneration = hero->identity.generation;
        // The retired hero's mark in its saved record.
        hero->identity.generation = kRetiredGeneration;
        // The chosen heirloom lies in the popup, so the saved hero does not carry it. A retirement the file
        // does not hold is none: the hero plays on with the item back and is told.
        if (SaveFailed(SaveGame()))
        {
            hero->identity.generation = retiredGeneration;
            GiveBack(*this);
            level->PostMessage(kNotSavedText);
            ui.CloseQuestionPopup(level.get());
            ui.CloseAllWindows(level.get());
            return;
        }
        heirloom = std::make_unique<ItemRecord>();
        // The record is filled before GiveBack hands the item over, and only this copy is
        // improved, not the hero's own item.
        item->FillRecord(*heirloom, -1, 0);
        if (item->IsEquipment())
            ImproveHeirloom(*heirloom, item->category);
        GiveBack(*this);
        retirementSummary = RetirementSummary(*hero);
        if (stateQueue)
            stateQueue->RequestMenu(front_end_screen::kRetirement, 0.0f);
        ui.CloseQuestionPopup(level.get());
        ui.CloseAllWindows(level.get());
        return;
    }

    default:
        return;
    }
}
