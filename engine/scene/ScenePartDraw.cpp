// Drawing one render class of a scene: material set-up once per slot list, the second
// material on a free stage, buffers bound only when the mesh changes, one indexed draw per
// enabled part; and the second texture layers in a pass of their own.
#include "engine/scene/Scene.h"

#include "app/Material.h"
#include "engine/mesh/StageScroll.h"
#include "engine/scene/SceneStates.h"

namespace
{
// Without settings, normal mapping counts as off.
bool NormalMappingOn(const Settings* settings)
{
    return settings && settings->GetInt(IntSetting::NormalMapping) > 0;
}

// The stage a material's scroll or flipbook moves: the base texture's, which a normal map
// pushes to stage 1.
std::uint32_t AnimatedStage(const Material& material, bool normalMapping)
{
    return normalMapping && material.hasNormalMap ? 1u : 0u;
}

// A stage's scroll on its own texture transform.
void SetStageOffsets(GraphicsDevice* device, std::uint32_t stage, const StageAnimation& animation)
{
    // The texture transforms are numbered consecutively, so stage 1 gives Texture0 + 1.
    ScrollStage(device, stage,
                static_cast<TransformType>(static_cast<std::uint32_t>(TransformType::Texture0) + stage),
                animation);
}
} // namespace

// Binds the whole mesh's buffers. Parts of one mesh share them and differ only in the index range
// they draw, which is why BindPart can skip this call between them.
void ScenePart::BindGeometry(GraphicsDevice* device) const
{
    device->SetStreamSource(0, mesh->vertexBuffer.Get(), mesh->vertexStride);
    device->SetIndices(mesh->indexBuffer.Get(), 0);
}

void ScenePart::Draw(GraphicsDevice* device) const
{
    // A part that wrote no indices (no index buffer, or an empty group) has nothing to draw.
    if (triangleCount == 0 || !mesh->vertexBuffer || !mesh->indexBuffer)
        return;
    // Both vertex bounds are inclusive, hence the + 1: vertices 10 to 25 are 16 vertices.
    device->DrawIndexedPrimitive(PrimitiveType::TriangleList, minimumVertex,
                                 maximumVertex - minimumVertex + 1, startIndex, triangleCount);
}

// Sets textures, blending and scroll for the part's material, then draws. DrawPartLists calls it
// for the first enabled part of a slot list; the rest call Draw alone and rely on the state left
// here until RestoreMaterial.
void ScenePart::ApplyMaterialAndDraw(GraphicsDevice* device) const
{
    if (material && material->hasTexture)
    {
        const Material& m = *material;
        const bool normalMapping = NormalMappingOn(settings);
        // The normal map takes stage 0 and pushes the base to stage 1; AnimatedStage and
        // SecondMaterialStage depend on this same layout.
        if (normalMapping && m.hasNormalMap)
        {
            device->SetTexture(0, m.GetNormalMap());
            device->SetTexture(1, m.GetTexture());
        }
        else if (m.hasMainTexture)
            device->SetTexture(0, m.GetTexture());
        else if (m.hasSecondLayer)
            device->SetTexture(0, m.GetSecondTexture());

        // An environment map wins over the reflection target for stage 1. A reflective material
        // whose target was not created binds nothing here.
        if (m.hasEnvironmentMap)
            device->SetTexture(1, m.GetEnvironmentTexture());
        else if (m.reflective && m.GetRenderTargetTexture())
            device->SetTexture(1, m.GetRenderTargetTexture());

        // Additive materials add their full colour to the frame and never write depth. A material
        // with neither flag keeps whatever blending the pass has set.
        if (m.additive)
        {
            scenestate::Set(device, RenderState::ZWriteEnable, 0u);
            scenestate::Set(device, RenderState::AlphaBlendEnable, 1u);
            scenestate::Set(device, RenderState::SrcBlend, Blend::One);
            scenestate::Set(device, RenderState::DestBlend, Blend::One);
        }
        else if (m.alphaBlended)
        {
            if (!m.depthWriteWhenBlended)
                scenestate::Set(device, RenderState::ZWriteEnable, 0u);
            scenestate::Set(device, RenderState::AlphaBlendEnable, 1u);
            scenestate::Set(device, RenderState::SrcBlend, Blend::SrcAlpha);
            scenestate::Set(device, RenderState::DestBlend, Blend::InvSrcAlpha);
        }

        // Only the base's animation is applied here; stages[1] belongs to the second-layer pass.
        if (m.HasStageAnimation(0))
            SetStageOffsets(device, AnimatedStage(m, normalMapping), m.stages[0]);
    }
    Draw(device);
}

// Undoes ApplyMaterialAndDraw so that the next slot list starts from opaque state: depth writes
// on, blending off, source One, destination Zero. A state added there needs its counterpart here.
void ScenePart::RestoreMaterial(GraphicsDevice* device) const
{
    if (!material)
        return;
    const Material& m = *material;
    if (m.reflective || m.hasEnvironmentMap)
    {
        // SrcBlend is not touched because additive drawing already left it at One, the value the
        // other branch restores.
        if (m.additive)
        {
            scenestate::Set(device, RenderState::ZWriteEnable, 1u);
            scenestate::Set(device, RenderState::AlphaBlendEnable, 0u);
            scenestate::Set(device, RenderState::DestBlend, Blend::Zero);
        }
        else if (m.alphaBlended)
        {
            if (!m.depthWriteWhenBlended)
                scenestate::Set(device, RenderState::ZWriteEnable, 1u);
            scenestate::Set(device, RenderState::AlphaBlendEnable, 0u);
            scenestate::Set(device, RenderState::SrcBlend, Blend::One);
            scenestate::Set(device, RenderState::DestBlend, Blend::Zero);
        }
    }
    // Works out the stage again from the same material and setting, so the transform turned off is
    // the one that was turned on.
    if (m.hasTexture && m.HasStageAnimation(0))
        scenestate::Stage(device, AnimatedStage(m, NormalMappingOn(settings)),
                          TextureStageState::TextureTransformFlags, TextureTransform::kDisable);
}

// Returns the first texture stage the base material leaves free, 1 or 2, or -1 when the second
// material cannot be drawn. Setting and clearing both call it, so they agree on the stage without
// storing it.
int ScenePart::SecondMaterialStage() const
{
    if (!material || !secondMaterial || !material->hasTexture || !secondMaterial->hasTexture)
        return -1;
    const Material& m = *material;
    // Reflective and environment-mapped materials need stage 2 for a second material, which a mesh
    // limited to two blend stages does not have.
    if (mesh->textureBlendStages < 3 && (m.reflective || m.hasEnvironmentMap))
        return -1;
    // Stage 1 is taken by the normal-mapped base, the environment map or the reflection.
    if ((NormalMappingOn(settings) && m.hasNormalMap) || m.hasEnvironmentMap ||
        (m.reflective && m.GetRenderTargetTexture()))
        return 2;
    return 1;
}

void ScenePart::SetSecondMaterialStage(GraphicsDevice* device) const
{
    const int stage = SecondMaterialStage();
    if (stage < 0)
        return;
    const auto s = static_cast<std::uint32_t>(stage);
    // The second material is mapped with the mesh's second set of texture coordinates.
    scenestate::Stage(device, s, TextureStageState::TexCoordIndex, 1u);
    device->SetTexture(s, secondMaterial->GetTexture());
    scenestate::Stage(device, s, TextureStageState::ColorArg1, TextureArg::kTexture);
    // Modulate2x doubles the product, so a texel of 0.5 leaves the colour unchanged, and brighter
    // texels lighten it.
    scenestate::Stage(device, s, TextureStageState::ColorOp, TextureOp::Modulate2x);
}

// Must be called on the part that set the stage, since another part's material may give a
// different stage number.
void ScenePart::ClearSecondMaterialStage(GraphicsDevice* device) const
{
    const int stage = SecondMaterialStage();
    if (stage < 0)
        return;
    const auto s = static_cast<std::uint32_t>(stage);
    scenestate::Stage(device, s, TextureStageState::TexCoordIndex, 0u);
    scenestate::Stage(device, s, TextureStageState::ColorOp, TextureOp::Disable);
}

// lastMesh is the caller's and lasts one pass, while currentVertexFormat belongs to the scene and
// outlives it. Code that sets a vertex format directly must update that member too, or the
// comparison here skips a needed change.
void Scene::BindPart(GraphicsDevice* device, const ScenePart& part, const SceneMesh*& lastMesh)
{
    if (part.mesh != lastMesh)
    {
        part.BindGeometry(device);
        lastMesh = part.mesh;
    }
    if (part.mesh->vertexFormat != currentVertexFormat)
    {
        device->SetVertexFormat(part.mesh->vertexFormat);
        currentVertexFormat = part.mesh->vertexFormat;
    }
}

// Draws every enabled part of one render class, one slot list at a time, and leaves the second
// material's stage cleared at the end.
void Scene::DrawPartLists(GraphicsDevice* device, const std::vector<std::vector<ScenePart*>>& slots)
{
    const SceneMesh* lastMesh = nullptr;
    const Material* lastSecond = nullptr;
    const ScenePart* lastSecondPart = nullptr;
    for (const auto& list : slots)
    {
        // Tracks the first enabled part, not the first in the list, so a disabled front part
        // cannot cost the others their material.
        bool firstDrawn = false;
        for (const ScenePart* part : list)
        {
            if (!part->enabled)
                continue;
            BindPart(device, *part, lastMesh);
            if (part->secondMaterial != lastSecond)
            {
                // The old stage is cleared through its own part before the new one is set, because
                // the two may sit on different stages.
                if (lastSecondPart)
                    lastSecondPart->ClearSecondMaterialStage(device);
                lastSecond = part->secondMaterial;
                if (lastSecond)
                {
                    part->SetSecondMaterialStage(device);
                    lastSecondPart = part;
                }
                else
                    lastSecondPart = nullptr;
            }
            if (!firstDrawn)
            {
                part->ApplyMaterialAndDraw(device);
                firstDrawn = true;
            }
            else
                part->Draw(device);
        }
        // Parts in one list share a material slot, so the front part can stand in for the one that
        // applied the material, even if it is disabled.
        if (!list.empty())
            list.front()->RestoreMaterial(device);
    }
    if (lastSecondPart)
        lastSecondPart->ClearSecondMaterialStage(device);
}

// Draws the meshes again with the second texture on stage 0, for materials whose layer is of the
// given kind. Blending is not set here, so the caller must have prepared it.
void Scene::DrawSecondLayers(GraphicsDevice* device, const std::vector<std::vector<ScenePart*>>& slots,
                             std::int32_t kind)
{
    const SceneMesh* lastMesh = nullptr;
    for (const auto& list : slots)
    {
        bool firstDrawn = false;
        for (const ScenePart* part : list)
        {
            const Material* m = part->material;
            if (!part->enabled || !DrawsSecondLayer(m, kind))
                continue;
            BindPart(device, *part, lastMesh);
            if (!firstDrawn)
            {
                device->SetTexture(0, m->GetSecondTexture());
                firstDrawn = true;
            }
            const bool moving = m->HasStageAnimation(1);
            // The layer's animation is stages[1], but its texture is bound to device stage 0, so
            // the transform goes there.
            if (moving)
                SetStageOffsets(device, 0, m->stages[1]);
            part->Draw(device);
            if (moving)
                scenestate::Stage(device, 0, TextureStageState::TextureTransformFlags,
                                  TextureTransform::kDisable);
        }
    }
}
