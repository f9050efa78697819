// The frame's drawing: the blur amount, the overhead shadow and light maps and the blurred copy before the
// scene, the world inside it, the interface over it, and the figures shown under the frame-rate counter.
#include "world/client/Client.h"

#include "app/FrameTimer.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/StringUtils.h"
#include "characters/Player.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SceneLighting.h"
#include "platform/device/GraphicsDevice.h"
#include "world/client/GameUiServices.h"
#include "world/dungeon/DrawStates.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/level/Level.h"

#include <algorithm>
#include <string>

using draw_states::SetBlend;

namespace
{
// Draws the frame in stages that share the camera, the shadow view and the render targets.
// RenderOffscreen comes first: it sets shadowView, fills the shadow and light maps and refreshes
// the blur copy. Render then draws the world with those maps and lays the blur over it, and
// RenderUI adds the interface. The camera's view mode decides whether the world gets the full
// screen, one half or nothing.
constexpr float kBlurAmount = 0.35f;
constexpr float kProjectorHeight = 35.0f;
// A quarter turn, 90 degrees: from 35 units up the projector covers 2 * 35 * tan(45°) = 70 units
// across at the hero's height, against the fixed 50 in town.
constexpr float kLightFov = 1.5707964f;
constexpr float kTownProjectorSize = 50.0f;
constexpr float kLightNear = 0.01f;
constexpr float kLightFar = 2000.0f;
constexpr Color kMapClearColor = 0xFFFFFF;

void SetDepthStates(GraphicsDevice* device, uint32_t on)
{
    device->SetRenderState(RenderState::ZWriteEnable, on);
    device->SetRenderState(RenderState::ZEnable, on);
}
} // namespace

void Client::UpdateMotionBlur()
{
    if (settings->GetInt(IntSetting::MotionBlur) != 0 && blurTarget)
        blurTarget->SetBlurAmount(kBlurAmount);
}

void Client::RenderOffscreen(GraphicsDevice* device)
{
    if (!level || !hero)
        return;
    const Vec3 at = hero->GetPosition();
    // The projector looks straight down, so Z serves as the up direction; Y would be parallel to
    // the view and give no usable matrix.
    shadowView = MatrixLookAtLH(at + Vec3{0.0f, kProjectorHeight, 0.0f}, at, Vec3{0.0f, 0.0f, 1.0f});
    RenderShadowTargets(device, shadowView, level->depth == 0);
    RenderBlurFrame(device);
}

// The perspective form needs both a dungeon and hardware with the capability. The town, or missing
// hardware information, gets the orthographic one.
Matrix Client::LightProjection(bool inTown) const
{
    const HardwareInfo* hardware = resources ? resources->GetHardware() : nullptr;
    if (!inTown && hardware && hardware->HasCap(Cap::ProjectedShadows))
        return MatrixPerspectiveFovLH(kLightFov, 1.0f, kLightNear, kLightFar);
    return MatrixOrthoLH(kTownProjectorSize, kTownProjectorSize, kLightNear, kLightFar);
}

// The caller ends the target. Depth is off from here on, so the order of drawing alone decides
// what covers what; DrawMapLights turns it on again.
void Client::BeginMapTarget(GraphicsDevice* device, Material* target, const Matrix& projection)
{
    target->BeginRenderTarget();
    device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kMapClearColor, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, 0);
    SetDepthStates(device, 0);
    device->SetTransform(TransformType::Projection, projection);
}

// Serves both maps: over the shadows already drawn in the first, and over a freshly cleared target
// in the second.
void Client::DrawMapLights(GraphicsDevice* device, const Matrix& lightView, const Matrix& projection,
                           bool inTown)
{
    device->SetTexture(0, TextureOfMaterial(whiteTexture));
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    // Multiplies what the map holds by the source: 0.8 under a source of 0.5 becomes 0.4, so this
    // stage cannot brighten.
    SetBlend(device, Blend::Zero, Blend::SrcColor);
    if (!inTown)
        level->DrawTorchGlow();
    // Set again after the glow, so the named shadows and lights use the map's projection whatever
    // the glow pass left behind.
    device->SetTransform(TransformType::Projection, projection);
    Camera::UpdateFrustum(shadowFrustum, lightView, projection);
    if (!inTown)
        level->DrawNamedShadows(lightView);
    // Adds from here on, so overlapping lights build up, and they must follow the multiplying
    // stage or it would darken them.
    SetBlend(device, Blend::One, Blend::One);
    if (!inTown)
    {
        level->DrawPropLights(lightView, camera.get());
        level->DrawItemLights(lightView);
        level->DrawCharacterLights(lightView);
    }
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    SetBlend(device, Blend::SrcAlpha, Blend::InvSrcAlpha);
    if (inTown)
        level->DrawDaylight();
    // Puts back opaque blending and the depth states that BeginMapTarget switched off.
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    SetBlend(device, Blend::One, Blend::Zero);
    SetDepthStates(device, 1);
}

void Client::RenderShadowTargets(GraphicsDevice* device, const Matrix& lightView, bool inTown)
{
    const int32_t detail = settings->GetInt(IntSetting::ShadowDetail);
    // View mode 0 draws no world, so the maps would go unused.
    if (settings->GetInt(IntSetting::ProjectedShadows) == 0 || detail < 1 || !shadowTarget || !level ||
        !camera || camera->viewMode == 0)
        return;
    const Matrix projection = LightProjection(inTown);

    device->MarkPass("shadow map");
    BeginMapTarget(device, shadowTarget, projection);
    Camera::UpdateFrustum(shadowFrustum, lightView, projection);
    device->SetTexture(0, TextureOfMaterial(blackTexture));
    // Detail grows in steps: 1 draws the hero's shadow alone, 2 those of the characters, and 3 or
    // more adds props and items.
    if (detail > 2)
    {
        level->DrawPropShadows(lightView, shadowFrustum);
        level->DrawItemShadows(lightView, nullptr);
    }
    if (detail >= 2)
        level->DrawCharacterShadows(lightView, &shadowFrustum);
    else if (hero)
        hero->RenderShadow(device, lightView, &shadowFrustum);
    DrawMapLights(device, lightView, projection, inTown);
    shadowTarget->EndRenderTarget();

    // The town's daylight needs no light map: what it held before stays.
    if (inTown || !shadowTargetHalf)
        return;
    // The second map starts from a clear target and holds the light stages without the prop, item
    // and character shadows drawn above.
    device->MarkPass("light map");
    BeginMapTarget(device, shadowTargetHalf, projection);
    DrawMapLights(device, lightView, projection, inTown);
    shadowTargetHalf->EndRenderTarget();
}

void Client::RenderBlurFrame(GraphicsDevice* device)
{
    // TakePassInterval stands last, so the clock is consulted only when a pass could really be
    // drawn. When it declines, the target keeps its earlier copy.
    if (settings->GetInt(IntSetting::MotionBlur) == 0 || !blurTarget || !blurTarget->IsAvailable() ||
        !camera || camera->viewMode == 0 || !level || !RenderTarget::TakePassInterval(blurClock))
        return;

    device->MarkPass("blur copy");
    device->SetRenderState(RenderState::Lighting, 0);
    if (camera->viewMode == kViewModeFull)
        blurTarget->Begin(device);
    else
        blurTarget->BeginHalfWidth(device);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    level->DrawOffscreenWorld(camera->view);
    // Particles, glows and the overlay write no depth, so they cannot hide one another.
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    if (particles)
        particles->RenderBlurred(device, camera->view, camera.get());
    if (glows)
        glows->RenderBlurred(device, camera->view, camera.get());
    level->DrawMeshOverlay(camera->view);
    blurTarget->End(device);
}

void Client::SetWorldViewport(GraphicsDevice* device, bool half)
{
    DeviceViewport viewport;
    // Clamped before the cast, since a negative setting would turn into a huge unsigned size.
    const auto width = static_cast<uint32_t>(std::max(settings->GetInt(IntSetting::ScreenWidth), 0));
    viewport.width = width;
    viewport.height = static_cast<uint32_t>(std::max(settings->GetInt(IntSetting::ScreenHeight), 0));
    // Mode 1 keeps the left half and mode 2 the right: at a width of 1280 both are 640 wide, and
    // mode 2 starts at x = 640.
    if (half && camera && camera->viewMode != kViewModeFull)
    {
        viewport.width = width / 2;
        if (camera->viewMode == 2)
            viewport.x = viewport.width;
    }
    device->SetViewport(viewport);
}

void Client::ApplyLighting(GraphicsDevice* device, const Matrix& world)
{
    if (lighting)
        lighting->Apply(device, world);
}

void Client::Render(GraphicsDevice* device)
{
    if (!camera)
        return;
    // Nothing of the world is visible in this mode, so only the revival model is drawn, over the
    // full viewport.
    if (camera->viewMode == 0)
    {
        SetWorldViewport(device, false);
        device->SetTransform(TransformType::Projection, camera->projection);
        device->SetRenderState(RenderState::Lighting, 1);
        ui.RenderRevivalModel(device, *this, camera->view, camera->projection);
        return;
    }
    if (!AnswerDialogs(device))
        return;
    // Tested after the dialogs' answers, so that whatever those did to the level or the hero is
    // seen here.
    if (!level || !hero)
        return;

    const double start = FrameTimer(kTimerGetAbsoluteTime);
    SetWorldViewport(device, true);
    device->SetTransform(TransformType::Projection, camera->projection);
    device->SetRenderState(RenderState::Lighting, 1);
    const Vec3 heroPosition = hero->GetPosition();
    const Matrix& view = camera->view;
    level->Render(heroPosition, lighting.get(), view, camera.get(), shadowView, shadowTarget,
                  shadowTargetHalf, true);
    device->MarkPass("characters");
    level->DrawCharacters(lighting.get(), view, camera.get());
    level->DrawTownScene(view, camera.get());

    device->MarkPass("effects");
    device->SetRenderState(RenderState::Lighting, 0);
    level->DrawTrails(view, camera.get());
    level->DrawSpellInstances(camera.get(), view);
    if (particles)
        particles->Render(device, view, camera.get());
    if (glows)
        glows->Render(device, view, camera.get());
    device->MarkPass("fog");
    // Follows the trails, spells, particles and glows, so the overlay lies over them too.
    level->DrawMeshOverlay(view);

    // Comes after the whole world and covers the same part of the screen that the viewport gave
    // it.
    if (settings->GetInt(IntSetting::MotionBlur) != 0 && blurTarget)
    {
        device->MarkPass("blur overlay");
        if (camera->viewMode == kViewModeFull)
            blurTarget->DrawFullScreen(device);
        else if (camera->viewMode == 1)
            blurTarget->DrawLeftHalf(device);
        else
            blurTarget->DrawRightHalf(device);
    }
    // The interface drawn next needs the whole screen, not the world's half.
    SetWorldViewport(device, false);

    // Subtracted as doubles and narrowed afterwards; large absolute times held as floats would
    // lose the small difference.
    renderTime = static_cast<float>(FrameTimer(kTimerGetAbsoluteTime) - start);
    BuildStatisticsText();
}

// Reads the level unchecked, so it may be called only where one is known to exist, as at the end
// of Render.
void Client::BuildStatisticsText()
{
    const size_t patches =
        level->geometry.dungeonMesh ? level->geometry.dungeonMesh->visiblePatches.size() : 0;
    // Both times are scaled by 100: a renderTime of 0.016 shows as 1.6.
    statisticsText = "Render Time : " + FloatToString(renderTime * 100.0f) +
                     "\nEvent Time : " + FloatToString(updateTime * 100.0f) +
                     "\nPatches : " + IntToString(static_cast<int>(patches)) + "\n" +
                     "Props : " + IntToString(level->counters.propsDrawn) + "\n" +
                     "Item Seed : " + std::to_string(clockSeed) + level->counters.statisticsText;
}

void Client::RenderUI(GraphicsDevice* device)
{
    device->MarkPass("interface");
    if (camera)
        ui.Render(device, *this, camera->view, camera->projection);
}

// The blur quads are built only while the setting is on; the result returned is the interface's
// alone.
int32_t Client::RestoreDeviceObjects(GraphicsDevice* device)
{
    if (settings->GetInt(IntSetting::MotionBlur) != 0 && blurTarget)
        blurTarget->BuildQuads(device, settings);
    return ui.RestoreDeviceObjects(device);
}
