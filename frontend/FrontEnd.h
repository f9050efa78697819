#pragma once

#include "app/CacheList.h"
#include "app/FrontEndScreens.h"
#include "app/KeyboardState.h"
#include "app/MouseState.h"
#include "app/widgets/UiImage.h"

#include <array>
#include <cstdint>
#include <memory>

class AppStateQueue;
class Client;
class FrontEndBackdrop;
class GraphicsDevice;
class MenuScreen;
class RefManager;
class Settings;
class SoundManager;
class Window;
struct CharacterRecord;

// The manager of the menus. The application makes it once, on its first frame, together with the running
// game's object, and drives it through its menu states: it owns one object of every screen, knows which is
// current, hands that one the frame's step, the key and mouse messages and the drawing, and draws the
// pointer over it. It decides no switch itself: a screen asks the state queue, and the application calls
// SwitchScreen on a later frame.
//
// The screens reach the game object through `client`, whose hand-over fields (Client::choices) they fill
// before a game starts. The manager itself reads none of them.
//
// Behind the screens that show it the manager draws the backdrop (frontend/FrontEndBackdrop.h): the splash
// scene with its camera path, music, glows and sounds and the hero and pet previews, which the hero, pet and
// load screens replace through CreateHeroPreview and CreatePetPreview.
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
    // The pointer, then at the capped step the previews' animation, the current screen's frame and the
    // backdrop's (camera path, effects, sounds, blur clock), then the pressed flags cleared.
    void Update(GraphicsDevice* device, Window* window, float seconds);
    // The backdrop's shadow and blur passes, before the frame's scene begins (menu state 5).
    void RenderOffscreen(GraphicsDevice* device);
    // The 3D part of a menu frame, for a screen that shows the backdrop once it is loaded: the backdrop,
    // then the current screen's own scene.
    void RenderBackdrop(GraphicsDevice* device);
    // The 2D part: the current screen, then the pointer when CUSTOMCURSOR is on.
    void Render(GraphicsDevice* device);
    void OnKeyMessage(unsigned message, WParam key);
    void OnMouseMessage(unsigned message, WParam wParam);
    // Every screen's RestoreDevice in table order, then the cursor rule.
    void RestoreDevice(GraphicsDevice* device);
    // With CUSTOMCURSOR off, the desktop's arrow shows over the window.
    void RestoreSystemCursor();

    // The backdrop around the running game (FrontEndBackdrop.h): loaded once in the initial load (Enter),
    // given back while a game runs and taken again after it, with the system cursor rule.
    void Enter(GraphicsDevice* device);
    void LoadBackdropScene(GraphicsDevice* device);
    void LoadBackdropContent();
    void ReleaseBackdropScene();
    // The screens' previews.
    void CreateHeroPreview(const CharacterRecord* heroRecord, const CharacterRecord* petRecord,
                           int32_t gender, int32_t face, int32_t hair);
    void CreatePetPreview(const CharacterRecord* petRecord, bool dog);
    FrontEndBackdrop& Backdrop() const { return *backdrop; }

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

  private:
    // Makes the screens in their fixed order, each created right after it is made.
    void CreateScreens(GraphicsDevice* device);
    void UpdatePointer(Window* window);

    ResourceId pointerTexture = 0;
    ResourceId fontTexture = 0;
    ResourceId font = 0;
    std::unique_ptr<UiImage> pointerImage;
    std::unique_ptr<FrontEndBackdrop> backdrop;
    std::array<std::unique_ptr<MenuScreen>, front_end_screen::kTableSize> screens;
};
