// The world as the interface shows it: the floating texts taken over from the level, moved, faded and
// drawn where their point lands on the screen.
#include "ui/GameUI.h"

#include "app/BitmapFont.h"
#include "app/Material.h"
#include "engine/render/Camera.h"
#include "platform/device/GraphicsDevice.h"
#include "world/level/Level.h"

namespace
{
constexpr float kTextFadePerSecond = 300.0f;
constexpr float kTextRisePerSecond = 2.0f;
constexpr float kTextViewRadius = 1.0f;
} // namespace

void GameUI::UpdateFloatingTexts(float elapsed)
{
    for (auto* node = floatingTexts.Head(); node;)
    {
        auto* next = node->next;
        WorldText& text = *node->element;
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

void GameUI::AddWorldLabels(GraphicsDevice* device, Level& level, const Matrix& view,
                            const Matrix& projection)
{
    Frustum frustum;
    Camera::UpdateFrustum(frustum, view, projection);
    for (auto* node = level.worldTexts.Head(); node;)
    {
        auto* next = node->next;
        WorldText* text = node->element;
        bool inView = text != nullptr;
        for (int i = 0; i < 6 && inView; ++i)
            inView = PlaneDotCoord(frustum.planes[i], text->position) >= -kTextViewRadius;
        if (inView)
        {
            level.worldTexts.Unlink(node);
            text->label = std::make_unique<TextLabel>(
                device, FromId<Material>(text->largeFont ? font2Texture : fontTexture),
                FromId<BitmapFont>(font), text->text, 0.0f, 0.0f, text->scale, text->highlighted,
                TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
            floatingTexts.AddToFront(text);
        }
        node = next;
    }
}

bool GameUI::ProjectToScreen(const Vec3& point, const Matrix& view, const Matrix& projection, Vec2& out) const
{
    const Vec3 projected = Vec3TransformCoord(point, view * projection);
    if (!(projected.z > 0.0f))
        return false;
    out.x = kVirtualScreenWidth / 2.0f + kVirtualScreenWidth / 2.0f * projected.x / projected.z;
    out.y = kVirtualScreenHeight / 2.0f - kVirtualScreenHeight / 2.0f * projected.y / projected.z;
    if (viewportMode == 1)
        out.x /= 2;
    else if (viewportMode == 2)
        out.x = out.x / 2 + kVirtualScreenWidth / 2.0f;
    return true;
}

void GameUI::RenderFloatingTexts(GraphicsDevice* device, const Matrix& view, const Matrix& projection)
{
    if (floatingTexts.IsEmpty() || IsRevivalOpen())
        return;
    uint32_t alphaOp = 0, alphaArg2 = 0;
    device->GetTextureStageState(0, TextureStageState::AlphaOp, alphaOp);
    device->GetTextureStageState(0, TextureStageState::AlphaArg2, alphaArg2);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::kTFactor);
    for (auto* node = floatingTexts.Head(); node; node = node->next)
    {
        const WorldText& text = *node->element;
        Vec2 at;
        if (!text.label || !ProjectToScreen(text.position, view, projection, at))
            continue;
        text.label->SetPosition(at.x, at.y, kVirtualScreenWidth, kVirtualScreenHeight);
        const auto alpha = static_cast<uint32_t>(text.alpha);
        device->SetRenderState(RenderState::TextureFactor, (alpha << 24) | 0x00FFFFFFu);
        text.label->Render(device);
    }
    device->SetTextureStageState(0, TextureStageState::AlphaOp, alphaOp);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, alphaArg2);
}
