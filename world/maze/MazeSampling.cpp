#include "world/maze/MazeSampling.h"

#include "world/maze/Maze.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Where a point falls among the grid points: the cell whose north-west corner reads first and the blend
// weights across it; outside is set when every grid point it would read lies outside the maze.
struct GridSpot
{
    bool outside = true;
    // All four grid points lie inside the maze; first is the index of the north-west one.
    bool interior = false;
    size_t first = 0;
    int32_t cx = 0;
    int32_t cz = 0;
    float u = 0.0f;
    float v = 0.0f;
};

GridSpot Locate(const Maze& maze, float tileWidth, float x, float z)
{
    GridSpot spot;
    const float fx = x / tileWidth;
    const float fz = -(z / tileWidth);
    // Far outside (or NaN) every grid point read is outside the maze; the early answer also keeps
    // the cell index inside what an int holds.
    if (!(fx >= -1.0f && fz >= -1.0f && fx < static_cast<float>(maze.width) + 1.0f &&
          fz < static_cast<float>(maze.height) + 1.0f))
        return spot;
    const float floorX = std::floor(fx);
    const float floorZ = std::floor(fz);
    spot.u = fx - floorX;
    spot.v = fz - floorZ;
    if (spot.u < 0.1f)
        spot.u = 0.0f;
    if (spot.v < 0.1f)
        spot.v = 0.0f;
    spot.cx = static_cast<int32_t>(floorX);
    spot.cz = static_cast<int32_t>(floorZ);
    spot.outside = false;
    spot.interior = spot.cx >= 0 && spot.cz >= 0 && spot.cx + 1 < maze.width && spot.cz + 1 < maze.height;
    if (spot.interior)
        spot.first =
            static_cast<size_t>(spot.cz) * static_cast<size_t>(maze.width) + static_cast<size_t>(spot.cx);
    return spot;
}

// The grid read at the spot's four points (0 outside the maze), blended.
float Blend(const Maze& maze, const std::vector<float>& grid, const GridSpot& spot)
{
    if (spot.outside)
        return 0.0f;
    float a, b, c, d;
    if (spot.interior)
    {
        const float* row = grid.data() + spot.first;
        const float* next = row + maze.width;
        a = row[0];
        b = row[1];
        c = next[0];
        d = next[1];
    }
    else
    {
        const auto read = [&](int32_t i, int32_t j)
        {
            if (i < 0 || j < 0 || i >= maze.width || j >= maze.height)
                return 0.0f;
            return grid[static_cast<size_t>(j) * static_cast<size_t>(maze.width) + static_cast<size_t>(i)];
        };
        a = read(spot.cx, spot.cz);
        b = read(spot.cx + 1, spot.cz);
        c = read(spot.cx, spot.cz + 1);
        d = read(spot.cx + 1, spot.cz + 1);
    }
    const float u = spot.u;
    const float v = spot.v;
    return (1.0f - u) * (a * (1.0f - v) + c * v) + u * (b * (1.0f - v) + d * v);
}
} // namespace

float SampleFloorHeight(const Maze& maze, float tileWidth, float x, float z)
{
    return Blend(maze, maze.heightOffsets, Locate(maze, tileWidth, x, z));
}

float SampleOffsetX(const Maze& maze, float tileWidth, float x, float z)
{
    return Blend(maze, maze.xOffsets, Locate(maze, tileWidth, x, z));
}

float SampleOffsetZ(const Maze& maze, float tileWidth, float x, float z)
{
    return Blend(maze, maze.zOffsets, Locate(maze, tileWidth, x, z));
}

FloorSample SampleFloor(const Maze& maze, float tileWidth, float x, float z)
{
    const GridSpot spot = Locate(maze, tileWidth, x, z);
    return {Blend(maze, maze.heightOffsets, spot), Blend(maze, maze.xOffsets, spot),
            Blend(maze, maze.zOffsets, spot)};
}

int32_t MazeCornerMask(const Maze& maze, int32_t cx, int32_t cz, int32_t dx, int32_t dz)
{
    const int32_t own = maze.GetLevel(cx, cz);
    const int32_t lowX = std::min(cx, cx + dx);
    const int32_t lowZ = std::min(cz, cz + dz);
    int32_t mask = 0;
    bool allEqual = true;
    for (const int32_t x : {lowX, lowX + 1})
        for (const int32_t z : {lowZ, lowZ + 1})
        {
            const int32_t level = maze.GetLevel(x, z);
            if (level > 1 || level < -1)
                return 0;
            if (level != own)
            {
                allEqual = false;
                continue;
            }
            mask |= x == lowX ? (z == lowZ ? 8 : 2) : (z == lowZ ? 4 : 1);
        }
    return allEqual ? 0 : mask;
}
