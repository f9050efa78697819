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
#include "world/dungeon/ProjectedLight.h"
#include "world/level/Level.h"
#include "world/maze/Maze.h"
#include "world/style/LevelStyle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using draw_states::BlendValue;
using draw_states::OpValue;
using draw_states::SetBlend;

namespace
{
// The float the wave clock wraps at.
constexpr float kTwoPi = 6.2831855f;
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

bool HasCap(const RefManager* resources, int cap)
{
    const HardwareInfo* hardware = resources ? resources->GetHardware() : nullptr;
    return hardware && hardware->HasCap(cap);
}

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
    return inside ? kFogRgb | (static_cast<uint32_t>(alpha) << 24) : kFogBorder;
}
} // namespace

void MeshPatch::UpdateFog(Level& level, GraphicsDevice*, float dt)
{
    const float k = std::pow(0.01f, dt);
    bool changed = false;
    for (uint32_t i = 0; i <= fogColumns; ++i)
        for (uint32_t j = 0; j <= fogRows; ++j)
        {
            const int32_t gx = 4 * firstCellX + static_cast<int32_t>(i);
            const int32_t gy = 4 * firstCellY + static_cast<int32_t>(j);
            const float wanted = 255.0f * level.FogAt(gx, gy);
            const float target = static_cast<float>(std::clamp(static_cast<int32_t>(wanted), 0, 255));
            float& c = fogLevel[i][j];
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
    if (!changed)
        return;
    fogClear = true;
    fogOpaque = true;
    uint8_t* data = nullptr;
    if (!fogVertices || Failed(fogVertices->Lock(0, 0, &data, LockFlag::kNone)) || !data)
        return;
    auto* vertices = reinterpret_cast<Vertex36*>(data);
    const int32_t mazeWidth = level.maze ? level.maze->width : 0;
    const int32_t mazeHeight = level.maze ? level.maze->height : 0;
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
            const bool inside = gx > 0 && gx < 4 * mazeWidth && gy > 0 && gy < 4 * mazeHeight;
            vertices[(fogColumns + 1) * j + i].diffuse = FogVertexColour(alpha, inside);
        }
    fogVertices->Unlock();
    SortFogQuads(level);
}

void MeshPatch::SortFogQuads(const Level& level)
{
    if (fogClear || fogIndexCount != 6 * fogColumns * fogRows || !fogIndices)
        return;
    const int32_t mazeWidth = level.maze ? level.maze->width : 0;
    const int32_t mazeHeight = level.maze ? level.maze->height : 0;
    // A point outside the maze carries the opaque border colour whatever its fog level.
    const auto dark = [&](uint32_t i, uint32_t j)
    {
        const int32_t gx = 4 * firstCellX + static_cast<int32_t>(i);
        const int32_t gy = 4 * firstCellY + static_cast<int32_t>(j);
        const bool inside = gx > 0 && gx < 4 * mazeWidth && gy > 0 && gy < 4 * mazeHeight;
        return !inside || fogAlpha[i][j] != 0;
    };
    std::array<uint16_t, 6 * (kFogPoints - 1) * (kFogPoints - 1)> indices;
    FogQuadSet shaded;
    uint32_t count = 0;
    const auto across = static_cast<uint16_t>(fogColumns + 1);
    for (uint32_t y = 0; y < fogRows; ++y)
        for (uint32_t x = 0; x < fogColumns; ++x)
        {
            if (!dark(x, y) && !dark(x + 1, y) && !dark(x, y + 1) && !dark(x + 1, y + 1))
                continue;
            shaded.set(y * fogColumns + x);
            const auto a = static_cast<uint16_t>(across * y + x);
            for (const uint16_t k :
                 {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + across + 1), a,
                  static_cast<uint16_t>(a + across + 1), static_cast<uint16_t>(a + across)})
                indices[count++] = k;
        }
    // A fade that leaves the same quads dark sends nothing again.
    if (fogQuadsSorted && shaded == fogShadedQuads)
        return;
    if (count > 0)
    {
        const auto bytes = static_cast<uint32_t>(count * sizeof(uint16_t));
        uint8_t* data = nullptr;
        if (Failed(fogIndices->Lock(0, bytes, &data, LockFlag::kNone)) || !data)
            return;
        std::memcpy(data, indices.data(), bytes);
        fogIndices->Unlock();
    }
    fogShadedIndexCount = count;
    fogShadedQuads = shaded;
    fogQuadsSorted = true;
}

void MeshPatch::UpdateMap(Level& level)
{
    const Maze* maze = level.maze.get();
    if (!maze)
        return;
    // Corner points -1..4 for the locks, -1..3 for the tiles, both stored from index 1.
    bool locked[kCells + 2][kCells + 2] = {};
    int32_t tiles[kCells + 1][kCells + 1] = {};
    using Corner = int32_t (Level::*)(int32_t, int32_t) const;
    struct CornerStep
    {
        int32_t da;
        int32_t db;
        Corner mask;
    };
    const CornerStep steps[4] = {{0, 0, &Level::CornerMask0},
                                 {1, 0, &Level::CornerMask1},
                                 {0, 1, &Level::CornerMask2},
                                 {1, 1, &Level::CornerMask3}};
    for (int32_t a = -1; a <= 3; ++a)
        for (int32_t b = -1; b <= 3; ++b)
        {
            const int32_t cx = firstCellX + a;
            const int32_t cy = firstCellY + b;
            bool floor = maze->GetLevel(cx, cy) == 0;
            int32_t value = 15;
            bool seen = false;
            for (int32_t u = 0; u < 4 && !seen; ++u)
                for (int32_t v = 0; v < 4 && !seen; ++v)
                    seen = level.IsExplored(4 * cx - 4 + 4 * u, 4 * cy - 4 + 4 * v);
            if (!seen)
            {
                value = 0;
                floor = true;
            }
            for (const CornerStep& step : steps)
            {
                const int32_t pa = a + step.da;
                const int32_t pb = b + step.db;
                bool& lock = locked[pa + 1][pb + 1];
                if (lock)
                    continue;
                if (!floor)
                    value = (level.*step.mask)(cx, cy);
                if (pa <= 3 && pb <= 3)
                    tiles[pa + 1][pb + 1] = value;
                lock = value != 15;
            }
        }

    bool differs = false;
    for (int32_t o = 0; o <= kCells && !differs; ++o)
        for (int32_t n = 0; n <= kCells && !differs; ++n)
            differs = tiles[o][n] != mapTiles[static_cast<size_t>(o)][static_cast<size_t>(n)];
    if (!differs)
        return;
    uint8_t* data = nullptr;
    if (!mapVertices || Failed(mapVertices->Lock(0, 0, &data, LockFlag::kNone)) || !data)
        return;
    auto* vertices = reinterpret_cast<MapVertex*>(data);
    for (int32_t o = 0; o <= kCells; ++o)
        for (int32_t n = 0; n <= kCells; ++n)
        {
            int32_t& stored = mapTiles[static_cast<size_t>(o)][static_cast<size_t>(n)];
            if (tiles[o][n] == stored)
                continue;
            SetMapQuadTile(vertices, o - 1, n - 1, tiles[o][n]);
            stored = tiles[o][n];
        }
    mapVertices->Unlock();
}

void MeshPatch::AnimateWater(GraphicsDevice*, float phase)
{
    if (waterVertexCount == 0 || !waterVertices)
        return;
    uint8_t* data = nullptr;
    if (Failed(waterVertices->Lock(0, 0, &data, LockFlag::kNone)) || !data)
        return;
    auto* vertices = reinterpret_cast<Vertex36*>(data);
    const size_t count = std::min<size_t>(waterVertexCount, waterBase.size());
    for (size_t k = 0; k < count; ++k)
    {
        const Vec3& b = waterBase[k];
        const float sx = 1.5f * b.x + phase;
        const float sz = 1.5f * b.z + phase;
        vertices[k].position = {b.x, b.y + std::sin(sx) + std::cos(sz), b.z};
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
    DrawIndexed(device, view, kVertex36Format, fogVertices.Get(), sizeof(Vertex36), fogIndices.Get(),
                fogVertexCount, fogQuadsSorted ? fogShadedIndexCount : fogIndexCount);
    if (fogOpaque)
        SetState(device, RenderState::AlphaBlendEnable, kOn);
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

void DungeonMesh::Update(float dt)
{
    frameTime = dt;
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
    if (!camera)
        return;
    visiblePatches.clear();
    if (patchTree && patchTree->Root())
        CollectPatches(*patchTree->Root(), *camera, true, visiblePatches);
}

void DungeonMesh::CollectPatches(const QuadtreeNode& node, const Camera& camera, bool test,
                                 std::vector<MeshPatch*>& out) const
{
    const int32_t rows = PatchRows();
    for (const uint32_t number : node.itemNumbers)
    {
        MeshPatch* patch =
            rows > 0 ? Patch(static_cast<int32_t>(number) / rows, static_cast<int32_t>(number) % rows)
                     : nullptr;
        if (!patch)
            continue;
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

void DungeonMesh::Render(Level& level, GraphicsDevice* device, SceneLighting* lighting, const Matrix& view,
                         const Camera* camera)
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

    for (MeshPatch* patch : visiblePatches)
    {
        patch->UpdateFog(level, device, frameTime);
        patch->UpdateMap(level);
    }
    if (style.hasWater)
        for (MeshPatch* patch : visiblePatches)
            patch->AnimateWater(device, wavePhase);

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
            SetState(device, RenderState::ZWriteEnable, kOff);
            SetState(device, RenderState::AlphaBlendEnable, kOn);
            SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kTexture);
            SetBlend(device, Blend::SrcAlpha, Blend::InvSrcAlpha);
        }
        bindTexture(groundMaterial(t));
        for (MeshPatch* patch : visiblePatches)
            patch->DrawGround(static_cast<uint32_t>(t), device, view);
        if (t == 0)
        {
            bindTexture(groundMaterial(style.ceilingTile));
            for (MeshPatch* patch : visiblePatches)
                patch->DrawRaised(device, view);
        }
        for (int32_t w = 0; w < wallSets; ++w)
        {
            SetState(device, RenderState::ZBias, 4);
            const size_t ws = static_cast<size_t>(w);
            if (ws < style.wallTileLevels.size() && style.wallTileLevels[ws] == t)
            {
                SetState(device, RenderState::AlphaBlendEnable, kOff);
                SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
                SetBlend(device, Blend::One, Blend::Zero);
                SetState(device, RenderState::ZWriteEnable, kOn);
                SetState(device, RenderState::ZEnable, ZBufferType::kTrue);
                bindTexture(ws < style.wallTextures.size() ? style.wallTextures[ws] : nullptr);
                for (MeshPatch* patch : visiblePatches)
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

void DungeonMesh::RenderProjected(GraphicsDevice* device, const Matrix& view, const Matrix& projectorView,
                                  Material* first, Material* second, bool orthographic)
{
    if (!device)
        return;
    if (!HasCap(resources, Cap::ProjectedShadows))
        orthographic = true;
    const bool wide = !settings || settings->GetInt(IntSetting::ShadowDetail) == 0;
    BeginProjectedLight(device, ProjectedTexture(first), view, projectorView, clipToTexture, orthographic,
                        wide);
    for (MeshPatch* patch : visiblePatches)
        patch->DrawGround(0, device, view);
    device->SetTexture(0, ProjectedTexture(second));
    for (MeshPatch* patch : visiblePatches)
        patch->DrawRaised(device, view);
    SetState(device, RenderState::ZBias, 5);
    for (int32_t w = 0; w < style.WallSetCount(); ++w)
        for (MeshPatch* patch : visiblePatches)
            patch->DrawWallSet(static_cast<uint32_t>(w), device, view);
    EndProjectedLight(device);
}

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
        patch->DrawWater(device, view);
    DisableTextureTransform(device, 0);

    // The same texture again, added on top with its other drift.
    SetBlend(device, Blend::One, Blend::One);
    SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    SetStage0(device, TextureStageState::ColorOp,
              OpValue(HasCap(resources, Cap::Modulate2x) ? TextureOp::Modulate2x : TextureOp::Modulate));
    // The second drift on stage 0: two-coordinate transforms translate by the third row.
    SetStage0(device, TextureStageState::TextureTransformFlags, TextureTransform::kCount2);
    Matrix drift = MatrixIdentity();
    if (water)
    {
        drift.m[2][0] = water->stages[1].offsetU;
        drift.m[2][1] = water->stages[1].offsetV;
    }
    device->SetTransform(TransformType::Texture0, drift);
    device->SetTexture(0, waterTexture);
    for (MeshPatch* patch : visiblePatches)
        patch->DrawWater(device, view);

    SetStage0(device, TextureStageState::TextureTransformFlags, TextureTransform::kDisable);
    SetState(device, RenderState::ZWriteEnable, kOn);
    SetState(device, RenderState::AlphaBlendEnable, kOff);
    SetBlend(device, Blend::One, Blend::Zero);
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
    BeginOverlay(device, TextureArg::kTexture);
    const Material* map = FromId<Material>(mapMaterial);
    device->SetTexture(0, map ? map->GetTexture() : nullptr);
    for (MeshPatch* patch : visiblePatches)
        patch->DrawMap(device, view);
}

void DungeonMesh::RefreshOverlays(Level& level, GraphicsDevice* device)
{
    for (const auto& column : patches)
        for (const auto& patch : column)
        {
            patch->UpdateFog(level, device, 1000.0f);
            patch->UpdateMap(level);
        }
}
