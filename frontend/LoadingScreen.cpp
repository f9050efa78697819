/*
 * Draws the loading picture from values that the loading code sets between draws. Create builds
 * the widgets once and keeps pointers to the bar and the tip label; each Render chooses a tip if
 * one is due, copies progress and tip text into those two widgets and draws. The same Render
 * serves as a whole frame or as part of a frame that the caller has begun.
 */
#include "frontend/LoadingScreen.h"

#include "app/FrameTimer.h"
#include "app/Material.h"
#include "app/widgets/OverlayPass.h"
#include "data/TipDatabase.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>

namespace
{
constexpr Color kOpaqueBlack = 0xFF000000u;
constexpr const char* kLogoFile = "xklogo_load.jpg";
constexpr const char* kLogoAlphaFile = "xklogo_load_a.jpg";
constexpr float kLogoX = 10.0f;
constexpr float kLogoY = 10.0f;
constexpr float kBarX = 385.0f;
constexpr float kBarY = 329.0f;
// The bar's texels in its picture.
constexpr float kBarLeft = 165.0f;
constexpr float kBarTop = 105.0f;
constexpr float kBarRight = 174.0f;
constexpr float kBarBottom = 125.0f;
constexpr float kBackgroundSize = 512.0f;
constexpr float kBackgroundX = 512.0f;
constexpr float kBackgroundY = 334.0f;
constexpr float kTipX = 512.0f;
constexpr float kTipY = 600.0f;
constexpr float kTipWrapWidth = 900.0f;
} // namespace

double LoadingScreen::AbsoluteSeconds()
{
    return FrameTimer(kTimerGetAbsoluteTime);
}

LoadingScreen::LoadingScreen(RefManager* resources, Settings* settings) : WidgetScreen(resources, settings) {}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::Create(GraphicsDevice* device)
{
    LoadScreenFont(device, true);
    barTexture = LoadTexture(device, "MENUS/bottombarcenter.png", "MENUS/bottombarcentera.png");
    backgroundTexture = LoadColorKeyedTexture(device, "MENUS/loading.png");
    AddOptionalPicture(
        device, kLogoFile, kLogoAlphaFile, [](float) { return kLogoX; }, [](float) { return kLogoY; });
    Material* bar = FromId<Material>(barTexture);
    // A piece of 9 by 20 texels is stretched over the bar, whose full size is 254 by 28.
    const TextureRect barRect = TexelRect(bar, kBarLeft, kBarTop, kBarRight, kBarBottom);
    barImage = AddSprite(new UiImage(device, bar, kBarX, kBarY, kBarWidth, kBarHeight, barRect.u0, barRect.v0,
                                     barRect.u1, barRect.v1, kAnchorTopLeft, kVirtualScreenWidth,
                                     kVirtualScreenHeight));
    AddSprite(new UiImage(device, FromId<Material>(backgroundTexture), kBackgroundX, kBackgroundY,
                          kBackgroundSize, kBackgroundSize, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorCentre,
                          kVirtualScreenWidth, kVirtualScreenHeight));
    tipLabel = AddText(new TextLabel(device, FontTexture(), Font(), tipText, kTipX, kTipY, 1.0f, false,
                                     TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    tipLabel->SetWrapWidth(device, kTipWrapWidth);
    tips = std::make_unique<TipDatabase>("TIPS\\tips.dat");
}

void LoadingScreen::Render(GraphicsDevice* device, bool standalone)
{
    if (!device)
        return;
    if (tipsOn && tips)
    {
        const double now = clock();
        // The negative start value makes the first draw with tips on pick one at once. After a
        // pick at 100.0 the tip stays at 115.0 and changes at the first draw past it.
        if (lastTipTime < 0.0 || lastTipTime + kTipSeconds < now)
        {
            lastTipTime = now;
            tipText = tips->GetRandomTip();
        }
    }
    if (standalone && Succeeded(device->BeginScene()))
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kOpaqueBlack, 1.0f, 0);

    // The overlay transforms and states must be in place before the widgets are drawn, and
    // EndOverlayStates closes them afterwards.
    SetOverlayTransforms(device);
    SetOverlayStates(device);
    // Written so that a progress that is not a number shows an empty bar.
    const float fraction = progress * 0.01f > 0.0f ? std::min(progress * 0.01f, 1.0f) : 0.0f;
    if (barImage)
        barImage->SetSize(fraction * kBarWidth, kBarHeight);
    // Passed on at every draw because tipText is public and may be changed from outside while tips
    // are off.
    if (tipLabel)
        tipLabel->SetText(device, tipText);
    RenderWidgets(device);
    EndOverlayStates(device);

    // Otherwise the caller ends and presents the frame it began.
    if (standalone)
    {
        device->EndScene();
        device->Present();
    }
}
