// The props' steps of the level: none are made yet, so there is nothing to free, update or come near.
#include "world/level/Level.h"

void DungeonPropDeleter::operator()(DungeonProp*) const {}

void Level::UpdateProps(float) {}

void Level::CheckPropProximity(const Vec3&) {}
