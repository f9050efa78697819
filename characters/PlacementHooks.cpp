// Do-nothing body of leaving a level: the character holds no tiles of the occupancy grid.
#include "characters/Character.h"

void Character::UnlinkFromLevel(Level&) {}
