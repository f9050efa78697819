// Do-nothing bodies of filling a level with its creatures, loot, visitors and town folk: a level entered now
// holds only what generation and a snapshot put there.
#include "world/level/Level.h"

void Level::Populate() {}

void Level::AddVisitors() {}

void Level::PlaceTownNPCs(Character&) {}
