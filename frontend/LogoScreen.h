#pragma once

#include "frontend/MenuScreen.h"
#include "frontend/ScreenFade.h"

// The first screen: the intro logo fades in from black, stays two seconds and fades out, then the screen
// asks for the main menu, whose first showing brings the game's initial load. A left click at any moment
// starts the fade-out; keys do not. It is current from the start without being entered, so the constructor
// sets what entering sets. No backdrop is drawn under it.
class LogoScreen : public MenuScreen
{
  public:
    // Fade level per second: a whole fade takes 255 / 200 = 1.275 seconds.
    static constexpr float kFadeSpeed = 200.0f;
    static constexpr float kHoldSeconds = 2.0f;

    LogoScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd);
    ~LogoScreen() override;

    void Create(GraphicsDevice* device) override;
    void OnEnter() override;
    void Update(Window* window, float seconds) override;
    void Render(GraphicsDevice* device) override;
    void RestoreDevice(GraphicsDevice* device) override;
    bool ShowsBackdrop() const override { return false; }
    // A left click starts the fade-out; there is nothing to hit.
    int HandleMouse(Window* window) override;

    // Level 255 black, 0 the logo in full view; standing still while the logo holds (or once done).
    ScreenFade fade{kFadeSpeed};
    float holdTime = kHoldSeconds;
    // The main menu was asked for; the screen stays black until it is entered again.
    bool finished = false;

  private:
    ResourceId introLogoTexture = 0;
    ResourceId makerLogoTexture = 0;
};
