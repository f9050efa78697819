// The level's population: a new monster keeps what its template gave it, with nothing added.
#include "world/level/Level.h"

void Level::OutfitMonster(const MonsterTemplate&, Character&) {}
