#pragma once

#include "app/CacheList.h"
#include "app/FrontEndScreens.h"
#include "app/KeyboardState.h"
#include "app/MouseState.h"
#include "app/widgets/UiImage.h"

#include <array>
#include <memory>

class AppStateQueue;
class Client;
class GraphicsDevice;
class MenuScreen;
class RefManager;
class Settings;
class SoundManager;
class Window;

// The manager of the menus. The application makes it once, on its first frame, together with the running
// game's object, and drives it through its menu states: it owns one object of every screen, knows which is
// current, hands that one the frame's step, the key and mouse messages and the drawing, and draws the
// pointer over it. It decides no switch itself: a screen asks the state queue, and the application calls
// SwitchScreen on a later frame.
//
// The screens reach the game object through `client`, whose hand-over fields (Client::choices) they fill
// before a game starts. The manager itself reads none of them.
class FrontEnd
{
  public:
    // The longest step a frame of the menus takes, however long the frame was.
    static constexpr float kMaxStep = 0.3f;
    static constexpr float kPointerSize = 48.0f;

    FrontEnd(GraphicsDevice* device, RefManager* resources, Settings* settings, Client* client,
             AppStateQueue* stateQueue, SoundManager* soundManager);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // The old screen's OnLeave, unreferenced resources purged, the new screen's OnEnter and the manager's own
    // input cleared. A number that names no screen changes nothing.
    void SwitchScreen(int index);
    // The current screen's OnEnter again, and the manager's own input cleared.
    void ReenterScreen();
    // The pointer, then the current screen's frame at the capped step, then the pressed flags cleared.
    void Update(GraphicsDevice* device, Window* window, float seconds);
    // The 3D part of a menu frame: the current screen's own scene, when it shows the backdrop.
    void RenderBackdrop(GraphicsDevice* device);
    // The 2D part: the current screen, then the pointer when CUSTOMCURSOR is on.
    void Render(GraphicsDevice* device);
    void OnKeyMessage(unsigned message, WParam key);
    void OnMouseMessage(unsigned message, WParam wParam);
    // Every screen's RestoreDevice in table order, then the cursor rule.
    void RestoreDevice(GraphicsDevice* device);
    // With CUSTOMCURSOR off, the desktop's arrow shows over the window.
    void RestoreSystemCursor();

    MenuScreen* GetScreen(int index) const;
    // Puts another screen object into a table entry and hands back the one it held; tests drive the manager
    // with screens of their own this way. A number that names no screen takes nothing.
    std::unique_ptr<MenuScreen> ReplaceScreen(int index, std::unique_ptr<MenuScreen> screen);
    MenuScreen* CurrentScreen() const { return GetScreen(currentScreen); }
    const UiImage& GetPointerImage() const { return *pointerImage; }

    AppStateQueue* stateQueue;
    Settings* settings;
    RefManager* resources;
    SoundManager* soundManager;
    Client* client;
    KeyboardState keyboard;
    MouseState mouse;
    // The logo is current from the start, without an OnEnter.
    int currentScreen = front_end_screen::kLogo;
    // The kind of the pet preview when no pet record is given.
    bool petIsDog = true;
    // The load screen must read the saved games again before the next backdrop draw.
    bool rescanSaves = true;

  private:
    // Makes the screens in their fixed order, each created right after it is made.
    void CreateScreens(GraphicsDevice* device);
    void UpdatePointer(Window* window);

    ResourceId pointerTexture = 0;
    ResourceId fontTexture = 0;
    ResourceId font = 0;
    std::unique_ptr<UiImage> pointerImage;
    std::array<std::unique_ptr<MenuScreen>, front_end_screen::kTableSize> screens;
};
