// The drag and drop of items: what a click on an item or spell slot does with what the hand holds. Items
// move only through the inventories' own calls, so an item is always in exactly one place: a pack, the
// cursor, the question popup, the level, or gone because it was sold to a full merchant, stacked into a
// book or set into a socket. Every refusal leaves the item on the cursor or where it came from.
#include "ui/GameUI.h"

#include "app/SoundEmitterList.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/SpellTemplate.h"
#include "platform/core/VirtualKeys.h"
#include "ui/QuestionPopup.h"
#include "ui/SellWindow.h"
#include "world/level/Level.h"

#include <array>
#include <string_view>

namespace
{
// A book takes scrolls of its own spell while it holds fewer charges than this.
constexpr int32_t kBookChargeLimit = 20;
constexpr int32_t kAppliedToItem = static_cast<int32_t>(SpellTargetKind::Item);

struct ScrollAndBook
{
    std::string_view scroll, book;
};
constexpr std::array<ScrollAndBook, 2> kStackings{
    {{"Town Portal Scroll", "Book of Town Portals"}, {"Identify Scroll", "Book of Identify"}}};

// The windows asked, in turn, for the slot under the cursor when the hand puts an item down there.
constexpr std::array<WindowSlot, 6> kDropTargets{WindowSlot::Inventory,    WindowSlot::HudBar,
                                                 WindowSlot::PetInventory, WindowSlot::PetTradeInventory,
                                                 WindowSlot::SellWindow,   WindowSlot::SpellBook};
// And for the slot a right click names.
constexpr std::array<WindowSlot, 5> kUseTargets{WindowSlot::HudBar, WindowSlot::Inventory,
                                                WindowSlot::PetInventory, WindowSlot::PetTradeInventory,
                                                WindowSlot::SpellBook};

bool Is(const Item& item, ItemType type)
{
    return item.type == static_cast<int32_t>(type);
}

bool IsStash(const Character* character)
{
    return character && character->party.isMerchant && character->party.merchantKind == MerchantKinds::kStash;
}

bool Stacks(const Item& scroll, const Item& book)
{
    if (!Is(scroll, ItemType::Scroll) || !Is(book, ItemType::Book) || book.usesLeft >= kBookChargeLimit)
        return false;
    for (const ScrollAndBook& pair : kStackings)
        if (scroll.name == pair.scroll && book.name == pair.book)
            return true;
    return false;
}

bool HasFreeSocket(const Item& item)
{
    return item.sockets > 0 && static_cast<size_t>(item.sockets) > item.contents.size();
}

bool IsSpellCode(int32_t code)
{
    return SlotCodes::KindOf(code) == SlotCodes::Kind::Spell;
}
} // namespace

void GameUI::HandleSlotClick(RunningGame& game, Level* level, int32_t code)
{
    // A click that a modal window took, or that fell beside one, moves nothing.
    if (IsModalOpen() || !player)
        return;
    const SlotCodes::Kind kind = SlotCodes::KindOf(code);
    Character* pet = Pet();
    const bool portrait = code == UiIds::kPetPortrait && pet;
    if (portrait && heldItem && heldItem->useable && (heldOwner == player || heldOwner == pet))
    {
        UseHeldItemOnPet(level);
        return;
    }
    if (!portrait)
        switch (kind)
        {
        case SlotCodes::Kind::Ignored:
            return;
        case SlotCodes::Kind::QuestionPopup:
            ClickQuestionSlot(level);
            return;
        case SlotCodes::Kind::Spell:
        case SlotCodes::Kind::ActiveSpell:
            if (heldItem)
                UseItem(level, player, UiIds::kNone);
            else if (kind == SlotCodes::Kind::ActiveSpell)
            {
                hoveredCharacter = nullptr;
                CastActiveSpell(level, game);
            }
            else
                ChooseSpellSlot(code);
            return;
        case SlotCodes::Kind::Hero:
        case SlotCodes::Kind::Pet:
        case SlotCodes::Kind::Merchant:
            if (heldItem)
                break;
            if (!IsHoldingForUse())
                PickUpItem(level, SlotOwner(code), code);
            else if ((heldUsable && heldUsable->target == kAppliedToItem) ||
                     (heldSpell && heldSpell->target == kAppliedToItem))
                ApplyHeldToSlot(level, SlotOwner(code), code);
            else
                Refuse(NarratorEvents::kImpossible);
            return;
        default:
            break;
        }
    if (heldItem)
    {
        if (IsMouseOverWindow())
            UseItem(level, heldOwner, UiIds::kNone);
        else
            DropHeldItem(level, nullptr);
    }
    // The rod may have gone with what was just put down.
    const int32_t state = player->ai.aiState;
    if ((state == AiStates::kFishCast || state == AiStates::kFishWait) && player->inventory &&
        !player->inventory->HasItemsOfType(static_cast<int32_t>(ItemType::FishingPole), 1))
        player->StopFishing();
}

void GameUI::ChooseSpellSlot(int32_t code)
{
    const int32_t index = code - SlotCodes::kSpells;
    const int32_t school = index / 1000;
    const int32_t slot = index % 1000;
    if (school >= kSpellSphereCount || slot >= kSpellRowLength)
        return;
    const SpellTemplate* spell =
        player->spells.spellSlots[static_cast<size_t>(school)][static_cast<size_t>(slot)];
    if (!spell)
        return;
    if (keyboard.IsHeld(key::kControl))
    {
        player->ClearSpellSlot(school, slot);
        PlayOnFreeChannel(selectSound);
    }
    else if (spell->MeetsRequirements(*player))
    {
        player->SetActiveSpell(spell);
        PlayOnFreeChannel(selectSound);
    }
    else
        PlayOnFreeChannel(errorSound);
}

void GameUI::ClickQuestionSlot(Level* level)
{
    QuestionPopup& popup = Get<WindowSlot::QuestionPopup>();
    if (!level)
        return;
    // What comes out of the popup is the hero's, and goes back to the first place it fits in his pack.
    const auto hold = [&](std::unique_ptr<Item> item)
    {
        heldItem = std::move(item);
        heldOwner = player;
        heldSlot = player->inventory
                       ? player->inventory->FindFreePosition(heldItem->iconWidth, heldItem->iconHeight)
                       : -1;
    };
    if (heldItem)
    {
        std::unique_ptr<Item> former = std::move(popup.pendingItem);
        heldItem->PlayLandSound();
        popup.pendingItem = std::move(heldItem);
        popup.pendingItemOwner = heldOwner;
        if (former)
            hold(std::move(former));
        return;
    }
    if (!popup.pendingItem)
        return;
    Character* origin = popup.pendingItemOwner ? popup.pendingItemOwner : player;
    std::unique_ptr<Item> item = std::move(popup.pendingItem);
    popup.pendingItemOwner = nullptr;
    item->SetPosition(*level, player->GetPosition());
    if (keyboard.IsHeld(key::kShift))
    {
        item->PlayLandSound();
        item->PlayTakeSound();
        origin->PickUpItem(std::move(item), *level);
        return;
    }
    item->PlayTakeSound();
    hold(std::move(item));
}

void GameUI::PickUpItem(Level* level, Character* owner, int32_t code)
{
    if (!level || !owner || !owner->inventory || heldItem)
        return;
    Inventory& pack = *owner->inventory;
    int32_t from = 0;
    std::unique_ptr<Item> item = pack.RemoveItem(HeldHandSlot(pack, SlotCodes::InventorySlotOf(code)), &from);
    if (!item)
        return;
    heldItem = std::move(item);
    heldSlot = from;
    heldOwner = owner;
    if (keyboard.IsHeld(key::kShift))
    {
        if (IsOpen(WindowSlot::SellWindow))
        {
            ShiftAcrossTrade(level);
            return;
        }
        if (IsOpen(WindowSlot::PetInventory) && IsOpen(WindowSlot::Inventory))
        {
            ShiftBetweenHeroAndPet(level);
            return;
        }
        if (IsQuestionPopupOpen())
        {
            QuestionPopup& popup = Get<WindowSlot::QuestionPopup>();
            if (popup.pendingItem)
            {
                ReturnHeldItem(level, nullptr);
                return;
            }
            heldItem->SetPosition(*level, player->GetPosition());
            heldItem->PlayLandSound();
            heldItem->PlayTakeSound();
            popup.pendingItem = std::move(heldItem);
            popup.pendingItemOwner = heldOwner;
            return;
        }
    }
    heldItem->SetPosition(*level, player->GetPosition());
    heldItem->PlayTakeSound();
}

void GameUI::ShiftAcrossTrade(Level* level)
{
    Character* pet = Pet();
    const int32_t width = heldItem->iconWidth, height = heldItem->iconHeight;
    if (heldOwner == player || (pet && heldOwner == pet))
    {
        Character* merchant = heldOwner->ai.target;
        int32_t place =
            merchant && merchant->inventory ? merchant->inventory->FindFreePosition(width, height) : -1;
        // A merchant with no room still buys; what he cannot shelve is gone. The stash keeps everything.
        if (place == -1 && merchant && merchant->inventory && !IsStash(merchant))
            place = Slots::kFirstBackpack;
        if (place == -1)
        {
            player->Say(NarratorEvents::kImpossible, false);
            ReturnHeldItem(level, nullptr);
            return;
        }
        UseItem(level, merchant, SlotCodes::kMerchant + place);
        return;
    }
    Character* to = nullptr;
    int32_t code = UiIds::kNone;
    if (Is(*heldItem, ItemType::Potion) && player->inventory)
        if (const int32_t belt = player->inventory->FindFreeBeltSlot(); belt != -1)
        {
            to = player;
            code = SlotCodes::kHero + belt;
        }
    if (!to)
    {
        // The pet's pack takes what it buys while it trades alone.
        const bool hero = IsOpen(WindowSlot::Inventory);
        Character* buyer = hero ? player : pet;
        const int32_t place =
            buyer && buyer->inventory ? buyer->inventory->FindFreePosition(width, height) : -1;
        if (place != -1)
        {
            to = buyer;
            code = (hero ? SlotCodes::kHero : SlotCodes::kPet) + place;
        }
    }
    if (!to)
    {
        player->Say(NarratorEvents::kImpossible, false);
        ReturnHeldItem(level, nullptr);
        return;
    }
    UseItem(level, to, code);
}

void GameUI::ShiftBetweenHeroAndPet(Level* level)
{
    Character* pet = Pet();
    Character* to = heldOwner == player ? pet : heldOwner == pet ? player : nullptr;
    const int32_t place =
        to && to->inventory ? to->inventory->FindFreePosition(heldItem->iconWidth, heldItem->iconHeight) : -1;
    if (place == -1)
    {
        player->Say(NarratorEvents::kImpossible, false);
        ReturnHeldItem(level, nullptr);
        return;
    }
    UseItem(level, to, (to == player ? SlotCodes::kHero : SlotCodes::kPet) + place);
}

int32_t GameUI::DropSlotUnderCursor(Character*& owner)
{
    for (const WindowSlot slot : kDropTargets)
    {
        if (!IsOpen(slot))
            continue;
        const int32_t code = WindowAt(slot).HoveredButton();
        if (code == UiIds::kNone)
            continue;
        if (slot == WindowSlot::HudBar && code == UiIds::kPetInventory)
        {
            Character* pet = Pet();
            if (!pet || !pet->IsAvailable() || !pet->inventory)
                return kReturnHeldItem;
            const int32_t place = pet->inventory->FindFreePosition(heldItem->iconWidth, heldItem->iconHeight);
            // A full pack: the button is as good as not there.
            if (place == -1)
                continue;
            owner = pet;
            return SlotCodes::kPet + place;
        }
        owner = SlotOwner(code);
        return code;
    }
    return UiIds::kNone;
}

void GameUI::UseItem(Level* level, Character* owner, int32_t code)
{
    if (!heldItem || !level || !player)
        return;
    if (code == UiIds::kNone)
    {
        code = DropSlotUnderCursor(owner);
        if (code == kReturnHeldItem)
        {
            ReturnHeldItem(level, nullptr);
            return;
        }
    }
    const SlotCodes::Kind kind = SlotCodes::KindOf(code);
    if (code >= SlotCodes::kSpells)
    {
        // A spell item dropped on the book teaches its spell.
        if (kind == SlotCodes::Kind::Spell && Is(*heldItem, ItemType::Spell))
            PlaceHeldItem(level, heldItem.get(), heldOwner, player, player);
        else
            Refuse(NarratorEvents::kImpossible);
        return;
    }
    if (code < SlotCodes::kHero)
    {
        if (code == UiIds::kNone)
            PlayOnFreeChannel(errorSound);
        else
            ReturnHeldItem(level, nullptr);
        return;
    }
    if (!owner || !owner->inventory)
    {
        ReturnHeldItem(level, nullptr);
        return;
    }
    PutDown(*level, *owner, code);
}

void GameUI::PutDown(Level& level, Character& owner, int32_t code)
{
    Character* pet = Pet();
    const SlotCodes::Kind kind = SlotCodes::KindOf(code);
    int32_t slot = SlotCodes::InventorySlotOf(code);
    const bool ownGoods = heldOwner == player || (pet && heldOwner == pet);
    bool toMerchant = kind == SlotCodes::Kind::Merchant;
    bool selling = toMerchant && ownGoods;
    // A merchant's piece that reaches the hero's or the pet's pack is bought, whatever window or button took
    // it there: the heads-up bar's pet button reaches the pet's pack while the hero trades, and a gift
    // there would cost nothing.
    const bool fromMerchant = heldOwner && heldOwner->party.isMerchant;
    bool buying = fromMerchant && (kind == SlotCodes::Kind::Hero || kind == SlotCodes::Kind::Pet);
    // The stash neither buys nor sells.
    if (IsStash(heldOwner) || (ownGoods && IsStash(heldOwner->ai.target)))
        toMerchant = selling = buying = false;

    Item& held = *heldItem;
    const uint32_t price = buying ? AskingPrice(*heldOwner, held) : 0;
    if (buying && player->inventory->GetGold() < price)
    {
        Refuse(NarratorEvents::kLowGold);
        return;
    }
    // A gamble shows what was bought.
    const bool gamble =
        buying && heldOwner->party.merchantKind == MerchantKinds::kGambler && !held.identified;
    const auto settle = [&](Item& bought)
    {
        if (!buying)
            return;
        PlayOnFreeChannel(goldSound);
        player->RemoveGold(price);
        if (!gamble)
            return;
        player->AddStatistic(kStatisticTimesGambled, 1);
        bought.identified = true;
    };
    held.SetPosition(level, owner.GetPosition());
    held.PlayLandSound();
    // A second weapon lies in the off hand's weapon place, a shield in the shield's.
    if (slot == Slots::kShield && held.category == static_cast<int32_t>(ItemCategory::Weapon))
        slot = Slots::kLeftHand;

    Inventory& pack = *owner.inventory;
    int32_t lyingSlot = -1;
    Item* lying = slot < Slots::kEquipmentCount
                      ? pack.FindItemAt(HeldHandSlot(pack, slot), &lyingSlot)
                      : pack.FindItemInRect(slot, held.iconWidth, held.iconHeight, &lyingSlot);
    const bool stacks = lying && Stacks(held, *lying);
    const bool sockets = lying && Is(held, ItemType::Gem) && HasFreeSocket(*lying) && !owner.party.isMerchant;
    if (!pack.CanPlace(slot, held) && !stacks && !sockets && !selling)
    {
        // Where it came from is taken: it stays on the cursor. Else it goes back.
        const Inventory* origin = heldOwner ? heldOwner->inventory.get() : nullptr;
        if (origin && origin->CountItemsInRect(heldSlot, held.iconWidth, held.iconHeight) > 0)
            return;
        ReturnHeldItem(&level, nullptr);
        return;
    }

    if (selling)
    {
        std::unique_ptr<Item> sold = std::move(heldItem);
        const uint32_t pay = sold->GetSellPrice();
        const int32_t place = pack.FindFreePosition(sold->iconWidth, sold->iconHeight);
        // A full merchant pays all the same and the piece is gone.
        if (place == -1 || !pack.PlaceItem(sold, place, level))
            sold.reset();
        heldOwner = &owner;
        PlayOnFreeChannel(goldSound);
        player->AddGold(pay);
        return;
    }
    if (stacks)
    {
        lying->usesLeft = ClampedInt(int64_t{lying->usesLeft} + held.usesLeft);
        settle(held);
        heldItem.reset();
        return;
    }
    if (sockets)
    {
        if (lying->GetEffectCount(Activations::kPassive) == 0)
            lying->identified = true;
        Item* gem = heldItem.get();
        lying->AddContent(std::move(heldItem));
        lying->ApplyGem(*gem);
        pack.RecomputeEffectTotals();
        gem->UseOn(level, owner);
        settle(*gem);
        return;
    }

    std::unique_ptr<Item> lifted;
    if (lying)
        lifted = pack.RemoveItem(lyingSlot, &lyingSlot);
    std::unique_ptr<Item> placing = std::move(heldItem);
    Item& placed = *placing;
    if (!pack.PlaceItem(placing, slot, level))
    {
        // The slot refused after all: everything goes back as it was, and nothing is paid.
        if (lifted && !pack.PlaceItem(lifted, lyingSlot, level))
            owner.PickUpItem(std::move(lifted), level);
        heldItem = std::move(placing);
        return;
    }
    settle(placed);
    // A gold piece is in the purse now and goes.
    placing.reset();
    if (slot < Slots::kEquipmentCount)
        pack.EquipItemAt(level, slot);
    if (!lifted)
        return;
    heldItem = std::move(lifted);
    heldSlot = lyingSlot;
    heldOwner = &owner;
    heldItem->SetPosition(level, owner.GetPosition());
    heldItem->PlayTakeSound();
}

void GameUI::HandleRightClick(RunningGame& game, Level* level)
{
    if (!mouse.WasPressed(1) || IsModalOpen() || !player)
        return;
    int32_t code = UiIds::kNone;
    for (const WindowSlot slot : kUseTargets)
        if ((code = WindowAt(slot).HoveredButton()) != UiIds::kNone)
            break;
    const bool holdingForUse = IsHoldingForUse();
    if (!holdingForUse && !ItemAtSlotCode(code))
    {
        const SpellTemplate* active = player->spells.activeSpell;
        if (active && (!IsMouseOverWindow() || active->target == kAppliedToItem))
            CastActiveSpell(level, game);
    }
    if (heldItem)
        return;
    const SlotCodes::Kind kind = SlotCodes::KindOf(code);
    if (IsSpellCode(code))
    {
        const int32_t index = code - SlotCodes::kSpells;
        const int32_t school = index / 1000, slot = index % 1000;
        hoveredCharacter = nullptr;
        if (school < kSpellSphereCount && slot < kSpellRowLength)
            CastSpellAt(level,
                        player->spells.spellSlots[static_cast<size_t>(school)][static_cast<size_t>(slot)],
                        game);
    }
    else if (kind == SlotCodes::Kind::ActiveSpell)
    {
        hoveredCharacter = nullptr;
        CastActiveSpell(level, game);
    }
    else if ((kind == SlotCodes::Kind::Hero || kind == SlotCodes::Kind::Pet) && !holdingForUse)
        UseItemInSlot(level, code);
}
