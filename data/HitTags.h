#pragma once

#include "engine/mesh/CollisionMesh.h"

#include <cstdint>

// What the level's hit queries report. A query starts at kNoHitDistance and reports a hit once its best
// distance is below it; a hit carries the collision material tag of what it met: a creature, an item (the
// dungeon's props carry the same tag), the town's own geometry, or the tag a dungeon triangle was built with.
inline constexpr float kNoHitDistance = CollisionMesh::kNoHit;

namespace HitTags
{
inline constexpr int32_t kTown = -1;
inline constexpr int32_t kItem = 1000;
inline constexpr int32_t kCharacter = 2000;
} // namespace HitTags
