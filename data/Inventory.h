#pragma once

#include "data/EffectTables.h"
#include "data/ItemTemplate.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

class CharacterServices;
class Item;
class LevelServices;
struct ItemRecord;

// Slot codes: 0-10 equipment, 11-16 belt quick slots, 17 and up the backpack cell at column c and row r,
// 17 + c + 10 r.
namespace Slots
{
inline constexpr int32_t kHelmet = 0;
inline constexpr int32_t kBodyArmor = 1;
inline constexpr int32_t kLeftHand = 2;
inline constexpr int32_t kRightHand = 3;
inline constexpr int32_t kShield = 4;
inline constexpr int32_t kGloves = 5;
inline constexpr int32_t kNecklace = 6;
inline constexpr int32_t kBoots = 7;
inline constexpr int32_t kRing1 = 8;
inline constexpr int32_t kRing2 = 9;
inline constexpr int32_t kBelt = 10;
inline constexpr int32_t kEquipmentCount = 11;
// As a requested slot: wherever the item belongs.
inline constexpr int32_t kAnyEquipment = 11;
inline constexpr int32_t kFirstBelt = 11;
inline constexpr int32_t kLastBelt = 16;
inline constexpr int32_t kFirstBackpack = 17;
inline constexpr int32_t kColumns = 10;
} // namespace Slots

// Backpack sizes in use.
inline constexpr int32_t kCharacterBackpackCells = 40;
inline constexpr int32_t kMerchantBackpackCells = 110;
// The most cells an icon covers across and down: the backpack's ten columns, and the rows of the largest
// backpack, a merchant's. A larger icon could never be placed anywhere; no item has more sockets than rows.
inline constexpr int32_t kMaxIconColumns = Slots::kColumns;
inline constexpr int32_t kMaxIconRows = kMerchantBackpackCells / Slots::kColumns;
// The last slot of the largest backpack.
inline constexpr int32_t kLastSlot = Slots::kFirstBackpack + kMerchantBackpackCells - 1;

struct InventoryEntry
{
    std::unique_ptr<Item> item;
    int32_t slot = 0;
    int32_t placedSlot = 0;
    bool equipped = false;
};

// The items of one character: equipment, belt and backpack grid, its gold and the effect totals of what it
// wears. The inventory owns every item it holds; items leave it through the Remove and Drop calls (ownership
// back to the caller, or to the level). The owner and level are not owned. Nothing reports an error: a full
// inventory shows as -1 from the searches and false from the placing calls.
class Inventory
{
  public:
    Inventory(CharacterServices* owner, int32_t backpackCells);
    ~Inventory();
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    void SetSize(int32_t cells);
    void DeleteAllItems();

    void SetSlotAvailable(int32_t slot, bool flag);
    bool IsSlotAvailable(int32_t slot) const;
    void SetTypeAllowed(int32_t type, bool flag);
    bool IsTypeAllowed(int32_t type) const;
    bool IsSlotOccupied(int32_t slot) const;
    void SetHasBelt(bool flag) { hasBelt = flag; }

    void AddGold(uint32_t amount);
    // Takes the amount out of the purse, never below empty.
    void RemoveGold(uint32_t amount) { gold = amount < gold ? gold - amount : 0; }
    void DropGold(LevelServices& level);
    uint32_t GetGold() const { return gold; }

    // Finding.
    Item* FindItemAt(int32_t code, int32_t* outSlot) const;
    Item* ItemAt(int32_t code) const { return FindItemAt(code, nullptr); }
    Item* FindItemInRect(int32_t code, int32_t width, int32_t height, int32_t* outSlot) const;
    int32_t CountItemsInRect(int32_t code, int32_t width, int32_t height) const;
    int32_t FindFreePosition(int32_t width, int32_t height) const;
    int32_t FindFreeBeltSlot() const;

    // Placing. A placed item passes to the inventory (`item` is then empty); a gold item only adds its value
    // and stays with the caller; a refused item stays with the caller.
    bool CanPlace(int32_t code, const Item& item) const;
    bool PlaceItem(std::unique_ptr<Item>& item, int32_t code, LevelServices& level);
    bool AddItemAuto(std::unique_ptr<Item>& item, LevelServices& level);

    // Removing: the caller owns what comes back.
    std::unique_ptr<Item> RemoveItem(int32_t code, int32_t* outSlot);
    std::unique_ptr<Item> RemoveItemByPointer(const Item* item);
    std::unique_ptr<Item> RemoveItemInRect(int32_t code, int32_t width, int32_t height, int32_t* outSlot);
    void DropAll(LevelServices& level);
    void DropOnDeath(LevelServices& level);

    // Queries.
    bool CanUseItem(const Item& item) const;
    bool HasItemsOfType(int32_t type, int32_t n) const;
    bool CountByName(const std::string& name, int32_t n) const;
    bool CountMatching(const ItemRecord& record, int32_t n) const;
    Item* FindMatching(const ItemRecord& record) const;
    int32_t GetEquippedArmor() const;
    float SumEquippedEffect(int32_t type) const;
    float GetEffectTotal(int32_t type) const;
    void RecomputeEffectTotals();
    void MarkEquipped(int32_t slot);

    // Equipping (InventoryEquip.cpp).
    void Equip(LevelServices& level, InventoryEntry* entry, int32_t requestedSlot);
    void EquipItemAt(LevelServices& level, int32_t code);
    void Unequip(LevelServices& level, int32_t slot);
    void UnequipUnusable(LevelServices& level);
    void AutoEquipWeapon(LevelServices& level, bool acceptUnidentified);
    void AutoEquipOffhandWeapon(LevelServices& level, bool acceptUnidentified);
    void AutoEquipHelmet(LevelServices& level, bool acceptUnidentified);
    void AutoEquipShield(LevelServices& level, bool acceptUnidentified);
    void AutoEquipBelt(LevelServices& level, bool acceptUnidentified);
    void AutoEquipGloves(LevelServices& level, bool acceptUnidentified);
    void AutoEquipBoots(LevelServices& level, bool acceptUnidentified);
    void AutoEquipBodyArmor(LevelServices& level, bool acceptUnidentified);
    void AutoEquipAll(LevelServices& level, bool acceptUnidentified);
    void AutoEquipEmptySlots(LevelServices& level, bool acceptUnidentified);

    // The equipped item of a slot 0-10, or null.
    Item* EquippedItem(int32_t slot) const;
    // The entry whose slot is exactly the code, or null.
    InventoryEntry* EntryAt(int32_t code) const;
    const std::list<std::unique_ptr<InventoryEntry>>& Entries() const { return entries; }
    int32_t GetSlotCount() const { return slotCount; }
    int32_t GetRows() const { return rows; }

  private:
    std::unique_ptr<Item> RemoveEntry(std::list<std::unique_ptr<InventoryEntry>>::iterator node);
    std::list<std::unique_ptr<InventoryEntry>>::iterator FindNode(int32_t code);
    void TakeGold(Item& item, LevelServices& level);
    void DropItem(LevelServices& level, std::unique_ptr<Item> item);
    void DropWhere(LevelServices& level, bool onDeath);
    void PutInto(LevelServices& level, InventoryEntry* entry, int32_t slot, bool inPlace);
    bool RightHandTwoHanded() const;
    bool LeftHandTwoHanded() const;
    template <typename Accept, typename Measure>
    void AutoEquipBest(LevelServices& level, bool acceptUnidentified, int32_t requestedSlot, Accept accept,
                       Measure measure);

    // New entries go to the head, so every walk meets the most recently added first.
    std::list<std::unique_ptr<InventoryEntry>> entries;
    int32_t slotCount;
    uint32_t gold = 0;
    std::array<bool, Slots::kEquipmentCount> slotAvailable{};
    std::array<bool, kItemTypeCount> typeAllowed{};
    std::array<InventoryEntry*, Slots::kEquipmentCount> equipment{};
    std::array<float, EffectTypes::kCount> effectTotals{};
    CharacterServices* owner;
    int32_t rows;
    bool hasBelt = false;
};

// BOW, POLEARM, STAFF and CROSSBOW take both hands.
bool IsTwoHanded(int32_t type);
// The slot whose item a hand slot reaches: the shield and the second weapon (slots 4 and 2) share the off
// hand's place, so an empty one reaches the other, and a two-handed weapon in one hand fills the other hand's
// place as well. Any other slot, and a hand holding its own item, is itself.
int32_t HeldHandSlot(const Inventory& inventory, int32_t slot);
// The item is the one a record describes: its unique flag, socket count, full and plain names agree.
bool Matches(const Item& item, const ItemRecord& record);
