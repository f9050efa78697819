// Stand-ins for the level's population: a new monster keeps the level its template gave it, and the
// visitors' call is only counted.
#include "world/level/Level.h"

void Level::ScaleMonster(const MonsterTemplate&, Character&, bool) {}

void Level::AddVisitors()
{
    ++visitorCalls;
}
