// Do-nothing bodies of using a level object, of taking an object up from the level, of the pet's stay in
// town and of the notice that an item was taken, and the plainest giving of an item: where the inventory has
// room for it, else on the ground where the character stands.
#include "characters/Character.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "world/level/Level.h"

void Character::ActivateObject(float, Level&) {}

void Character::OnItemPickedUp(Item&, LevelServices&) {}

void Character::PickUpFromLevel(Level&) {}

void Character::UpdateTownTrip(float, Level&) {}

void Character::PickUpItem(std::unique_ptr<Item> item, Level& level)
{
    if (!item || inventory->AddItemAuto(item, level))
        return;
    level.AddItem(std::move(item), placement.position);
}
