// The dungeon mesh's drawing: the wave clock, the visibility walk over the patch tree, the main pass of
// ground layers, tops and wall sets, the projected light and shadow pass, the depth pass, the two water
// layers, the fog sheet and the map quads; and per patch the fog fade, the map tiles, the waves and the patch
// draws.
#include "world/dungeon/DungeonMesh.h"

#include "app/Geometry.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/BoundingBox.h"
#include "platform/device/GraphicsDevice.h"
#include "world/dungeon/DrawStates.h"
#include "world/dungeon/DungeonMeshInput.h"
#include "world/dungeon/ProjectedLight.h"
#include "world/maze/Maze.h"
#include "world/maze/MazeSampling.h"
#include "world/style/LevelStyle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using draw_states::BlendValue;
using draw_states::CompareValue;
using draw_states::OpValue;
using draw_states::SetBlend;

namespace
{
// The float the wave clock wraps at.
constexpr float kTwoPi = 6.2831855f;
// The alpha byte is left empty so that FogVertexColour can put the point's own alpha there with a
// plain OR.
constexpr uint32_t kFogRgb = 0x00181822u;
constexpr uint32_t kFogBorder = 0xFF000000u;
constexpr uint32_t kOn = 1;
constexpr uint32_t kOff = 0;

void SetState(GraphicsDevice* device, RenderState state, uint32_t value)
{
    device->SetRenderState(state, value);
}

void SetStage0(GraphicsDevice* device, TextureStageState state, uint32_t value)
{
    device->SetTextureStageState(0, state, value);
}

// The fog sheet and the map lie over everything drawn before them, blended by the alpha of the argument.
void BeginOverlay(GraphicsDevice* device, uint32_t alphaSource)
{
    device->SetVertexFormat(kMapVertexFormat);
    SetState(device, RenderState::ZEnable, ZBufferType::kFalse);
    SetState(device, RenderState::ZWriteEnable, kOff);
    SetState(device, RenderState::AlphaBlendEnable, kOn);
    SetStage0(device, TextureStageState::AlphaArg1, alphaSource);
    SetBlend(device, Blend::SrcAlpha, Blend::InvSrcAlpha);
    SetState(device, RenderState::Lighting, kOff);
}

// Answers no when the resources or the hardware record are absent, so callers then take the path
// that asks less of the device: orthographic projection in RenderProjected, plain modulation in
// RenderWater.
bool HasCap(const RefManager* resources, int cap)
{
    const HardwareInfo* hardware = resources ? resources->GetHardware() : nullptr;
    return hardware && hardware->HasCap(cap);
}

// The index count stands for the state of a layer: one that was never built has 0 and returns
// before its empty buffer handles reach the device. Indices are counted in triangles here, so the
// 96 map indices of a patch draw as 32.
void DrawIndexed(GraphicsDevice* device, const Matrix& view, uint32_t format, VertexBuffer* vertices,
                 uint32_t stride, IndexBuffer* indices, uint32_t vertexCount, uint32_t indexCount)
{
    if (indexCount == 0 || !device)
        return;
    device->SetTransform(TransformType::View, view);
    device->SetVertexFormat(format);
    device->SetStreamSource(0, vertices, stride);
    device->SetIndices(indices, 0);
    device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, vertexCount, 0, indexCount / 3);
}

// The fog's alpha goes in the top byte of its colour.
uint32_t FogVertexColour(int32_t alpha, bool inside)
{
    // Alpha 128 inside the maze gives 0x80181822. UpdateFog clamps its targets to 0..255, so the
    // shifted value stays within the top byte and does not spill into the colour.
    return inside ? kFogRgb | (static_cast<uint32_t>(alpha) << 24) : kFogBorder;
}
} // namespace

// Moves every point's level toward what the fog map asks, and touches the device only when some
// whole alpha step changed. A change rewrites all colours of the sheet, works out fogClear and
// fogOpaque again and then lets SortFogQuads choose the quads worth drawing.
void MeshPatch::UpdateFog(const DungeonMeshInput& input, GraphicsDevice* device, float dt)
{
    // The share of the gap to the target that is left after dt seconds: 0.1 after half a second,
    // 0.01 after a whole one. Multiplying by it makes the fade run at the same speed whatever the
    // frame rate.
    const float k = std::pow(0.01f, dt);
    bool changed = false;
    for (uint32_t i = 0; i <= fogColumns; ++i)
        for (uint32_t j = 0; j <= fogRows; ++j)
        {
            // The fog map has four points to a cell. A patch starting at cell 8 begins at point
            // 32, and its i = 16 is point 48, which is point 0 of the patch starting at cell 12;
            // both read the same target there.
            const int32_t gx = 4 * firstCellX + static_cast<int32_t>(i);
            const int32_t gy = 4 * firstCellY + static_cast<int32_t>(j);
            // Without a fog map every target is 0, so the sheet fades to clear.
            const float wanted = 255.0f * (input.fog ? input.fog->FogAt(gx, gy) : 0.0f);
            const float target = static_cast<float>(std::clamp(static_cast<int32_t>(wanted), 0, 255));
            // The level is kept as a float beside the whole alpha, because a short frame may move
            // it by less than one step and those fractions must add up over frames.
            float& c = fogLevel[i][j];
            // Each branch closes the gap from its own side, and the max or min stops rounding from
            // carrying the level past the target. Falling from 255 to 0 with k = 0.1 gives 25.5,
            // which is stored as alpha 25.
            if (c > target)
                c = std::max(target + (c - target) * k, target);
            else if (c < target)
                c = std::min(target - (target - c) * k, target);
            const auto a = static_cast<int32_t>(c);
            if (a != fogAlpha[i][j])
            {
                fogAlpha[i][j] = a;
                changed = true;
            }
        }
    // A fade too small to change any whole alpha ends here, without a lock and without sorting.
    if (!changed)
        return;
    fogClear = true;
    fogOpaque = true;
    uint8_t* data = nullptr;
    if (!fogVertices || Failed(fogVertices->Lock(0, 0, &data, LockFlag::kNone)) || !data)
        return;
    auto* vertices = reinterpret_cast<Vertex36*>(data);
    const int32_t mazeWidth = input.maze ? input.maze->width : 0;
    const int32_t mazeHeight = input.maze ? input.maze->height : 0;
    for (uint32_t i = 0; i <= fogColumns; ++i)
        for (uint32_t j = 0; j <= fogRows; ++j)
        {
            const int32_t alpha = fogAlpha[i][j];
            if (alpha != 0)
                fogClear = false;
            if (alpha != 255)
                fogOpaque = false;
            const int32_t gx = 4 * firstCellX + static_cast<int32_t>(i);
            const int32_t gy = 4 * firstCellY + static_cast<int32_t>(j);
            // Points on the maze's rim count as outside. A maze 32 cells wide has its inside
            // points at gx 1..127, while 0 and 128 take the opaque border colour. Without a maze
            // both sides are 0 and every point is border.
            const bool inside = gx > 0 && gx < 4 * mazeWidth && gy > 0 && gy < 4 * mazeHeight;
            // The vertices run row by row with fogColumns + 1 to a row: in a sheet of 16 columns,
            // point (3, 2) is vertex 17 * 2 + 3 = 37. SortFogQuads builds its indices on the same
            // order.
            vertices[(fogColumns + 1) * j + i].diffuse = FogVertexColour(alpha, inside);
        }
    fogVertices->Unlock();
    // Comes last because the sorting reads the alphas and the fogClear flag that were just
    // settled.
    SortFogQuads(input, device);
}

// Builds both index lists in local arrays first and compares their quad sets with the stored ones,
// so a buffer is locked only when its list differs. The stored sets and counts describe what the
// buffers hold, and the draws and DrawsFogQuadOpaque rely on that.
void MeshPatch::SortFogQuads(const DungeonMeshInput& input, GraphicsDevice* device)
{
    // A clear sheet is skipped by DrawFog and DrawFogDepth, so its order can wait until it darkens
    // again. A count other than six indices per quad means the index buffer was not built for the
    // whole sheet and cannot take these lists.
    if (fogClear || fogIndexCount != 6 * fogColumns * fogRows || !fogIndices)
        return;
    const int32_t mazeWidth = input.maze ? input.maze->width : 0;
    const int32_t mazeHeight = input.maze ? input.maze->height : 0;
    // A point outside the maze carries the opaque border colour whatever its fog level.
    const auto inside = [&](uint32_t i, uint32_t j)
    {
        const int32_t gx = 4 * firstCellX + static_cast<int32_t>(i);
        const int32_t gy = 4 * firstCellY + static_cast<int32_t>(j);
        return gx > 0 && gx < 4 * mazeWidth && gy > 0 && gy < 4 * mazeHeight;
    };
    // Two grades of a corner: dark is enough for its quads to be drawn, black is needed at all
    // four corners before a quad hides what lies under it.
    const auto dark = [&](uint32_t i, uint32_t j) { return !inside(i, j) || fogAlpha[i][j] != 0; };
    const auto black = [&](uint32_t i, uint32_t j) { return !inside(i, j) || fogAlpha[i][j] == 255; };
    using QuadIndices = std::array<uint16_t, 6 * (kFogPoints - 1) * (kFogPoints - 1)>;
    // Sized for the largest sheet, 17 x 17 quads or 1,734 indices; a sheet of 16 x 16 fills at
    // most 1,536. The arrays start unset, and only the entries below the two counts are written
    // and sent.
    QuadIndices indices;
    QuadIndices opaqueIndices;
    FogQuadSet shaded;
    FogQuadSet opaque;
    uint32_t count = 0;
    uint32_t opaqueCount = 0;
    const auto across = static_cast<uint16_t>(fogColumns + 1);
    for (uint32_t y = 0; y < fogRows; ++y)
        for (uint32_t x = 0; x < fogColumns; ++x)
        {
            // One dark corner is enough to keep the quad, because the colour is blended between
            // the corners and darkens part of its area.
            if (!dark(x, y) && !dark(x + 1, y) && !dark(x, y + 1) && !dark(x + 1, y + 1))
                continue;
            const bool covers = black(x, y) && black(x + 1, y) && black(x, y + 1) && black(x + 1, y + 1);
            // The bit number is y * fogColumns + x, the same that DrawsFogQuadOpaque tests: quad
            // (3, 2) of 16 columns is bit 35. It is not the vertex number, which counts one more
            // to a row.
            shaded.set(y * fogColumns + x);
            opaque.set(y * fogColumns + x, covers);
            // With 17 points to a row, quad (3, 2) starts at vertex 37 and becomes the triangles
            // 37, 38, 55 and 37, 55, 54, which share the diagonal from 37 to 55.
            const auto a = static_cast<uint16_t>(across * y + x);
            for (const uint16_t k :
                 {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + across + 1), a,
                  static_cast<uint16_t>(a + across + 1), static_cast<uint16_t>(a + across)})
            {
                indices[count++] = k;
                if (covers)
                    opaqueIndices[opaqueCount++] = k;
            }
        }
    // Checked apart from the dark quads, since a quad that goes from half dark to black changes
    // only this set. If storing failed earlier, the stored set is empty, so it differs from a
    // non-empty one and the next sort tries again.
    if (!fogQuadsSorted || opaque != fogOpaqueQuads)
        StoreOpaqueFogQuads(device, opaqueIndices.data(), opaqueCount, opaque);
    // A fade that leaves the same quads dark sends nothing again.
    if (fogQuadsSorted && shaded == fogShadedQuads)
        return;
    if (count > 0)
    {
        const auto bytes = static_cast<uint32_t>(count * sizeof(uint16_t));
        uint8_t* data = nullptr;
        // On failure the old count and set stay with the old indices, so the draw still matches
        // its buffer and a later fog change sees the difference and tries again.
        if (Failed(fogIndices->Lock(0, bytes, &data, LockFlag::kNone)) || !data)
            return;
        std::memcpy(data, indices.data(), bytes);
        fogIndices->Unlock();
    }
    // Recorded only now that the buffer holds the list. Setting fogQuadsSorted also switches the
    // draws from the full index count to this one, so it must not come before the copy.
    fogShadedIndexCount = count;
    fogShadedQuads = shaded;
    fogQuadsSorted = true;
}

void MeshPatch::StoreOpaqueFogQuads(GraphicsDevice* device, const uint16_t* indices, uint32_t count,
                                    const FogQuadSet& quads)
{
    // Until it is stored whole, no quad is laid ahead: a quad laid that the fog does not draw would hide
    // the world under it.
    fogOpaqueIndexCount = 0;
    fogOpaqueQuads.reset();
    if (count == 0)
    {
        fogOpaqueQuads = quads;
        return;
    }
    // Made when a quad first turns opaque: most patches of a level are never seen.
    if (!fogOpaqueIndices && (!device ||
                              Failed(device->CreateIndexBuffer(
                                  fogIndexCount * sizeof(uint16_t), Usage::kWriteOnly, PixelFormat::Index16,
                                  MemoryPool::Managed, fogOpaqueIndices.Receive())) ||
                              !fogOpaqueIndices))
    {
        // With the handle left empty, the next change of the opaque quads tries to make the buffer
        // again. Until then DrawFogDepth finds a count of 0 and lays nothing, while the fog itself
        // is still drawn from its own indices.
        fogOpaqueIndices.Drop();
        return;
    }
    // The buffer was made as large as the whole sheet's index list, so it takes any choice of
    // quads and never has to grow.
    const auto bytes = static_cast<uint32_t>(count * sizeof(uint16_t));
    uint8_t* data = nullptr;
    if (Failed(fogOpaqueIndices->Lock(0, bytes, &data, LockFlag::kNone)) || !data)
        return;
    std::memcpy(data, indices, bytes);
    fogOpaqueIndices->Unlock();
    // The count and the set change together and only after the copy, so neither names a quad that
    // the buffer lacks.
    fogOpaqueIndexCount = count;
    fogOpaqueQuads = quads;
}

// Works out the atlas tile of every corner point in local tables, then writes only the quads whose
// tile differs from the one remembered in mapTiles. Each point is shared by up to four cells, so
// the cells must be walked in a fixed order with locks to decide which of them sets it.
void MeshPatch::UpdateMap(const DungeonMeshInput& input)
{
    const Maze* maze = input.maze;
    if (!maze)
        return;
    // Corner points -1..4 for the locks, -1..3 for the tiles, both stored from index 1.
    bool locked[kCells + 2][kCells + 2] = {};
    int32_t tiles[kCells + 1][kCells + 1] = {};
    // The corners toward smaller and larger x and z, in the order of the map quads' corner points.
    struct CornerStep
    {
        int32_t da;
        int32_t db;
        int32_t dx;
        int32_t dz;
    };
    const CornerStep steps[4] = {{0, 0, -1, -1}, {1, 0, 1, -1}, {0, 1, -1, 1}, {1, 1, 1, 1}};
    // Starts one cell west and north of the patch, because those neighbours also have a say in the
    // points along the patch's edge.
    for (int32_t a = -1; a <= 3; ++a)
        for (int32_t b = -1; b <= 3; ++b)
        {
            const int32_t cx = firstCellX + a;
            const int32_t cy = firstCellY + b;
            bool floor = maze->GetLevel(cx, cy) == 0;
            int32_t value = 15;
            bool seen = false;
            // Samples sixteen fog points in steps of four, from one cell before this one to two
            // after: cell 5 asks at 16, 20, 24 and 28 on each axis. One explored point is enough,
            // and without a fog map the first sample already counts as seen.
            for (int32_t u = 0; u < 4 && !seen; ++u)
                for (int32_t v = 0; v < 4 && !seen; ++v)
                    seen = !input.fog || input.fog->IsExplored(4 * cx - 4 + 4 * u, 4 * cy - 4 + 4 * v);
            if (!seen)
            {
                // Treating the cell as floor keeps the 0 from being replaced by a corner mask
                // below, so an unexplored cell does not give away its walls.
                value = 0;
                floor = true;
            }
            for (const CornerStep& step : steps)
            {
                const int32_t pa = a + step.da;
                const int32_t pb = b + step.db;
                // The first cell to give a point something other than 15 settles it. A seen floor
                // cell writes 15 and leaves the point open, so a later unexplored neighbour can
                // still set it to 0; once that is done, no following cell changes it.
                bool& lock = locked[pa + 1][pb + 1];
                if (lock)
                    continue;
                if (!floor)
                    value = MazeCornerMask(*maze, cx, cy, step.dx, step.dz);
                // Points at 4 belong to the next patch, which works them out as its own 0. Here
                // they only have a lock, and the tile table has no room for them.
                if (pa <= 3 && pb <= 3)
                    tiles[pa + 1][pb + 1] = value;
                lock = value != 15;
            }
        }

    // Compared before the lock, so a frame in which nothing was explored leaves the map buffer
    // alone.
    bool differs = false;
    for (int32_t o = 0; o <= kCells && !differs; ++o)
        for (int32_t n = 0; n <= kCells && !differs; ++n)
            differs = tiles[o][n] != mapTiles[static_cast<size_t>(o)][static_cast<size_t>(n)];
    if (!differs)
        return;
    uint8_t* data = nullptr;
    // When the lock fails mapTiles keeps the old tiles, so the difference is found again at the
    // next update and the write is repeated.
    if (!mapVertices || Failed(mapVertices->Lock(0, 0, &data, LockFlag::kNone)) || !data)
        return;
    auto* vertices = reinterpret_cast<MapVertex*>(data);
    for (int32_t o = 0; o <= kCells; ++o)
        for (int32_t n = 0; n <= kCells; ++n)
        {
            int32_t& stored = mapTiles[static_cast<size_t>(o)][static_cast<size_t>(n)];
            if (tiles[o][n] == stored)
                continue;
            // Index o stands for corner point o - 1. The points at -1 have no quad in this patch,
            // so for them nothing is written, but they are remembered all the same; otherwise they
            // would count as a difference on every update.
            SetMapQuadTile(vertices, o - 1, n - 1, tiles[o][n]);
            stored = tiles[o][n];
        }
    mapVertices->Unlock();
}

// Each frame starts again from waterBase, not from the vertices shown last, so the waves cannot
// drift or build up. The height depends only on base position and phase, so vertices with the same
// base position move together.
void MeshPatch::AnimateWater(GraphicsDevice*, float phase)
{
    if (waterVertexCount == 0 || !waterVertices)
        return;
    uint8_t* data = nullptr;
    if (Failed(waterVertices->Lock(0, 0, &data, LockFlag::kNone)) || !data)
        return;
    auto* vertices = reinterpret_cast<Vertex36*>(data);
    // Takes the smaller of the two counts, so neither the buffer nor the base list is read past
    // its end.
    const size_t count = std::min<size_t>(waterVertexCount, waterBase.size());
    for (size_t k = 0; k < count; ++k)
    {
        const Vec3& b = waterBase[k];
        // The factor 1.5 sets the wave length and the phase moves it. The sine runs along x and
        // the cosine along z, each between -1 and 1, so the surface stays within 2 of its resting
        // height.
        const float sx = 1.5f * b.x + phase;
        const float sz = 1.5f * b.z + phase;
        vertices[k].position = {b.x, b.y + std::sin(sx) + std::cos(sz), b.z};
        // The constant 4 upward keeps the vector from ever being zero, so it can be normalized at
        // any phase.
        vertices[k].normal = Vec3Normalize(
            {std::sin(sx - 1.5f) - std::sin(sx + 1.5f), 4.0f, std::cos(sz + 1.5f) - std::cos(sz - 1.5f)});
    }
    waterVertices->Unlock();
}

void MeshPatch::DrawGround(uint32_t tile, GraphicsDevice* device, const Matrix& view) const
{
    if (tile >= groundTileCount)
        return;
    DrawIndexed(device, view, kVertex36Format, groundVertices[tile].Get(), sizeof(Vertex36),
                groundIndices[tile].Get(), groundVertexCounts[tile], groundIndexCounts[tile]);
}

void MeshPatch::DrawRaised(GraphicsDevice* device, const Matrix& view) const
{
    DrawIndexed(device, view, kVertex36Format, raisedVertices.Get(), sizeof(Vertex36), raisedIndices.Get(),
                raisedVertexCount, raisedIndexCount);
}

void MeshPatch::DrawWallSet(uint32_t wallSet, GraphicsDevice* device, const Matrix& view) const
{
    if (wallSet >= wallSetCount)
        return;
    // All wall sets share one vertex buffer, so the vertex count is that of the whole patch while
    // the index buffer and its count pick the set.
    DrawIndexed(device, view, kVertex36Format, wallVertices.Get(), sizeof(Vertex36),
                wallIndices[wallSet].Get(), wallVertexCount, wallIndexCounts[wallSet]);
}

void MeshPatch::DrawFog(GraphicsDevice* device, const Matrix& view) const
{
    if (fogIndexCount == 0 || fogClear || !device)
        return;
    // A sheet that is dark everywhere needs no blending.
    if (fogOpaque)
        SetState(device, RenderState::AlphaBlendEnable, kOff);
    // Until the first sort the index buffer holds every quad as it was built, so the full count
    // applies; afterwards only the leading fogShadedIndexCount indices are current and those
    // behind them are leftovers.
    DrawIndexed(device, view, kVertex36Format, fogVertices.Get(), sizeof(Vertex36), fogIndices.Get(),
                fogVertexCount, fogQuadsSorted ? fogShadedIndexCount : fogIndexCount);
    // RenderFog turns blending on once for all patches, so it has to be on again before the next
    // one draws.
    if (fogOpaque)
        SetState(device, RenderState::AlphaBlendEnable, kOn);
}

// Must lay no more than DrawFog will cover: depth laid where no opaque fog follows would leave a
// hole in the picture. It therefore uses the separate opaque list once the fog was sorted, and
// before that the full list only if every point is at 255.
void MeshPatch::DrawFogDepth(GraphicsDevice* device, const Matrix& view) const
{
    if (fogClear || !device)
        return;
    if (fogQuadsSorted)
    {
        DrawIndexed(device, view, kVertex36Format, fogVertices.Get(), sizeof(Vertex36),
                    fogOpaqueIndices.Get(), fogVertexCount, fogOpaqueIndexCount);
        return;
    }
    // Never changed since it was built, the sheet is dark all over, every quad in its first indices.
    for (uint32_t i = 0; i <= fogColumns; ++i)
        for (uint32_t j = 0; j <= fogRows; ++j)
            if (fogAlpha[i][j] != 255)
                return;
    DrawIndexed(device, view, kVertex36Format, fogVertices.Get(), sizeof(Vertex36), fogIndices.Get(),
                fogVertexCount, fogIndexCount);
}

// Gives the same answer as the black test in SortFogQuads, border points included. It asks the
// list of drawn quads, not the opaque buffer, so a patch can be left out even when that buffer
// could not be made.
bool MeshPatch::DrawsFogQuadOpaque(const DungeonMeshInput& input, uint32_t x, uint32_t y) const
{
    // Until the fog first changes, its indices hold every quad as they were built.
    if (fogClear || x >= fogColumns || y >= fogRows ||
        (fogQuadsSorted && !fogShadedQuads.test(y * fogColumns + x)))
        return false;
    const int32_t mazeWidth = input.maze ? input.maze->width : 0;
    const int32_t mazeHeight = input.maze ? input.maze->height : 0;
    for (const uint32_t i : {x, x + 1})
        for (const uint32_t j : {y, y + 1})
        {
            const int32_t gx = 4 * firstCellX + static_cast<int32_t>(i);
            const int32_t gy = 4 * firstCellY + static_cast<int32_t>(j);
            const bool inside = gx > 0 && gx < 4 * mazeWidth && gy > 0 && gy < 4 * mazeHeight;
            if (inside && fogAlpha[i][j] != 255)
                return false;
        }
    return true;
}

void MeshPatch::DrawMap(GraphicsDevice* device, const Matrix& view) const
{
    DrawIndexed(device, view, kMapVertexFormat, mapVertices.Get(), sizeof(MapVertex), mapIndices.Get(),
                mapVertexCount, mapIndexCount);
}

void MeshPatch::DrawWater(GraphicsDevice* device, const Matrix& view) const
{
    DrawIndexed(device, view, kVertex36Format, waterVertices.Get(), sizeof(Vertex36), waterIndices.Get(),
                waterVertexCount, waterIndexCount);
}

// Only stores the time step and advances the waves. Render later fades the fog by the stored
// frameTime, so this comes before Render in a frame.
void DungeonMesh::Update(float dt)
{
    frameTime = dt;
    // Two radians a second, so the waves repeat about every 3.14 seconds.
    wavePhase += 2.0f * dt;
    // Subtracting a turn at a time would never end once a huge or infinite step left the phase where a
    // turn no longer changes the float.
    if (!std::isfinite(wavePhase))
        wavePhase = 0.0f;
    else if (wavePhase > kTwoPi)
        wavePhase = std::fmod(wavePhase, kTwoPi);
}

void DungeonMesh::CollectVisiblePatches(const Camera* camera)
{
    // Without a camera the list and its flags stay as the last camera left them, and the passes go
    // on drawing those patches.
    if (!camera)
        return;
    // Cleared through the old list before it is emptied. The flags are only ever set on listed
    // patches, so this reaches each patch that may drop out of view without walking the whole
    // grid.
    for (MeshPatch* patch : visiblePatches)
        patch->inView = patch->hiddenByFog = false;
    visiblePatches.clear();
    if (patchTree && patchTree->Root())
        CollectPatches(*patchTree->Root(), *camera, true, visiblePatches);
    for (MeshPatch* patch : visiblePatches)
        patch->inView = true;
}

// Patches may sit in any node, so the node's own items are looked at before the descent. Each
// patch is tested against the frustum planes, the children only against the frustum's box in x and
// z, which is cheaper and lets whole branches drop out. The test flag reaches no further than this
// node, as children are always entered with it on.
void DungeonMesh::CollectPatches(const QuadtreeNode& node, const Camera& camera, bool test,
                                 std::vector<MeshPatch*>& out) const
{
    const int32_t rows = PatchRows();
    for (const uint32_t number : node.itemNumbers)
    {
        // Undoes the numbering column * rows + row: with 8 rows, number 19 is column 2, row 3. The
        // check on rows keeps an empty grid from dividing by zero.
        MeshPatch* patch =
            rows > 0 ? Patch(static_cast<int32_t>(number) / rows, static_cast<int32_t>(number) % rows)
                     : nullptr;
        if (!patch)
            continue;
        // A patch that is only partly inside is kept, since nothing but Outside rules it out.
        if (!test || BoxInFrustum(camera.frustum.planes, patch->boxCorners) != FrustumResult::Outside)
            out.push_back(patch);
    }
    if (!node.split)
        return;
    for (const auto& child : node.children)
        if (child && (!test || BoxesOverlapXZ(child->boxMinimum, child->boxMaximum, camera.frustum.boxMinimum,
                                              camera.frustum.boxMaximum)))
            CollectPatches(*child, camera, true, out);
}

// The order matters: visibility first, because the updates and draws walk that list; then fog, map
// and water; then the marking, which reads this frame's fog; then the fog's depth, which has to be
// there before the first ground layer is drawn. The later passes reuse the list and the marks made
// here.
void DungeonMesh::Render(const DungeonMeshInput& input, GraphicsDevice* device, SceneLighting* lighting,
                         const Matrix& view, const Camera* camera, bool fogFollows)
{
    if (!device)
        return;
    if (settings && settings->GetInt(IntSetting::AlphaWrite) != 0)
        SetState(device, RenderState::AlphaTestEnable, kOff);
    if (lighting)
        lighting->Apply(device, MatrixIdentity());
    CollectVisiblePatches(camera);
    device->SetVertexFormat(kMapVertexFormat);
    device->SetMaterial(lightMaterial);

    // Only patches in view are updated. One that was out of view keeps its old fog level and goes
    // on fading from there when it is seen again.
    for (MeshPatch* patch : visiblePatches)
    {
        patch->UpdateFog(input, device, frameTime);
        patch->UpdateMap(input);
    }
    if (style.hasWater)
        for (MeshPatch* patch : visiblePatches)
            patch->AnimateWater(device, wavePhase);

    // Called even when no fog pass follows, since it also takes back the marks of an earlier
    // frame; a mark left standing would leave a hole.
    MarkHiddenByFog(input, view, camera, fogFollows);
    if (fogFollows)
        LayFogDepth(device, view);

    // A missing material leaves the texture of the draw before in place.
    const auto bindTexture = [&](const Material* material)
    {
        if (material)
            device->SetTexture(0, material->GetTexture());
    };
    const auto groundMaterial = [&](int32_t t) -> const Material* {
        return t >= 0 && t < style.GroundTileCount() ? style.groundMaterials[static_cast<size_t>(t)]
                                                     : nullptr;
    };
    const int32_t wallSets = style.WallSetCount();
    // Layer 0 is drawn opaque and lays the depth, and each higher layer is blended over it. The
    // wall sets come right after the ground layer named in wallTileLevels: a set at level 1 is
    // drawn after layer 1 and before layer 2.
    for (int32_t t = 0; t < style.GroundTileCount(); ++t)
    {
        if (t == 0)
        {
            SetState(device, RenderState::ZBias, 0);
            SetState(device, RenderState::ZWriteEnable, kOn);
            SetState(device, RenderState::ZEnable, ZBufferType::kTrue);
            SetState(device, RenderState::AlphaBlendEnable, kOff);
            SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
            SetBlend(device, Blend::One, Blend::Zero);
        }
        else
        {
            // The atlas alpha lays this layer over the ones below it.
            SetState(device, RenderState::ZBias, 5);
            // A blended layer leaves the depth as it is, so the transparent parts of its tiles
            // hide nothing that is drawn later.
            SetState(device, RenderState::ZWriteEnable, kOff);
            SetState(device, RenderState::AlphaBlendEnable, kOn);
            SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kTexture);
            SetBlend(device, Blend::SrcAlpha, Blend::InvSrcAlpha);
        }
        bindTexture(groundMaterial(t));
        for (MeshPatch* patch : visiblePatches)
            if (!patch->hiddenByFog)
                patch->DrawGround(static_cast<uint32_t>(t), device, view);
        if (t == 0)
        {
            // The raised layer is drawn along with layer 0 to share its opaque, depth-writing
            // states, and takes the texture of the style's ceiling tile.
            bindTexture(groundMaterial(style.ceilingTile));
            for (MeshPatch* patch : visiblePatches)
                if (!patch->hiddenByFog)
                    patch->DrawRaised(device, view);
        }
        for (int32_t w = 0; w < wallSets; ++w)
        {
            // Between the 0 of ground layer 0 and the 5 of the blended layers, so that where
            // surfaces lie at the same depth the walls win over the first and the blended layers
            // over the walls.
            SetState(device, RenderState::ZBias, 4);
            const size_t ws = static_cast<size_t>(w);
            // A set without an entry in wallTileLevels, or with a level that is no ground layer,
            // is not drawn by this pass.
            if (ws < style.wallTileLevels.size() && style.wallTileLevels[ws] == t)
            {
                // Walls are opaque and need depth writes, but after a higher ground layer blending
                // is on and writes are off, so all of it is set again for each set. The next
                // ground layer sets its own states in turn.
                SetState(device, RenderState::AlphaBlendEnable, kOff);
                SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
                SetBlend(device, Blend::One, Blend::Zero);
                SetState(device, RenderState::ZWriteEnable, kOn);
                SetState(device, RenderState::ZEnable, ZBufferType::kTrue);
                bindTexture(ws < style.wallTextures.size() ? style.wallTextures[ws] : nullptr);
                for (MeshPatch* patch : visiblePatches)
                    if (!patch->hiddenByFog)
                        patch->DrawWallSet(static_cast<uint32_t>(w), device, view);
            }
            SetState(device, RenderState::ZBias, 5);
        }
    }

    SetState(device, RenderState::ZWriteEnable, kOn);
    SetState(device, RenderState::AlphaBlendEnable, kOff);
    SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    SetBlend(device, Blend::One, Blend::Zero);
    SetState(device, RenderState::ZBias, 0);
}

// Quads are numbered over the whole maze, 16 to a patch side. The search ends at the first quad
// that is neither opaque nor off the picture, and a range reaching past the sheet fails at once
// because no fog lies there.
bool DungeonMesh::FogCoversQuads(const DungeonMeshInput& input, const Camera& camera, int32_t x0, int32_t y0,
                                 int32_t x1, int32_t y1)
{
    const int32_t columns = PatchColumns();
    const int32_t rows = PatchRows();
    constexpr int32_t kQuads = 4 * MeshPatch::kCells;
    // The last patch column and row reach a quad further.
    if (x0 < 0 || y0 < 0 || x1 > kQuads * columns || y1 > kQuads * rows)
        return false;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y)
        {
            // With 8 columns, quad 128 would fall in patch 8; it is given to patch 7 as its local
            // quad 16. DrawsFogQuadOpaque then refuses it if that patch's sheet has only 16
            // columns.
            const int32_t i = std::min(x / kQuads, columns - 1);
            const int32_t j = std::min(y / kQuads, rows - 1);
            const MeshPatch* patch = Patch(i, j);
            if (!patch)
                return false;
            // A patch out of view draws no fog, but then its sheet is off the picture too, and so is
            // whatever would be seen through it.
            if (!patch->inView)
            {
                // The table is sized and reset by MarkHiddenByFog, so this may only be reached
                // through it.
                int8_t& known = sheetOutOfView[static_cast<size_t>(i * rows + j)];
                if (known < 0)
                    known = SheetOutOfView(*patch, camera) ? 1 : 0;
                if (known == 0)
                    return false;
                continue;
            }
            if (!patch->DrawsFogQuadOpaque(input, static_cast<uint32_t>(x - kQuads * i),
                                           static_cast<uint32_t>(y - kQuads * j)))
                return false;
        }
    return true;
}

bool DungeonMesh::SheetOutOfView(const MeshPatch& patch, const Camera& camera) const
{
    // The sheet's grid from the patch's corner, each point moved sideways by at most fogShift.
    const float spacing = tileWidth * 0.25f;
    // Rows run toward smaller z, so the far row gives the low corner. With tiles 40 wide the
    // spacing is 10, and 16 rows reach 160 below the origin's z before the shift is added.
    const Vec3 low{patch.origin.x - fogShift, patch.fogLow,
                   patch.origin.z - static_cast<float>(patch.fogRows) * spacing - fogShift};
    const Vec3 high{patch.origin.x + static_cast<float>(patch.fogColumns) * spacing + fogShift, patch.fogHigh,
                    patch.origin.z + fogShift};
    Vec3 corners[8];
    ::ComputeBoxCorners(low, high, corners);
    return BoxInFrustum(camera.frustum.planes, corners) == FrustumResult::Outside;
}

void DungeonMesh::MarkHiddenByFog(const DungeonMeshInput& input, const Matrix& view, const Camera* camera,
                                  bool fogFollows)
{
    // Done before any of the early returns, so that when the test cannot be made every patch is
    // drawn.
    for (MeshPatch* patch : visiblePatches)
        patch->hiddenByFog = false;
    const float spacing = tileWidth * 0.25f;
    // A sheet drawn askew by more than half a quad could fold: nothing is left out then.
    if (!fogFollows || !camera || !(spacing > 0.0f) || !(fogShift < 0.5f * spacing))
        return;
    sheetOutOfView.assign(static_cast<size_t>(PatchColumns()) * static_cast<size_t>(PatchRows()), -1);
    // The last row of the inverted view matrix holds the eye's position in the world. The view
    // must therefore be the one the frame is drawn with.
    const Matrix toWorld = MatrixInverse(view);
    const Vec3 eye{toWorld.m[3][0], toWorld.m[3][1], toWorld.m[3][2]};
    // Seen from below, or from within the sheet's height, the lines of sight do not cross it downward.
    if (!(eye.y > fogHighest + 1.0f))
        return;
    // A point found within a quad of the grid may lie in its neighbour once the sheet's points are moved.
    const int32_t margin = 2;
    for (MeshPatch* patch : visiblePatches)
    {
        Vec3 corners[8];
        ::ComputeBoxCorners(patch->drawnMin, patch->drawnMax, corners);
        float minX = 0.0f;
        float maxX = 0.0f;
        float minZ = 0.0f;
        float maxZ = 0.0f;
        bool first = true;
        bool below = true;
        // The line of sight through each corner meets the sheet's heights between these points; the box
        // seen from the eye falls within their hull.
        for (const Vec3& p : corners)
        {
            // A corner less than 1 below the eye gives up on the patch. For the others the divisor
            // below is greater than 1, so the division can neither blow up nor turn the line of
            // sight upward.
            if (!(p.y < eye.y - 1.0f))
            {
                below = false;
                break;
            }
            for (const float h : {fogLowest, fogHighest})
            {
                // With the eye at 100, a corner at 0 and the sheet at 20, t is 0.8. A corner above
                // the sheet, at 40, gives 1.33, a point beyond the corner; that still counts,
                // because the fog pass draws without the depth test and covers what stands in
                // front of the sheet.
                const float t = (eye.y - h) / (eye.y - p.y);
                const float x = eye.x + t * (p.x - eye.x);
                const float z = eye.z + t * (p.z - eye.z);
                minX = first ? x : std::min(minX, x);
                maxX = first ? x : std::max(maxX, x);
                minZ = first ? z : std::min(minZ, z);
                maxZ = first ? z : std::max(maxZ, z);
                first = false;
            }
        }
        if (!below || !std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minZ) ||
            !std::isfinite(maxZ))
            continue;
        // Sheet point (gx, gy) lies at x = gx s, z = -gy s before it is moved.
        const float limit = 1.0e6f;
        // Lines of sight that are nearly level can meet the sheet extremely far out. Such a patch
        // is simply drawn, before the numbers are turned into integers and walked quad by quad.
        if (std::fabs(minX) > limit || std::fabs(maxX) > limit || std::fabs(minZ) > limit ||
            std::fabs(maxZ) > limit)
            continue;
        // With a spacing of 10, x from 37 to 62 covers quads 3 to 6 and, with the margin, 1 to 8.
        // Since z runs against the rows, the largest z gives the first row: z from -62 to -37 also
        // becomes rows 1 to 8.
        const auto x0 = static_cast<int32_t>(std::floor(minX / spacing)) - margin;
        const auto x1 = static_cast<int32_t>(std::floor(maxX / spacing)) + margin;
        const auto y0 = static_cast<int32_t>(std::floor(-maxZ / spacing)) - margin;
        const auto y1 = static_cast<int32_t>(std::floor(-minZ / spacing)) + margin;
        // Near the maze's rim the margin can push the range below 0 or past the last quad.
        // FogCoversQuads then answers no and the patch is drawn.
        patch->hiddenByFog = FogCoversQuads(input, *camera, x0, y0, x1, y1);
    }
}

// Saves shading under black fog without changing the picture: later draws fail the depth test
// there, and RenderFog, which ignores depth, still paints those places. If the viewport cannot be
// read nothing is laid, which costs time but no correctness.
void DungeonMesh::LayFogDepth(GraphicsDevice* device, const Matrix& view)
{
    // The nearest depth there is, so that every later draw that tests the depth fails under these quads.
    DeviceViewport viewport;
    if (Failed(device->GetViewport(viewport)))
        return;
    DeviceViewport nearest = viewport;
    // With both ends of the depth range at 0, every quad lands at depth 0 whatever its distance,
    // while its place on the screen stays that of the real fog quad.
    nearest.minZ = 0.0f;
    nearest.maxZ = 0.0f;
    // Read back because Render does not set these three itself and they must survive this step.
    // The depth test, depth writes and blending stay as set below, and Render sets them for ground
    // layer 0 right afterwards.
    uint32_t depthFunc = 0;
    uint32_t colourWrites = 0;
    uint32_t lighting = 0;
    device->GetRenderState(RenderState::ZFunc, depthFunc);
    device->GetRenderState(RenderState::ColorWriteEnable, colourWrites);
    device->GetRenderState(RenderState::Lighting, lighting);
    device->SetViewport(nearest);
    SetState(device, RenderState::ZEnable, ZBufferType::kTrue);
    SetState(device, RenderState::ZWriteEnable, kOn);
    SetState(device, RenderState::ZFunc, CompareValue(CompareFunc::Always));
    // Only depth is wanted; with colour writes on, the untextured quads would be painted into the
    // picture.
    SetState(device, RenderState::ColorWriteEnable, 0);
    SetState(device, RenderState::AlphaBlendEnable, kOff);
    SetState(device, RenderState::Lighting, kOff);
    device->SetTexture(0, nullptr);
    for (MeshPatch* patch : visiblePatches)
        patch->DrawFogDepth(device, view);
    SetState(device, RenderState::Lighting, lighting);
    SetState(device, RenderState::ColorWriteEnable, colourWrites);
    SetState(device, RenderState::ZFunc, depthFunc);
    device->SetViewport(viewport);
}

// Draws the solid surfaces a second time with a projected texture: ground layer 0 with the first,
// the raised layer and all walls with the second. It uses the visible list and the fog marks of
// the last Render, so it has to follow that in the frame.
void DungeonMesh::RenderProjected(GraphicsDevice* device, const Matrix& view, const Matrix& projectorView,
                                  Material* first, Material* second, bool orthographic)
{
    if (!device)
        return;
    // A device without this capability gets the orthographic form, whatever the caller asked for.
    if (!HasCap(resources, Cap::ProjectedShadows))
        orthographic = true;
    const bool wide = !settings || settings->GetInt(IntSetting::ShadowDetail) == 0;
    BeginProjectedLight(device, ProjectedTexture(first), view, projectorView, clipToTexture, orthographic,
                        wide);
    for (MeshPatch* patch : visiblePatches)
        if (!patch->hiddenByFog)
            patch->DrawGround(0, device, view);
    device->SetTexture(0, ProjectedTexture(second));
    for (MeshPatch* patch : visiblePatches)
        if (!patch->hiddenByFog)
            patch->DrawRaised(device, view);
    // One more than the 4 the main pass gives the walls, so this second drawing of the same
    // triangles comes out in front of the first.
    SetState(device, RenderState::ZBias, 5);
    for (int32_t w = 0; w < style.WallSetCount(); ++w)
        for (MeshPatch* patch : visiblePatches)
            if (!patch->hiddenByFog)
                patch->DrawWallSet(static_cast<uint32_t>(w), device, view);
    EndProjectedLight(device);
}

// Lays depth for ground layer 0 and the wall sets only. It pays no heed to hiddenByFog, so every
// visible patch takes part.
void DungeonMesh::RenderDepth(GraphicsDevice* device, const Matrix& view)
{
    if (!device)
        return;
    // Blending ZERO, ONE keeps the colour buffer as it is while the depth is written.
    SetState(device, RenderState::AlphaBlendEnable, kOn);
    SetState(device, RenderState::ZWriteEnable, kOn);
    SetState(device, RenderState::ZBias, 0);
    SetState(device, RenderState::Lighting, kOff);
    SetBlend(device, Blend::Zero, Blend::One);
    // The colour is multiplied by zero in the blend anyway, so the stage just passes the vertex
    // colour on and needs no texture. Modulation with the texture is put back after the draws.
    SetStage0(device, TextureStageState::ColorArg1, TextureArg::kDiffuse);
    SetStage0(device, TextureStageState::ColorArg2, TextureArg::kCurrent);
    SetStage0(device, TextureStageState::ColorOp, OpValue(TextureOp::SelectArg1));

    for (MeshPatch* patch : visiblePatches)
        patch->DrawGround(0, device, view);
    for (int32_t w = 0; w < style.WallSetCount(); ++w)
        for (MeshPatch* patch : visiblePatches)
            patch->DrawWallSet(static_cast<uint32_t>(w), device, view);

    SetStage0(device, TextureStageState::ColorOp, OpValue(TextureOp::Modulate));
    SetStage0(device, TextureStageState::ColorArg1, TextureArg::kTexture);
    SetStage0(device, TextureStageState::ColorArg2, TextureArg::kCurrent);
    SetState(device, RenderState::ZWriteEnable, kOn);
    SetState(device, RenderState::AlphaBlendEnable, kOff);
    SetBlend(device, Blend::One, Blend::Zero);
}

// Draws the same geometry twice with the same texture, first blended by its alpha and then added
// with another offset, so two patterns slide over each other. The vertices are those AnimateWater
// left during Render.
void DungeonMesh::RenderWater(GraphicsDevice* device, SceneLighting* lighting, const Matrix& view)
{
    if (!device || !style.hasWater)
        return;
    const Material* water = FromId<Material>(waterMaterial);
    DeviceTexture* waterTexture = water ? water->GetSecondTexture() : nullptr;
    device->SetVertexFormat(kMapVertexFormat);
    if (lighting)
        lighting->Apply(device, MatrixIdentity());
    device->SetMaterial(lightMaterial);

    // The water is tested against the dungeon's depth but writes none, so its first layer cannot
    // block the second or anything drawn after it.
    SetState(device, RenderState::ZWriteEnable, kOff);
    SetState(device, RenderState::AlphaBlendEnable, kOn);
    SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kTexture);
    SetStage0(device, TextureStageState::ColorArg1, TextureArg::kTexture);
    SetStage0(device, TextureStageState::ColorArg2, TextureArg::kCurrent);
    SetBlend(device, Blend::SrcAlpha, Blend::InvSrcAlpha);
    SetState(device, RenderState::ZEnable, ZBufferType::kTrue);
    device->SetTexture(0, waterTexture);
    if (water)
        water->ApplyStageTransform(device, 0);
    for (MeshPatch* patch : visiblePatches)
        if (!patch->hiddenByFog)
            patch->DrawWater(device, view);
    // Ends the first layer's texture transform before the second one sets its own on the same
    // stage.
    DisableTextureTransform(device, 0);

    // The same texture again, added on top with its other drift.
    SetBlend(device, Blend::One, Blend::One);
    SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    // Doubling makes up for multiplying by the vertex colour: texture 0.4 times colour 0.5 gives
    // 0.4 with it and 0.2 without. A device that lacks it shows a weaker second layer.
    SetStage0(device, TextureStageState::ColorOp,
              OpValue(HasCap(resources, Cap::Modulate2x) ? TextureOp::Modulate2x : TextureOp::Modulate));
    // The second drift on stage 0: two-coordinate transforms translate by the third row.
    SetStage0(device, TextureStageState::TextureTransformFlags, TextureTransform::kCount2);
    // Stays the identity without a material, so the second layer then lies exactly on the
    // coordinates of the vertices.
    Matrix drift = MatrixIdentity();
    if (water)
    {
        drift.m[2][0] = water->stages[1].offsetU;
        drift.m[2][1] = water->stages[1].offsetV;
    }
    device->SetTransform(TransformType::Texture0, drift);
    device->SetTexture(0, waterTexture);
    for (MeshPatch* patch : visiblePatches)
        if (!patch->hiddenByFog)
            patch->DrawWater(device, view);

    SetStage0(device, TextureStageState::TextureTransformFlags, TextureTransform::kDisable);
    SetState(device, RenderState::ZWriteEnable, kOn);
    SetState(device, RenderState::AlphaBlendEnable, kOff);
    SetBlend(device, Blend::One, Blend::Zero);
    // Put back because the doubled operation would brighten whatever is drawn next on this stage.
    SetStage0(device, TextureStageState::ColorOp, OpValue(TextureOp::Modulate));
}

void DungeonMesh::RenderFog(GraphicsDevice* device, const Matrix& view)
{
    if (!device)
        return;
    // Without the depth test the sheet covers everything drawn before it wherever it is not clear.
    BeginOverlay(device, TextureArg::kDiffuse);
    if (const Material* fog = FromId<Material>(fogMaterial); fog && fog->hasTexture)
        device->SetTexture(0, fog->GetTexture());
    // Patches marked hiddenByFog are drawn here as well: they were left out of the other passes
    // only because this sheet covers their place.
    for (MeshPatch* patch : visiblePatches)
        patch->DrawFog(device, view);

    SetState(device, RenderState::Lighting, kOn);
    SetState(device, RenderState::AlphaBlendEnable, kOff);
    SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    SetBlend(device, Blend::One, Blend::Zero);
    SetState(device, RenderState::ZWriteEnable, kOn);
    SetState(device, RenderState::ZEnable, ZBufferType::kTrue);
}

void DungeonMesh::RenderMap(GraphicsDevice* device, const Matrix& view)
{
    if (!device)
        return;
    // The map takes its alpha from the atlas texture, where the fog takes it from its vertices, so
    // here the tile decides which parts of a quad show.
    BeginOverlay(device, TextureArg::kTexture);
    const Material* map = FromId<Material>(mapMaterial);
    device->SetTexture(0, map ? map->GetTexture() : nullptr);
    for (MeshPatch* patch : visiblePatches)
        patch->DrawMap(device, view);
}

// Goes over every patch, in view or not. Render updates visible patches alone, so after a sudden
// change of the fog the others would otherwise show their old state and fade when they are first
// seen.
void DungeonMesh::RefreshOverlays(const DungeonMeshInput& input, GraphicsDevice* device)
{
    for (const auto& column : patches)
        for (const auto& patch : column)
        {
            // With a step of 1000 seconds the remaining share, 0.01 to the power of 1000, is too
            // small for a float and becomes 0, so each level lands exactly on its target in one
            // call.
            patch->UpdateFog(input, device, 1000.0f);
            patch->UpdateMap(input);
        }
}
