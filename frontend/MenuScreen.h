#pragma once

#include "app/KeyboardState.h"
#include "app/MouseState.h"
#include "frontend/WidgetScreen.h"

class AppStateQueue;
class FrontEnd;
class Window;

// The base of every screen of the front end. The manager (FrontEnd) makes each screen once, calls its Create
// right after, keeps it until the program ends and drives only the current one through the operations
// below. A screen never switches by itself: it asks the state queue for another screen
// (AppStateQueue::RequestMenu) or for the game (AppStateQueue::Push with the start state), and the
// application acts on the request on a later frame.
//
// Input comes in two steps: key and mouse messages land in the screen's own keyboard and mouse state as they
// arrive, and the frame's Update acts on what was pressed, then clears the pressed flags. Every position and
// hit test is on the 1024 x 768 virtual screen; the cursor is scaled from the screen size in the settings at
// every use. An open drop-down list takes a click before any button: a click outside every open list only
// closes them.
class MenuScreen : public WidgetScreen
{
  public:
    MenuScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd);
    ~MenuScreen() override;

    // Each time the screen becomes the current one: the keyboard and mouse state are cleared.
    virtual void OnEnter();
    virtual void OnLeave() {}
    // Loads the screen's resources and builds its widgets, once, right after construction.
    virtual void Create(GraphicsDevice* /*device*/) {}
    // The frame step: HandleMouse, the hover, then the pressed flags cleared. `seconds` is the front end's
    // capped step.
    virtual void Update(Window* window, float seconds);
    // The screen's own 3D drawing, over the backdrop, for screens that show it.
    virtual void RenderScene(GraphicsDevice* /*device*/) {}
    // The 2D overlay: the widgets.
    virtual void Render(GraphicsDevice* device);
    virtual void OnKeyMessage(unsigned message, WParam key);
    virtual void OnMouseMessage(unsigned message, WParam wParam);
    // After a device reset.
    virtual void RestoreDevice(GraphicsDevice* /*device*/) {}
    // Whether the front end's backdrop and this screen's RenderScene are drawn under it.
    virtual bool ShowsBackdrop() const { return true; }
    // Reads the cursor and answers the id of the widget a left click chose, or -1; screens act on their
    // clicks here.
    virtual int HandleMouse(Window* window);

    // The drop-down lists' item hover, then, while no list is open, the buttons' hover.
    void UpdateHover();
    // -1 without a press. Otherwise the open lists answer first; a click inside an open list on no item
    // answers -1 and keeps it open. A button under the cursor answers its id and plays its click sound (when
    // asked), unless a list was open: then every list closes and the answer is -1. A click on nothing closes
    // the lists and resets the mouse state.
    int HandleClick(bool pressed, bool playSound);
    // The cursor on the virtual screen.
    MousePoint ScaledCursor();

    KeyboardState keyboard;
    MouseState mouse;
    AppStateQueue* stateQueue;
    FrontEnd* frontEnd;
    // Set by a screen whose generated widgets must be made again; its own Render clears it.
    bool rebuild = false;

  protected:
    // The cursor from the window; without one (a headless run) it stays where it was put.
    void ReadCursor(Window* window);
    // What most screens take: the click sound, the font at the menus' line height, the button sheet
    // "MENUS/buttons.png" and the game's logo "MENUS/logo.png".
    void LoadMenuArt(GraphicsDevice* device);
    // The game's logo, 512 x 256, its top-left corner at (16, 20).
    UiImage* AddLogo(GraphicsDevice* device);
    // The menus' 256 x 48 button: its normal and hover forms from the sheet, the click sound and no hover
    // sound, the caption lit while the cursor is away and plain while it hovers, centred on the caption
    // offset from the button's position (its top-left corner, or its centre for kAnchorCentre).
    UiButton* AddMenuButton(GraphicsDevice* device, float x, float y, int anchor, float captionX,
                            float captionY, int id, const std::string& caption);
    // The usual one: its top-left corner at (x, y), the caption at (128, 10) from it.
    UiButton* AddMenuButton(GraphicsDevice* device, float x, float y, int id, const std::string& caption);

    ResourceId clickSample = 0;
    ResourceId buttonTexture = 0;
    ResourceId logoTexture = 0;
};
