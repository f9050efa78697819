/*
 * Moves items between the backpack and the equipment slots, and picks the best carried item for a
 * slot on request. Equip chooses the slot by item type and clears what conflicts with it, PutInto
 * does the placement, and Unequip sends a displaced item to the backpack or, when there is no
 * room, into the level. An entry's slot, placedSlot and equipped fields and the equipment array
 * describe one placement, so they have to change together. Worn items affect the effect totals,
 * and Equip ends by recomputing these and taking off what can no longer be used.
 */
#include "data/CharacterServices.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/LevelServices.h"

#include <algorithm>

// An empty hand counts as not two-handed, so callers need no separate check for a missing item.
bool Inventory::RightHandTwoHanded() const
{
    const Item* item = EquippedItem(Slots::kRightHand);
    return item && IsTwoHanded(item->type);
}

bool Inventory::LeftHandTwoHanded() const
{
    const Item* item = EquippedItem(Slots::kLeftHand);
    return item && IsTwoHanded(item->type);
}

// Tests nothing itself: the caller has found the slot available, and slot must be an equipment
// slot because it indexes the array directly. The effect totals are left to the caller too.
void Inventory::PutInto(LevelServices& level, InventoryEntry* entry, int32_t slot, bool inPlace)
{
    // An entry moving from one equipment slot to another must not stay behind in the first one.
    for (InventoryEntry*& e : equipment)
        if (e == entry)
            e = nullptr;
    // The entry gives up its backpack cells first, so a displaced item may take them.
    entry->slot = -1;
    entry->placedSlot = -1;
    // In place means the slot is already empty or held by this entry alone. Otherwise Unequip
    // searches by slot number and cannot pick this entry, whose slot is -1 by now.
    if (!inPlace)
        Unequip(level, slot);
    entry->slot = slot;
    entry->placedSlot = slot;
    entry->equipped = true;
    equipment[slot] = entry;
}

// A refused entry changes nothing. The requested slot only steers rings and weapons and shows
// whether the entry is already in place; a helmet goes to the helmet slot whatever is asked. When
// no suitable slot is available the entry stays where it is, and the caller gets no result to
// check.
void Inventory::Equip(LevelServices& level, InventoryEntry* entry, int32_t requested)
{
    if (!entry || !entry->item || !CanUseItem(*entry->item) || !IsTypeAllowed(entry->item->type))
        return;
    // An entry of another inventory would end up in this one's equipment and be freed twice.
    if (std::none_of(entries.begin(), entries.end(), [entry](const auto& e) { return e.get() == entry; }))
        return;
    const Item& item = *entry->item;
    // Worked out before the cases below set entry->slot to -1, after which the comparison would
    // fail.
    const bool inPlace = entry->slot == requested;
    const auto type = static_cast<ItemType>(item.type);
    const auto simple = [&](int32_t slot)
    {
        if (IsSlotAvailable(slot))
            PutInto(level, entry, slot, inPlace);
    };
    switch (type)
    {
    case ItemType::Helmet:
        simple(Slots::kHelmet);
        break;
    case ItemType::Shirt:
        simple(Slots::kBodyArmor);
        break;
    case ItemType::Gloves:
        simple(Slots::kGloves);
        break;
    case ItemType::Necklace:
        simple(Slots::kNecklace);
        break;
    case ItemType::Boots:
        simple(Slots::kBoots);
        break;
    case ItemType::Belt:
        simple(Slots::kBelt);
        break;
    case ItemType::Ring:
    {
        int32_t slot = Slots::kRing1;
        if (requested == Slots::kRing2)
            slot = Slots::kRing2;
        else if (requested == Slots::kAnyEquipment)
        {
            // Available does not mean empty: a slot can be available and occupied. With ring 1
            // worn and ring 2 available, the new ring goes to ring 2 and displaces any ring there,
            // so two worn rings lose the second one.
            if (!IsSlotAvailable(Slots::kRing1))
                slot = Slots::kRing2;
            else if (IsSlotOccupied(Slots::kRing1) && IsSlotAvailable(Slots::kRing2))
                slot = Slots::kRing2;
        }
        simple(slot);
        break;
    }
    case ItemType::Shield:
        if (IsSlotAvailable(Slots::kShield))
        {
            // The two-handed weapon looks for room while the shield still covers its own cells.
            if (RightHandTwoHanded())
                Unequip(level, Slots::kRightHand);
            for (InventoryEntry*& e : equipment)
                if (e == entry)
                    e = nullptr;
            // Now the shield gives up its place, so the left-hand item displaced next may use the
            // cells it covered.
            entry->slot = -1;
            entry->placedSlot = -1;
            Unequip(level, Slots::kLeftHand);
            PutInto(level, entry, Slots::kShield, inPlace);
        }
        break;
    default:
        // Types without a case of their own are placed only when they are weapons; anything else
        // falls through to the refresh at the end.
        if (item.category != static_cast<int32_t>(ItemCategory::Weapon))
            break;
        if (type == ItemType::Polearm || type == ItemType::Staff || type == ItemType::Crossbow)
        {
            if (IsSlotAvailable(Slots::kRightHand))
            {
                // The weapon frees its own cells before both hands and the shield slot are
                // emptied, which gives up to three displaced items more room.
                entry->slot = -1;
                entry->placedSlot = -1;
                if (!(inPlace && requested == Slots::kRightHand))
                    Unequip(level, Slots::kRightHand);
                Unequip(level, Slots::kLeftHand);
                Unequip(level, Slots::kShield);
                // Passed as in place because the right hand has been cleared above.
                PutInto(level, entry, Slots::kRightHand, true);
            }
        }
        else if (type == ItemType::Bow)
        {
            // The bow mirrors the branch above: it is held in the left hand, and the right hand
            // and shield are emptied for it.
            if (IsSlotAvailable(Slots::kLeftHand))
            {
                entry->slot = -1;
                entry->placedSlot = -1;
                if (!(inPlace && requested == Slots::kLeftHand))
                    Unequip(level, Slots::kLeftHand);
                Unequip(level, Slots::kRightHand);
                Unequip(level, Slots::kShield);
                PutInto(level, entry, Slots::kLeftHand, true);
            }
        }
        else if (requested == Slots::kLeftHand && IsSlotAvailable(Slots::kLeftHand))
        {
            if (RightHandTwoHanded())
                Unequip(level, Slots::kRightHand);
            Unequip(level, Slots::kShield);
            PutInto(level, entry, Slots::kLeftHand, inPlace);
        }
        else if (IsSlotAvailable(Slots::kRightHand))
        {
            // A one-handed weapon in the right hand leaves the shield alone; just a two-handed
            // weapon held in the left hand has to go.
            if (LeftHandTwoHanded())
                Unequip(level, Slots::kLeftHand);
            PutInto(level, entry, Slots::kRightHand, inPlace);
        }
        break;
    }
    // The totals come first, since the new equipment may change what the character can use.
    RecomputeEffectTotals();
    UnequipUnusable(level);
}

void Inventory::EquipItemAt(LevelServices& level, int32_t code)
{
    InventoryEntry* entry = EntryAt(code);
    if (!entry)
        return;
    // Codes below kEquipmentCount name an equipment slot, so that entry is equipped again where it
    // is. Higher codes are backpack places and leave the choice of slot to Equip.
    Equip(level, entry, code < Slots::kEquipmentCount ? code : Slots::kAnyEquipment);
    RecomputeEffectTotals();
    UnequipUnusable(level);
}

// Finds the entry by its slot field, not through the equipment array, so it also works when the
// array no longer points to the entry. An empty slot still refreshes the totals and the usability
// check.
void Inventory::Unequip(LevelServices& level, int32_t slot)
{
    auto node = entries.begin();
    while (node != entries.end() && (*node)->slot != slot)
        ++node;
    if (node == entries.end())
    {
        RecomputeEffectTotals();
        UnequipUnusable(level);
        return;
    }
    InventoryEntry& entry = **node;
    const int32_t position = FindFreePosition(entry.item->iconWidth, entry.item->iconHeight);
    if (position == -1)
    {
        // The entry is gone after RemoveEntry, so the reference to it must not be used past this
        // point.
        DropItem(level, RemoveEntry(node));
        RecomputeEffectTotals();
        return;
    }
    // The range test keeps a backpack code from indexing the array, and the comparison keeps
    // another entry's pointer from being cleared.
    if (slot >= 0 && slot < Slots::kEquipmentCount && equipment[slot] == &entry)
        equipment[slot] = nullptr;
    entry.slot = position;
    entry.placedSlot = position;
    entry.equipped = false;
    entry.item->SetInWorld(false);
    RecomputeEffectTotals();
}

void Inventory::UnequipUnusable(LevelServices& level)
{
    for (auto node = entries.begin(); node != entries.end();)
    {
        // Taken before Unequip, which may remove the current entry from the list when the backpack
        // is full.
        const auto next = std::next(node);
        const int32_t slot = (*node)->slot;
        // Only worn items are tested; an unusable item may stay in the backpack.
        if (slot >= 0 && slot < Slots::kEquipmentCount && !CanUseItem(*(*node)->item))
            Unequip(level, slot);
        node = next;
    }
}

// Only entries not yet equipped compete, and the worn item's measure is not consulted, so a weaker
// carried item can replace a stronger worn one.
template <typename Accept, typename Measure>
void Inventory::AutoEquipBest(LevelServices& level, bool acceptUnidentified, int32_t requestedSlot,
                              Accept accept, Measure measure)
{
    InventoryEntry* best = nullptr;
    uint32_t bestMeasure = 0;
    for (const auto& e : entries)
    {
        const Item& item = *e->item;
        if (!accept(item) || e->equipped || item.HasNegativeEffect() || !CanUseItem(item))
            continue;
        // An unidentified item is passed over only if it has passive effects; a plain one reveals
        // nothing and may be worn.
        if (!acceptUnidentified && !item.identified && item.GetEffectCount(Activations::kPassive) > 0)
            continue;
        const uint32_t m = measure(item);
        // The first candidate wins even with a measure of 0, and ties keep the earlier entry:
        // measures 5, 8, 8 pick the second.
        if (!best || m > bestMeasure)
        {
            best = e.get();
            bestMeasure = m;
        }
    }
    // Equipping waits until the loop is over, because it can drop entries and so change the list
    // being walked.
    if (best)
        Equip(level, best, requestedSlot);
}

namespace
{
bool IsWeapon(const Item& item)
{
    return item.category == static_cast<int32_t>(ItemCategory::Weapon);
}
uint32_t MaxDamage(const Item& item)
{
    return static_cast<uint32_t>(item.GetMaxDamage());
}
uint32_t Armor(const Item& item)
{
    return static_cast<uint32_t>(item.GetArmorValue());
}
auto OfType(ItemType type)
{
    return [type](const Item& item) { return item.type == static_cast<int32_t>(type); };
}
} // namespace

void Inventory::AutoEquipWeapon(LevelServices& level, bool acceptUnidentified)
{
    AutoEquipBest(level, acceptUnidentified, Slots::kAnyEquipment, IsWeapon, MaxDamage);
}

void Inventory::AutoEquipOffhandWeapon(LevelServices& level, bool acceptUnidentified)
{
    // Equip would push out a two-handed weapon or a shield to fill the left hand, so this stops
    // before it can.
    if (RightHandTwoHanded() || IsSlotOccupied(Slots::kShield))
        return;
    AutoEquipBest(
        level, acceptUnidentified, Slots::kLeftHand,
        [](const Item& item) { return IsWeapon(item) && !IsTwoHanded(item.type); }, MaxDamage);
}

void Inventory::AutoEquipHelmet(LevelServices& level, bool acceptUnidentified)
{
    AutoEquipBest(level, acceptUnidentified, Slots::kAnyEquipment, OfType(ItemType::Helmet), Armor);
}

void Inventory::AutoEquipShield(LevelServices& level, bool acceptUnidentified)
{
    // A two-handed weapon takes precedence over a shield, but a one-handed weapon in the left hand
    // is replaced by it.
    if (RightHandTwoHanded() || LeftHandTwoHanded())
        return;
    AutoEquipBest(level, acceptUnidentified, Slots::kAnyEquipment, OfType(ItemType::Shield), Armor);
}

void Inventory::AutoEquipBelt(LevelServices& level, bool acceptUnidentified)
{
    AutoEquipBest(level, acceptUnidentified, Slots::kAnyEquipment, OfType(ItemType::Belt), Armor);
}

void Inventory::AutoEquipGloves(LevelServices& level, bool acceptUnidentified)
{
    AutoEquipBest(level, acceptUnidentified, Slots::kAnyEquipment, OfType(ItemType::Gloves), Armor);
}

void Inventory::AutoEquipBoots(LevelServices& level, bool acceptUnidentified)
{
    AutoEquipBest(level, acceptUnidentified, Slots::kAnyEquipment, OfType(ItemType::Boots), Armor);
}

void Inventory::AutoEquipBodyArmor(LevelServices& level, bool acceptUnidentified)
{
    AutoEquipBest(level, acceptUnidentified, Slots::kAnyEquipment, OfType(ItemType::Shirt), Armor);
}

void Inventory::AutoEquipAll(LevelServices& level, bool acceptUnidentified)
{
    // The weapon goes first, so that a two-handed choice makes AutoEquipShield give way.
    AutoEquipWeapon(level, acceptUnidentified);
    AutoEquipHelmet(level, acceptUnidentified);
    AutoEquipShield(level, acceptUnidentified);
    AutoEquipBelt(level, acceptUnidentified);
    AutoEquipGloves(level, acceptUnidentified);
    AutoEquipBoots(level, acceptUnidentified);
    AutoEquipBodyArmor(level, acceptUnidentified);
}

void Inventory::AutoEquipEmptySlots(LevelServices& level, bool acceptUnidentified)
{
    if (!IsSlotOccupied(Slots::kLeftHand) && !IsSlotOccupied(Slots::kRightHand))
        AutoEquipWeapon(level, acceptUnidentified);
    if (!IsSlotOccupied(Slots::kHelmet))
        AutoEquipHelmet(level, acceptUnidentified);
    // The hands are read again after the weapon step: a bow just placed on the left stops the
    // shield here, and a polearm on the right stops it inside AutoEquipShield.
    if (!IsSlotOccupied(Slots::kLeftHand) && !IsSlotOccupied(Slots::kShield))
        AutoEquipShield(level, acceptUnidentified);
    if (!IsSlotOccupied(Slots::kBelt))
        AutoEquipBelt(level, acceptUnidentified);
    if (!IsSlotOccupied(Slots::kGloves))
        AutoEquipGloves(level, acceptUnidentified);
    if (!IsSlotOccupied(Slots::kBoots))
        AutoEquipBoots(level, acceptUnidentified);
    if (!IsSlotOccupied(Slots::kBodyArmor))
        AutoEquipBodyArmor(level, acceptUnidentified);
}
