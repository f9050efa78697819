#pragma once

#include "app/CacheList.h"
#include "app/KeyboardState.h"
#include "app/MouseState.h"
#include "app/PointerList.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiButton.h"
#include "app/widgets/UiImage.h"

#include <string>
#include <vector>

class AppStateQueue;
struct BitmapFont;
class Character;
class GameUI;
class GraphicsDevice;
class Item;
class Level;
class Material;
class RefManager;
class Settings;
class Window;

// What the interface owner hands a window for its update inside a running game.
struct WindowStep
{
    // The application window the cursor is read from; null in a run without one, where the window keeps
    // the cursor the owner shared with it.
    Window* window = nullptr;
    float elapsed = 0.0f;
    // The owner, for the windows that act on their own clicks through it; null outside a running game.
    GameUI* owner = nullptr;
    // The level being played, for the windows whose clicks act on it (the revival's offers); may be null.
    Level* level = nullptr;
};

// What the interface owner hands a window to draw with, besides the device.
struct WindowDrawing
{
    // The item under the cursor this frame (the item windows mark its place).
    const Item* hoveredItem = nullptr;
    // The item on the cursor is a gem (the item windows mark the free sockets).
    bool holdingGem = false;
    // The owner, for a window that opens one of its dialogs while drawing (the quest window's
    // confirmation); null outside a running game.
    GameUI* owner = nullptr;
};

// The frame every in-game window is built on: its own key and mouse state, the services it was made with,
// its three widget lists (which own their widgets), the interface font, its open flag and the hero and pet
// the owner binds to it. A window class derives from it, makes its art and widgets in its own Build (called
// by its constructor), and overrides what is its own: its area (IsMouseOver), its per-frame work in a
// running game (Step), its drawing (Draw), and where it needs them its closing, its click and hover answers
// and its device restore. The owner keeps the eighteen windows in one roster and makes every uniform call
// through these; a call only one window has goes to that window's class.
//
// New widgets go to the head of their list, so every walk (drawing, hover, hit tests) meets the widget made
// last first: of two overlapping buttons the later one answers. A closed window ignores input, draws
// nothing and answers -1 or false to every query. All positions are on the 1024 x 768 virtual screen; the
// cursor is scaled to it from the screen size in the settings at every use.
//
// The art, font and samples are cache references the window holds and gives back when it is destroyed,
// after its widgets: the frame's click sample, font and font texture, then the window's own textures in
// the order it loaded them.
class GameWindow
{
  public:
    // Loads the interface font texture and font; the window's Build runs after.
    GameWindow(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);
    virtual ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    void KeyEvent(unsigned message, WParam key);
    void MouseEvent(unsigned message, WParam wParam);
    // Whether the cursor lies in the window's area; false while closed, and for a window without an area.
    virtual bool IsMouseOver();
    // Hands the scaled cursor to every button (hover state, hover sound on entering).
    void UpdateHover();
    // -1 when `clicked` is false, the window is closed or no button is under the cursor; else the id of the
    // first button under it, whose click sound plays.
    virtual int ClickedButton(bool clicked);
    // As ClickedButton with no click asked for and no sound.
    virtual int HoveredButton();
    // The first button under the cursor: its tooltip (empty ones too) goes into `text` and its id comes
    // back; -1 and `text` untouched when there is none.
    virtual int HoveredTooltip(std::string& text);
    // The cursor from the window, the hover, then the pressed flags cleared for the next frame.
    void Update(Window* window, float seconds);
    // The window's update as the owner runs it every frame, only while the window is open: the cursor (from
    // the application window, else as the owner shared it), the hover, what the window does on its own
    // clicks, then the pressed flags cleared. The frame's own does all but the clicks.
    virtual void Step(const WindowStep& step);
    // Clears every pressed, held and double-click flag and the wheel.
    void ResetInput();
    // Sprites without blending, then buttons and texts blended; blending is left on.
    void Render(GraphicsDevice* device) const;
    // Render without the texts, for a window that draws its own things between the buttons and the labels.
    void RenderFrame(GraphicsDevice* device) const;
    // The window's drawing in the owner's pass, only while open; the frame's own is Render, and a window
    // draws what is particular to it after that.
    virtual void Draw(GraphicsDevice* device, const WindowDrawing& drawing);
    // The text list, binding a font texture only when it changes from one label to the next.
    void RenderTexts(GraphicsDevice* device) const;
    // Opening and closing as the owner's toggles do it; a window that must do more on either overrides it.
    virtual void SetOpen(bool flag);
    // Closed by the owner's closing of everything; the level receives anything the window held (the
    // question popup's item). The frame's own only clears the open flag.
    virtual void Close(Level* level);
    // After a device reset, for a window whose geometry follows the screen size.
    virtual void RestoreDeviceObjects(GraphicsDevice* device);

    // The cursor on the virtual screen.
    MousePoint ScaledCursor();

    KeyboardState keyboard;
    MouseState mouse;
    Settings* settings;
    RefManager* resources;
    AppStateQueue* stateQueue;
    PointerList<UiButton> buttons;
    PointerList<UiImage> sprites;
    PointerList<TextLabel> texts;
    ResourceId fontTexture = 0;
    ResourceId font = 0;
    bool open = false;
    ResourceId clickSample = 0;
    // Bound by the owner every frame: the hero, and his first minion or null.
    Character* hero = nullptr;
    Character* pet = nullptr;

  protected:
    Material* FontTexture() const;
    const BitmapFont* Font() const;
    // The interface's usual art: a colour image with its alpha image, or a picture keyed on opaque magenta.
    // The window gives them back when it goes.
    ResourceId LoadTexture(GraphicsDevice* device, const std::string& colourName,
                           const std::string& alphaName);
    ResourceId LoadColorKeyedTexture(GraphicsDevice* device, const std::string& name);
    void LoadClickSample();
    // The dialogs' button: centred, the click sound on click and none on hover, the caption in the
    // highlight glyphs and the hover caption in the plain ones.
    UiButton* AddCaptionedButton(GraphicsDevice* device, Material* art, float x, float y, float width,
                                 float height, const TextureRect& normalRect, const TextureRect& hoverRect,
                                 int id, const std::string& caption);
    void SetCaptions(GraphicsDevice* device, UiButton& button, const std::string& caption);
    // A dialog's button takes the caption and the id its caller asked for.
    void SetAnswer(GraphicsDevice* device, UiButton& button, const std::string& caption, int id);
    // A side panel's frame: its top, centre and bottom pictures (keyed on magenta) stacked from the top of
    // the screen at x `left`, 512 wide and 256, 256 and 128 high, each cut a little short where it meets the
    // next so no seam shows; a bottom picture of its own may be cut elsewhere.
    void AddFrame(GraphicsDevice* device, float left, const std::string& top, const std::string& centre,
                  const std::string& bottom, float bottomV0 = 0.01f, float bottomV1 = 1.0f);
    // A side panel's Close: 51 x 51 from its top-left corner, cut from the interface buttons' sheet, with
    // the click sound and the tooltip "Close".
    UiButton* AddCloseButton(GraphicsDevice* device, Material* art, float x, float y, int id);
    // The first half of an update that acts on its own clicks: the cursor (from the application window,
    // else as the owner shared it) and the hover, then the id of the button a left press or double click
    // is on, or -1. The window acts on it, then clears its pressed flags (ClearPressed).
    int StepClicked(const WindowStep& step);
    void ClearPressed();
    // Whether the cursor lies in the rectangle, edges included; false while closed.
    bool CursorInside(float left, float top, float right, float bottom);
    // The areas of the side panels: the whole half at any height, x 512 belonging to both.
    bool CursorInLeftHalf();
    bool CursorInRightHalf();

  private:
    // The first button of the list under the cursor; null while closed.
    UiButton* ButtonUnderCursor();

    std::vector<ResourceId> ownTextures;
};

// Draws the window's sprite list, binding a texture only when it changes from one image to the next.
void RenderWidgetList(const GameWindow& window, GraphicsDevice* device);
