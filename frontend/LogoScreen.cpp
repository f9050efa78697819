/*
 * Runs the intro as a small sequence of fade in, hold and fade out, driven by Update. The fade
 * object tells whether it is moving; while it stands still the hold time runs down, and when the
 * fade-out completes the main menu is requested once. OnEnter puts fade, hold time and the
 * finished flag back together, so the sequence can run again.
 */
#include "frontend/LogoScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/Material.h"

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
    fade.Create(device, *settings);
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
    fade.Restart();
    holdTime = kHoldSeconds;
    finished = false;
}

int LogoScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    // A click during the fade-in or the hold cuts it short. After the end it is ignored, so the
    // fade cannot start again while the menu switch is pending.
    if (mouse.WasPressed(0) && !finished)
        fade.FadeOut();
    return -1;
}

void LogoScreen::Update(Window* window, float seconds)
{
    HandleMouse(window);
    // Key presses are thrown away unread, which is why keys do not skip the logo.
    keyboard.ClearPressed();
    mouse.ClearPressed();
    if (finished)
        return;
    // Time counts toward the hold only while the fade stands still. At 0.5 seconds per update the
    // fourth one brings 2.0 down to 0 and starts the fade-out, which advances from the next update
    // on.
    if (fade.Still())
    {
        holdTime -= seconds;
        if (holdTime <= 0.0f)
            fade.FadeOut();
        return;
    }
    if (fade.Advance(seconds) == ScreenFade::Step::OutDone)
    {
        // Once: the switch comes a frame later, and until then the screen must not ask again.
        finished = true;
        stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
    }
}

void LogoScreen::Render(GraphicsDevice* device)
{
    MenuScreen::Render(device);
    // The fade goes over the finished picture, so it must be drawn after the widgets.
    fade.Draw(device);
}

void LogoScreen::RestoreDevice(GraphicsDevice* device)
{
    fade.Refill(device, *settings);
}
