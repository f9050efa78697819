/*
 * Draws a posed skeletal mesh through the device's fixed texture stages, pass by pass. BeginDraw
 * checks that there is something to draw, deforms the shared skin if asked and binds its buffers;
 * Render and RenderAdditive then go through the render groups, blended passes building on what the
 * frame already holds. The device states are shared by all passes, so a change made for one group
 * is undone or overwritten before it can disturb another. NormalMapOn and EnvironmentOn are
 * therefore paired with their Off methods, which test the same settings to decide what to put
 * back.
 */
#include "engine/skinned/SkinnedMesh.h"

#include "app/Geometry.h"
#include "app/Material.h"
#include "app/Settings.h"
#include "engine/mesh/DrawSegment.h"
#include "engine/mesh/StageScroll.h"
#include "platform/device/GraphicsDevice.h"

namespace
{
constexpr int kLastGroup = SkinnedMesh::kRenderGroupCount - 1;
constexpr int kSecondLayerAdditive = 6;
constexpr int kSecondLayerMultiply = 7;
// With the Greater test a pixel passes from alpha 51 up at this reference, and from 2 up at the
// lower one.
constexpr std::uint32_t kAlphaRefOpaque = 50;
constexpr std::uint32_t kAlphaRefAny = 1;

void Stage(GraphicsDevice* device, std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    device->SetTextureStageState(stage, state, value);
}

void StageOp(GraphicsDevice* device, std::uint32_t stage, TextureOp op)
{
    Stage(device, stage, TextureStageState::ColorOp, static_cast<std::uint32_t>(op));
}

void State(GraphicsDevice* device, RenderState state, std::uint32_t value)
{
    device->SetRenderState(state, value);
}

void BlendState(GraphicsDevice* device, RenderState state, Blend blend)
{
    device->SetRenderState(state, static_cast<std::uint32_t>(blend));
}

// Settings that the device takes as values are kept inside their ranges, so a hand-edited
// settings file cannot hand the device an invalid operation or filter.
std::uint32_t TextureOpSetting(const Settings& settings, int id)
{
    const int value = settings.GetInt(id);
    // Both bounds are accepted themselves. Anything outside falls back to Modulate, so the stage
    // still combines its two arguments instead of switching off.
    if (value < static_cast<int>(TextureOp::Disable) || value > static_cast<int>(TextureOp::Lerp))
        return static_cast<std::uint32_t>(TextureOp::Modulate);
    return static_cast<std::uint32_t>(value);
}

std::uint32_t FilterSetting(const Settings& settings)
{
    const int value = settings.GetInt(IntSetting::MipFilter);
    if (value < static_cast<int>(TextureFilter::None) ||
        value > static_cast<int>(TextureFilter::GaussianCubic))
        return static_cast<std::uint32_t>(TextureFilter::Linear);
    return static_cast<std::uint32_t>(value);
}

// On for 1 and up. A setting of -1 counts as off here but as on in NonZero, so the two are not
// interchangeable.
bool Positive(const Settings& settings, int id)
{
    return settings.GetInt(id) > 0;
}

bool NonZero(const Settings& settings, int id)
{
    return settings.GetInt(id) != 0;
}

// True for 1 to 3 and 10 to 12, the groups whose stage 0 alpha RenderAdditive takes from the
// texture instead of the diffuse colour.
bool IsBlendedGroup(int group)
{
    return (group >= 1 && group <= 3) || group >= 10;
}
} // namespace

// Returns false before touching the device or the skin when something it needs is absent, and the
// callers then draw nothing. The settings count too, since Render and RenderAdditive dereference
// them right after a true result.
bool SkinnedMesh::BeginDraw(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose,
                            bool skinFirst)
{
    if (!device || !skin || !settings || !skin->GetVertexBuffer() || !skin->GetIndexBuffer())
        return false;
    // The vertex buffer belongs to the shared mesh. Without this step the draw uses whatever pose
    // was applied to it last, perhaps another model's.
    if (skinFirst)
        skin->ApplyPose(pose);
    device->SetTransform(TransformType::View, modelView);
    device->SetVertexFormat(MeshSkin::kVertexFormat);
    device->SetStreamSource(0, skin->GetVertexBuffer(), MeshSkin::kVertexStride);
    device->SetIndices(skin->GetIndexBuffer(), 0);
    return true;
}

// Sets a material up once for a run of neighbouring segments that share it. For materials A, A, B
// the calls are BeginAndDraw, Draw, End, BeginAndDraw, End.
void SkinnedMesh::DrawSubsets(GraphicsDevice* device, const std::vector<DrawSegment*>& list) const
{
    const DrawSegment* previous = nullptr;
    for (const DrawSegment* segment : list)
    {
        if (!segment->enabled)
            continue;
        if (!previous)
            segment->BeginAndDraw(device);
        else if (segment->GetMaterial() != previous->GetMaterial())
        {
            previous->End(device);
            segment->BeginAndDraw(device);
        }
        else
            segment->Draw(device);
        // Hidden segments never get here, so one between two segments of the same material does
        // not break the run.
        previous = segment;
    }
    if (previous)
        previous->End(device);
}

// Goes over the segments again for the materials that have an extra layer of this kind. The
// callback issues just the triangles; the set-up around them is left to DrawSecondLayer.
void SkinnedMesh::DrawSecondLayers(GraphicsDevice* device, const std::vector<DrawSegment*>& list,
                                   int secondLayerKind) const
{
    for (const DrawSegment* segment : list)
        if (segment->enabled && DrawsSecondLayer(segment->GetMaterial(), secondLayerKind))
            DrawSecondLayer(device, *segment->GetMaterial(), [&] { segment->Draw(device); });
}

// Lights the surface per pixel in three stages: stage 0 takes the dot product of its texture and
// the light, stage 1 joins the diffuse colour to it with the configured operation, stage 2
// multiplies in its own texture.
void SkinnedMesh::NormalMapOn(GraphicsDevice* device, const Vec3& lightDirection) const
{
    Stage(device, 0, TextureStageState::ColorArg1, TextureArg::kTexture);
    Stage(device, 0, TextureStageState::ColorArg2, TextureArg::kTFactor);
    StageOp(device, 0, TextureOp::DotProduct3);
    Stage(device, 1, TextureStageState::ColorArg1, TextureArg::kDiffuse);
    Stage(device, 1, TextureStageState::ColorArg2, TextureArg::kCurrent);
    Stage(device, 1, TextureStageState::ColorOp, TextureOpSetting(*settings, IntSetting::NormalAdditive));
    Stage(device, 2, TextureStageState::ColorArg1, TextureArg::kTexture);
    Stage(device, 2, TextureStageState::ColorArg2, TextureArg::kCurrent);
    StageOp(device, 2, TextureOp::Modulate);
    // DotProduct3 reads both colours as signed vectors, so the light direction goes in as a packed
    // colour; it is normalised first, or its length would scale the brightness.
    State(device, RenderState::TextureFactor, PackNormalColor(Vec3Normalize(lightDirection)));
    if (NonZero(*settings, IntSetting::Specular))
        State(device, RenderState::SpecularEnable, 0);
}

// Puts stage 0 back to texture times current and switches stages 1 and 2 off. Both need it: a
// later effect that enables stage 1 alone would otherwise run on into stage 2.
void SkinnedMesh::NormalMapOff(GraphicsDevice* device) const
{
    if (NonZero(*settings, IntSetting::Specular))
        State(device, RenderState::SpecularEnable, 1);
    Stage(device, 0, TextureStageState::ColorArg1, TextureArg::kTexture);
    Stage(device, 0, TextureStageState::ColorArg2, TextureArg::kCurrent);
    StageOp(device, 0, TextureOp::Modulate);
    Stage(device, 1, TextureStageState::ColorArg2, TextureArg::kCurrent);
    Stage(device, 1, TextureStageState::ColorArg1, TextureArg::kTexture);
    StageOp(device, 1, TextureOp::Disable);
    StageOp(device, 2, TextureOp::Disable);
}

// Prepares a reflection from the cube map or, with that setting off, a specular highlight weighted
// by the texture's alpha. With neither switched on, the group is drawn plain.
void SkinnedMesh::EnvironmentOn(GraphicsDevice* device, int group, DeviceCubeTexture* cubeTexture) const
{
    if (renderGroups[group].empty())
        return;
    const Settings& s = *settings;
    if (Positive(s, IntSetting::CubeMapping))
    {
        device->SetTexture(1, cubeTexture);
        Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kTexture);
        Stage(device, 1, TextureStageState::TexCoordIndex, TexCoordIndex::kCameraSpaceReflectionVector);
        Stage(device, 1, TextureStageState::ColorArg1, TextureArg::kCurrent);
        Stage(device, 1, TextureStageState::ColorArg2, TextureArg::kTexture);
        // Yields argument 1 plus its alpha times argument 2: with alpha 0.25 a reflection of 0.8
        // adds 0.2 to the surface colour.
        StageOp(device, 1, TextureOp::ModulateAlphaAddColor);
        if (NonZero(s, IntSetting::ReflectionSpecularMapping) && NonZero(s, IntSetting::Specular))
        {
            // The highlight goes through stage 2 instead, weighted by alpha like the reflection;
            // leaving the fixed add on would count it twice.
            State(device, RenderState::SpecularEnable, 0);
            Stage(device, 2, TextureStageState::ColorArg1, TextureArg::kCurrent);
            Stage(device, 2, TextureStageState::ColorArg2, TextureArg::kSpecular);
            StageOp(device, 2, TextureOp::ModulateAlphaAddColor);
        }
    }
    else if (Positive(s, IntSetting::SpecularMapping) && Positive(s, IntSetting::Specular))
    {
        Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kTexture);
        Stage(device, 1, TextureStageState::ColorArg1, TextureArg::kCurrent);
        Stage(device, 1, TextureStageState::ColorArg2, TextureArg::kSpecular);
        StageOp(device, 1, TextureOp::ModulateAlphaAddColor);
        State(device, RenderState::SpecularEnable, 0);
    }
}

// Undoes EnvironmentOn branch by branch. It reads the settings afresh, so they must not change
// between the two calls, or the wrong states would be restored.
void SkinnedMesh::EnvironmentOff(GraphicsDevice* device, int group) const
{
    if (renderGroups[group].empty())
        return;
    const Settings& s = *settings;
    if (Positive(s, IntSetting::CubeMapping))
    {
        Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
        Stage(device, 1, TextureStageState::TexCoordIndex, TexCoordIndex::kPassThrough);
        Stage(device, 1, TextureStageState::ColorArg2, TextureArg::kCurrent);
        Stage(device, 1, TextureStageState::ColorArg1, TextureArg::kTexture);
        StageOp(device, 1, TextureOp::Disable);
        Stage(device, 1, TextureStageState::TextureTransformFlags, TextureTransform::kDisable);
        if (NonZero(s, IntSetting::ReflectionSpecularMapping) && NonZero(s, IntSetting::Specular))
        {
            State(device, RenderState::SpecularEnable, 1);
            Stage(device, 2, TextureStageState::ColorArg2, TextureArg::kCurrent);
            Stage(device, 2, TextureStageState::ColorArg1, TextureArg::kTexture);
            StageOp(device, 2, TextureOp::Disable);
        }
    }
    else if (Positive(s, IntSetting::SpecularMapping) && Positive(s, IntSetting::Specular))
    {
        Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
        Stage(device, 1, TextureStageState::ColorArg2, TextureArg::kCurrent);
        Stage(device, 1, TextureStageState::ColorArg1, TextureArg::kTexture);
        StageOp(device, 1, TextureOp::Disable);
        State(device, RenderState::SpecularEnable, 1);
    }
}

// Groups without blending come first, then the alpha-blended ones, then the multiplying and
// finally the adding passes, which only modify what is already in the frame.
void SkinnedMesh::Render(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose,
                         bool skinFirst, DeviceCubeTexture* cubeTexture, const Vec3& lightDirection)
{
    if (!BeginDraw(device, modelView, pose, skinFirst))
        return;
    const Settings& s = *settings;
    const bool alphaWrite = NonZero(s, IntSetting::AlphaWrite);

    DrawSubsets(device, renderGroups[0]);

    // Decided once so that the On and Off calls match. With the setting off, group 8 is still
    // drawn, just without normal mapping.
    const bool normalMapped = !renderGroups[8].empty() && Positive(s, IntSetting::NormalMapping);
    if (normalMapped)
        NormalMapOn(device, lightDirection);
    DrawSubsets(device, renderGroups[8]);
    if (normalMapped)
        NormalMapOff(device);

    for (const int group : {5, 4, 9})
    {
        EnvironmentOn(device, group, cubeTexture);
        DrawSubsets(device, renderGroups[group]);
        EnvironmentOff(device, group);
    }

    if (!renderGroups[1].empty() || !renderGroups[2].empty() || !renderGroups[3].empty())
    {
        Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kTexture);
        Stage(device, 0, TextureStageState::MipFilter, static_cast<std::uint32_t>(TextureFilter::None));
        State(device, RenderState::AlphaBlendEnable, 1);
        BlendState(device, RenderState::SrcBlend, Blend::SrcAlpha);
        BlendState(device, RenderState::DestBlend, Blend::InvSrcAlpha);
        // Groups 1 and 2 still write depth. The test drops their pixels of alpha 50 or less
        // altogether, so transparent parts do not hide what is drawn behind them later.
        if (alphaWrite)
        {
            State(device, RenderState::AlphaTestEnable, 1);
            State(device, RenderState::AlphaRef, kAlphaRefOpaque);
            State(device, RenderState::AlphaFunc, static_cast<std::uint32_t>(CompareFunc::Greater));
        }
        DrawSubsets(device, renderGroups[1]);
        DrawSubsets(device, renderGroups[2]);
        // Group 3 keeps its faint pixels, down to alpha 2, and stops writing depth, so its
        // segments do not cut into each other.
        if (alphaWrite)
            State(device, RenderState::AlphaRef, kAlphaRefAny);
        State(device, RenderState::ZWriteEnable, 0);
        Stage(device, 0, TextureStageState::MipFilter, FilterSetting(s));
        DrawSubsets(device, renderGroups[3]);
        Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    }

    // Multiply pass.
    State(device, RenderState::AlphaBlendEnable, 1);
    // The result is the frame times the source: 0.25 over 0.8 gives 0.2, and white leaves the
    // frame as it was.
    BlendState(device, RenderState::SrcBlend, Blend::Zero);
    BlendState(device, RenderState::DestBlend, Blend::SrcColor);
    StageOp(device, 0, TextureOp::Modulate);
    Stage(device, 0, TextureStageState::ColorArg1, TextureArg::kTexture);
    // Both arguments are the texture, which keeps vertex lighting out of the factor; Modulate then
    // squares it, 0.5 becoming 0.25.
    Stage(device, 0, TextureStageState::ColorArg2, TextureArg::kTexture);
    Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    Stage(device, 0, TextureStageState::AlphaArg2, TextureArg::kCurrent);
    State(device, RenderState::ZWriteEnable, 0);
    DrawSubsets(device, renderGroups[7]);
    for (int group = 0; group <= kLastGroup; ++group)
        DrawSecondLayers(device, renderGroups[group], kSecondLayerMultiply);

    // Additive pass.
    BlendState(device, RenderState::SrcBlend, Blend::One);
    // Adds the source to the frame: 0.5 over 0.3 gives 0.8, and black changes nothing. Coming
    // after the multiply pass, these draws are not darkened by it.
    BlendState(device, RenderState::DestBlend, Blend::One);
    DrawSubsets(device, renderGroups[6]);
    Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    Stage(device, 0, TextureStageState::ColorArg1, TextureArg::kTexture);
    Stage(device, 0, TextureStageState::ColorArg2, TextureArg::kCurrent);
    for (const int group : {11, 10, 12})
    {
        EnvironmentOn(device, group, cubeTexture);
        DrawSubsets(device, renderGroups[group]);
        EnvironmentOff(device, group);
    }

    // Additive second layers.
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::One);
    Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    Stage(device, 0, TextureStageState::ColorArg1, TextureArg::kTexture);
    Stage(device, 0, TextureStageState::ColorArg2, TextureArg::kCurrent);
    State(device, RenderState::AlphaBlendEnable, 1);
    for (int group = 0; group <= kLastGroup; ++group)
        DrawSecondLayers(device, renderGroups[group], kSecondLayerAdditive);

    // From here on the default states are put back; One and Zero make the source replace the
    // frame.
    StageOp(device, 0, TextureOp::Modulate);
    State(device, RenderState::ZWriteEnable, 1);
    State(device, RenderState::AlphaBlendEnable, 0);
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::Zero);
    Stage(device, 0, TextureStageState::ColorArg2, TextureArg::kCurrent);
    if (alphaWrite)
        State(device, RenderState::AlphaTestEnable, 0);
}

// Adds the mesh, except group 7, to the frame without writing depth. Since adding does not depend
// on the order, the groups simply go by number.
void SkinnedMesh::RenderAdditive(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose,
                                 bool skinFirst, const Vec3& lightDirection)
{
    if (!BeginDraw(device, modelView, pose, skinFirst))
        return;
    const Settings& s = *settings;
    DeviceCaps caps;
    // The caps are read only when the query succeeded; on failure the late groups stay at plain
    // Modulate.
    const bool modulate2x =
        Succeeded(device->GetDeviceCaps(caps)) && (caps.textureOpCaps & TextureOpCap::kModulate2x) != 0;
    const bool normalMapping = Positive(s, IntSetting::NormalMapping);

    State(device, RenderState::AlphaBlendEnable, 1);
    State(device, RenderState::ZWriteEnable, 0);
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::One);
    StageOp(device, 0, TextureOp::Modulate);
    Stage(device, 0, TextureStageState::ColorArg1, TextureArg::kTexture);
    Stage(device, 0, TextureStageState::ColorArg2, TextureArg::kCurrent);

    for (int group = 0; group <= kLastGroup; ++group)
    {
        // Group 6 follows after the loop in a single DrawSubsets call; group 7 is made for
        // multiplying and would brighten the frame here, so it is left out.
        if (group == 6 || group == 7)
            continue;
        const bool late = group >= 10;
        for (const DrawSegment* segment : renderGroups[group])
        {
            // Doubles the product, 0.5 times 0.4 giving 0.4 instead of 0.2.
            if (late && modulate2x)
                StageOp(device, 0, TextureOp::Modulate2x);
            if (IsBlendedGroup(group))
                Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kTexture);
            if (group == 8 && normalMapping)
                NormalMapOn(device, lightDirection);
            if (segment->enabled)
                segment->BeginAndDraw(device);
            // NormalMapOff already resets stage 0, and group 8 is neither blended nor late, so the
            // other branch has nothing to undo for it.
            if (group == 8 && normalMapping)
                NormalMapOff(device);
            else
            {
                if (IsBlendedGroup(group))
                    Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
                if (late)
                    StageOp(device, 0, TextureOp::Modulate);
            }
        }
    }

    DrawSubsets(device, renderGroups[6]);
    for (int group = 0; group <= kLastGroup; ++group)
        DrawSecondLayers(device, renderGroups[group], kSecondLayerAdditive);

    StageOp(device, 0, TextureOp::Modulate);
    State(device, RenderState::ZWriteEnable, 1);
    State(device, RenderState::AlphaBlendEnable, 0);
    BlendState(device, RenderState::SrcBlend, Blend::One);
    BlendState(device, RenderState::DestBlend, Blend::Zero);
    Stage(device, 1, TextureStageState::MipFilter, FilterSetting(s));
}

// Still needs the settings object, because BeginDraw refuses to draw without one, though nothing
// here reads a setting.
void SkinnedMesh::RenderSimple(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose,
                               bool skinFirst)
{
    if (!BeginDraw(device, modelView, pose, skinFirst))
        return;
    skin->DrawSegments(device);
}
