// Do-nothing body of putting the hero's open town portal into a level entered: no portal is laid down yet.
#include "characters/Character.h"

void Character::SpawnPortal(Level&) {}
