// Drawing a static mesh with the fixed-function stages: the render groups in their fixed
// pass order, each with the stage set-up its material kind needs.
#include "engine/static/StaticMesh.h"

#include "app/CubeTexture.h"
#include "app/Geometry.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/mesh/StageScroll.h"
#include "platform/device/GraphicsDevice.h"

namespace
{
using TSS = TextureStageState;

void Stage(GraphicsDevice* device, uint32_t stage, TSS state, uint32_t value)
{
    device->SetTextureStageState(stage, state, value);
}

void StageOp(GraphicsDevice* device, uint32_t stage, TextureOp op)
{
    device->SetTextureStageState(stage, TSS::ColorOp, static_cast<uint32_t>(op));
}

void State(GraphicsDevice* device, RenderState state, uint32_t value)
{
    device->SetRenderState(state, value);
}

void BlendState(GraphicsDevice* device, RenderState state, Blend blend)
{
    device->SetRenderState(state, static_cast<uint32_t>(blend));
}

// Constexpr, so that the GroupBlend constants below can be built at compile time from the
// enumerators.
constexpr uint32_t B(Blend blend)
{
    return static_cast<uint32_t>(blend);
}

// With null settings each id reads as 0, which turns off the features that are tested against
// zero.
int SettingValue(const Settings* settings, int id)
{
    return settings ? settings->GetInt(id) : 0;
}

// A texture operation from the settings; a value outside the operations falls back to the
// plain product, so a hand-edited file cannot hand the device an invalid operation.
uint32_t OperationSetting(const Settings* settings, int id)
{
    const int value = SettingValue(settings, id);
    // Both ends are accepted, so a setting equal to Disable passes and switches off the stage it
    // is written to.
    if (value < static_cast<int>(TextureOp::Disable) || value > static_cast<int>(TextureOp::Lerp))
        return static_cast<uint32_t>(TextureOp::Modulate);
    return static_cast<uint32_t>(value);
}

// Each of these records repeats the states that hold while its groups are drawn. EndMaterial
// restores from the record and not from the device, so a change to a pass's blend or depth states
// needs the same change here.
constexpr GroupBlend kUnblended{};
constexpr GroupBlend kAlphaGroup{true, B(Blend::SrcAlpha), B(Blend::InvSrcAlpha), true};
// Same factors as kAlphaGroup, for the group drawn after Render has turned depth writes off.
constexpr GroupBlend kLateAlphaGroup{true, B(Blend::SrcAlpha), B(Blend::InvSrcAlpha), false};
constexpr GroupBlend kMultiplyGroup{true, B(Blend::Zero), B(Blend::SrcColor), false};
constexpr GroupBlend kAddGroup{true, B(Blend::One), B(Blend::One), false};
} // namespace

// --- one segment -----------------------------------------------------------------------------

bool MeshSegment::HasTexturedMaterial() const
{
    return material && material->hasTexture;
}

// Answers for the setting alone; callers test separately whether the material has a normal map.
bool MeshSegment::NormalMode() const
{
    return SettingValue(settings, IntSetting::NormalMapping) != 0;
}

void MeshSegment::DrawRange(GraphicsDevice* device) const
{
    if (primitiveCount == 0)
        return;
    // lastVertex is inclusive, hence the plus one: vertices 10 to 13 make a count of 4.
    device->DrawIndexedPrimitive(PrimitiveType::TriangleList, firstVertex, lastVertex - firstVertex + 1,
                                 startIndex, primitiveCount);
}

// Sets the material's colours and draws, leaving textures, stages and blending as they stand.
// DrawSegments relies on this within a run of segments that share a material, and DrawSecondLayers
// so that the base textures are not bound again.
void MeshSegment::Draw(GraphicsDevice* device) const
{
    if (HasTexturedMaterial())
        device->SetMaterial(material->deviceMaterial);
    DrawRange(device);
}

// Binds the material's textures, applies its blending and stage animation, draws, and may draw
// once more for normal-mapped highlights. Blend states and the animated stage stay changed
// afterwards, so EndMaterial must follow before a segment with another material is set up.
void MeshSegment::Render(GraphicsDevice* device) const
{
    // Without a textured material nothing is bound, and the range is drawn with whatever the
    // device holds.
    const Material* m = HasTexturedMaterial() ? material : nullptr;
    const bool normalMapped = m && NormalMode() && m->hasNormalMap;
    if (m)
    {
        device->SetMaterial(m->deviceMaterial);
        // This layout must match StageSets::Normal, which takes the dot product on stage 0 and
        // multiplies the colour texture in on stage 2.
        if (normalMapped)
        {
            device->SetTexture(0, m->GetNormalMap());
            device->SetTexture(2, m->GetTexture());
        }
        else if (m->hasMainTexture)
            device->SetTexture(0, m->GetTexture());
        else if (m->hasSecondLayer)
            device->SetTexture(0, m->GetSecondTexture());
        // Replaces a cube that the group may have put on stage 1. A material flagged for a cube
        // map whose cube texture is null falls through to its environment map, if it has one.
        if (m->hasCubeMap && m->GetCubeTexture())
            device->SetTexture(1, m->GetCubeTexture()->GetCubeTexture());
        else if (m->hasEnvironmentMap)
            device->SetTexture(1, m->GetEnvironmentTexture());

        // The additive flag is tested first, so a material with both flags blends one to one.
        // EndMaterial tests in the same order and has to stay in step.
        if (m->additive)
        {
            State(device, RenderState::ZWriteEnable, 0);
            State(device, RenderState::AlphaBlendEnable, 1);
            BlendState(device, RenderState::SrcBlend, Blend::One);
            BlendState(device, RenderState::DestBlend, Blend::One);
        }
        else if (m->alphaBlended)
        {
            if (!m->depthWriteWhenBlended)
                State(device, RenderState::ZWriteEnable, 0);
            State(device, RenderState::AlphaBlendEnable, 1);
            BlendState(device, RenderState::SrcBlend, Blend::SrcAlpha);
            BlendState(device, RenderState::DestBlend, Blend::InvSrcAlpha);
        }
        if (m->HasStageAnimation(0))
        {
            // Under normal mapping the colour texture sits on stage 2, so that is the stage
            // the animation moves.
            ScrollStage(device, normalMapped ? 2 : 0,
                        normalMapped ? TransformType::Texture2 : TransformType::Texture0, m->stages[0]);
        }
    }
    DrawRange(device);

    // Past this return m is not null, because normalMapped already required it.
    if (!normalMapped || SettingValue(settings, IntSetting::Specular) == 0 ||
        SettingValue(settings, IntSetting::SpecularMapping) == 0)
        return;
    // The highlight is a second draw of the same triangles, added to the pixels already there
    // through the destination factor One.
    const uint32_t modulate = OperationSetting(settings, IntSetting::NormalModulate);
    device->SetTexture(0, m->GetNormalMap());
    State(device, RenderState::AlphaBlendEnable, 1);
    BlendState(device, RenderState::DestBlend, Blend::One);
    // Stage 1 first scales the dot product by the alpha texture, then stage 2 brings in the
    // specular colour. With NormalModulate set to Modulate, a dot product of 0.5, a mask of 0.4
    // and a specular of 0.5 give 0.1; the other branch has no mask and gives 0.25.
    if (m->alphaMerged)
    {
        device->SetTexture(1, m->GetAlphaTexture());
        Stage(device, 1, TSS::ColorArg1, TextureArg::kTexture);
        StageOp(device, 1, TextureOp::Modulate);
        Stage(device, 2, TSS::ColorArg2, TextureArg::kSpecular);
        Stage(device, 2, TSS::ColorArg1, TextureArg::kCurrent);
        Stage(device, 2, TSS::ColorOp, modulate);
    }
    else
    {
        StageOp(device, 2, TextureOp::Disable);
        Stage(device, 1, TSS::ColorArg1, TextureArg::kCurrent);
        Stage(device, 1, TSS::ColorArg2, TextureArg::kSpecular);
        Stage(device, 1, TSS::ColorOp, modulate);
    }
    DrawRange(device);
    State(device, RenderState::AlphaBlendEnable, 0);
    // Stages 1 and 2 go back to what StageSets::Normal set, since the next segment in a
    // DrawSegments pass gets no fresh set-up.
    StageOp(device, 2, TextureOp::Modulate);
    Stage(device, 2, TSS::ColorArg1, TextureArg::kTexture);
    Stage(device, 2, TSS::ColorArg2, TextureArg::kCurrent);
    Stage(device, 1, TSS::ColorArg1, TextureArg::kDiffuse);
    Stage(device, 1, TSS::ColorArg2, TextureArg::kCurrent);
    Stage(device, 1, TSS::ColorOp, OperationSetting(settings, IntSetting::NormalAdditive));
}

// Puts back the group's own blend states, not fixed ones: a blending material inside a
// blended group would otherwise leave the segments after it drawing unblended.
void MeshSegment::EndMaterial(GraphicsDevice* device, const GroupBlend& group) const
{
    if (!HasTexturedMaterial())
        return;
    const Material* m = material;
    // Picks the stage by the same test as Render; any other choice would leave the animated
    // transform running on later segments.
    if (m->HasStageAnimation(0))
        Stage(device, NormalMode() && m->hasNormalMap ? 2 : 0, TSS::TextureTransformFlags,
              TextureTransform::kDisable);
    if (m->additive)
    {
        State(device, RenderState::ZWriteEnable, group.zWrite ? 1 : 0);
        State(device, RenderState::AlphaBlendEnable, group.alphaBlend ? 1 : 0);
        // Render has already set the source factor to One for an additive material, so writing One
        // again is skipped.
        if (group.srcBlend != B(Blend::One))
            State(device, RenderState::SrcBlend, group.srcBlend);
        State(device, RenderState::DestBlend, group.destBlend);
    }
    else if (m->alphaBlended)
    {
        // Depth writes are put back only where Render turned them off.
        if (!m->depthWriteWhenBlended)
            State(device, RenderState::ZWriteEnable, group.zWrite ? 1 : 0);
        State(device, RenderState::AlphaBlendEnable, group.alphaBlend ? 1 : 0);
        State(device, RenderState::SrcBlend, group.srcBlend);
        State(device, RenderState::DestBlend, group.destBlend);
    }
}

// --- the mesh's passes -------------------------------------------------------------------------

bool StaticMesh::Setting(int id) const
{
    return SettingValue(settings, id) != 0;
}

// The matrix goes into the view slot, and the world transform is left as it stands. The geometry
// is used without a test, so callers check it and both its buffers first.
void StaticMesh::CommonSetUp(GraphicsDevice* device, const Matrix& matrix)
{
    device->SetTransform(TransformType::View, matrix);
    device->SetVertexFormat(kStaticMeshFvf);
    device->SetStreamSource(0, geometry->vertexBuffer.Get(), kStaticMeshStride);
    device->SetIndices(geometry->indexBuffer.Get(), 0);
}

// Neighbouring segments with one material pay for the set-up once: visible materials A, A, B give
// Render, Draw, EndMaterial, Render, EndMaterial. Keeping equal materials side by side in
// renderGroups therefore saves state changes.
void StaticMesh::DrawSegments(GraphicsDevice* device, uint32_t group, const GroupBlend& blend)
{
    const MeshSegment* previous = nullptr;
    for (const MeshSegment* segment : renderGroups[group])
    {
        // A hidden segment does not become the previous one, so it does not break a run around it.
        if (!segment->visible)
            continue;
        if (previous && previous->material == segment->material)
            segment->Draw(device);
        else
        {
            // The old material is undone before the new one is set up; the other way round, the
            // restore would overwrite the new material's blending.
            if (previous)
                previous->EndMaterial(device, blend);
            segment->Render(device);
        }
        previous = segment;
    }
    if (previous)
        previous->EndMaterial(device, blend);
}

void StaticMesh::DrawSecondLayers(GraphicsDevice* device, uint32_t group, int32_t layerKind)
{
    for (const MeshSegment* segment : renderGroups[group])
        if (segment->visible && DrawsSecondLayer(segment->material, layerKind))
            DrawSecondLayer(device, *segment->material, [&] { segment->Draw(device); });
}

namespace
{
// The fixed stage set-ups the groups share.
struct StageSets
{
    GraphicsDevice* device;
    // Set-ups and their undos each read the settings for themselves, so a value that changed
    // between the two would leave stages half restored.
    const Settings* settings;

    bool On(int id) const { return SettingValue(settings, id) != 0; }
    bool SpecularMask() const { return On(IntSetting::SpecularMapping) && On(IntSetting::Specular); }
    bool ReflectionSpecular() const
    {
        return On(IntSetting::ReflectionSpecularMapping) && On(IntSetting::Specular);
    }

    // Stage 0 takes the dot product of normal map and light, stage 1 joins it to the vertex
    // lighting by the operation from the settings, and stage 2 multiplies in the colour texture.
    // If that operation is an addition, a dot product of 0.6, a diffuse of 0.2 and a texel of 0.5
    // give 0.4.
    void Normal(const Vec3& lightDirection) const
    {
        Stage(device, 0, TSS::ColorArg1, TextureArg::kTexture);
        Stage(device, 0, TSS::ColorArg2, TextureArg::kTFactor);
        StageOp(device, 0, TextureOp::DotProduct3);
        Stage(device, 1, TSS::ColorArg1, TextureArg::kDiffuse);
        Stage(device, 1, TSS::ColorArg2, TextureArg::kCurrent);
        Stage(device, 1, TSS::ColorOp, OperationSetting(settings, IntSetting::NormalAdditive));
        Stage(device, 2, TSS::ColorArg1, TextureArg::kTexture);
        Stage(device, 2, TSS::ColorArg2, TextureArg::kCurrent);
        StageOp(device, 2, TextureOp::Modulate);
        // The direction is normalized first, so the dot product depends on its angle and not on
        // its length.
        State(device, RenderState::TextureFactor, PackNormalColor(Vec3Normalize(lightDirection)));
        // The device's own specular addition is off for this group; highlights come from the
        // second draw in MeshSegment::Render.
        if (On(IntSetting::Specular))
            State(device, RenderState::SpecularEnable, 0);
    }
    // Leaves stage 0 multiplying the texture by the incoming colour and stages 1 and 2 off, which
    // the following groups build on.
    void NormalUndo() const
    {
        if (On(IntSetting::Specular))
            State(device, RenderState::SpecularEnable, 1);
        Stage(device, 0, TSS::ColorArg1, TextureArg::kTexture);
        Stage(device, 0, TSS::ColorArg2, TextureArg::kCurrent);
        StageOp(device, 0, TextureOp::Modulate);
        Stage(device, 1, TSS::ColorArg2, TextureArg::kCurrent);
        Stage(device, 1, TSS::ColorArg1, TextureArg::kTexture);
        StageOp(device, 1, TextureOp::Disable);
        StageOp(device, 2, TextureOp::Disable);
    }
    // The base texture's alpha acts as reflectivity: stage 1 yields its first colour plus that
    // colour's alpha times the reflection. A base of 0.3 with alpha 0.5 and a reflection of 0.6
    // gives 0.6. The reflection texture must be on stage 1, from the group or from the material.
    void Environment() const
    {
        Stage(device, 0, TSS::AlphaArg1, TextureArg::kTexture);
        Stage(device, 1, TSS::TexCoordIndex, TexCoordIndex::kCameraSpaceReflectionVector);
        Stage(device, 1, TSS::ColorArg1, TextureArg::kCurrent);
        Stage(device, 1, TSS::ColorArg2, TextureArg::kTexture);
        StageOp(device, 1, TextureOp::ModulateAlphaAddColor);
        // Specular now goes through stage 2, scaled by the alpha, so the device's own addition is
        // turned off to keep it from being added twice.
        if (ReflectionSpecular())
        {
            State(device, RenderState::SpecularEnable, 0);
            Stage(device, 2, TSS::ColorArg1, TextureArg::kCurrent);
            Stage(device, 2, TSS::ColorArg2, TextureArg::kSpecular);
            StageOp(device, 2, TextureOp::ModulateAlphaAddColor);
        }
    }
    void EnvironmentUndo() const
    {
        Stage(device, 0, TSS::AlphaArg1, TextureArg::kDiffuse);
        // Back from the generated reflection vector to the first texture coordinate set.
        Stage(device, 1, TSS::TexCoordIndex, 0);
        Stage(device, 1, TSS::ColorArg2, TextureArg::kCurrent);
        Stage(device, 1, TSS::ColorArg1, TextureArg::kTexture);
        StageOp(device, 1, TextureOp::Disable);
        Stage(device, 1, TSS::TextureTransformFlags, TextureTransform::kDisable);
        if (ReflectionSpecular())
        {
            State(device, RenderState::SpecularEnable, 1);
            Stage(device, 2, TSS::ColorArg2, TextureArg::kCurrent);
            Stage(device, 2, TSS::ColorArg1, TextureArg::kTexture);
            StageOp(device, 2, TextureOp::Disable);
        }
    }
    // Stands in for Environment when there is no reflection, adding specular scaled by the base
    // texture's alpha: 0.3 plus 0.5 times 0.4 gives 0.5. Both use stage 1, so a group can have one
    // or the other, never both.
    void Mask() const
    {
        if (!SpecularMask())
            return;
        Stage(device, 0, TSS::AlphaArg1, TextureArg::kTexture);
        Stage(device, 1, TSS::ColorArg1, TextureArg::kCurrent);
        Stage(device, 1, TSS::ColorArg2, TextureArg::kSpecular);
        StageOp(device, 1, TextureOp::ModulateAlphaAddColor);
        State(device, RenderState::SpecularEnable, 0);
    }
    void MaskUndo() const
    {
        if (!SpecularMask())
            return;
        Stage(device, 0, TSS::AlphaArg1, TextureArg::kDiffuse);
        Stage(device, 1, TSS::ColorArg2, TextureArg::kCurrent);
        Stage(device, 1, TSS::ColorArg1, TextureArg::kTexture);
        StageOp(device, 1, TextureOp::Disable);
        State(device, RenderState::SpecularEnable, 1);
    }
};
} // namespace

// Groups that start unblended go first and fill the depth buffer; alpha, multiply and additive
// groups then blend over them. Each pass builds on the stage states its predecessor leaves, so
// moving one means checking the states around it. The cube may be null.
void StaticMesh::Render(GraphicsDevice* device, const Matrix& matrix, DeviceBaseTexture* cube,
                        const Vec3& lightDirection)
{
    // Leaves before the first device call, so a mesh without buffers changes no state.
    if (!geometry || !geometry->vertexBuffer || !geometry->indexBuffer || !device)
        return;
    const StageSets sets{device, settings};
    const bool cubeMapping = Setting(IntSetting::CubeMapping);
    const bool normalMapping = Setting(IntSetting::NormalMapping);
    const bool alphaWrite = Setting(IntSetting::AlphaWrite);
    const auto filled = [this](uint32_t group) { return !renderGroups[group].empty(); };

    CommonSetUp(device, matrix);
    DrawSegments(device, MaterialKind::kPlain, kUnblended);

    const bool normalGroup = filled(MaterialKind::kNormalMapped) && normalMapping;
    if (normalGroup)
        sets.Normal(lightDirection);
    // With the setting off the group is still drawn: NormalMode is then false as well, and
    // MeshSegment::Render puts the colour texture on stage 0 like that of a plain material.
    DrawSegments(device, MaterialKind::kNormalMapped, kUnblended);
    if (normalGroup)
        sets.NormalUndo();

    // The reflective groups: each with the environment stages or the specular mask.
    const auto ownCubeGroup = [&](uint32_t group, const GroupBlend& blend)
    {
        // An empty group skips both set-up and undo, saving the state changes.
        const bool any = filled(group);
        if (any)
            cubeMapping ? sets.Environment() : sets.Mask();
        DrawSegments(device, group, blend);
        if (any)
            cubeMapping ? sets.EnvironmentUndo() : sets.MaskUndo();
    };
    const auto passedCubeGroup = [&](uint32_t group, const GroupBlend& blend)
    {
        const bool any = filled(group);
        // The setting alone is not enough here: without a cube passed in, the group falls back to
        // the specular mask. The undo tests the same flag, so the pair matches.
        const bool environment = cubeMapping && cube;
        if (any)
        {
            if (environment)
            {
                device->SetTexture(1, cube);
                sets.Environment();
            }
            else
                sets.Mask();
        }
        DrawSegments(device, group, blend);
        if (any)
            environment ? sets.EnvironmentUndo() : sets.MaskUndo();
    };
    const auto environmentGroup = [&](uint32_t group, const GroupBlend& blend)
    {
        const bool any = filled(group);
        if (any)
        {
            if (cubeMapping)
            {
                // Unlike passedCubeGroup this does not test the cube, so null may be bound; a
                // material with an environment map replaces it on stage 1 in MeshSegment::Render.
                device->SetTexture(1, cube);
                sets.Environment();
            }
            else
                sets.Mask();
        }
        DrawSegments(device, group, blend);
        if (any)
            cubeMapping ? sets.EnvironmentUndo() : sets.MaskUndo();
    };
    ownCubeGroup(MaterialKind::kReflectOwnCube, kUnblended);
    passedCubeGroup(MaterialKind::kReflectCube, kUnblended);
    environmentGroup(MaterialKind::kReflectEnvironment, kUnblended);

    if (filled(MaterialKind::kAlphaEarly) || filled(MaterialKind::kAlpha) ||
        filled(MaterialKind::kAlphaNoDepthWrite))
    {
        Stage(device, 0, TSS::AlphaArg1, TextureArg::kTexture);
        // The first two alpha groups sample without mipmaps; the filter from the settings returns
        // before the third.
        Stage(device, 0, TSS::MipFilter, static_cast<uint32_t>(TextureFilter::None));
        State(device, RenderState::AlphaBlendEnable, 1);
        BlendState(device, RenderState::SrcBlend, Blend::SrcAlpha);
        BlendState(device, RenderState::DestBlend, Blend::InvSrcAlpha);
        if (alphaWrite)
        {
            State(device, RenderState::AlphaTestEnable, 1);
            // The comparison is strict: an alpha of 50 is dropped and 51 is drawn, so nearly clear
            // texels write no depth in these two groups.
            State(device, RenderState::AlphaRef, 50);
            State(device, RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater));
        }
        DrawSegments(device, MaterialKind::kAlphaEarly, kAlphaGroup);
        DrawSegments(device, MaterialKind::kAlpha, kAlphaGroup);
        // The last alpha group writes no depth, so fainter texels may stay: alpha 2 and above now
        // passes. The test itself remains on through the later passes until the end of Render.
        if (alphaWrite)
            State(device, RenderState::AlphaRef, 1);
        State(device, RenderState::ZWriteEnable, 0);
        Stage(device, 0, TSS::MipFilter,
              static_cast<uint32_t>(SettingValue(settings, IntSetting::MipFilter)));
        DrawSegments(device, MaterialKind::kAlphaNoDepthWrite, kLateAlphaGroup);
        Stage(device, 0, TSS::AlphaArg1, TextureArg::kDiffuse);
    }

    // Set even when the multiply group is empty, because the second layers drawn below come from
    // all groups.
    State(device, RenderState::AlphaBlendEnable, 1);
    BlendState(device, RenderState::SrcBlend, Blend::Zero);
    BlendState(device, RenderState::DestBlend, Blend::SrcColor);
    StageOp(device, 0, TextureOp::Modulate);
    Stage(device, 0, TSS::ColorArg1, TextureArg::kTexture);
    // With the texture as both arguments, vertex lighting stays out and the texel is multiplied by
    // itself: 0.5 becomes 0.25.
    Stage(device, 0, TSS::ColorArg2, TextureArg::kTexture);
    Stage(device, 0, TSS::AlphaArg1, TextureArg::kDiffuse);
    Stage(device, 0, TSS::AlphaArg2, TextureArg::kCurrent);
    State(device, RenderState::ZWriteEnable, 0);
    DrawSegments(device, MaterialKind::kMultiply, kMultiplyGroup);
    // A second layer may belong to a material of whichever group, so the loop covers them all,
    // once the alpha groups and those before them are drawn.
    for (uint32_t group = 0; group < MaterialKind::kCount; ++group)
        DrawSecondLayers(device, group, MaterialKind::kMultiply);

    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::One);
    // Stage 0 still has the texture as both arguments here; the incoming colour returns as second
    // argument just after, for the late reflective groups.
    DrawSegments(device, MaterialKind::kAdditive, kAddGroup);
    Stage(device, 0, TSS::AlphaArg1, TextureArg::kTexture);
    Stage(device, 0, TSS::ColorArg1, TextureArg::kTexture);
    Stage(device, 0, TSS::ColorArg2, TextureArg::kCurrent);

    ownCubeGroup(MaterialKind::kReflectOwnCubeLate, kAddGroup);
    passedCubeGroup(MaterialKind::kReflectCubeLate, kAddGroup);
    environmentGroup(MaterialKind::kReflectEnvironmentLate, kAddGroup);

    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::One);
    Stage(device, 0, TSS::AlphaArg1, TextureArg::kDiffuse);
    Stage(device, 0, TSS::ColorArg1, TextureArg::kTexture);
    Stage(device, 0, TSS::ColorArg2, TextureArg::kCurrent);
    // MeshSegment::Render can leave blending off after its highlight draw, so it is switched on
    // again for the layers.
    State(device, RenderState::AlphaBlendEnable, 1);
    for (uint32_t group = 0; group < MaterialKind::kCount; ++group)
        DrawSecondLayers(device, group, MaterialKind::kAdditive);

    // From here on the device is handed back with depth writes on, blending off and the factors
    // One and Zero.
    StageOp(device, 0, TextureOp::Modulate);
    State(device, RenderState::ZWriteEnable, 1);
    State(device, RenderState::AlphaBlendEnable, 0);
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::Zero);
    Stage(device, 0, TSS::ColorArg2, TextureArg::kCurrent);
    // Ends the alpha test that the alpha groups began; if they were all empty, it was not turned
    // on here.
    if (alphaWrite)
        State(device, RenderState::AlphaTestEnable, 0);
}

// The null cube sends the groups that need a passed cube to the specular mask.
void StaticMesh::RenderWithoutCube(GraphicsDevice* device, const Matrix& matrix, const Vec3& lightDirection)
{
    Render(device, matrix, nullptr, lightDirection);
}

void StaticMesh::RenderWithCube(GraphicsDevice* device, const Matrix& matrix, DeviceBaseTexture* cube,
                                const Vec3& lightDirection)
{
    Render(device, matrix, cube, lightDirection);
}

// Adds the mesh one to one onto what is already drawn, without depth writes. Set-up and undo run
// for each segment instead of once per group, and EndMaterial gets kAddGroup, so a material's own
// blending does not reach the next segment.
void StaticMesh::RenderAdditive(GraphicsDevice* device, const Matrix& matrix, const Vec3& lightDirection)
{
    if (!geometry || !geometry->vertexBuffer || !geometry->indexBuffer || !device)
        return;
    const StageSets sets{device, settings};
    const bool normalMapping = Setting(IntSetting::NormalMapping);
    const HardwareInfo* hardware = cache ? cache->GetHardware() : nullptr;
    // Without a cache or hardware record the doubling counts as unsupported, and plain Modulate
    // stays.
    const bool modulate2x = hardware && hardware->HasCap(Cap::Modulate2x);

    CommonSetUp(device, matrix);
    State(device, RenderState::AlphaBlendEnable, 1);
    State(device, RenderState::ZWriteEnable, 0);
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::One);
    StageOp(device, 0, TextureOp::Modulate);
    Stage(device, 0, TSS::ColorArg1, TextureArg::kTexture);
    Stage(device, 0, TSS::ColorArg2, TextureArg::kCurrent);

    for (uint32_t k = 0; k < MaterialKind::kCount; ++k)
    {
        // Multiply segments are left out of this pass, while the additive ones follow after the
        // loop through DrawSegments.
        if (k == MaterialKind::kAdditive || k == MaterialKind::kMultiply)
            continue;
        // Kinds are compared by number, so the order of the MaterialKind constants decides which
        // segments count as late or alpha.
        const bool late = k >= MaterialKind::kReflectCubeLate;
        const bool alpha = late || (k >= MaterialKind::kAlphaEarly && k <= MaterialKind::kAlphaNoDepthWrite);
        for (const MeshSegment* segment : renderGroups[k])
        {
            // Doubles the product for late kinds: a texel of 0.5 under a light of 0.6 gives 0.6
            // instead of 0.3.
            if (late && modulate2x)
                StageOp(device, 0, TextureOp::Modulate2x);
            if (alpha)
                Stage(device, 0, TSS::AlphaArg1, TextureArg::kTexture);
            if (k == MaterialKind::kNormalMapped && normalMapping)
                sets.Normal(lightDirection);
            if (segment->visible)
            {
                segment->Render(device);
                // Back to this pass's one-to-one blend for the next segment.
                segment->EndMaterial(device, kAddGroup);
            }
            if (k == MaterialKind::kNormalMapped)
            {
                if (normalMapping)
                    sets.NormalUndo();
            }
            else
            {
                if (alpha)
                    Stage(device, 0, TSS::AlphaArg1, TextureArg::kDiffuse);
                if (late)
                    StageOp(device, 0, TextureOp::Modulate);
            }
        }
    }
    DrawSegments(device, MaterialKind::kAdditive, kAddGroup);
    // Only additive second layers are drawn here; the multiply ones are left to Render.
    for (uint32_t group = 0; group < MaterialKind::kCount; ++group)
        DrawSecondLayers(device, group, MaterialKind::kAdditive);

    StageOp(device, 0, TextureOp::Modulate);
    State(device, RenderState::ZWriteEnable, 1);
    State(device, RenderState::AlphaBlendEnable, 0);
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::Zero);
    Stage(device, 1, TSS::MipFilter, static_cast<uint32_t>(SettingValue(settings, IntSetting::MipFilter)));
}

// Goes through the segments in the order the geometry stores them, with no grouping and no test of
// their visible flag. Textures, stages and blending are not touched, so the caller sets them
// beforehand.
void StaticMesh::RenderSimple(GraphicsDevice* device, const Matrix& matrix)
{
    if (!geometry || !geometry->vertexBuffer || !geometry->indexBuffer || !device)
        return;
    CommonSetUp(device, matrix);
    for (const auto& segment : geometry->segments)
        segment->Draw(device);
}
