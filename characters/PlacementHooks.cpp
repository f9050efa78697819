// Do-nothing bodies of putting a character into a level: it keeps the position it has, stands where it is,
// holds no tiles of the occupancy grid and gets no path finder; its speeds are the base ones, without bonus.
#include "characters/Character.h"

void Character::SetPosition(const Vec3&) {}

void Character::PlaceAt(Level&) {}

void Character::LinkToLevel(Level&) {}

void Character::UnlinkFromLevel(Level&) {}

void Character::CreatePathGrid(Level&) {}

float Character::GetWalkSpeed() const
{
    return placement.walkSpeed;
}

float Character::GetRunSpeed() const
{
    return placement.runSpeed;
}
