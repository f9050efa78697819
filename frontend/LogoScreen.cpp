#include "frontend/LogoScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/Material.h"
#include "app/widgets/OverlayPass.h"
#include "app/widgets/QuadVertexBuffer.h"

namespace
{
constexpr float kIntroLogoWidth = 512.0f;
constexpr float kIntroLogoHeight = 256.0f;
constexpr float kIntroLogoX = 512.0f;
constexpr float kIntroLogoY = 384.0f;
constexpr float kMakerLogoWidth = 128.0f;
constexpr float kMakerLogoHeight = 64.0f;
constexpr float kMakerLogoX = 16.0f;
constexpr float kMakerLogoY = 700.0f;
} // namespace

LogoScreen::LogoScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                       FrontEnd* frontEnd)
    : MenuScreen(resources, settings, stateQueue, frontEnd)
{
}

LogoScreen::~LogoScreen() = default;

void LogoScreen::Create(GraphicsDevice* device)
{
    fadeQuad = std::make_unique<QuadVertexBuffer>(device, *settings);
    fadeQuad->SetColor(0.0f, 0.0f, 0.0f, 1.0f);
    introLogoTexture = LoadColorKeyedTexture(device, "MENUS/intrologo.png");
    makerLogoTexture = LoadColorKeyedTexture(device, "MENUS/qmlogo.png");
    AddSprite(new UiImage(device, FromId<Material>(introLogoTexture), kIntroLogoX, kIntroLogoY,
                          kIntroLogoWidth, kIntroLogoHeight, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorCentre,
                          kVirtualScreenWidth, kVirtualScreenHeight));
    AddSprite(new UiImage(device, FromId<Material>(makerLogoTexture), kMakerLogoX, kMakerLogoY,
                          kMakerLogoWidth, kMakerLogoHeight, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorTopLeft,
                          kVirtualScreenWidth, kVirtualScreenHeight));
}

void LogoScreen::OnEnter()
{
    MenuScreen::OnEnter();
    fadeLevel = kBlack;
    fadeDirection = -1.0f;
    holdTime = kHoldSeconds;
    finished = false;
}

int LogoScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    if (mouse.WasPressed(0) && !finished)
        fadeDirection = 1.0f;
    return -1;
}

void LogoScreen::Update(Window* window, float seconds)
{
    HandleMouse(window);
    keyboard.ClearPressed();
    mouse.ClearPressed();
    if (finished)
        return;
    if (fadeDirection == 0.0f)
    {
        holdTime -= seconds;
        if (holdTime <= 0.0f)
            fadeDirection = 1.0f;
        return;
    }
    fadeLevel += seconds * fadeDirection * kFadeSpeed;
    if (fadeLevel > kBlack)
    {
        fadeLevel = kBlack;
        fadeDirection = 0.0f;
        // Once: the switch comes a frame later, and until then the screen must not ask again.
        finished = true;
        stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
    }
    else if (fadeLevel < 0.0f)
    {
        fadeLevel = 0.0f;
        fadeDirection = 0.0f;
    }
}

void LogoScreen::Render(GraphicsDevice* device)
{
    MenuScreen::Render(device);
    if (!fadeQuad)
        return;
    fadeQuad->SetColor(0.0f, 0.0f, 0.0f, fadeLevel / kBlack);
    fadeQuad->Draw(device);
    SetOverlayStates(device);
}

void LogoScreen::RestoreDevice(GraphicsDevice* device)
{
    if (!fadeQuad)
        return;
    fadeQuad->Fill(device, *settings);
    fadeQuad->SetColor(0.0f, 0.0f, 0.0f, 1.0f);
}
