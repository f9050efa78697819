// The draw passes of an animated mesh: a fixed order over the thirteen render-class lists,
// each pass with the stage set-up its class needs.
#include "engine/morph/AnimatedMesh.h"

#include "app/CubeTexture.h"
#include "app/Geometry.h"
#include "app/Material.h"
#include "app/Settings.h"
#include "engine/mesh/DrawSegment.h"
#include "engine/mesh/StageScroll.h"
#include "platform/device/GraphicsDevice.h"

namespace
{
using RC = TextureStageState;

// Sets the colour half of a stage only; the alpha arguments keep what the last pass left.
void Stage(GraphicsDevice* device, std::uint32_t stage, std::uint32_t arg1, std::uint32_t arg2, TextureOp op)
{
    device->SetTextureStageState(stage, RC::ColorArg1, arg1);
    device->SetTextureStageState(stage, RC::ColorArg2, arg2);
    device->SetTextureStageState(stage, RC::ColorOp, static_cast<std::uint32_t>(op));
}

void StageValue(GraphicsDevice* device, std::uint32_t stage, RC state, std::uint32_t value)
{
    device->SetTextureStageState(stage, state, value);
}

void StageOp(GraphicsDevice* device, std::uint32_t stage, TextureOp op)
{
    device->SetTextureStageState(stage, RC::ColorOp, static_cast<std::uint32_t>(op));
}

void State(GraphicsDevice* device, RenderState state, std::uint32_t value)
{
    device->SetRenderState(state, value);
}

void BlendState(GraphicsDevice* device, RenderState state, Blend blend)
{
    device->SetRenderState(state, static_cast<std::uint32_t>(blend));
}

// A texture operation from the settings; anything outside the operations falls back to the
// plain product rather than handing the device an invalid one.
TextureOp OperationSetting(const Settings& settings, int id)
{
    const int value = settings.GetInt(id);
    if (value < static_cast<int>(TextureOp::Disable) || value > static_cast<int>(TextureOp::Lerp))
        return TextureOp::Modulate;
    return static_cast<TextureOp>(value);
}

// The classes for which RenderAdditive takes stage 0 alpha from the texture. The last comparison
// relies on the enum order: values 10 to 12 are the environment classes without depth writes, and
// a class added after them would count too.
bool IsBlendedClass(int c)
{
    return c == MorphRenderClass::EarlyBlended || c == MorphRenderClass::Blended ||
           c == MorphRenderClass::BlendedNoDepthWrite || c >= MorphRenderClass::ReflectiveNoDepthWrite;
}

bool IsNoDepthEnvironmentClass(int c)
{
    return c >= MorphRenderClass::ReflectiveNoDepthWrite;
}
} // namespace

// Common start of the draw entry points; on false the device is untouched and the caller must draw
// nothing. With update false the pose stays as the last blend left it, even if that was for
// another model sharing the mesh. updateFirst only moves the blend before or after the view
// transform; either way it precedes the binding of the vertex buffer.
bool AnimatedMesh::StartDraw(GraphicsDevice* device, const Matrix& modelView,
                             const AnimatedChannelQueue& channels, bool update, bool updateFirst)
{
    if (!device || !geometry || !geometry->GetVertexBuffer())
        return false;
    if (update && updateFirst)
        geometry->BlendChannels(channels);
    device->SetTransform(TransformType::View, modelView);
    device->SetVertexFormat(MeshMorph::kVertexFormat);
    if (update && !updateFirst)
        geometry->BlendChannels(channels);
    device->SetStreamSource(0, geometry->GetVertexBuffer(), MeshMorph::kVertexStride);
    device->SetIndices(geometry->GetIndexBuffer(), 0);
    return true;
}

// Without an environment, the two classes that need a given cube map take the specular fallback or
// are drawn plainly.
void AnimatedMesh::Render(GraphicsDevice* device, const Matrix& modelView,
                          const AnimatedChannelQueue& channels, const Vec3& lightDirection, bool update)
{
    DrawPasses(device, modelView, channels, nullptr, lightDirection, update);
}

void AnimatedMesh::RenderWithCubeMap(GraphicsDevice* device, const Matrix& modelView,
                                     const AnimatedChannelQueue& channels, CubeTexture* environment,
                                     const Vec3& lightDirection, bool update)
{
    DrawPasses(device, modelView, channels, environment, lightDirection, update);
}

// Goes through the geometry's own segment walk, so neither the class order nor the pass states of
// DrawPasses apply.
void AnimatedMesh::RenderSimple(GraphicsDevice* device, const Matrix& modelView,
                                const AnimatedChannelQueue& channels, bool update)
{
    if (StartDraw(device, modelView, channels, update, false))
        geometry->DrawSegments(device);
}

// Sets a material up once for a run of neighbours that share it. For materials A, A, B it begins
// A, draws twice, ends A, then begins, draws and ends B.
void AnimatedMesh::DrawSegmentList(GraphicsDevice* device, const SegmentList& list) const
{
    const DrawSegment* previous = nullptr;
    for (const DrawSegment* segment : list)
    {
        // A disabled segment does not become previous, so it does not split a run of the same
        // material.
        if (!segment->enabled)
            continue;
        if (previous && previous->GetMaterial() == segment->GetMaterial())
            segment->Draw(device);
        else
        {
            if (previous)
                previous->End(device);
            segment->BeginAndDraw(device);
        }
        previous = segment;
    }
    // Closes the last run; previous is still null when the list was empty or wholly disabled.
    if (previous)
        previous->End(device);
}

// Draws the second texture layer of materials that have one in the given group. The callback
// issues only the bare draw, leaving the state around it to DrawSecondLayer.
void AnimatedMesh::DrawSecondLayers(GraphicsDevice* device, const SegmentList& list, int group) const
{
    for (const DrawSegment* segment : list)
        if (segment->enabled && DrawsSecondLayer(segment->GetMaterial(), group))
            DrawSecondLayer(device, *segment->GetMaterial(), [&] { segment->Draw(device); });
}

// Stage 0 takes the dot product of the map's normal and the light direction, stage 1 combines it
// with the vertex colour by the operation from the settings, and stage 2 multiplies in a texture.
// Must be paired with NormalMapReset.
void AnimatedMesh::NormalMapSetup(GraphicsDevice* device, const Vec3& lightDirection) const
{
    Stage(device, 0, TextureArg::kTexture, TextureArg::kTFactor, TextureOp::DotProduct3);
    Stage(device, 1, TextureArg::kDiffuse, TextureArg::kCurrent,
          OperationSetting(settings, IntSetting::NormalAdditive));
    Stage(device, 2, TextureArg::kTexture, TextureArg::kCurrent, TextureOp::Modulate);
    // The dot product stage reads the light from the texture factor, so the direction is packed as
    // a colour. Normalising first keeps its length from changing the brightness.
    State(device, RenderState::TextureFactor, PackNormalColor(Vec3Normalize(lightDirection)));
    if (settings.GetInt(IntSetting::Specular) != 0)
        State(device, RenderState::SpecularEnable, 0);
}

// Switches specular back on under the same setting that let the set-up switch it off, then returns
// stage 0 to plain modulation and disables the two extra stages. The texture factor is left as it
// is.
void AnimatedMesh::NormalMapReset(GraphicsDevice* device) const
{
    if (settings.GetInt(IntSetting::Specular) != 0)
        State(device, RenderState::SpecularEnable, 1);
    Stage(device, 0, TextureArg::kTexture, TextureArg::kCurrent, TextureOp::Modulate);
    StageValue(device, 1, RC::ColorArg2, TextureArg::kCurrent);
    StageValue(device, 1, RC::ColorArg1, TextureArg::kTexture);
    StageOp(device, 1, TextureOp::Disable);
    StageOp(device, 2, TextureOp::Disable);
}

// Set-up, draw and reset of one environment class. The texture's alpha masks how much
// reflection (or specular light) is added to the lit colour.
void AnimatedMesh::EnvironmentPass(GraphicsDevice* device, int c, CubeTexture* environment) const
{
    const SegmentList& list = classLists[static_cast<size_t>(c)];
    if (list.empty())
        return;
    // These two classes reflect only a cube map handed in by the caller; the others take the cube
    // path even when environment is null.
    const bool needsGivenCube =
        c == MorphRenderClass::Reflective || c == MorphRenderClass::ReflectiveNoDepthWrite;
    const bool cube = settings.GetInt(IntSetting::CubeMapping) > 0 && (!needsGivenCube || environment);
    const bool specular = settings.GetInt(IntSetting::Specular) != 0;
    const bool reflectionSpecular = settings.GetInt(IntSetting::ReflectionSpecularMapping) != 0 && specular;
    // The fallback without a cube map: the texture's alpha then masks the specular light instead
    // of a reflection.
    const bool specularBranch = !cube && settings.GetInt(IntSetting::SpecularMapping) > 0 &&
                                settings.GetInt(IntSetting::Specular) > 0;
    if (cube)
    {
        device->SetTexture(1, environment ? environment->GetCubeTexture() : nullptr);
        // The mask works on the alpha that leaves stage 0, so that has to come from the texture
        // instead of the vertex colour.
        StageValue(device, 0, RC::AlphaArg1, TextureArg::kTexture);
        StageValue(device, 1, RC::TexCoordIndex, TexCoordIndex::kCameraSpaceReflectionVector);
        // Yields current colour + current alpha x reflection: a lit 0.4 with alpha 0.5 and
        // reflection 0.6 gives 0.7.
        Stage(device, 1, TextureArg::kCurrent, TextureArg::kTexture, TextureOp::ModulateAlphaAddColor);
        if (reflectionSpecular)
        {
            // Stage 2 adds the specular light under the mask, so the device's own unmasked
            // addition must be off or the light would count twice.
            State(device, RenderState::SpecularEnable, 0);
            Stage(device, 2, TextureArg::kCurrent, TextureArg::kSpecular, TextureOp::ModulateAlphaAddColor);
        }
    }
    else if (specularBranch)
    {
        StageValue(device, 0, RC::AlphaArg1, TextureArg::kTexture);
        Stage(device, 1, TextureArg::kCurrent, TextureArg::kSpecular, TextureOp::ModulateAlphaAddColor);
        State(device, RenderState::SpecularEnable, 0);
    }

    DrawSegmentList(device, list);

    // Undoes the same branch that was set up; the flags were read once above, so both halves
    // agree.
    if (cube)
    {
        StageValue(device, 0, RC::AlphaArg1, TextureArg::kDiffuse);
        StageValue(device, 1, RC::TexCoordIndex, 0);
        StageValue(device, 1, RC::ColorArg2, TextureArg::kCurrent);
        StageValue(device, 1, RC::ColorArg1, TextureArg::kTexture);
        StageOp(device, 1, TextureOp::Disable);
        // Not set above; clearing it keeps a coordinate transform left on stage 1 from reaching
        // later passes.
        StageValue(device, 1, RC::TextureTransformFlags, TextureTransform::kDisable);
        if (reflectionSpecular)
        {
            State(device, RenderState::SpecularEnable, 1);
            StageValue(device, 2, RC::ColorArg2, TextureArg::kCurrent);
            StageValue(device, 2, RC::ColorArg1, TextureArg::kTexture);
            StageOp(device, 2, TextureOp::Disable);
        }
    }
    else if (specularBranch)
    {
        StageValue(device, 0, RC::AlphaArg1, TextureArg::kDiffuse);
        StageValue(device, 1, RC::ColorArg2, TextureArg::kCurrent);
        StageValue(device, 1, RC::ColorArg1, TextureArg::kTexture);
        StageOp(device, 1, TextureOp::Disable);
        State(device, RenderState::SpecularEnable, 1);
    }
}

// Surfaces that write depth come first, then blended ones, then the multiplying layers and last
// the adding ones. Passes build on the state left by those before them, so moving one means
// checking what it inherits. The block at the end returns the device to unblended drawing with
// depth writes.
void AnimatedMesh::DrawPasses(GraphicsDevice* device, const Matrix& modelView,
                              const AnimatedChannelQueue& channels, CubeTexture* environment,
                              const Vec3& lightDirection, bool update)
{
    if (!StartDraw(device, modelView, channels, update, false))
        return;
    const bool alphaWrite = settings.GetInt(IntSetting::AlphaWrite) != 0;
    const auto list = [&](int c) -> const SegmentList& { return classLists[static_cast<size_t>(c)]; };

    DrawSegmentList(device, list(MorphRenderClass::Opaque));

    const bool normalMapping =
        !list(MorphRenderClass::NormalMapped).empty() && settings.GetInt(IntSetting::NormalMapping) > 0;
    // With the setting off, the normal-mapped list is still drawn below, just with the plain stage
    // set-up.
    if (normalMapping)
        NormalMapSetup(device, lightDirection);
    DrawSegmentList(device, list(MorphRenderClass::NormalMapped));
    if (normalMapping)
        NormalMapReset(device);

    // These write depth, so they go before the blended surfaces that must be tested against them.
    for (const int c : {MorphRenderClass::CubeMapped, MorphRenderClass::Reflective,
                        MorphRenderClass::ReflectiveEnvironment})
        EnvironmentPass(device, c, environment);

    if (!list(MorphRenderClass::EarlyBlended).empty() || !list(MorphRenderClass::Blended).empty() ||
        !list(MorphRenderClass::BlendedNoDepthWrite).empty())
    {
        StageValue(device, 0, RC::AlphaArg1, TextureArg::kTexture);
        // The first two blended lists are drawn without mipmaps; the filter from the settings
        // returns before the third.
        StageValue(device, 0, RC::MipFilter, static_cast<std::uint32_t>(TextureFilter::None));
        State(device, RenderState::AlphaBlendEnable, 1);
        BlendState(device, RenderState::SrcBlend, Blend::SrcAlpha);
        BlendState(device, RenderState::DestBlend, Blend::InvSrcAlpha);
        if (alphaWrite)
        {
            State(device, RenderState::AlphaTestEnable, 1);
            // Pixels with alpha 50 or less are dropped. The next two lists still write depth, so
            // nearly clear pixels would otherwise hide what is drawn behind them later.
            State(device, RenderState::AlphaRef, 50);
            State(device, RenderState::AlphaFunc, static_cast<std::uint32_t>(CompareFunc::Greater));
        }
        DrawSegmentList(device, list(MorphRenderClass::EarlyBlended));
        DrawSegmentList(device, list(MorphRenderClass::Blended));
        // The next list writes no depth, so faint pixels can stay: alpha 2 and above now passes.
        if (alphaWrite)
            State(device, RenderState::AlphaRef, 1);
        // Depth writes stay off from here until the final restore.
        State(device, RenderState::ZWriteEnable, 0);
        StageValue(device, 0, RC::MipFilter,
                   static_cast<std::uint32_t>(settings.GetInt(IntSetting::MipFilter)));
        DrawSegmentList(device, list(MorphRenderClass::BlendedNoDepthWrite));
        StageValue(device, 0, RC::AlphaArg1, TextureArg::kDiffuse);
    }

    State(device, RenderState::AlphaBlendEnable, 1);
    // Zero and source colour multiply the picture by the source: 0.25 drawn over 0.8 leaves 0.2.
    BlendState(device, RenderState::SrcBlend, Blend::Zero);
    BlendState(device, RenderState::DestBlend, Blend::SrcColor);
    // Both arguments are the texture, so the vertex lighting stays out and a texel of 0.5 gives
    // 0.25.
    Stage(device, 0, TextureArg::kTexture, TextureArg::kTexture, TextureOp::Modulate);
    StageValue(device, 0, RC::AlphaArg1, TextureArg::kDiffuse);
    StageValue(device, 0, RC::AlphaArg2, TextureArg::kCurrent);
    // Repeated because the blended block, which also turns this off, is skipped when its lists are
    // empty.
    State(device, RenderState::ZWriteEnable, 0);
    DrawSegmentList(device, list(MorphRenderClass::MultiplyLayer));
    // A material of any class may carry a multiplying second layer, so every list is searched once
    // the base surfaces are down.
    for (int c = 0; c < MorphRenderClass::Count; ++c)
        DrawSecondLayers(device, list(c), MorphRenderClass::MultiplyLayer);

    // From here sources are added to the picture. Stage 0 still has the texture in both arguments
    // for this list; the second argument goes back to the current colour after it.
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::One);
    DrawSegmentList(device, list(MorphRenderClass::AdditiveLayer));
    StageValue(device, 0, RC::AlphaArg1, TextureArg::kTexture);
    StageValue(device, 0, RC::ColorArg1, TextureArg::kTexture);
    StageValue(device, 0, RC::ColorArg2, TextureArg::kCurrent);

    // Drawn with the additive blend and without depth writes, both inherited from the lines above.
    for (const int c : {MorphRenderClass::CubeMappedNoDepthWrite, MorphRenderClass::ReflectiveNoDepthWrite,
                        MorphRenderClass::ReflectiveEnvironmentNoDepthWrite})
        EnvironmentPass(device, c, environment);

    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::One);
    // EnvironmentPass resets this only after a branch that set it; with an empty list or neither
    // branch taken, the texture alpha chosen earlier would still be active.
    StageValue(device, 0, RC::AlphaArg1, TextureArg::kDiffuse);
    StageValue(device, 0, RC::ColorArg1, TextureArg::kTexture);
    StageValue(device, 0, RC::ColorArg2, TextureArg::kCurrent);
    State(device, RenderState::AlphaBlendEnable, 1);
    // The adding layers come after the multiplying ones, so they are not darkened by them.
    for (int c = 0; c < MorphRenderClass::Count; ++c)
        DrawSecondLayers(device, list(c), MorphRenderClass::AdditiveLayer);

    StageOp(device, 0, TextureOp::Modulate);
    State(device, RenderState::ZWriteEnable, 1);
    State(device, RenderState::AlphaBlendEnable, 0);
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::Zero);
    StageValue(device, 0, RC::ColorArg2, TextureArg::kCurrent);
    // The blended block leaves the alpha test on through the layer passes, so it is switched off
    // only here; when that block was skipped this changes nothing.
    if (alphaWrite)
        State(device, RenderState::AlphaTestEnable, 0);
}

// Adds the mesh as light onto the picture already there, without writing depth. It blends the pose
// before setting the view transform, unlike the other entry points.
void AnimatedMesh::RenderAdditive(GraphicsDevice* device, const Matrix& modelView,
                                  const AnimatedChannelQueue& channels, const Vec3& lightDirection,
                                  bool update)
{
    if (!StartDraw(device, modelView, channels, update, true))
        return;
    const bool normalMapping = settings.GetInt(IntSetting::NormalMapping) > 0;
    State(device, RenderState::AlphaBlendEnable, 1);
    State(device, RenderState::ZWriteEnable, 0);
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::One);
    Stage(device, 0, TextureArg::kTexture, TextureArg::kCurrent, TextureOp::Modulate);

    for (int c = 0; c < MorphRenderClass::Count; ++c)
    {
        // The additive list follows after the loop with its own call; the multiplying list is left
        // out of this mode.
        if (c == MorphRenderClass::AdditiveLayer || c == MorphRenderClass::MultiplyLayer)
            continue;
        const bool normalMapped = c == MorphRenderClass::NormalMapped && normalMapping;
        for (const DrawSegment* segment : classLists[static_cast<size_t>(c)])
        {
            // Doubles the product where the device can: texel 0.4 times light 0.5 gives 0.4
            // instead of 0.2. Without that ability plain modulation stays in place.
            if (IsNoDepthEnvironmentClass(c) && modulate2x)
                StageOp(device, 0, TextureOp::Modulate2x);
            if (IsBlendedClass(c))
                StageValue(device, 0, RC::AlphaArg1, TextureArg::kTexture);
            if (normalMapped)
                NormalMapSetup(device, lightDirection);
            if (segment->enabled)
                segment->BeginAndDraw(device);
            // NormalMapReset already returns stage 0 to modulation, and the normal-mapped class is
            // in neither group tested below, so nothing more is owed.
            if (normalMapped)
                NormalMapReset(device);
            else
            {
                if (IsBlendedClass(c))
                    StageValue(device, 0, RC::AlphaArg1, TextureArg::kDiffuse);
                // Done whether or not the doubled operation was set, which is harmless as
                // modulation is the resting state here.
                if (IsNoDepthEnvironmentClass(c))
                    StageOp(device, 0, TextureOp::Modulate);
            }
        }
    }
    DrawSegmentList(device, classLists[MorphRenderClass::AdditiveLayer]);
    // Only additive second layers are added; a multiplying one cannot be shown with this blend.
    for (int c = 0; c < MorphRenderClass::Count; ++c)
        DrawSecondLayers(device, classLists[static_cast<size_t>(c)], MorphRenderClass::AdditiveLayer);

    // Puts back the same resting state that DrawPasses leaves: modulation, depth writes on,
    // blending off.
    StageOp(device, 0, TextureOp::Modulate);
    State(device, RenderState::ZWriteEnable, 1);
    State(device, RenderState::AlphaBlendEnable, 0);
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::Zero);
    StageValue(device, 1, RC::MipFilter, static_cast<std::uint32_t>(settings.GetInt(IntSetting::MipFilter)));
}
