// Do-nothing bodies of using a level object and of the notice that an item was taken.
#include "characters/Character.h"

void Character::ActivateObject(float, Level&) {}

void Character::OnItemPickedUp(Item&, LevelServices&) {}
