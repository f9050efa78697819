// The dungeon mesh's steps of the level: no mesh is made yet, so there is no water to move and no overlay
// to refresh.
#include "world/level/Level.h"

void DungeonMeshDeleter::operator()(DungeonMesh*) const {}

void Level::UpdateDungeonMesh(float) {}

void Level::RefreshDungeonMesh() {}

float Level::WaterPhase() const
{
    return 0.0f;
}
