/*
 * Collects one material's triangles out of a mesh's list into a shared index buffer and later
 * draws that range with the textures, blending and stage set-up the material asks for.
 * BuildIndices records the index and vertex range, PlaceSegments can overwrite it from an
 * optimised mesh's table, and the draw methods all go through DrawRange to submit it. BeginAndDraw
 * leaves blend, depth-write and texture-transform state changed on the device, so End has to
 * follow it before anything else is drawn. End works out again what to undo from the same material
 * flags and settings, so neither may change between the two calls.
 */
#include "engine/mesh/DrawSegment.h"

#include "app/CubeTexture.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/mesh/StageScroll.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
void SetStage(GraphicsDevice* device, std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    device->SetTextureStageState(stage, state, value);
}

void SetOp(GraphicsDevice* device, std::uint32_t stage, TextureOp op)
{
    SetStage(device, stage, TextureStageState::ColorOp, static_cast<std::uint32_t>(op));
}

void SetBlend(GraphicsDevice* device, RenderState state, Blend blend)
{
    device->SetRenderState(state, static_cast<std::uint32_t>(blend));
}

// The texture operation a setting names; settings outside the operation range fall back
// to the plain product so a hand-edited file cannot hand the device an invalid operation.
std::uint32_t OperationSetting(const Settings& settings, int id)
{
    const int value = settings.GetInt(id);
    // The comparison is signed, so a negative setting is caught here before the cast below could
    // turn it into a huge unsigned value. Both ends of the range are accepted.
    if (value < static_cast<int>(TextureOp::Disable) || value > static_cast<int>(TextureOp::Lerp))
        return static_cast<std::uint32_t>(TextureOp::Modulate);
    return static_cast<std::uint32_t>(value);
}
} // namespace

DrawSegment::DrawSegment(RefManager& cacheIn, const Settings& settingsIn)
    : cache(cacheIn), settings(settingsIn)
{
}

void DrawSegment::SetMaterial(Material* newMaterial)
{
    // Null leaves the current material and its reference in place; only ReleaseMaterial clears it.
    if (!newMaterial)
        return;
    cache.AddMaterialReference(newMaterial);
    material = newMaterial;
}

void DrawSegment::ReleaseMaterial()
{
    if (!material)
        return;
    cache.ReleaseTexture(IdOf(material));
    // Clearing the pointer makes a second call do nothing, so the one reference is not given back
    // twice.
    material = nullptr;
}

void DrawSegment::BuildIndices(IndexBuffer* indexBuffer, std::uint32_t& indexCount,
                               std::span<const SegmentTriangle> triangles, int materialIndexIn,
                               int renderClassIn, bool twoSided)
{
    materialIndex = materialIndexIn;
    renderClass = renderClassIn;
    startIndex = indexCount;
    // The minimum starts high and the maximum at zero so that the first matching triangle pulls
    // both to real vertex numbers. If none matches they stay crossed, which is harmless because
    // triangleCount is then 0 and DrawRange returns before subtracting them.
    minimumVertex = static_cast<std::uint32_t>(3 * triangles.size());
    maximumVertex = 0;
    triangleCount = 0;

    std::vector<std::uint16_t> indices;
    for (const SegmentTriangle& t : triangles)
    {
        if (static_cast<int>(t.material) != materialIndexIn)
            continue;
        const std::uint32_t v[3] = {static_cast<std::uint32_t>(t.a), static_cast<std::uint32_t>(t.b),
                                    static_cast<std::uint32_t>(t.c)};
        for (const std::uint32_t index : v)
        {
            minimumVertex = std::min(minimumVertex, index);
            maximumVertex = std::max(maximumVertex, index);
        }
        // The buffer holds 16-bit indices, so vertex numbers must not exceed 65535; the cast keeps
        // only the low 16 bits, while the range above is taken from the full value.
        indices.insert(indices.end(), {static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]),
                                       static_cast<std::uint16_t>(v[2])});
        // Reversing the corners flips the winding, so one of the two copies survives back-face
        // culling from either side. The vertex range needs no update because the corners are the
        // same.
        if (twoSided)
            indices.insert(indices.end(), {static_cast<std::uint16_t>(v[2]), static_cast<std::uint16_t>(v[1]),
                                           static_cast<std::uint16_t>(v[0])});
    }
    const auto count = static_cast<std::uint32_t>(indices.size() / 3);
    if (!indexBuffer)
        return;
    // Lock takes bytes: 2 per index, 6 per triangle. With indexCount at 12 and two matching
    // two-sided triangles, count is 4, the lock covers 24 bytes from byte 24, and indexCount moves
    // on to 24. A null pointer is accepted only when there is nothing to copy.
    std::uint8_t* data = nullptr;
    if (Failed(indexBuffer->Lock(indexCount * 2, count * 6, &data, 0)) || (count > 0 && !data))
    {
        if (indexBuffer->IsLocked())
            indexBuffer->Unlock();
        return;
    }
    indexCount += count * 3;
    if (!indices.empty())
        std::memcpy(data, indices.data(), indices.size() * sizeof(std::uint16_t));
    // Set only once the indices are in the buffer, so every earlier return leaves a segment that
    // draws nothing.
    triangleCount = count;
    indexBuffer->Unlock();
}

// The null test comes first, so callers that get true may use material without checking it again.
bool DrawSegment::HasLoadedMaterial() const
{
    return material && material->hasTexture;
}

bool DrawSegment::NormalMapped() const
{
    return settings.GetInt(IntSetting::NormalMapping) > 0 && material && material->hasNormalMap;
}

void DrawSegment::DrawRange(GraphicsDevice* device) const
{
    if (triangleCount == 0)
        return;
    // The vertex range is inclusive at both ends, hence the + 1: vertices 20 to 27 are passed as
    // 8.
    device->DrawIndexedPrimitive(PrimitiveType::TriangleList, minimumVertex,
                                 maximumVertex - minimumVertex + 1, startIndex, triangleCount);
}

// Sets no texture, blend or stage state, so unlike BeginAndDraw it needs no End afterwards.
void DrawSegment::Draw(GraphicsDevice* device) const
{
    if (!device)
        return;
    if (HasLoadedMaterial())
        device->SetMaterial(material->deviceMaterial);
    DrawRange(device);
}

void DrawSegment::BeginAndDraw(GraphicsDevice* device) const
{
    if (!device)
        return;
    const bool loaded = HasLoadedMaterial();
    const bool normalMapped = loaded && NormalMapped();
    if (loaded)
    {
        device->SetMaterial(material->deviceMaterial);
        // Normal mapping puts the normal map in stage 0 and moves the colour texture to stage 2.
        // Otherwise stage 0 gets the main texture, or the second layer when there is no main one.
        if (normalMapped)
        {
            device->SetTexture(0, material->GetNormalMap());
            device->SetTexture(2, material->GetTexture());
        }
        else if (material->hasMainTexture)
            device->SetTexture(0, material->GetTexture());
        else if (material->hasSecondLayer)
            device->SetTexture(0, material->GetSecondTexture());
        // A material flagged for a cube map whose cube texture is null still falls through to its
        // environment map, if it has one.
        if (material->hasCubeMap && material->GetCubeTexture())
            device->SetTexture(1, material->GetCubeTexture()->GetCubeTexture());
        else if (material->hasEnvironmentMap)
            device->SetTexture(1, material->GetEnvironmentTexture());

        // Additive wins when both flags are set. End tests them in the same order, so it undoes
        // the branch that was taken here.
        if (material->additive)
        {
            device->SetRenderState(RenderState::ZWriteEnable, 0);
            device->SetRenderState(RenderState::AlphaBlendEnable, 1);
            SetBlend(device, RenderState::SrcBlend, Blend::One);
            SetBlend(device, RenderState::DestBlend, Blend::One);
        }
        else if (material->alphaBlended)
        {
            if (!material->depthWriteWhenBlended)
                device->SetRenderState(RenderState::ZWriteEnable, 0);
            device->SetRenderState(RenderState::AlphaBlendEnable, 1);
            SetBlend(device, RenderState::SrcBlend, Blend::SrcAlpha);
            SetBlend(device, RenderState::DestBlend, Blend::InvSrcAlpha);
        }
        if (material->HasStageAnimation(0))
        {
            // The stage index follows the normal-mapping choice while the transform stays
            // Texture0; End disables the transform on the same stage.
            ScrollStage(device, normalMapped ? 1 : 0, TransformType::Texture0, material->stages[0]);
        }
    }
    DrawRange(device);

    // What follows is a second pass over the same triangles that adds specular light to the first.
    // It needs normal mapping and both specular settings; normalMapped already implies a loaded
    // material, so material is not null from here on.
    if (!normalMapped || settings.GetInt(IntSetting::Specular) == 0 ||
        settings.GetInt(IntSetting::SpecularMapping) == 0)
        return;
    const std::uint32_t modulate = OperationSetting(settings, IntSetting::NormalModulate);
    device->SetTexture(0, material->GetNormalMap());
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    // A destination factor of One keeps the first pass's colour and adds this one to it. The
    // source factor is left as it was.
    SetBlend(device, RenderState::DestBlend, Blend::One);
    if (DeviceTexture* alpha = material->GetAlphaTexture())
    {
        // With an alpha texture, stage 1 multiplies it in and stage 2 combines the result with the
        // specular colour. Without one, stage 2 is switched off and stage 1 does the specular step
        // itself.
        device->SetTexture(1, alpha);
        SetStage(device, 1, TextureStageState::ColorArg1, TextureArg::kTexture);
        SetOp(device, 1, TextureOp::Modulate);
        SetStage(device, 2, TextureStageState::ColorArg2, TextureArg::kSpecular);
        SetStage(device, 2, TextureStageState::ColorArg1, TextureArg::kCurrent);
        SetStage(device, 2, TextureStageState::ColorOp, modulate);
    }
    else
    {
        SetOp(device, 2, TextureOp::Disable);
        SetStage(device, 1, TextureStageState::ColorArg1, TextureArg::kCurrent);
        SetStage(device, 1, TextureStageState::ColorArg2, TextureArg::kSpecular);
        SetStage(device, 1, TextureStageState::ColorOp, modulate);
    }
    DrawRange(device);
    // Puts stages 1 and 2 back to the arguments and operations of the normal-mapped first pass, so
    // the next segment does not inherit the specular set-up.
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    SetOp(device, 2, TextureOp::Modulate);
    SetStage(device, 2, TextureStageState::ColorArg1, TextureArg::kTexture);
    SetStage(device, 2, TextureStageState::ColorArg2, TextureArg::kCurrent);
    SetStage(device, 1, TextureStageState::ColorArg1, TextureArg::kDiffuse);
    SetStage(device, 1, TextureStageState::ColorArg2, TextureArg::kCurrent);
    SetStage(device, 1, TextureStageState::ColorOp, OperationSetting(settings, IntSetting::NormalAdditive));
}

void DrawSegment::End(GraphicsDevice* device) const
{
    if (!device || !HasLoadedMaterial())
        return;
    if (material->HasStageAnimation(0))
        SetStage(device, NormalMapped() ? 1 : 0, TextureStageState::TextureTransformFlags,
                 TextureTransform::kDisable);
    if (material->additive)
    {
        device->SetRenderState(RenderState::ZWriteEnable, 1);
        device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        // SrcBlend needs no reset here because the additive branch already set it to One, the
        // value the other branch restores. Both therefore end with One and Zero.
        SetBlend(device, RenderState::DestBlend, Blend::Zero);
    }
    else if (material->alphaBlended)
    {
        if (!material->depthWriteWhenBlended)
            device->SetRenderState(RenderState::ZWriteEnable, 1);
        device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        SetBlend(device, RenderState::SrcBlend, Blend::One);
        SetBlend(device, RenderState::DestBlend, Blend::Zero);
    }
}

void PlaceSegments(const std::vector<std::unique_ptr<DrawSegment>>& segments, const Mesh& mesh)
{
    for (const Mesh::AttributeRange& range : mesh.GetAttributeTable())
    {
        if (range.attributeId >= segments.size())
            continue;
        // The attribute id is used directly as the position in segments, so that entry must not be
        // null.
        DrawSegment& segment = *segments[range.attributeId];
        // The table counts faces, the segment counts indices. A range with faceStart 10,
        // vertexStart 20 and vertexCount 8 gives startIndex 30 and vertices 20 to 27, the last one
        // included as DrawRange expects.
        segment.startIndex = range.faceStart * 3;
        segment.triangleCount = range.faceCount;
        segment.minimumVertex = range.vertexStart;
        segment.maximumVertex = range.vertexStart + range.vertexCount - 1;
    }
}
