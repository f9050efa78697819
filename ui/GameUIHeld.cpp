// What the hand holds: the item on the cursor and where it goes back, the slot codes of the windows and what
// lies at them.
#include "ui/GameUI.h"

#include "app/SoundEmitterList.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/ItemTemplate.h"
#include "data/SpellDatabase.h"
#include "data/SpellTemplate.h"
#include "platform/core/VirtualKeys.h"
#include "ui/QuestionPopup.h"
#include "world/client/RunningGame.h"
#include "world/level/Level.h"
#include "world/level/SpellPayload.h"

#include <algorithm>

namespace
{
// The hero's narrator lines of a refusal.
// How an item or a spell reaches what it acts on: the spell's or item's TARGET.
constexpr int32_t kUseOnCharacter = static_cast<int32_t>(SpellTargetKind::User);
constexpr int32_t kTargetCharacter = static_cast<int32_t>(SpellTargetKind::Character);
constexpr int32_t kUseOnItem = static_cast<int32_t>(SpellTargetKind::Item);
// The same number as kUseOnItem, since items and spells share one target numbering.
constexpr int32_t kTargetItem = kUseOnItem;
// A spell with this targetAlignment skips the alignment comparison in CastSpellAt.
constexpr int32_t kAnyAlignment = 3;
// A targeting refusal floats over the hero.
constexpr float kRefusalTextHeight = 7.0f;
constexpr float kRefusalTextScale = 0.75f;
constexpr float kRefusalTextFade = 0.6f;

// Covers the way to town as well as the stay there. The pet is taken by reference, so callers test
// for null first.
bool PetAway(const Character& pet)
{
    return pet.ai.aiState == AiStates::kLeavingForTown || pet.ai.aiState == AiStates::kInTown;
}

// Looks through the usage effects alone and skips empty entries. PlaceHeldItem asks it about
// portals before anything is spent.
bool HasUsage(const Item& item, int32_t type)
{
    for (const std::unique_ptr<ItemEffect>& effect : item.effects[Activations::kUsage])
        if (effect && effect->type == type)
            return true;
    return false;
}

// Out of uses; an item with no limit never is.
bool IsUsedUp(const Item& item)
{
    return item.usesLeft < 1 && item.usesLeft != kUnlimitedUses;
}

// An empty entry counts as not identifying, so both checks below can run over the effect lists
// without testing for null.
bool IdentifyEffect(const std::unique_ptr<ItemEffect>& effect)
{
    return effect && effect->type == EffectTypes::kIdentify;
}

// The spell identifies, and the item has something to identify.
bool CanIdentify(const SpellTemplate& spell, const Item& item)
{
    // Effects carried by the payload count as much as the spell's own.
    const bool identifies =
        std::any_of(spell.effects.begin(), spell.effects.end(), IdentifyEffect) ||
        std::any_of(spell.payloadEffects.begin(), spell.payloadEffects.end(), IdentifyEffect);
    // Contents are enough without passive effects: an unidentified item that merely holds other
    // items still qualifies.
    return identifies && !item.identified &&
           (!item.effects[Activations::kPassive].empty() || !item.contents.empty());
}

// Every identification the spell makes reaches the item's level, the caster's skill in the spell's school
// raising it.
bool HasIdentifyPower(const SpellTemplate& spell, const Character* caster, const Item& item)
{
    // An item let through by CanIdentify for its contents alone has no passive effects to measure
    // the spell against, so it passes whatever the skill.
    if (item.identified || item.effects[Activations::kPassive].empty())
        return true;
    // Without a caster the skill is 0 and the effect's plain value decides.
    const float skill = caster ? static_cast<float>(SchoolSkill(spell, *caster)) : 0.0f;
    const auto reaches = [&](const std::unique_ptr<ItemEffect>& effect)
    {
        // Effects of other kinds pass, so that all_of below judges the identifying ones alone.
        if (!IdentifyEffect(effect))
            return true;
        // With value 5, valueBonus 0.5, valueBonusPercent 10 and skill 10 the power is (5 + 5) x
        // (1 + 1) = 20: an item of magic level 18 is within reach, one of 21 is not.
        const float power =
            (effect->value + skill * effect->valueBonus) * (1.0f + skill * effect->valueBonusPercent * 0.01f);
        return static_cast<float>(item.magicLevel) <= power;
    };
    // With several identifications the weakest decides. A list without one passes, so this is no
    // test of whether the spell identifies at all; CanIdentify answers that.
    return std::all_of(spell.effects.begin(), spell.effects.end(), reaches) &&
           std::all_of(spell.payloadEffects.begin(), spell.payloadEffects.end(), reaches);
}

// Merchant stock that cannot go back to its merchant is gone; a stash's, like the hero's and the pet's, is
// never lost.
bool IsSellingMerchant(const Character* character)
{
    return character && character->party.isMerchant && character->party.merchantKind != MerchantKinds::kStash;
}

// The pack a hero, pet or merchant code points into, or null.
Character* OwnerOf(const GameUI& ui, int32_t code)
{
    switch (SlotCodes::KindOf(code))
    {
    case SlotCodes::Kind::Hero:
        return ui.player;
    case SlotCodes::Kind::Pet:
        return ui.Pet();
    case SlotCodes::Kind::Merchant:
    {
        // A merchant code names no merchant by itself: it means whoever the trading side faces,
        // the pet while its trade window is open and the hero otherwise. The same code therefore
        // resolves differently once that window or the trader's target changes.
        Character* trader = ui.IsOpen(WindowSlot::PetTradeInventory) ? ui.Pet() : ui.player;
        return trader ? trader->ai.target : nullptr;
    }
    default:
        return nullptr;
    }
}
} // namespace

Character* GameUI::SlotOwner(int32_t code) const
{
    return OwnerOf(*this, code);
}

// Answers for the hero's and the pet's packs; a merchant code gives null here, although OwnerOf
// could resolve it. The inventory keeps the item, and the pointer is borrowed.
Item* GameUI::ItemAtSlotCode(int32_t code) const
{
    if (!HeroAlive())
        return nullptr;
    const SlotCodes::Kind kind = SlotCodes::KindOf(code);
    if (kind != SlotCodes::Kind::Hero && kind != SlotCodes::Kind::Pet)
        return nullptr;
    const Character* owner = OwnerOf(*this, code);
    return owner && owner->inventory ? owner->inventory->ItemAt(SlotCodes::InventorySlotOf(code)) : nullptr;
}

// Turns the button under the cursor into hoveredSpell or into hoveredItem with heldOwner. It
// clears none of them: when nothing is hovered, or the code leads nowhere, they keep the values
// they had.
void GameUI::HoveredSlotCode()
{
    // The bar is asked first and wins over a window beneath the same cursor position.
    int32_t code = WindowAt(WindowSlot::HudBar).HoveredButton();
    if (code == UiIds::kNone)
    {
        // The first open window with a hovered button ends the search, so the order of kSlotCodes
        // decides between overlapping windows. The code is assigned inside the condition, after
        // the open test, and stays set on the break.
        for (const WindowSlot slot : WindowOrder::kSlotCodes)
            if (slot != WindowSlot::HudBar && IsOpen(slot) &&
                (code = WindowAt(slot).HoveredButton()) != UiIds::kNone)
                break;
    }
    if (code == UiIds::kNone || !player)
        return;
    switch (SlotCodes::KindOf(code))
    {
    case SlotCodes::Kind::ActiveSpell:
        hoveredSpell = player->spells.activeSpell;
        return;
    case SlotCodes::Kind::Spell:
    {
        // Spell codes count in thousands by school: an index of 2003 is school 2, slot 3. The
        // bounds are tested before indexing because the slot part can run up to 999.
        const int32_t index = code - SlotCodes::kSpells;
        const int32_t school = index / 1000;
        const int32_t slot = index % 1000;
        if (school < kSpellSphereCount && slot < kSpellRowLength)
            hoveredSpell = player->spells.spellSlots[static_cast<size_t>(school)][static_cast<size_t>(slot)];
        return;
    }
    case SlotCodes::Kind::Hero:
    case SlotCodes::Kind::Pet:
    case SlotCodes::Kind::Merchant:
    {
        Character* owner = OwnerOf(*this, code);
        if (!owner || !owner->inventory)
            return;
        // Set even when the slot turns out empty. ReturnHeldItem and DropHeldItem read this same
        // field to find the pack an item goes back to.
        heldOwner = owner;
        // ApplyHeldToSlot maps its slot through HeldHandSlot as well; the two must stay alike, or
        // the item shown and the item acted on could differ.
        hoveredItem =
            owner->inventory->ItemAt(HeldHandSlot(*owner->inventory, SlotCodes::InventorySlotOf(code)));
        return;
    }
    case SlotCodes::Kind::QuestionPopup:
        // The popup keeps ownership; this pointer is good while its pending item lives.
        hoveredItem = Get<WindowSlot::QuestionPopup>().pendingItem.get();
        return;
    default:
        return;
    }
}

// Tries three ends in turn: the slot in heldOwner's pack, disappearance for a selling merchant's
// stock, and the ground. The character gives the place for the sound and the drop, not the pack
// the item returns to.
void GameUI::ReturnHeldItem(Level* level, Character* character)
{
    // Without a level nothing can take the item; it stays on the cursor until one can.
    if (!heldItem || !level)
        return;
    // Done before the landing sound is played; without a character the item keeps the position it
    // had.
    if (character)
        heldItem->SetPosition(*level, character->GetPosition());
    heldItem->PlayLandSound();
    PlayOnFreeChannel(errorSound);
    // A refused placement must leave the item in heldItem, because the steps below still have to
    // dispose of it.
    if (heldOwner && heldOwner->inventory && heldOwner->inventory->PlaceItem(heldItem, heldSlot, *level))
    {
        heldItem.reset();
        // The slots below kEquipmentCount are worn ones, where lying in the slot is not enough and
        // the piece has to be equipped again.
        if (heldSlot < Slots::kEquipmentCount)
            heldOwner->inventory->EquipItemAt(*level, heldSlot);
        // Runs after the equip, so the check sees the returned piece in place, and runs for pack
        // slots too.
        heldOwner->inventory->UnequipUnusable(*level);
        return;
    }
    // Must be settled before DropHeldItem: that method sends a selling merchant's item back here,
    // and without this exit the two would call each other without end.
    if (IsSellingMerchant(heldOwner))
    {
        heldItem.reset();
        return;
    }
    DropHeldItem(level, character);
}

// Puts the cursor's item into the level, except for a selling merchant's stock, which is handed to
// ReturnHeldItem.
void GameUI::DropHeldItem(Level* level, Character* character)
{
    if (!heldItem || !level)
        return;
    // A merchant's piece is his until it is paid for, whoever the hero or the pet faces by now: it goes
    // back to his shelf, never onto the ground for nothing.
    if (IsSellingMerchant(heldOwner))
    {
        ReturnHeldItem(level, heldOwner);
        return;
    }
    // The owner's feet when no one is named; the hero's when the owner is gone too.
    Character* at = character ? character : (heldOwner ? heldOwner : player);
    const Vec3 where = at ? at->GetPosition() : Vec3{};
    // Ownership passes to the level here; the returned pointer is borrowed and may be null, in
    // which case there is nothing to drop.
    if (Item* dropped = level->AddItem(std::move(heldItem), where))
        dropped->Drop(*level);
    // Leaves the cursor empty whether or not the level returned an item.
    heldItem.reset();
}

// Sound and any fall to the ground happen at the owner's place; with no owner, DropHeldItem falls
// back to the hero.
void GameUI::PutBackHeldItem(Level* level)
{
    ReturnHeldItem(level, heldOwner);
}

// Ends a use or a cast that waits for its target item. The pointers are borrowed, so nothing is
// destroyed, and heldItem with its owner and slot is left alone.
void GameUI::ClearHeldState(GraphicsDevice*)
{
    heldUsable = nullptr;
    heldUsableHolder = nullptr;
    heldUsableUser = nullptr;
    heldSpell = nullptr;
    heldSpellCaster = nullptr;
    cursorIsCross = false;
    ApplyCursor();
}

// The error sound plays even without a hero; the spoken line needs one.
void GameUI::Refuse(int32_t narratorEvent) const
{
    if (player)
        player->Say(narratorEvent, false);
    PlayOnFreeChannel(errorSound);
}

// Uses an item from the cursor or from a pack. The holder is whose pack loses it when spent and
// may be null, the user is the one whose abilities are checked, and the target receives the
// effect. The item may be destroyed on return, so callers must not touch it afterwards.
void GameUI::PlaceHeldItem(Level* level, Item* item, Character* holder, Character* user, Character* target)
{
    if (!level || !item || !user || !target || !player)
        return;
    if (!item->CanBeUsedBy(*user))
    {
        Refuse(NarratorEvents::kLowPower);
        return;
    }
    if (item->type == static_cast<int32_t>(ItemType::PetFood))
    {
        // Pet food ignores the target passed in: it goes to the pet even when the hero was named.
        target = Pet();
        if (!target || !target->IsAlive() || PetAway(*target))
        {
            Refuse(NarratorEvents::kImpossible);
            return;
        }
        player->Say(NarratorEvents::kPetTransformed, true);
    }
    // Depth 0 is the town, where a portal is refused before any use is spent.
    if (HasUsage(*item, EffectTypes::kOpenPortal) && level->depth == 0)
    {
        Refuse(NarratorEvents::kSpellMiscast);
        return;
    }
    // Counted for the hero even when the pet is the target.
    if (item->type == static_cast<int32_t>(ItemType::Potion))
        player->AddStatistic(kStatisticPotionsUsed, 1);
    // An item that acts on another item waits here until ApplyHeldToSlot supplies the second one.
    // The waiting spell is dropped because ApplyHeldToSlot looks at heldSpell first and would cast
    // it instead.
    if (item->target == kUseOnItem)
    {
        heldUsable = item;
        heldSpell = nullptr;
        heldUsableHolder = holder;
        heldUsableUser = user;
        return;
    }
    if (item->target != kUseOnCharacter)
        return;
    const SpellDatabase* spells = level->GetSpellDatabase();
    // Asked before the use, so a refusal costs nothing. Without a spell database the check is
    // skipped.
    if (spells && !item->CanWriteSpells(*spells, *user))
    {
        Refuse(NarratorEvents::kImpossible);
        return;
    }
    // The open test is needed because the toggle would close a book already on screen.
    if (item->type == static_cast<int32_t>(ItemType::Spell) && !IsOpen(WindowSlot::SpellBook))
        ToggleSpellBook();
    item->UseOn(*level, *target);
    if (!IsUsedUp(*item))
        return;
    // The item lives either on the cursor or in the holder's pack, and comparing pointers tells
    // which owner has to destroy it.
    if (heldItem.get() == item)
        heldItem.reset();
    else if (holder && holder->inventory)
        holder->inventory->RemoveItemByPointer(item);
}

// Refusals come first, and BeginCast is reached once they have all passed. A spell aimed at an
// item stops short of it and waits for ApplyHeldToSlot.
void GameUI::CastSpellAt(Level* level, const SpellTemplate* spell, RunningGame& game)
{
    if (!HeroAlive() || !level)
        return;
    if (player->ai.aiState == AiStates::kFishCast || player->ai.aiState == AiStates::kFishWait)
    {
        Refuse(NarratorEvents::kSpellMiscast);
        return;
    }
    if (!spell)
        return;
    // Exactly enough is enough: a spell of 20 mana can be cast with 20 left.
    if (spell->mana > player->GetMana())
    {
        player->Say(NarratorEvents::kLowMana, false);
        PlayOnFreeChannel(lowManaSound);
        return;
    }
    if (player->IsCasting())
    {
        PlayOnFreeChannel(lowManaSound);
        return;
    }
    if (spell->target == kTargetCharacter)
    {
        const char* refusal = nullptr;
        // The missing target is ruled out first, since the alignment test reads the character.
        if (!hoveredCharacter)
            refusal = "Spell must be cast on a target!";
        else if (spell->targetAlignment != kAnyAlignment &&
                 static_cast<int32_t>(hoveredCharacter->GetAlignment()) != spell->targetAlignment)
            refusal = "Target is not the right alignment!";
        if (refusal)
        {
            Refuse(NarratorEvents::kSpellMiscast);
            Vec3 above = player->GetPosition();
            above.y += kRefusalTextHeight;
            level->AddWorldText(player, player, above, refusal, kRefusalTextScale, false, kRefusalTextFade,
                                false);
            return;
        }
    }
    // No cast begins yet. The spell and its caster are remembered until an item is chosen, and a
    // waiting usable item is dropped so that one thing waits at a time.
    if (spell->target == kTargetItem)
    {
        heldSpell = spell;
        heldSpellCaster = player;
        heldUsable = nullptr;
        return;
    }
    Vec3 point;
    game.CursorToGround(point);
    // The hovered character can be null here for spells that do not demand one; the ground point
    // goes along either way.
    player->BeginCast(*level, spell, nullptr, hoveredCharacter, point);
}

void GameUI::CastActiveSpell(Level* level, RunningGame& game)
{
    if (player)
        CastSpellAt(level, player->spells.activeSpell, game);
}

// Second half of the two-step use begun in PlaceHeldItem or CastSpellAt: the slot's item becomes
// the target of the waiting spell or item.
void GameUI::ApplyHeldToSlot(Level* level, Character* owner, int32_t code)
{
    if (!level || !player)
        return;
    const bool stash = owner && owner->party.isMerchant && owner->party.merchantKind == MerchantKinds::kStash;
    // The hero's pack, the pet's and a stash may be acted on; goods of a selling merchant are
    // refused.
    if (!owner || !owner->inventory || (owner != player && owner != Pet() && !stash))
    {
        Refuse(NarratorEvents::kImpossible);
        return;
    }
    Inventory& pack = *owner->inventory;
    Item* target = pack.FindItemAt(HeldHandSlot(pack, SlotCodes::InventorySlotOf(code)), nullptr);
    if (!target)
    {
        // The spell or item goes on waiting after an empty slot, so another slot can be tried.
        PlayOnFreeChannel(errorSound);
        return;
    }
    if (heldSpell)
    {
        if (CanIdentify(*heldSpell, *target) && HasIdentifyPower(*heldSpell, heldSpellCaster, *target) &&
            heldSpellCaster)
        {
            // The waiting spell is cleared once the cast is handed over; after a refusal it stays
            // for another try.
            heldSpellCaster->BeginCast(*level, heldSpell, target, hoveredCharacter, Vec3{});
            heldSpell = nullptr;
        }
        else
            Refuse(NarratorEvents::kSpellMiscast);
        return;
    }
    if (!heldUsable)
        return;
    if (!heldUsable->CanIdentify(*target) || !heldUsableUser)
    {
        Refuse(NarratorEvents::kImpossible);
        return;
    }
    // The waiting pointer is cleared before the use, so it cannot outlive an item destroyed below;
    // the local copy serves until then.
    Item* used = heldUsable;
    heldUsable = nullptr;
    used->UseOnItem(*level, *heldUsableUser, *target);
    if (!IsUsedUp(*used))
        return;
    if (heldItem.get() == used)
        heldItem.reset();
    else if (heldUsableHolder && heldUsableHolder->inventory)
        heldUsableHolder->inventory->RemoveItemByPointer(used);
}

void GameUI::UseItemInSlot(Level* level, int32_t code)
{
    if (!HeroAlive() || !level)
        return;
    Character* owner = SlotCodes::KindOf(code) == SlotCodes::Kind::Pet ? Pet() : player;
    if (!owner || !owner->inventory)
        return;
    int32_t start = 0;
    // FindItemAt reports the item's own slot in start, and the equip below works from that, not
    // from the slot of the code.
    Item* item = owner->inventory->FindItemAt(SlotCodes::InventorySlotOf(code), &start);
    if (!item)
        return;
    if (item->useable)
    {
        Character* pet = Pet();
        // Shift turns potions and pet food toward an available pet; other usable items still go to
        // the hero.
        const bool onPet = keyboard.IsHeld(key::kShift) && pet && pet->IsAvailable() &&
                           (item->type == static_cast<int32_t>(ItemType::Potion) ||
                            item->type == static_cast<int32_t>(ItemType::PetFood));
        // The hero is the user even for an item in the pet's pack, while the owner is the one who
        // loses it when spent.
        PlaceHeldItem(level, item, owner, player, onPet ? pet : player);
        return;
    }
    item->SetPosition(*level, owner->GetPosition());
    item->PlayLandSound();
    owner->inventory->EquipItemAt(*level, start);
}

// Without a pet the target is null and PlaceHeldItem returns without a refusal.
void GameUI::UseHeldItemOnPet(Level* level)
{
    if (!HeroAlive())
        return;
    if (heldItem && (heldItem->target == kUseOnCharacter || heldItem->target == kTargetCharacter))
        PlaceHeldItem(level, heldItem.get(), heldOwner, player, Pet());
    else
        Refuse(NarratorEvents::kImpossible);
}

void GameUI::HandleBeltKeys(Level* level)
{
    if (!HeroAlive() || !player->inventory)
        return;
    Character* pet = Pet();
    // Shift redirects any belt item here, not just potions and pet food as in UseItemInSlot.
    Character* target = keyboard.IsHeld(key::kShift) && pet && pet->IsAvailable() ? pet : player;
    // The last belt slot is included: i = 0 pairs the digit 1 with kFirstBelt, i = 1 the digit 2
    // with the slot after it.
    for (int32_t i = 0; i <= Slots::kLastBelt - Slots::kFirstBelt; ++i)
    {
        if (!keyboard.WasPressed(key::Digit(1 + i)))
            continue;
        // Looked up afresh for each key, since an earlier key in the same pass may have used up
        // and removed an item.
        Item* item = player->inventory->ItemAt(Slots::kFirstBelt + i);
        if (item && item->useable)
            PlaceHeldItem(level, item, player, player, target);
    }
}
