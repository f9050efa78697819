#pragma once

// The maze's three corner grids (height offset, x offset, z offset) read at any world point,
// for the level's floor queries and for the builders of the dungeon's collision and mesh, so
// the ground the creatures stand on and the ground that is drawn are one surface. A grid
// point sits at the north-west corner of its cell; between grid points the values blend
// bilinearly, and a point within a tenth of a cell of a grid line takes that line's value.
// Grid points outside the maze read 0, so every world point has an answer. tileWidth is the
// world width of a maze cell.

#include "platform/core/Math.h"

#include <cstdint>

class Maze;

// The unit normal of a height field at (x, z), from its heights one tile away on each side. Ground rising
// toward +z leans the normal toward -z, as ground rising toward +x leans it toward -x.
template <class Height> Vec3 HeightFieldNormal(Height height, float x, float z, float tileWidth)
{
    const float east = height(x + tileWidth, z);
    const float west = height(x - tileWidth, z);
    const float north = height(x, z + tileWidth);
    const float south = height(x, z - tileWidth);
    return Vec3Normalize({west - east, 2.0f, south - north});
}

float SampleFloorHeight(const Maze& maze, float tileWidth, float x, float z);
float SampleOffsetX(const Maze& maze, float tileWidth, float x, float z);
float SampleOffsetZ(const Maze& maze, float tileWidth, float x, float z);

// The three grids read at one point: the same numbers the three samplers give there, for the price of one.
struct FloorSample
{
    float height;
    float offsetX;
    float offsetZ;
};
FloorSample SampleFloor(const Maze& maze, float tileWidth, float x, float z);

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
inline Vec3 SampleFloorNormal(const Maze& maze, float tileWidth, const Vec3& point)
{
    return HeightFieldNormal([&](float x, float z) { return SampleFloorHeight(maze, tileWidth, x, z); },
                             point.x, point.z, tileWidth);
}

// The drawn floor's distortion of one point: its height offset, then the x offset, both read where the point
// is, then the z offset read at the moved x. Every point of the dungeon mesh that lies on the floor (wall
// pieces, ground and raised cells, water) is moved this way.
inline Vec3 DistortFloorPoint(const Maze& maze, float tileWidth, Vec3 q)
{
    const FloorSample here = SampleFloor(maze, tileWidth, q.x, q.z);
    q.y += here.height;
    q.x += here.offsetX;
    q.z += SampleOffsetZ(maze, tileWidth, q.x, q.z);
    return q;
}

// Which cells of the 2 x 2 block meeting at cell (cx, cz)'s corner toward (dx, dz) (each -1 or 1) stand at
// the cell's own floor level, as bits: 8 the block's cell of smaller x and z, 2 smaller x and larger z, 4
// larger x and smaller z, 1 larger x and z. 0 when all four stand level, or one lies more than a step away;
// the map and the floor edges pick their corner pieces by it. A cell outside the maze reads as level 1.
int32_t MazeCornerMask(const Maze& maze, int32_t cx, int32_t cz, int32_t dx, int32_t dz);
