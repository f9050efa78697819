// Items coming into a character's inventory: taken from the level's floor, or given from outside it. What
// does not fit lies at the character's feet.
#include "characters/Character.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "world/level/Level.h"

namespace
{
constexpr float kGoldTextHeight = 7.0f;

bool IsType(const Item& item, ItemType type)
{
    return item.type == static_cast<int32_t>(type);
}

// The pet's master hears nothing of it but gets the pet's tip; the hero says so and gets its own.
void ReportFull(Character& self, Level& level)
{
    if (self.party.master && self.party.master->IsHero())
        self.party.master->ShowContextTip(level, TipContext::PetFull);
    else if (self.IsHero())
    {
        self.Say(NarratorEvents::kPackFull, false);
        self.ShowContextTip(level, TipContext::InventoryFull);
    }
}

// An item taken from the floor fills only the empty place of its own kind; rings and necklaces wait.
void EquipIfPlaceEmpty(Inventory& inventory, const Item& item, Level& level)
{
    if (item.category == static_cast<int32_t>(ItemCategory::Weapon))
    {
        if (!inventory.IsSlotOccupied(Slots::kRightHand) && !inventory.IsSlotOccupied(Slots::kLeftHand))
            inventory.AutoEquipWeapon(level, false);
        return;
    }
    if (item.category != static_cast<int32_t>(ItemCategory::Armor))
        return;
    if (IsType(item, ItemType::Helmet) && !inventory.IsSlotOccupied(Slots::kHelmet))
        inventory.AutoEquipHelmet(level, false);
    else if (IsType(item, ItemType::Shield) && !inventory.IsSlotOccupied(Slots::kLeftHand) &&
             !inventory.IsSlotOccupied(Slots::kShield))
        inventory.AutoEquipShield(level, false);
    else if (IsType(item, ItemType::Belt) && !inventory.IsSlotOccupied(Slots::kBelt))
        inventory.AutoEquipBelt(level, false);
    else if (IsType(item, ItemType::Gloves) && !inventory.IsSlotOccupied(Slots::kGloves))
        inventory.AutoEquipGloves(level, false);
    else if (IsType(item, ItemType::Boots) && !inventory.IsSlotOccupied(Slots::kBoots))
        inventory.AutoEquipBoots(level, false);
    else if (IsType(item, ItemType::Shirt) && !inventory.IsSlotOccupied(Slots::kBodyArmor))
        inventory.AutoEquipBodyArmor(level, false);
}
} // namespace

void Character::PickUpFromLevel(Item* item, Level& level)
{
    if (!item || !level.ContainsItem(item))
        return;
    item->PlayTakeSound();
    if (IsType(*item, ItemType::Gold))
    {
        // Gold always fits: a living master's purse takes what its pet finds.
        Character* master = party.master;
        Character& receiver = master && master->IsAlive() ? *master : *this;
        receiver.OnItemPickedUp(*item, level);
        receiver.inventory->AddGold(item->value);
        level.AddWorldText(this, nullptr, item->position + Vec3{0.0f, kGoldTextHeight, 0.0f}, item->name,
                           0.75f, false, 1.0f, false);
        level.DeleteItem(item);
        ai.interactionObject = nullptr;
        return;
    }
    std::unique_ptr<Item> owned = level.RemoveItem(item);
    if (!inventory->AddItemAuto(owned, level))
    {
        ReportFull(*this, level);
        Item* dropped = level.AddItem(std::move(owned), placement.position);
        dropped->SetPosition(level, placement.position);
        dropped->Drop(level);
    }
    else
        EquipIfPlaceEmpty(*inventory, *item, level);
    ai.interactionObject = nullptr;
}

void Character::PickUpItem(std::unique_ptr<Item> item, Level& level)
{
    if (!item)
        return;
    if (inventory->AddItemAuto(item, level))
    {
        // A gold item stays with the caller once its value is in the purse.
        if (!item)
            inventory->AutoEquipEmptySlots(level, false);
        return;
    }
    ReportFull(*this, level);
    Item* dropped = level.AddItem(std::move(item), placement.position);
    dropped->SetPosition(level, placement.position);
    dropped->Drop(level);
}
