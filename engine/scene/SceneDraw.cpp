// The scene's three passes. Each is a fixed run of device states around the drawing of
// chosen render classes, and each ends in the same restored state: depth writes on,
// blending off with ONE / ZERO, stage 0 modulating, and no alpha test when alpha writes
// are on (the only case in which a pass turns it on).
#include "engine/scene/Scene.h"

#include "app/Material.h"
#include "engine/render/ScreenRect.h"
#include "engine/scene/SceneStates.h"

#include <algorithm>

namespace
{
using scenestate::Set;
using scenestate::Setting;
using scenestate::Stage;
using RS = RenderState;
using TS = TextureStageState;
namespace rc = SceneRenderClass;
namespace arg = TextureArg;

// Pi divided by 180. The field of view setting is in degrees and the projection function takes
// radians: 60 becomes about 1.047.
constexpr float kDegreesToRadians = 0.01745329252f;
// A quarter turn, 90 degrees. The half-width covered at distance d is d times tan 45, which is d
// itself, so a projector without its own projection covers a 20 by 20 square at distance 10.
constexpr float kProjectorFieldOfView = 1.5707964f;
constexpr float kProjectorNear = 0.01f;
// Width and height in world units of the default parallel projection. It reaches 25 units to each
// side of the projector's axis, at any distance.
constexpr float kOrthographicSide = 50.0f;
// Used with the Greater comparison on the 0 to 255 alpha scale: 50 is rejected and 51 is the
// lowest alpha that passes.
constexpr std::uint32_t kAlphaCut = 50;

// The outer index is the render class, and the result holds one inner list per material slot.
// There is no range check, so c must be a valid class number.
const std::vector<std::vector<ScenePart*>>& ClassLists(const ScenePartLists<ScenePart>& lists, std::int32_t c)
{
    return lists[static_cast<std::size_t>(c)];
}
} // namespace

// Tests for slot lists, not for parts. The visible lists keep their shape when they are emptied,
// so a class can count as present while none of its parts is in view; the states around it are
// then set and reset for no drawing, which changes nothing on screen.
bool Scene::PartsPresent(std::int32_t renderClass, const ScenePartLists<ScenePart>& lists) const
{
    return !ClassLists(lists, renderClass).empty();
}

// Prepares stage 1 to add a screen-aligned reflection over what stage 0 produces. It changes
// nothing when the class has no lists, reflections are switched off or there is no matrix; the
// parts are then drawn by the caller with the stages as they stand. Call it just before drawing
// the class, and ReflectionReset after.
void Scene::ReflectionSetUp(GraphicsDevice* device, std::int32_t renderClass, const Matrix* textureMatrix,
                            DeviceTexture* reflection, const ScenePartLists<ScenePart>& lists)
{
    if (!PartsPresent(renderClass, lists) || Setting(settings, IntSetting::SceneReflection) == 0 ||
        !textureMatrix)
        return;
    // With no texture given, stage 1 is left to whatever the part's material puts there.
    if (reflection)
        device->SetTexture(1, reflection);
    device->SetTransform(TransformType::Texture1, *textureMatrix);
    // The setting's number goes to the device unchanged as the address mode, so it has to be a
    // valid one.
    const auto clamp = static_cast<std::uint32_t>(Setting(settings, IntSetting::ClampUvs));
    Stage(device, 1, TS::MipFilter, TextureFilter::None);
    Stage(device, 1, TS::AddressU, clamp);
    Stage(device, 1, TS::AddressV, clamp);
    // Three coordinates are computed and the first two are divided by the third. This per-pixel
    // divide gives the perspective; without it the reflection would slide across the surface.
    Stage(device, 1, TS::TextureTransformFlags, TextureTransform::kCount3 | TextureTransform::kProjected);
    // The coordinates come from the vertex's camera-space position, not from the mesh, so the
    // matrix on this stage must start from camera space and needs no view matrix of its own.
    Stage(device, 1, TS::TexCoordIndex, TexCoordIndex::kCameraSpacePosition | 1u);
    Stage(device, 0, TS::AlphaArg1, arg::kTexture);
    Stage(device, 1, TS::ColorArg1, arg::kCurrent);
    Stage(device, 1, TS::ColorArg2, arg::kTexture);
    // The result is current colour plus current alpha times reflection. Stage 0 takes its alpha
    // from the texture for this reason: the texture's alpha says how strongly each texel reflects.
    // With colour 0.4, alpha 0.25 and reflection 0.8 the pixel becomes 0.4 + 0.2 = 0.6.
    Stage(device, 1, TS::ColorOp, TextureOp::ModulateAlphaAddColor);
}

// Undoes each stage state that ReflectionSetUp changes, and is harmless when the set-up returned
// early, because it writes fixed values and saves none. The texture and the matrix stay on stage
// 1, where they have no effect once the stage and its transform are disabled. A state added to the
// set-up needs its counterpart here.
void Scene::ReflectionReset(GraphicsDevice* device)
{
    Stage(device, 0, TS::AlphaArg1, arg::kDiffuse);
    Stage(device, 1, TS::TexCoordIndex, 0u);
    Stage(device, 1, TS::ColorArg2, arg::kCurrent);
    Stage(device, 1, TS::ColorArg1, arg::kTexture);
    Stage(device, 1, TS::ColorOp, TextureOp::Disable);
    Stage(device, 1, TS::TextureTransformFlags, TextureTransform::kDisable);
    Stage(device, 1, TS::MipFilter, static_cast<std::uint32_t>(Setting(settings, IntSetting::MipFilter)));
    Stage(device, 1, TS::AddressU, TextureAddress::Wrap);
    Stage(device, 1, TS::AddressV, TextureAddress::Wrap);
}

// Uses the same blend as the reflections, but looks the texture up by the reflection vector, which
// needs vertex normals and no matrix. It binds no texture itself: the cube map has to come with
// the part's material.
void Scene::EnvironmentSetUp(GraphicsDevice* device, std::int32_t renderClass,
                             const ScenePartLists<ScenePart>& lists)
{
    if (!PartsPresent(renderClass, lists) || Setting(settings, IntSetting::CubeMapping) <= 0)
        return;
    Stage(device, 1, TS::TexCoordIndex, TexCoordIndex::kCameraSpaceReflectionVector);
    Stage(device, 0, TS::AlphaArg1, arg::kTexture);
    Stage(device, 1, TS::ColorArg1, arg::kCurrent);
    Stage(device, 1, TS::ColorArg2, arg::kTexture);
    Stage(device, 1, TS::ColorOp, TextureOp::ModulateAlphaAddColor);
}

// Filter and address modes are not touched, since EnvironmentSetUp leaves them alone.
void Scene::EnvironmentReset(GraphicsDevice* device)
{
    Stage(device, 1, TS::TexCoordIndex, 0u);
    Stage(device, 0, TS::AlphaArg1, arg::kDiffuse);
    Stage(device, 1, TS::ColorArg1, arg::kTexture);
    Stage(device, 1, TS::ColorArg2, arg::kCurrent);
    Stage(device, 1, TS::ColorOp, TextureOp::Disable);
}

// Builds the matrix that takes a camera-space point to its place on the screen as a texture
// coordinate, so a reflective pixel reads the reflection target at its own screen position. Field
// of view and aspect must therefore match those the frame is drawn with. Call CollectVisibleParts
// first, since only the visible lists are drawn.
void Scene::Draw(GraphicsDevice* device, const Matrix& view, DeviceTexture* reflection)
{
    const float width = static_cast<float>(Setting(settings, IntSetting::ScreenWidth));
    const float height = static_cast<float>(Setting(settings, IntSetting::ScreenHeight));
    const float fov = settings ? settings->GetFloat(FloatSetting::Fov) : 0.0f;
    const float farClip = settings ? settings->GetFloat(FloatSetting::FarClip) : 0.0f;
    // With a near distance of 0 the projected depth equals w, as both are the point's camera-space
    // z. A height of 0 gives an aspect of 1 in place of a division by zero; 1024 by 768 gives
    // 1.333.
    const Matrix projection = MatrixPerspectiveFovLH(fov * kDegreesToRadians,
                                                     height != 0.0f ? width / height : 1.0f, 0.0f, farClip);
    const Matrix textureMatrix = projection * textureProjection;
    DrawMainPass(device, view, &textureMatrix, reflection, visiblePartLists);
}

// Solid classes come first, because the blended ones combine with the colours already in the frame
// and are tested against its depth. Within the blended half the order is alpha, multiplied, then
// added, and changing it changes the picture.
void Scene::DrawMainPass(GraphicsDevice* device, const Matrix& view, const Matrix* textureMatrix,
                         DeviceTexture* reflection, const ScenePartLists<ScenePart>& lists)
{
    const bool alphaWrite = Setting(settings, IntSetting::AlphaWrite) != 0;
    const bool normalMapping = Setting(settings, IntSetting::NormalMapping) > 0;
    const bool cubeMapping = Setting(settings, IntSetting::CubeMapping) > 0;
    device->SetTransform(TransformType::View, view);
    // The member and the device are set together. Part drawing skips the device call when the
    // member already matches, so a member left over from an earlier pass could leave the device on
    // a wrong format.
    currentVertexFormat = SceneVertexFormat::k24;
    device->SetVertexFormat(currentVertexFormat);

    if (drawOpaque)
    {
        DrawPartLists(device, ClassLists(lists, rc::kOpaque));
        // Normal-mapped parts are drawn either way. With the setting off they simply go through
        // the ordinary stage 0 modulate.
        const bool bumped = PartsPresent(rc::kNormalMapped, lists) && normalMapping;
        if (bumped)
        {
            Stage(device, 0, TS::ColorArg1, arg::kTexture);
            Stage(device, 0, TS::ColorArg2, arg::kDiffuse);
            // Texture and vertex colour are both read as signed vectors centred on 0.5, and their
            // dot product becomes a grey brightness.
            Stage(device, 0, TS::ColorOp, TextureOp::DotProduct3);
            Stage(device, 1, TS::ColorArg1, arg::kTexture);
            Stage(device, 1, TS::ColorArg2, arg::kCurrent);
            // Adds the two and subtracts 0.5, so a brightness of 0.5 leaves the stage 1 texture
            // unchanged. Brightness 0.7 on a texel of 0.6 gives 0.8.
            Stage(device, 1, TS::ColorOp, TextureOp::AddSigned);
        }
        DrawPartLists(device, ClassLists(lists, rc::kNormalMapped));
        if (bumped)
        {
            Stage(device, 0, TS::ColorArg1, arg::kTexture);
            // On stage 0 the current colour is the vertex's diffuse colour, so modulate here again
            // means texture times vertex colour.
            Stage(device, 0, TS::ColorArg2, arg::kCurrent);
            Stage(device, 0, TS::ColorOp, TextureOp::Modulate);
            Stage(device, 1, TS::ColorOp, TextureOp::Disable);
        }
        ReflectionSetUp(device, rc::kReflective, textureMatrix, reflection, lists);
        DrawPartLists(device, ClassLists(lists, rc::kReflective));
        if (PartsPresent(rc::kReflective, lists))
            ReflectionReset(device);
        EnvironmentSetUp(device, rc::kEnvironmentMapped, lists);
        DrawPartLists(device, ClassLists(lists, rc::kEnvironmentMapped));
        if (PartsPresent(rc::kEnvironmentMapped, lists) && cubeMapping)
            EnvironmentReset(device);
    }

    if (drawBlended)
    {
        if (PartsPresent(rc::kAlphaEarly, lists) || PartsPresent(rc::kAlpha, lists) ||
            PartsPresent(rc::kAlphaNoDepthWrite, lists))
        {
            Stage(device, 0, TS::AlphaArg1, arg::kTexture);
            // Only the full-size texture level is sampled while the two depth-writing alpha
            // classes are drawn. The configured filter returns before the class without depth
            // writes.
            Stage(device, 0, TS::MipFilter, TextureFilter::None);
            Set(device, RS::AlphaBlendEnable, 1u);
            Set(device, RS::SrcBlend, Blend::SrcAlpha);
            Set(device, RS::DestBlend, Blend::InvSrcAlpha);
            if (alphaWrite)
            {
                // These classes still write depth, and the test keeps nearly transparent pixels
                // from doing so. Without it, the empty areas of a texture would hide what is drawn
                // behind them later.
                Set(device, RS::AlphaTestEnable, 1u);
                Set(device, RS::AlphaRef, kAlphaCut);
                Set(device, RS::AlphaFunc, CompareFunc::Greater);
            }
            DrawPartLists(device, ClassLists(lists, rc::kAlphaEarly));
            DrawPartLists(device, ClassLists(lists, rc::kAlpha));
            // No depth is written from here on, so faint pixels do no harm and the cut drops to
            // let alpha 2 and above through.
            if (alphaWrite)
                Set(device, RS::AlphaRef, 1u);
            Set(device, RS::ZWriteEnable, 0u);
            Stage(device, 0, TS::MipFilter,
                  static_cast<std::uint32_t>(Setting(settings, IntSetting::MipFilter)));
            DrawPartLists(device, ClassLists(lists, rc::kAlphaNoDepthWrite));
            Stage(device, 0, TS::AlphaArg1, arg::kDiffuse);
        }

        // The frame multiplied by the drawn colour.
        Set(device, RS::AlphaBlendEnable, 1u);
        // Source times 0 plus frame times source: white leaves the frame as it is, and 0.5 over
        // 0.8 gives 0.4.
        Set(device, RS::SrcBlend, Blend::Zero);
        Set(device, RS::DestBlend, Blend::SrcColor);
        Stage(device, 0, TS::ColorOp, TextureOp::Modulate);
        Stage(device, 0, TS::ColorArg1, arg::kTexture);
        Stage(device, 0, TS::ColorArg2, arg::kCurrent);
        Stage(device, 0, TS::AlphaArg1, arg::kDiffuse);
        Stage(device, 0, TS::AlphaArg2, arg::kCurrent);
        Set(device, RS::ZWriteEnable, 0u);
        DrawPartLists(device, ClassLists(lists, rc::kMultipliedLayer));
        // A layer can sit on a part of another class as its second material, so the lists of all
        // classes are gone through and the wanted kind is passed separately.
        for (std::int32_t c = 0; c < kRenderClassCount; ++c)
            DrawSecondLayers(device, ClassLists(lists, c), rc::kMultipliedLayer);

        // Added to the frame.
        Set(device, RS::SrcBlend, Blend::One);
        // Everything from here to the end of the blended half is added to the frame, the
        // reflective and environment-mapped classes without depth writes included.
        Set(device, RS::DestBlend, Blend::One);
        DrawPartLists(device, ClassLists(lists, rc::kAddedLayer));

        Stage(device, 0, TS::AlphaArg1, arg::kTexture);
        Stage(device, 0, TS::ColorArg1, arg::kTexture);
        Stage(device, 0, TS::ColorArg2, arg::kCurrent);
        ReflectionSetUp(device, rc::kReflectiveNoDepthWrite, textureMatrix, reflection, lists);
        DrawPartLists(device, ClassLists(lists, rc::kReflectiveNoDepthWrite));
        if (PartsPresent(rc::kReflectiveNoDepthWrite, lists))
            ReflectionReset(device);
        EnvironmentSetUp(device, rc::kEnvironmentMappedNoDepthWrite, lists);
        DrawPartLists(device, ClassLists(lists, rc::kEnvironmentMappedNoDepthWrite));
        if (PartsPresent(rc::kEnvironmentMappedNoDepthWrite, lists) && cubeMapping)
            EnvironmentReset(device);

        Set(device, RS::SrcBlend, Blend::One);
        Set(device, RS::DestBlend, Blend::One);
        Stage(device, 0, TS::AlphaArg1, arg::kDiffuse);
        Stage(device, 0, TS::ColorArg1, arg::kTexture);
        Stage(device, 0, TS::ColorArg2, arg::kCurrent);
        Set(device, RS::AlphaBlendEnable, 1u);
        // Added layers come after the multiplied ones so that they are not darkened by them. A
        // frame of 0.5 with a layer of 0.5 multiplied and 0.2 added ends at 0.45; the other way
        // round it would be 0.35.
        for (std::int32_t c = 0; c < kRenderClassCount; ++c)
            DrawSecondLayers(device, ClassLists(lists, c), rc::kAddedLayer);
    }

    // Runs even when both halves are switched off, so callers can rely on the end state.
    Stage(device, 0, TS::ColorOp, TextureOp::Modulate);
    Set(device, RS::ZWriteEnable, 1u);
    Set(device, RS::AlphaBlendEnable, 0u);
    Set(device, RS::SrcBlend, Blend::One);
    Set(device, RS::DestBlend, Blend::Zero);
    Stage(device, 0, TS::ColorArg2, arg::kCurrent);
    if (alphaWrite)
        Set(device, RS::AlphaTestEnable, 0u);
}

void Scene::DrawOffscreenPass(GraphicsDevice* device, const Matrix& view, bool extra)
{
    // Takes the full lists, because the visible ones were collected for one particular frustum and
    // the view given here may be a different one.
    DrawOffscreen(device, view, partLists, extra);
}

// Works in two steps with opposite aims: first depth without colour, then colour without depth.
// The colour step adds its light to what the target already holds, so the caller decides the
// starting colour.
void Scene::DrawOffscreen(GraphicsDevice* device, const Matrix& view, const ScenePartLists<ScenePart>& lists,
                          bool extra)
{
    const bool alphaWrite = Setting(settings, IntSetting::AlphaWrite) != 0;
    device->SetTransform(TransformType::View, view);
    currentVertexFormat = SceneVertexFormat::k24;
    device->SetVertexFormat(currentVertexFormat);
    // Only depth is written: the colour buffer keeps what it holds.
    Set(device, RS::AlphaBlendEnable, 1u);
    if (alphaWrite)
        Set(device, RS::AlphaTestEnable, 1u);
    Stage(device, 0, TS::ColorArg1, arg::kDiffuse);
    Stage(device, 0, TS::ColorArg2, arg::kCurrent);
    Stage(device, 0, TS::ColorOp, TextureOp::SelectArg1);
    Set(device, RS::SrcBlend, Blend::Zero);
    // Source times 0 plus target times 1 gives back the target's colour, while depth is still
    // written.
    Set(device, RS::DestBlend, Blend::One);

    const SceneMesh* lastMesh = nullptr;
    for (const std::int32_t c :
         {rc::kOpaque, rc::kAlpha, rc::kReflective, rc::kNormalMapped, rc::kEnvironmentMapped})
        for (const auto& list : ClassLists(lists, c))
            for (const ScenePart* part : list)
            {
                // Parts of one slot list share one material: one that writes no depth
                // rules out the whole list.
                if (part->material && !part->material->depthWriteWhenBlended)
                    break;
                if (c == rc::kAlpha)
                {
                    if (alphaWrite)
                    {
                        Set(device, RS::AlphaTestEnable, 1u);
                        Set(device, RS::AlphaRef, kAlphaCut);
                        Set(device, RS::AlphaFunc, CompareFunc::Greater);
                    }
                    // The cut must see the texture's alpha, so holes in the texture leave no
                    // depth. The states are set and put back around each part, and the break above
                    // comes before them, so leaving a list early cannot leave them behind.
                    Stage(device, 0, TS::AlphaArg1, arg::kTexture);
                }
                if (part->enabled)
                {
                    BindPart(device, *part, lastMesh);
                    // Only this class needs its material's texture for depth. The others are drawn
                    // as bare geometry, which saves the material changes.
                    if (c == rc::kAlpha)
                    {
                        part->ApplyMaterialAndDraw(device);
                        part->RestoreMaterial(device);
                    }
                    else
                        part->Draw(device);
                }
                if (c == rc::kAlpha)
                {
                    if (alphaWrite)
                        Set(device, RS::AlphaRef, 1u);
                    Stage(device, 0, TS::AlphaArg1, arg::kDiffuse);
                }
            }

    // Stage 1 reads full-size levels during the colour step; the configured filter is put back at
    // the end.
    Stage(device, 1, TS::MipFilter, TextureFilter::None);
    Set(device, RS::ZWriteEnable, 0u);
    Set(device, RS::SrcBlend, Blend::One);
    Set(device, RS::DestBlend, Blend::One);
    Stage(device, 0, TS::ColorOp, TextureOp::Modulate);
    Stage(device, 0, TS::ColorArg1, arg::kTexture);
    Stage(device, 0, TS::ColorArg2, arg::kCurrent);
    if (extra)
        DrawPartLists(device, ClassLists(lists, rc::kAddedLayer));

    for (const std::int32_t c : {rc::kOpaque, rc::kReflective, rc::kNormalMapped, rc::kEnvironmentMapped})
        for (const auto& list : ClassLists(lists, c))
        {
            std::size_t drawn = 0;
            for (const ScenePart* part : list)
            {
                // A part without a material passes this check and is drawn. As the list shares one
                // material, the first part that fails it ends the whole list.
                if (part->material &&
                    (!part->material->depthWriteWhenBlended || part->material->sceneValue != 100))
                    break;
                if (!part->enabled)
                    continue;
                BindPart(device, *part, lastMesh);
                part->ApplyMaterialAndDraw(device);
                ++drawn;
            }
            // The material is applied per part but restored once per list. The first part can do
            // that for all, even when it is itself disabled, since it holds the same material; the
            // count avoids restoring one that was never applied.
            if (drawn > 0)
                list.front()->RestoreMaterial(device);
        }
    if (extra)
        for (std::int32_t c = 0; c < kRenderClassCount; ++c)
            DrawSecondLayers(device, ClassLists(lists, c), rc::kAddedLayer);

    Stage(device, 0, TS::ColorOp, TextureOp::Modulate);
    Set(device, RS::ZWriteEnable, 1u);
    Set(device, RS::AlphaBlendEnable, 0u);
    Set(device, RS::SrcBlend, Blend::One);
    Set(device, RS::DestBlend, Blend::Zero);
    Stage(device, 1, TS::MipFilter, static_cast<std::uint32_t>(Setting(settings, IntSetting::MipFilter)));
    if (alphaWrite)
        Set(device, RS::AlphaTestEnable, 0u);
}

void Scene::DrawProjected(GraphicsDevice* device, const Matrix& cameraView, const Matrix& projectorView,
                          const Matrix* projection, bool orthographic, const ProjectedReach* reach)
{
    DrawProjectedParts(device, cameraView, projectorView, partLists, projection, orthographic, reach);
}

// Draws the solid classes a second time with texture coordinates computed from the projector,
// multiplying the frame by the caller's texture. The frame must already hold these parts' colours.
// The order of choice for the projection is the given matrix, then the parallel default, then the
// perspective one.
void Scene::DrawProjectedParts(GraphicsDevice* device, const Matrix& cameraView, const Matrix& projectorView,
                               const ScenePartLists<ScenePart>& lists, const Matrix* projection,
                               bool orthographic, const ProjectedReach* reach)
{
    const bool alphaWrite = Setting(settings, IntSetting::AlphaWrite) != 0;
    const float farClip = settings ? settings->GetFloat(FloatSetting::FarClip) : 0.0f;
    Matrix p;
    if (projection)
        p = *projection;
    else if (orthographic)
        p = MatrixOrthoLH(kOrthographicSide, kOrthographicSide, kProjectorNear, farClip);
    else
        p = MatrixPerspectiveFovLH(kProjectorFieldOfView, 1.0f, kProjectorNear, farClip);
    // Read from left to right: the generated coordinates are in camera space, so the inverse
    // camera view takes them back to the world, then the projector's view and projection apply,
    // and last the step to texture coordinates. cameraView must be the view the parts are drawn
    // with, or the texture drifts as the camera moves.
    device->SetTransform(TransformType::Texture0,
                         MatrixInverse(cameraView) * projectorView * p * textureProjection);
    // Points outside the projector's square take the texture's edge texels. With wrapping, the
    // picture would repeat across the whole scene.
    Stage(device, 0, TS::AddressU, TextureAddress::Clamp);
    Stage(device, 0, TS::AddressV, TextureAddress::Clamp);
    // A parallel projection leaves w at 1, so there is nothing to divide by.
    Stage(device, 0, TS::TextureTransformFlags,
          orthographic ? TextureTransform::kCount3
                       : TextureTransform::kCount3 | TextureTransform::kProjected);
    Stage(device, 0, TS::TexCoordIndex, TexCoordIndex::kCameraSpacePosition | 1u);
    device->SetTransform(TransformType::View, cameraView);
    currentVertexFormat = SceneVertexFormat::k24;
    device->SetVertexFormat(currentVertexFormat);

    // The frame multiplied by whatever texture the caller put on stage 0.
    if (alphaWrite)
        Set(device, RS::AlphaTestEnable, 1u);
    Set(device, RS::AlphaBlendEnable, 1u);
    Set(device, RS::ZWriteEnable, 0u);
    Stage(device, 0, TS::ColorOp, TextureOp::SelectArg1);
    Stage(device, 0, TS::ColorArg1, arg::kTexture);
    Stage(device, 0, TS::ColorArg2, arg::kCurrent);
    Set(device, RS::DestBlend, Blend::SrcColor);
    Set(device, RS::SrcBlend, Blend::Zero);
    // Texture times vertex colour, which then multiplies the frame. White corners leave the
    // texture alone in charge, and this is what allows the shortcut for such parts below.
    Stage(device, 0, TS::ColorOp, TextureOp::Modulate);

    // The whole frame's viewport and projection, and the part of the screen each white-cornered part is
    // drawn over: where it meets the texture's reach.
    DeviceViewport whole;
    Matrix wholeProjection = MatrixIdentity();
    // Without a reach, neither value is read later: each rectangle stays at its default and
    // useRect returns at once.
    if (reach)
    {
        device->GetViewport(whole);
        device->GetTransform(TransformType::Projection, wholeProjection);
    }
    ScreenRect cut;
    // Limits drawing to a rectangle, an empty one standing for the whole frame. Viewport and
    // projection must change together: the smaller viewport alone would squeeze the picture into
    // it, and the adjusted projection keeps each point on its old pixel. An unchanged rectangle
    // costs no device calls.
    const auto useRect = [&](const ScreenRect& rect)
    {
        if (rect.left == cut.left && rect.top == cut.top && rect.right == cut.right &&
            rect.bottom == cut.bottom)
            return;
        cut = rect;
        device->SetViewport(cut.Empty() ? whole : ViewportWithin(whole, cut));
        device->SetTransform(TransformType::Projection,
                             cut.Empty() ? wholeProjection : ProjectionWithin(wholeProjection, whole, cut));
    };

    const SceneMesh* lastMesh = nullptr;
    for (const std::int32_t c : {rc::kOpaque, rc::kReflective, rc::kNormalMapped, rc::kEnvironmentMapped})
        for (const auto& list : ClassLists(lists, c))
            for (const ScenePart* part : list)
            {
                if (!part->enabled)
                    continue;
                ScreenRect rect;
                // Parts with coloured corners are left out of the shortcut. A corner of 0.5 halves
                // the frame even where the texture is white, so such a part has to be drawn in
                // full.
                if (reach && part->whiteCorners)
                {
                    const Vec3 low{std::max(reach->low.x, part->boxMinimum.x),
                                   std::max(reach->low.y, part->boxMinimum.y),
                                   std::max(reach->low.z, part->boxMinimum.z)};
                    const Vec3 high{std::min(reach->high.x, part->boxMaximum.x),
                                    std::min(reach->high.y, part->boxMaximum.y),
                                    std::min(reach->high.z, part->boxMaximum.z)};
                    // The overlap of two boxes is empty when any axis has its low end above its
                    // high end. A reach of 0 to 10 in x and a part from 12 to 20 give low 12 and
                    // high 10, and the part is skipped. Boxes that merely touch still count as
                    // overlapping.
                    if (!(low.x <= high.x && low.y <= high.y && low.z <= high.z))
                        continue;
                    rect = BoxOnScreen(low, high, cameraView, wholeProjection, whole);
                    // Has to be caught here, because useRect takes an empty rectangle as the whole
                    // frame and would draw the part everywhere.
                    if (rect.Empty())
                        continue;
                }
                useRect(rect);
                BindPart(device, *part, lastMesh);
                part->Draw(device);
            }
    // Puts back the full viewport and projection if the last part drawn had narrowed them;
    // otherwise later drawing would be confined to that rectangle.
    useRect(ScreenRect{});

    Set(device, RS::ZWriteEnable, 1u);
    Set(device, RS::AlphaBlendEnable, 0u);
    Set(device, RS::SrcBlend, Blend::One);
    Set(device, RS::DestBlend, Blend::Zero);
    Stage(device, 0, TS::ColorOp, TextureOp::Modulate);
    // Back to the mesh's own first texture set. The matrix itself stays on the device, but has no
    // effect once the transform flags are disabled.
    Stage(device, 0, TS::TexCoordIndex, 0u);
    Stage(device, 0, TS::TextureTransformFlags, TextureTransform::kDisable);
    Stage(device, 0, TS::AddressU, TextureAddress::Wrap);
    Stage(device, 0, TS::AddressV, TextureAddress::Wrap);
    if (alphaWrite)
        Set(device, RS::AlphaTestEnable, 0u);
}
