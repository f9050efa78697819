// Stand-ins for the level's population: a new monster keeps the level and the outfit its template gave it,
// and the visitors' call is only counted.
#include "world/level/Level.h"

void Level::OutfitMonster(const MonsterTemplate&, Character&) {}

void Level::ScaleMonster(const MonsterTemplate&, Character&, bool) {}

void Level::AddVisitors()
{
    ++visitorCalls;
}
