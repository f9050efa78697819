#pragma once

// The maze's three corner grids (height offset, x offset, z offset) read at any world point,
// for the level's floor queries and for the builders of the dungeon's collision and mesh, so
// the ground the creatures stand on and the ground that is drawn are one surface. A grid
// point sits at the north-west corner of its cell; between grid points the values blend
// bilinearly, and a point within a tenth of a cell of a grid line takes that line's value.
// Grid points outside the maze read 0, so every world point has an answer. tileWidth is the
// world width of a maze cell.

#include "platform/core/Math.h"

class Maze;

float SampleFloorHeight(const Maze& maze, float tileWidth, float x, float z);
float SampleOffsetX(const Maze& maze, float tileWidth, float x, float z);
float SampleOffsetZ(const Maze& maze, float tileWidth, float x, float z);

inline float SampleFloorHeight(const Maze& maze, float tileWidth, const Vec3& point)
{
    return SampleFloorHeight(maze, tileWidth, point.x, point.z);
}
inline float SampleOffsetX(const Maze& maze, float tileWidth, const Vec3& point)
{
    return SampleOffsetX(maze, tileWidth, point.x, point.z);
}
inline float SampleOffsetZ(const Maze& maze, float tileWidth, const Vec3& point)
{
    return SampleOffsetZ(maze, tileWidth, point.x, point.z);
}
