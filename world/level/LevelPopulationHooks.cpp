// Stand-ins for the level's population: a level entered holds only what generation and a snapshot put there,
// a new monster keeps the level and the outfit its template gave it, and the visitors' call is only counted.
#include "world/level/Level.h"

void Level::Populate() {}

void Level::PlaceTownNPCs(Character&) {}

void Level::OutfitMonster(const MonsterTemplate&, Character&) {}

void Level::ScaleMonster(const MonsterTemplate&, Character&, bool) {}

void Level::AddVisitors()
{
    ++visitorCalls;
}
