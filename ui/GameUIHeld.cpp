// What the hand holds: the item on the cursor and where it goes back, the slot codes of the windows and what
// lies at them.
#include "ui/GameUI.h"

#include "app/SoundEmitterList.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "ui/QuestionPopup.h"
#include "world/level/Level.h"

namespace
{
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

void GameUI::HoveredSlotCode()
{
    int32_t code = WindowAt(WindowSlot::HudBar).HoveredButton();
    if (code == UiIds::kNone)
    {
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
        heldOwner = owner;
        const int32_t slot = SlotCodes::InventorySlotOf(code);
        hoveredItem = owner->inventory->ItemAt(slot);
        if (!hoveredItem && slot == Slots::kShield)
            hoveredItem = owner->inventory->ItemAt(Slots::kLeftHand);
        return;
    }
    case SlotCodes::Kind::QuestionPopup:
        hoveredItem = Get<WindowSlot::QuestionPopup>().pendingItem.get();
        return;
    default:
        return;
    }
}

void GameUI::ReturnHeldItem(Level* level, Character* character)
{
    // Without a level nothing can take the item; it stays on the cursor until one can.
    if (!heldItem || !level)
        return;
    if (character)
        heldItem->SetPosition(*level, character->GetPosition());
    heldItem->PlayLandSound();
    PlayOnFreeChannel(errorSound);
    if (heldOwner && heldOwner->inventory && heldOwner->inventory->PlaceItem(heldItem, heldSlot, *level))
    {
        heldItem.reset();
        if (heldSlot < Slots::kEquipmentCount)
            heldOwner->inventory->EquipItemAt(*level, heldSlot);
        heldOwner->inventory->UnequipUnusable(*level);
        return;
    }
    if (player && heldOwner == player->ai.target && IsSellingMerchant(heldOwner))
    {
        heldItem.reset();
        return;
    }
    DropHeldItem(level, character);
}

void GameUI::DropHeldItem(Level* level, Character* character)
{
    if (!heldItem || !level)
        return;
    if (player && heldOwner == player->ai.target && IsSellingMerchant(heldOwner))
    {
        ReturnHeldItem(level, heldOwner);
        return;
    }
    // The owner's feet when no one is named; the hero's when the owner is gone too.
    Character* at = character ? character : (heldOwner ? heldOwner : player);
    const Vec3 where = at ? at->GetPosition() : Vec3{};
    if (Item* dropped = level->AddItem(std::move(heldItem), where))
        dropped->Drop(*level);
    heldItem.reset();
}

void GameUI::PutBackHeldItem(Level* level)
{
    ReturnHeldItem(level, heldOwner);
}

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
