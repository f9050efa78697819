#pragma once

// What the dungeon mesh and its floor layers share while they build: the floor field the geometry is laid
// on and the filling of a patch's buffers. Local to world/dungeon.

#include "platform/core/Math.h"
#include "platform/device/DeviceHandle.h"
#include "platform/device/DeviceResources.h"
#include "platform/device/GraphicsDevice.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/dungeon/DungeonMeshInput.h"
#include "world/maze/MazeSampling.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The nine floor points of each cell piece (corners, edge middles, centre), distorted, and the floor's normal
// at each, with which of its quadrants (NW, NE, SW, SE) drop a level, made once for every layer: over a
// stretch of cells from (firstX, firstY).
struct MeshPatch::LayerFloor
{
    struct Cell
    {
        Vec3 points[3][3];
        Vec3 normals[3][3];
        bool lowered[4] = {};
        bool made = false;
    };
    LayerFloor(int32_t x, int32_t y, int32_t columns, int32_t rows)
        : firstX(x), firstY(y), width(std::max(columns, 0)), height(std::max(rows, 0)),
          cells(static_cast<size_t>(width) * static_cast<size_t>(height))
    {
    }
    // Null for a cell outside the stretch.
    Cell* At(int32_t x, int32_t y)
    {
        const int64_t i = int64_t{x} - firstX;
        const int64_t j = int64_t{y} - firstY;
        if (i < 0 || j < 0 || i >= width || j >= height)
            return nullptr;
        return &cells[static_cast<size_t>(i * height + j)];
    }

    int32_t firstX;
    int32_t firstY;
    int32_t width;
    int32_t height;
    std::vector<Cell> cells;
};

namespace dungeon_mesh
{
// The maze's samplers at the level's tile width: the same numbers the level's floor queries give, without
// their town test. A level without a maze has a flat, undistorted floor.
struct FloorField
{
    explicit FloorField(const DungeonMeshInput& input) : maze(input.maze), tileWidth(input.tileWidth) {}

    FloorSample Sample(float x, float z) const
    {
        return maze ? SampleFloor(*maze, tileWidth, x, z) : FloorSample{0.0f, 0.0f, 0.0f};
    }
    Vec3 Normal(const Vec3& p) const
    {
        return maze ? SampleFloorNormal(*maze, tileWidth, p) : Vec3{0.0f, 1.0f, 0.0f};
    }
    Vec3 Distort(const Vec3& q) const { return maze ? DistortFloorPoint(*maze, tileWidth, q) : q; }

    const Maze* maze;
    float tileWidth;
};

// Locks the whole buffer and copies the bytes in; false when it cannot be locked.
template <class Buffer> bool CopyIntoBuffer(DeviceHandle<Buffer>& buffer, const void* bytes, size_t size)
{
    uint8_t* data = nullptr;
    if (Failed(buffer->Lock(0, 0, &data, LockFlag::kNone)) || !data)
        return false;
    std::memcpy(data, bytes, size);
    buffer->Unlock();
    return true;
}

// A managed, write-only buffer holding the records; false (and an empty handle) when there are none, no
// device, or the buffer cannot be made or locked.
template <class Vertex>
bool FillVertexBuffer(GraphicsDevice* device, const std::vector<Vertex>& vertices, uint32_t format,
                      DeviceHandle<VertexBuffer>& buffer)
{
    buffer.Drop();
    if (!device || vertices.empty())
        return false;
    const auto bytes = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
    if (Failed(device->CreateVertexBuffer(bytes, Usage::kWriteOnly, format, MemoryPool::Managed,
                                          buffer.Receive())) ||
        !buffer || !CopyIntoBuffer(buffer, vertices.data(), bytes))
    {
        buffer.Drop();
        return false;
    }
    return true;
}

inline bool FillIndexBuffer(GraphicsDevice* device, const std::vector<uint16_t>& indices,
                            DeviceHandle<IndexBuffer>& buffer)
{
    buffer.Drop();
    if (!device || indices.empty())
        return false;
    const auto bytes = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
    if (Failed(device->CreateIndexBuffer(bytes, Usage::kWriteOnly, PixelFormat::Index16, MemoryPool::Managed,
                                         buffer.Receive())) ||
        !buffer || !CopyIntoBuffer(buffer, indices.data(), bytes))
    {
        buffer.Drop();
        return false;
    }
    return true;
}
} // namespace dungeon_mesh
