/*
 * Keeps a character's items in one list of entries, each anchored at a slot code, and answers
 * where things lie, what fits and what the worn items add up to. The list owns the items, while
 * the equipment array only points at entries in it, so an entry must be unlinked there before it
 * is freed. Placing searches or checks the grid, tells the owner, then adds an entry; removal goes
 * through RemoveEntry, which undoes those links and hands the item back. Effect totals are cached,
 * so a change to the equipment must be followed by RecomputeEffectTotals.
 */
#include "data/Inventory.h"

#include "app/StringUtils.h"
#include "data/CharacterServices.h"
#include "data/Item.h"
#include "data/ItemRecord.h"
#include "data/LevelServices.h"

#include <algorithm>

namespace
{
// Meaningful for backpack codes only. Code 38 is 21 cells past the first, so row 2 and column 1.
int32_t Row(int32_t code)
{
    return (code - Slots::kFirstBackpack) / Slots::kColumns;
}

int32_t Column(int32_t code)
{
    return (code - Slots::kFirstBackpack) % Slots::kColumns;
}

bool Is(const Item& item, ItemType type)
{
    return item.type == static_cast<int32_t>(type);
}

bool IsCategory(const Item& item, ItemCategory category)
{
    return item.category == static_cast<int32_t>(category);
}

// The type each equipment slot takes; -1 for the hands, which take any weapon.
constexpr ItemType kSlotTypes[Slots::kEquipmentCount] = {
    ItemType::Helmet,   ItemType::Shirt, ItemType::None, ItemType::None, ItemType::Shield, ItemType::Gloves,
    ItemType::Necklace, ItemType::Boots, ItemType::Ring, ItemType::Ring, ItemType::Belt};
} // namespace

bool IsTwoHanded(int32_t type)
{
    return type == static_cast<int32_t>(ItemType::Bow) || type == static_cast<int32_t>(ItemType::Polearm) ||
           type == static_cast<int32_t>(ItemType::Staff) || type == static_cast<int32_t>(ItemType::Crossbow);
}

// With slot 4 empty and a sword in slot 2, asking for 4 gives 2. With a bow in slot 2, asking for
// the empty slot 3 also gives 2.
int32_t HeldHandSlot(const Inventory& inventory, int32_t slot)
{
    const bool hand = slot == Slots::kLeftHand || slot == Slots::kRightHand || slot == Slots::kShield;
    if (!hand || inventory.ItemAt(slot))
        return slot;
    // The right hand shares its place with no other slot, so for it only the two-handed check
    // below applies.
    if (slot != Slots::kRightHand)
    {
        const int32_t other = slot == Slots::kShield ? Slots::kLeftHand : Slots::kShield;
        if (inventory.ItemAt(other))
            return other;
    }
    for (const int32_t each : {Slots::kLeftHand, Slots::kRightHand})
        if (const Item* held = inventory.ItemAt(each); held && IsTwoHanded(held->type))
            return each;
    return slot;
}

// 40 cells give a slotCount of 57, one past the last valid code, and 4 rows. A negative size
// counts as zero.
Inventory::Inventory(CharacterServices* owner, int32_t backpackCells)
    : slotCount(std::max(backpackCells, 0) + Slots::kFirstBackpack), owner(owner),
      rows(std::max(backpackCells, 0) / Slots::kColumns)
{
}

Inventory::~Inventory()
{
    DeleteAllItems();
}

// Only the limits change: entries stay at their slots, and none is moved or dropped to fit.
void Inventory::SetSize(int32_t cells)
{
    cells = std::max(cells, 0);
    slotCount = cells + Slots::kFirstBackpack;
    rows = cells / Slots::kColumns;
}

void Inventory::DeleteAllItems()
{
    // The equipment pointers go first, since clearing the list frees the entries they point at.
    equipment.fill(nullptr);
    entries.clear();
}

void Inventory::SetSlotAvailable(int32_t slot, bool flag)
{
    if (slot >= 0 && slot < Slots::kEquipmentCount)
        slotAvailable[slot] = flag;
}

bool Inventory::IsSlotAvailable(int32_t slot) const
{
    return slot >= 0 && slot < Slots::kEquipmentCount && slotAvailable[slot];
}

void Inventory::SetTypeAllowed(int32_t type, bool flag)
{
    if (type >= 0 && type < kItemTypeCount)
        typeAllowed[type] = flag;
}

// Flags start out false, so CanUseItem refuses every type until SetTypeAllowed turns it on.
bool Inventory::IsTypeAllowed(int32_t type) const
{
    return type >= 0 && type < kItemTypeCount && typeAllowed[type];
}

bool Inventory::IsSlotOccupied(int32_t slot) const
{
    return EquippedItem(slot) != nullptr;
}

// Reads the equipment array, not the entry list. An item put in slots 0-10 by PlaceItem is found
// by ItemAt at once, but here only after Equip or MarkEquipped has linked it.
Item* Inventory::EquippedItem(int32_t slot) const
{
    if (slot < 0 || slot >= Slots::kEquipmentCount || !equipment[slot])
        return nullptr;
    return equipment[slot]->item.get();
}

void Inventory::AddGold(uint32_t amount)
{
    // A purse at the top of the range stays full rather than wrapping to a few coins.
    gold = amount > UINT32_MAX - gold ? UINT32_MAX : gold + amount;
    // The statistic counts the amount offered, even the part a full purse could not hold, capped
    // to fit a signed integer.
    if (owner)
        owner->AddStatistic(kStatisticGoldGathered,
                            static_cast<int32_t>(std::min<uint32_t>(amount, INT32_MAX)));
}

void Inventory::DropGold(LevelServices& level)
{
    if (gold > 0)
        level.CreateGold(static_cast<int32_t>(std::min<uint32_t>(gold, INT32_MAX)),
                         owner ? owner->GetPosition() : Vec3{});
    gold = 0;
}

// An entry stores only its top-left cell, so a backpack item is matched by the distance from
// there. An icon 2 wide and 3 high at 17 covers 17, 18, 27, 28, 37 and 38; code 28 gives d = 11,
// which is x = 1, y = 1. The reported slot is the top-left one, 17, and is left untouched when
// nothing is found.
Item* Inventory::FindItemAt(int32_t code, int32_t* outSlot) const
{
    for (const auto& entry : entries)
    {
        bool match = false;
        // Equipment and belt slots hold an item whole, whatever its icon size, so only the exact
        // code matches.
        if (entry->slot < Slots::kFirstBackpack)
            match = entry->slot == code;
        else
        {
            const int32_t d = code - entry->slot;
            if (d >= 0)
                for (int32_t y = 0; y < entry->item->iconHeight && !match; ++y)
                    for (int32_t x = 0; x < entry->item->iconWidth && !match; ++x)
                        match = x + Slots::kColumns * y == d;
        }
        if (match)
        {
            if (outSlot)
                *outSlot = entry->slot;
            return entry->item.get();
        }
    }
    return nullptr;
}

// Scans column by column, each from the top down, and returns the first item met. Cells past the
// right edge or the last row are skipped, since code arithmetic would otherwise wrap them into the
// next row.
Item* Inventory::FindItemInRect(int32_t code, int32_t width, int32_t height, int32_t* outSlot) const
{
    if (code < Slots::kFirstBackpack)
        return FindItemAt(code, outSlot);
    for (int32_t x = 0; x < width; ++x)
    {
        if (Column(code) + x >= Slots::kColumns)
            continue;
        for (int32_t y = 0; y < height; ++y)
        {
            const int32_t cell = code + x + Slots::kColumns * y;
            if (Row(code) + y >= rows || cell >= slotCount)
                continue;
            if (Item* found = FindItemAt(cell, outSlot))
                return found;
        }
    }
    return nullptr;
}

// Counts entries rather than covered cells, by testing whether row and column ranges overlap. A 2
// by 2 item at 17 spans rows 0-1 and columns 0-1, so a single-cell query at 28, row 1 and column
// 1, counts it once.
int32_t Inventory::CountItemsInRect(int32_t code, int32_t width, int32_t height) const
{
    if (code < Slots::kFirstBackpack)
        return FindItemAt(code, nullptr) ? 1 : 0;
    const int32_t row = Row(code);
    const int32_t column = Column(code);
    int32_t count = 0;
    for (const auto& entry : entries)
    {
        if (entry->slot < Slots::kFirstBackpack)
            continue;
        const int32_t er = Row(entry->slot);
        const int32_t ec = Column(entry->slot);
        if (er <= row + height - 1 && er + entry->item->iconHeight - 1 >= row && ec <= column + width - 1 &&
            ec + entry->item->iconWidth - 1 >= column)
            ++count;
    }
    return count;
}

// Tries each cell as the top-left corner. A merchant's grid fills along the rows, any other from
// the top of each column down. Returns -1 when nothing fits.
int32_t Inventory::FindFreePosition(int32_t width, int32_t height) const
{
    const bool merchant = owner && owner->IsMerchant();
    int32_t k = Slots::kFirstBackpack;
    for (int32_t tried = 0; tried < slotCount - Slots::kFirstBackpack; ++tried)
    {
        if (CountItemsInRect(k, width, height) == 0 && Column(k) + width <= Slots::kColumns &&
            Row(k) + height <= rows)
            return k;
        if (merchant)
            ++k;
        else
        {
            k += Slots::kColumns;
            // Past the bottom, step back to the top of the next column. With 4 rows the codes run
            // 17, 27, 37, 47, then 57 becomes 57 + 1 - 40 = 18.
            if (k >= slotCount)
                k += 1 - Slots::kColumns * rows;
        }
    }
    return -1;
}

// Does not look at hasBelt; AddItemAuto tests that before calling.
int32_t Inventory::FindFreeBeltSlot() const
{
    if (owner && owner->IsMerchant())
        return -1;
    for (int32_t slot = Slots::kFirstBelt; slot <= Slots::kLastBelt; ++slot)
    {
        const bool used =
            std::any_of(entries.begin(), entries.end(), [slot](const auto& e) { return e->slot == slot; });
        if (!used)
            return slot;
    }
    return -1;
}

// One item in the way is still accepted, which leaves room for a swap, but two are not. PlaceItem
// demands an empty area, so the occupant has to be removed first. Code 11 is read here as the
// first belt slot, not as kAnyEquipment.
bool Inventory::CanPlace(int32_t code, const Item& item) const
{
    if (code >= Slots::kFirstBelt && code <= Slots::kLastBelt)
        return (Is(item, ItemType::Potion) || Is(item, ItemType::Scroll) || Is(item, ItemType::PetFood)) &&
               hasBelt && CountItemsInRect(code, 1, 1) <= 1;
    // The column test keeps an icon from wrapping: 2 cells wide at code 26 is 2 + 9 = 11 columns,
    // so it is refused.
    if (code >= Slots::kFirstBackpack && code < slotCount)
        return item.iconWidth + Column(code) <= Slots::kColumns && item.iconHeight + Row(code) <= rows &&
               CountItemsInRect(code, item.iconWidth, item.iconHeight) <= 1;
    if (code >= 0 && code < Slots::kEquipmentCount)
    {
        if (!IsTypeAllowed(item.type))
            return false;
        // The hands are tested by category because their table entry is ItemType::None, which no
        // weapon type would match.
        const bool suits = code == Slots::kLeftHand || code == Slots::kRightHand
                               ? IsCategory(item, ItemCategory::Weapon)
                               : item.type == static_cast<int32_t>(kSlotTypes[code]);
        return suits && CanUseItem(item);
    }
    return false;
}

void Inventory::TakeGold(Item& item, LevelServices&)
{
    AddGold(item.value);
}

// Checks room but not whether the item suits the slot or its wearer; that is CanPlace's work. The
// entry is not marked as equipped, even in slots 0-10.
bool Inventory::PlaceItem(std::unique_ptr<Item>& item, int32_t code, LevelServices& level)
{
    if (!item)
        return false;
    // The grid's edges are checked here as well, so a caller that skipped CanPlace cannot put an item outside
    // the backpack or across its right edge.
    if (code < 0 || code >= slotCount)
        return false;
    if (code >= Slots::kFirstBackpack &&
        (Column(code) + item->iconWidth > Slots::kColumns || Row(code) + item->iconHeight > rows))
        return false;
    if (CountItemsInRect(code, item->iconWidth, item->iconHeight) > 0)
        return false;
    // Told only after the last refusal, and before the item is moved away, so the owner hears of
    // accepted items alone and can still read them.
    if (owner)
        owner->OnItemPickedUp(*item, level);
    // Gold returns true with the pointer still set, so callers must go by the result, not by
    // whether the item is empty. It has also passed the room checks above, unlike in AddItemAuto.
    if (Is(*item, ItemType::Gold))
    {
        TakeGold(*item, level);
        return true;
    }
    auto entry = std::make_unique<InventoryEntry>();
    entry->item = std::move(item);
    entry->slot = code;
    entry->placedSlot = code;
    entries.push_front(std::move(entry));
    RecomputeEffectTotals();
    return true;
}

// Tries the belt for potions, then the backpack, and only when both fail an empty equipment slot.
// Gold is taken before any search, so a full backpack does not refuse it.
bool Inventory::AddItemAuto(std::unique_ptr<Item>& item, LevelServices& level)
{
    if (!item)
        return false;
    if (Is(*item, ItemType::Gold))
    {
        if (owner)
            owner->OnItemPickedUp(*item, level);
        TakeGold(*item, level);
        return true;
    }
    int32_t slot = -1;
    if (Is(*item, ItemType::Potion) && hasBelt)
        slot = FindFreeBeltSlot();
    if (slot == -1)
        slot = FindFreePosition(item->iconWidth, item->iconHeight);
    if (slot == -1)
    {
        const auto freeOfTwoHanded = [this](int32_t s)
        { return !equipment[s] || !IsTwoHanded(EquippedItem(s)->type); };
        // CanPlace tolerates an occupied slot, so ItemAt must rule that out. The hand tests below
        // keep an item from going where a two-handed weapon already takes up both hands, and keep
        // the shield and the left hand from being filled together.
        for (int32_t s = 0; s < Slots::kEquipmentCount && slot == -1; ++s)
        {
            if (!CanPlace(s, *item) || ItemAt(s))
                continue;
            if (s == Slots::kRightHand && !freeOfTwoHanded(Slots::kLeftHand))
                continue;
            if (s == Slots::kShield && (equipment[Slots::kLeftHand] || !freeOfTwoHanded(Slots::kRightHand)))
                continue;
            if (s == Slots::kLeftHand && (equipment[Slots::kShield] || !freeOfTwoHanded(Slots::kRightHand)))
                continue;
            slot = s;
        }
    }
    if (slot == -1)
        return false;
    if (owner)
        owner->OnItemPickedUp(*item, level);
    auto entry = std::make_unique<InventoryEntry>();
    entry->item = std::move(item);
    entry->slot = slot;
    entry->placedSlot = slot;
    // Taken before the move empties the unique_ptr. The entry itself does not move in memory, so
    // the pointer still holds for Equip.
    InventoryEntry* placed = entry.get();
    entries.push_front(std::move(entry));
    if (slot < Slots::kEquipmentCount)
        Equip(level, placed, slot);
    RecomputeEffectTotals();
    return true;
}

// The code may be any cell the item covers, so the item is found first and its node second. With
// nothing there the result is entries.end(), which RemoveEntry must not be given; RemoveItem
// checks for that beforehand.
std::list<std::unique_ptr<InventoryEntry>>::iterator Inventory::FindNode(int32_t code)
{
    int32_t slot = 0;
    const Item* found = FindItemAt(code, &slot);
    return std::find_if(entries.begin(), entries.end(),
                        [found](const auto& e) { return e->item.get() == found; });
}

// The order matters: the equipment links and any attack with the item are ended while the entry
// still exists, then the item is moved out so that erasing the node does not destroy it. The
// totals come last, because they are read through the equipment array.
std::unique_ptr<Item> Inventory::RemoveEntry(std::list<std::unique_ptr<InventoryEntry>>::iterator node)
{
    InventoryEntry& entry = **node;
    if (entry.slot >= 0 && entry.slot < Slots::kEquipmentCount)
    {
        if (equipment[entry.slot] == &entry)
            equipment[entry.slot] = nullptr;
        entry.equipped = false;
        entry.item->SetInWorld(false);
    }
    // Any other pointer to the entry goes as well, so no equipment slot is left pointing at freed memory.
    for (InventoryEntry*& e : equipment)
        if (e == &entry)
            e = nullptr;
    if (owner && owner->GetAttackItem() == entry.item.get())
        owner->CancelAttack();
    std::unique_ptr<Item> item = std::move(entry.item);
    entries.erase(node);
    RecomputeEffectTotals();
    return item;
}

std::unique_ptr<Item> Inventory::RemoveItem(int32_t code, int32_t* outSlot)
{
    if (!FindItemAt(code, outSlot))
        return nullptr;
    return RemoveEntry(FindNode(code));
}

std::unique_ptr<Item> Inventory::RemoveItemByPointer(const Item* item)
{
    const auto node =
        std::find_if(entries.begin(), entries.end(), [item](const auto& e) { return e->item.get() == item; });
    if (!item || node == entries.end())
        return nullptr;
    return RemoveEntry(node);
}

// Takes out at most one item, the first that FindItemInRect meets, even if the area touches
// several.
std::unique_ptr<Item> Inventory::RemoveItemInRect(int32_t code, int32_t width, int32_t height,
                                                  int32_t* outSlot)
{
    const Item* found = FindItemInRect(code, width, height, outSlot);
    return found ? RemoveItemByPointer(found) : nullptr;
}

void Inventory::DropItem(LevelServices& level, std::unique_ptr<Item> item)
{
    // The level takes ownership and may answer null, in which case there is nothing to start
    // falling.
    if (Item* lying = level.AddItem(std::move(item), owner ? owner->GetPosition() : Vec3{}))
        lying->Drop(level);
}

void Inventory::DropWhere(LevelServices& level, bool onDeath)
{
    for (auto node = entries.begin(); node != entries.end();)
    {
        // RemoveEntry erases this node, so the next one is fetched first; erasing from a std::list
        // leaves other iterators valid.
        const auto next = std::next(node);
        const Item& item = *(*node)->item;
        // On death, weapons and shields with no passive effects, no damage kinds and no unique
        // flag are not dropped and stay in the entries. DropAll ignores this test and empties the
        // list.
        const bool plainGear = (IsCategory(item, ItemCategory::Weapon) || Is(item, ItemType::Shield)) &&
                               item.GetEffectCount(Activations::kPassive) == 0 && !item.unique &&
                               item.damageKinds.empty();
        if (!onDeath || !plainGear)
            DropItem(level, RemoveEntry(node));
        node = next;
    }
    RecomputeEffectTotals();
    DropGold(level);
}

void Inventory::DropAll(LevelServices& level)
{
    DropWhere(level, false);
}

void Inventory::DropOnDeath(LevelServices& level)
{
    DropWhere(level, true);
}

bool Inventory::CanUseItem(const Item& item) const
{
    if (!IsTypeAllowed(item.type))
        return false;
    if (!owner)
        return true;
    // Kinds and amounts are paired by index; an unpaired tail of the longer list is ignored, which
    // keeps both reads in range.
    const std::size_t n = std::min(item.requirementKinds.size(), item.requirementAmounts.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!owner->MeetsRequirement(item.requirementKinds[i], item.requirementAmounts[i], true))
            return false;
    return true;
}

bool Inventory::HasItemsOfType(int32_t type, int32_t n) const
{
    return std::count_if(entries.begin(), entries.end(),
                         [type](const auto& e) { return e->item->type == type; }) >= n;
}

// Despite its name, answers whether at least n items have this full name, ignoring case. An n of
// zero or less is true even for an empty inventory.
bool Inventory::CountByName(const std::string& name, int32_t n) const
{
    const std::string wanted = StringToUpper(name);
    return std::count_if(entries.begin(), entries.end(),
                         [&wanted](const auto& e)
                         { return StringToUpper(e->item->fullName) == wanted; }) >= n;
}

bool Matches(const Item& item, const ItemRecord& record)
{
    // Names are compared with case here, unlike in CountByName.
    return item.unique == (record.unique != 0) && item.sockets == record.sockets &&
           item.fullName == record.fullName && item.shortName == record.shortName;
}

bool Inventory::CountMatching(const ItemRecord& record, int32_t n) const
{
    return std::count_if(entries.begin(), entries.end(),
                         [&record](const auto& e) { return Matches(*e->item, record); }) >= n;
}

// With several matches the most recently added one is returned.
Item* Inventory::FindMatching(const ItemRecord& record) const
{
    for (const auto& e : entries)
        if (Matches(*e->item, record))
            return e->item.get();
    return nullptr;
}

int32_t Inventory::GetEquippedArmor() const
{
    // Summed in 64 bits so that large armor values cannot overflow before the result is narrowed.
    int64_t total = 0;
    for (const auto& e : entries)
        if (e->equipped && IsCategory(*e->item, ItemCategory::Armor))
            total += e->item->GetArmorValue();
    return ClampedInt(total);
}

float Inventory::SumEquippedEffect(int32_t type) const
{
    float total = 0.0f;
    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
        if (const Item* item = EquippedItem(slot))
            total += item->SumEffectValues(Activations::kPassive, type);
    return total;
}

// Returns the cached sum; an unknown effect type counts as 0.
float Inventory::GetEffectTotal(int32_t type) const
{
    return type >= 0 && type < EffectTypes::kCount ? effectTotals[type] : 0.0f;
}

void Inventory::RecomputeEffectTotals()
{
    for (int32_t t = 0; t < EffectTypes::kCount; ++t)
        effectTotals[t] = SumEquippedEffect(t);
}

// Unlike FindItemAt, ignores the cells an icon covers: for a 2 by 2 item at 17, code 28 gives
// null.
InventoryEntry* Inventory::EntryAt(int32_t code) const
{
    for (const auto& e : entries)
        if (e->slot == code)
            return e.get();
    return nullptr;
}

// Links an item already placed in the slot, without checks on type or requirements. It leaves the
// totals alone, so RecomputeEffectTotals has to follow; an empty slot changes nothing.
void Inventory::MarkEquipped(int32_t slot)
{
    if (slot < 0 || slot >= Slots::kEquipmentCount)
        return;
    if (InventoryEntry* entry = EntryAt(slot))
    {
        entry->equipped = true;
        equipment[slot] = entry;
    }
}
