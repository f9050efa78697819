// The dungeon mesh's steps of the level that its drawing brings: until then the water stands still and the
// fog and map overlays keep what they were built with.
#include "world/level/Level.h"

void Level::UpdateDungeonMesh(float) {}

void Level::RefreshDungeonMesh() {}
