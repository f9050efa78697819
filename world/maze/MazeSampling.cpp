#include "world/maze/MazeSampling.h"

#include "world/maze/Maze.h"

#include <cmath>
#include <cstdint>

namespace
{
template <class Read> float SampleCorners(const Maze& maze, float tileWidth, float x, float z, Read read)
{
    const float fx = x / tileWidth;
    const float fz = -(z / tileWidth);
    // Far outside (or NaN) every grid point read is outside the maze; the early answer also keeps
    // the cell index inside what an int holds.
    if (!(fx >= -1.0f && fz >= -1.0f && fx < static_cast<float>(maze.width) + 1.0f &&
          fz < static_cast<float>(maze.height) + 1.0f))
        return 0.0f;
    const float floorX = std::floor(fx);
    const float floorZ = std::floor(fz);
    float u = fx - floorX;
    float v = fz - floorZ;
    if (u < 0.1f)
        u = 0.0f;
    if (v < 0.1f)
        v = 0.0f;
    const int32_t cx = static_cast<int32_t>(floorX);
    const int32_t cz = static_cast<int32_t>(floorZ);
    const float a = read(cx, cz);
    const float b = read(cx + 1, cz);
    const float c = read(cx, cz + 1);
    const float d = read(cx + 1, cz + 1);
    return (1.0f - u) * (a * (1.0f - v) + c * v) + u * (b * (1.0f - v) + d * v);
}
} // namespace

float SampleFloorHeight(const Maze& maze, float tileWidth, float x, float z)
{
    return SampleCorners(maze, tileWidth, x, z,
                         [&maze](int32_t i, int32_t j) { return maze.GetHeightOffset(i, j); });
}

float SampleOffsetX(const Maze& maze, float tileWidth, float x, float z)
{
    return SampleCorners(maze, tileWidth, x, z,
                         [&maze](int32_t i, int32_t j) { return maze.GetXOffset(i, j); });
}

float SampleOffsetZ(const Maze& maze, float tileWidth, float x, float z)
{
    return SampleCorners(maze, tileWidth, x, z,
                         [&maze](int32_t i, int32_t j) { return maze.GetZOffset(i, j); });
}
