// The world as the interface shows it: the floating texts taken over from the level, moved, faded and
// drawn where their point lands on the screen.
#include "ui/GameUI.h"

#include "app/BitmapFont.h"
#include "app/Material.h"
#include "app/Settings.h"
#include "app/widgets/UiImage.h"
#include "characters/Character.h"
#include "engine/render/Camera.h"
#include "platform/device/GraphicsDevice.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>

namespace
{
// Alpha steps lost per second, multiplied by the text's own fadeRate: at a rate of 1 an alpha of
// 255 is gone after 0.85 seconds.
constexpr float kTextFadePerSecond = 300.0f;
constexpr float kTextRisePerSecond = 2.0f;
// How far outside a frustum plane a text's point may lie and still count as in view.
constexpr float kTextViewRadius = 1.0f;
// The map's square at the lower left, its backdrop four units round it; past the left half's panels when
// they are open.
constexpr float kMapX = 16.0f;
// Half the 1024-wide virtual screen further right than kMapX, matching the half-screen shift
// RenderMap gives the viewport.
constexpr float kMapLeftOpenX = 528.0f;
constexpr float kMapY = 384.0f;
constexpr float kMapViewX = 20.0f;
constexpr float kMapViewY = 388.0f;
constexpr float kMapViewSide = 248.0f;
constexpr float kMapFarClip = 1000.0f;
} // namespace

void GameUI::UpdateFloatingTexts(float elapsed)
{
    for (auto* node = floatingTexts.Head(); node;)
    {
        // Read before the node can be removed below; the node must not be touched after that.
        auto* next = node->next;
        WorldText& text = *node->element;
        // A step past zero is pulled back to exactly 0, which the equality test below needs to
        // drop the text. With alpha 3, fadeRate 1 and 0.02 seconds, 3 - 6 gives -3, becomes 0, and
        // the text goes this frame.
        text.alpha -= elapsed * text.fadeRate * kTextFadePerSecond;
        if (text.alpha <= 0.0f)
            text.alpha = 0.0f;
        text.position.y += kTextRisePerSecond * elapsed;
        if (text.alpha == 0.0f)
            RemoveFloatingText(node);
        node = next;
    }
}

void GameUI::RemoveFloatingText(PointerList<WorldText>::Node* node)
{
    floatingTexts.Remove(node);
}

// Moves each text in view out of the level's list and into floatingTexts, giving it a label on the
// way. Texts out of view stay with the level and are tested again at the next call, so
// UpdateFloatingTexts does not age them until they have been in view once.
void GameUI::AddWorldLabels(GraphicsDevice* device, Level& level, const Matrix& view,
                            const Matrix& projection)
{
    Frustum frustum;
    Camera::UpdateFrustum(frustum, view, projection);
    for (auto* node = level.contents.worldTexts.Head(); node;)
    {
        auto* next = node->next;
        WorldText* text = node->element;
        // A null element fails at once, so the plane loop never reads it. For the rest the first
        // failing plane ends the loop: a distance of -0.5 passes, -1.5 does not.
        bool inView = text != nullptr;
        for (int i = 0; i < 6 && inView; ++i)
            inView = PlaneDotCoord(frustum.planes[i], text->position) >= -kTextViewRadius;
        if (inView)
        {
            // Unlinked, not removed, because the text lives on: it leaves one list before it joins
            // the other.
            level.contents.worldTexts.Unlink(node);
            // Built at 0, 0 because RenderFloatingTexts sets the position before each draw.
            text->label = std::make_unique<TextLabel>(
                device, FromId<Material>(text->largeFont ? font2Texture : fontTexture),
                FromId<BitmapFont>(font), text->text, 0.0f, 0.0f, text->scale, text->highlighted,
                TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
            floatingTexts.AddToFront(text);
        }
        node = next;
    }
}

// On false `out` is left as it was, so the caller must skip the point.
bool GameUI::ProjectToScreen(const Vec3& point, const Matrix& view, const Matrix& projection, Vec2& out) const
{
    const Matrix m = view * projection;
    // A point on or behind the eye's plane would land mirrored on the screen, or divide by nothing.
    const float w = point.x * m.m[0][3] + point.y * m.m[1][3] + point.z * m.m[2][3] + m.m[3][3];
    // Written as a negated test so that a NaN is refused too.
    if (!(w > 0.0f))
        return false;
    const Vec3 projected = Vec3TransformCoord(point, m);
    if (!(projected.z > 0.0f))
        return false;
    out.x = kVirtualScreenWidth / 2.0f + kVirtualScreenWidth / 2.0f * projected.x / projected.z;
    // Projected y grows upwards and the screen's downwards, hence the minus; the centre of the
    // view lands at 512, 384.
    out.y = kVirtualScreenHeight / 2.0f - kVirtualScreenHeight / 2.0f * projected.y / projected.z;
    // The picture is squeezed into one half of the screen: x 512 becomes 256 in mode 1 and 768 in
    // mode 2, while y stays.
    if (viewportMode == 1)
        out.x /= 2;
    else if (viewportMode == 2)
        out.x = out.x / 2 + kVirtualScreenWidth / 2.0f;
    return true;
}

void GameUI::RenderFloatingTexts(GraphicsDevice* device, const Matrix& view, const Matrix& projection)
{
    if (floatingTexts.IsEmpty())
        return;
    // Without the fade the texts stay whole until they go.
    const bool fade = settings->GetInt(IntSetting::AlphaFade) != 0;
    // Kept so that both stage states can be put back after the loop.
    uint32_t alphaOp = 0, alphaArg2 = 0;
    device->GetTextureStageState(0, TextureStageState::AlphaOp, alphaOp);
    device->GetTextureStageState(0, TextureStageState::AlphaArg2, alphaArg2);
    if (fade)
    {
        device->SetTextureStageState(0, TextureStageState::AlphaOp,
                                     static_cast<uint32_t>(TextureOp::Modulate));
        device->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::kTFactor);
    }
    for (auto* node = floatingTexts.Head(); node; node = node->next)
    {
        const WorldText& text = *node->element;
        Vec2 at;
        if (!text.label || !ProjectToScreen(text.position, view, projection, at))
            continue;
        text.label->SetPosition(at.x, at.y, kVirtualScreenWidth, kVirtualScreenHeight);
        // Rounded to the nearest step, then placed in the top byte: 127.6 gives 128 and a factor
        // of 0x80FFFFFF. UpdateFloatingTexts stops alpha at 0, so the cast does not meet a
        // negative value from the fade.
        const auto alpha = static_cast<uint32_t>(std::floor(text.alpha + 0.5f));
        if (fade)
            device->SetRenderState(RenderState::TextureFactor, (alpha << 24) | 0x00FFFFFFu);
        text.label->Render(device);
    }
    device->SetTextureStageState(0, TextureStageState::AlphaOp, alphaOp);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, alphaArg2);
}

void GameUI::RenderMap(GraphicsDevice* device, Level* level)
{
    // The map gives way to what covers its corner, and to the heads-up bar's spell list beside a panel.
    if (!mapShown || !level || !player || (leftPanelsOpen && rightPanelsOpen) || IsQuestionPopupOpen() ||
        IsOpen(WindowSlot::HelpOverlay))
        return;
    // Drawn before the viewport shrinks, since its position is given on the whole virtual screen.
    mapBackgroundImage->SetPosition(leftPanelsOpen ? kMapLeftOpenX : kMapX, kMapY);
    mapBackgroundImage->Render(device);

    const int width = settings->GetInt(IntSetting::ScreenWidth);
    const int height = settings->GetInt(IntSetting::ScreenHeight);
    const float sx = static_cast<float>(width) / kVirtualScreenWidth;
    const float sy = static_cast<float>(height) / kVirtualScreenHeight;
    DeviceViewport viewport;
    // The viewport takes real pixels, so the virtual square is scaled first. At 1280 x 960 both
    // scales are 1.25: x 25, y 485 and a side of 310, with x moving on by 640 to 665 when the left
    // panels are open.
    viewport.x = static_cast<uint32_t>(std::floor(kMapViewX * sx)) +
                 (leftPanelsOpen ? static_cast<uint32_t>(width / 2) : 0u);
    viewport.y = static_cast<uint32_t>(std::floor(kMapViewY * sy));
    viewport.width = static_cast<uint32_t>(std::floor(kMapViewSide * sx));
    viewport.height = static_cast<uint32_t>(std::floor(kMapViewSide * sy));
    device->SetViewport(viewport);

    // Straight down over the hero (the point the camera follows), turned by 45 degrees.
    const Vec3 centre{player->GetPosition().x, 0.0f, player->GetPosition().z};
    // Keeps the index inside the four zoom heights whatever mapZoom holds.
    const int32_t zoom = std::clamp(mapZoom, 0, 3);
    const Vec3 eye{centre.x, centre.y + static_cast<float>(kMapZoomHeights[zoom]), centre.z};
    // The up vector has to lie flat: looking straight down, the world's y axis would be parallel
    // to the view and give no orientation.
    const Matrix view = MatrixLookAtLH(eye, centre, Vec3Normalize(Vec3{-1.0f, 0.0f, 1.0f}));
    const Matrix projection =
        MatrixPerspectiveFovLH(settings->GetFloat(FloatSetting::Fov) * 0.01745329252f,
                               height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f,
                               settings->GetFloat(FloatSetting::NearClip), kMapFarClip);
    device->SetTransform(TransformType::Projection, projection);
    // The order matters: the frustum feeds the visibility pass, which has to be done before the
    // level draws its map.
    mapCamera->UpdateFrustum(view, projection);
    level->UpdateVisibility(mapCamera.get());
    level->DrawMap(view, player);

    DeviceViewport whole;
    whole.width = static_cast<uint32_t>(std::max(width, 0));
    whole.height = static_cast<uint32_t>(std::max(height, 0));
    device->SetViewport(whole);
    // Back to the flat virtual-screen projection, with the world and view transforms cleared, so
    // that widgets drawn next are not placed by the map's camera.
    device->SetTransform(TransformType::Projection,
                         MatrixOrthoLH(kVirtualScreenWidth, kVirtualScreenHeight, 1.0f, 10.0f));
    device->SetTransform(TransformType::World, MatrixIdentity());
    device->SetTransform(TransformType::View, MatrixIdentity());
}
