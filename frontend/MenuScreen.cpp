/*
 * Gives the menu screens their shared input handling, hover and click rules, and common art.
 * Messages collect in the keyboard and mouse objects; Update then lets HandleMouse act on them,
 * refreshes the hover looks and clears the presses. Cursor positions are converted to the virtual
 * screen before any hit test, so widgets are laid out in one coordinate system at every
 * resolution. LoadMenuArt must run before AddLogo and AddMenuButton, which use its textures, font
 * and click sound.
 */
#include "frontend/MenuScreen.h"

#include "app/Material.h"
#include "app/Settings.h"
#include "frontend/DropDownList.h"

namespace
{
constexpr float kLogoX = 16.0f;
constexpr float kLogoY = 20.0f;
constexpr float kLogoWidth = 512.0f;
constexpr float kLogoHeight = 256.0f;
constexpr float kButtonWidth = 256.0f;
constexpr float kButtonHeight = 48.0f;
constexpr float kCaptionX = 128.0f;
constexpr float kCaptionY = 10.0f;
// The button's forms in the sheet, in texels: the hover form above the normal one.
constexpr float kHoverTop = 0.0f;
constexpr float kNormalTop = 49.0f;
} // namespace

MenuScreen::MenuScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                       FrontEnd* frontEnd)
    : WidgetScreen(resources, settings), stateQueue(stateQueue), frontEnd(frontEnd)
{
}

MenuScreen::~MenuScreen() = default;

void MenuScreen::OnEnter()
{
    // Input left over from the previous screen must not act on this one.
    keyboard.Clear();
    mouse.Reset();
}

void MenuScreen::Update(Window* window, float)
{
    // This is a virtual call, so a screen that overrides only HandleMouse still gets the hover and
    // clearing steps. The presses are cleared last, since the handler would otherwise find none.
    HandleMouse(window);
    UpdateHover();
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

void MenuScreen::Render(GraphicsDevice* device)
{
    RenderWidgets(device);
}

void MenuScreen::OnKeyMessage(unsigned message, WParam key)
{
    keyboard.OnKeyMessage(message, key);
}

void MenuScreen::OnMouseMessage(unsigned message, WParam wParam)
{
    mouse.OnMouseMessage(message, wParam);
}

int MenuScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    return HandleClick(mouse.WasPressed(0), true);
}

void MenuScreen::ReadCursor(Window* window)
{
    // Without a window the cursor keeps its last known position.
    if (window)
        mouse.UpdateCursor(window);
}

MousePoint MenuScreen::ScaledCursor()
{
    // The settings are read at each call, so a changed resolution takes effect at once.
    return mouse.ScaledPosition(static_cast<float>(settings->GetInt(IntSetting::ScreenWidth)),
                                static_cast<float>(settings->GetInt(IntSetting::ScreenHeight)),
                                static_cast<float>(kVirtualScreenWidth),
                                static_cast<float>(kVirtualScreenHeight));
}

void MenuScreen::UpdateHover()
{
    const MousePoint cursor = ScaledCursor();
    // The lists are updated even when one is open, so that its entries can light up under the
    // cursor.
    for (auto* node = dropDowns.Head(); node; node = node->next)
        if (node->element)
            node->element->UpdateHover(cursor);
    // The buttons under an open list keep the look they had when it opened.
    if (AnyDropDownOpen())
        return;
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element)
            node->element->UpdateHover(cursor);
}

int MenuScreen::HandleClick(bool pressed, bool playSound)
{
    // -1 means that nothing was chosen, here and in the drop-down lists, so no button may use it
    // as its id.
    if (!pressed)
        return -1;
    const MousePoint cursor = ScaledCursor();
    bool insideOpenList = false;
    bool anyOpen = false;
    for (auto* node = dropDowns.Head(); node; node = node->next)
    {
        DropDownList* list = node->element;
        if (!list)
            continue;
        // Lists come before buttons because an open one lies over them. The first list to report a
        // value ends the search.
        if (const int value = list->HandleClick(cursor, pressed); value != -1)
            return value;
        // Both facts are gathered over the lists before deciding: a click inside a list without a
        // choice is swallowed, while one outside must close whatever is open.
        insideOpenList = insideOpenList || list->HitTest(cursor);
        anyOpen = anyOpen || list->open;
    }
    if (insideOpenList)
        return -1;
    // The first button in list order under the cursor wins.
    for (auto* node = buttons.Head(); node; node = node->next)
    {
        UiButton* button = node->element;
        if (!button || !button->HitTest(cursor))
            continue;
        int result = button->id;
        // With a list open, a click on a button only closes the list. The button still sounds, but
        // its id is not reported, so its action needs a second click.
        if (anyOpen)
        {
            CloseDropDowns();
            result = -1;
        }
        if (playSound)
            button->PlayClickSound();
        return result;
    }
    // Reached when the click hit neither a list nor a button.
    if (anyOpen)
    {
        // The button still held after the click must not count as a press on whatever lay under the list.
        mouse.Reset();
        CloseDropDowns();
    }
    return -1;
}

void MenuScreen::LoadMenuArt(GraphicsDevice* device)
{
    clickSample = LoadSample("SOUNDS/UI/click.wav");
    LoadScreenFont(device, false);
    logoTexture = LoadTexture(device, "MENUS/logo.png", "MENUS/logoa.png");
    buttonTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
}

UiImage* MenuScreen::AddLogo(GraphicsDevice* device)
{
    return AddSprite(new UiImage(device, FromId<Material>(logoTexture), kLogoX, kLogoY, kLogoWidth,
                                 kLogoHeight, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorTopLeft, kVirtualScreenWidth,
                                 kVirtualScreenHeight));
}

UiButton* MenuScreen::AddMenuButton(GraphicsDevice* device, float x, float y, int anchor, float captionX,
                                    float captionY, int id, const std::string& caption)
{
    Material* sheet = FromId<Material>(buttonTexture);
    auto* button =
        AddButton(new UiButton(device, sheet, 0, clickSample, x, y, kButtonWidth, kButtonHeight,
                               TexelRect(sheet, 0.0f, kNormalTop, kButtonWidth, kNormalTop + kButtonHeight),
                               TexelRect(sheet, 0.0f, kHoverTop, kButtonWidth, kHoverTop + kButtonHeight),
                               anchor, id, kVirtualScreenWidth, kVirtualScreenHeight));
    button->SetLitCaptions(device, caption, FontTexture(), Font(), captionX, captionY, 1.0f,
                           TextLabel::kAlignCentre);
    return button;
}

UiButton* MenuScreen::AddMenuButton(GraphicsDevice* device, float x, float y, int id,
                                    const std::string& caption)
{
    // The caption is centred on 128, half the button's width of 256, so captions of different
    // lengths stay in the middle.
    return AddMenuButton(device, x, y, kAnchorTopLeft, kCaptionX, kCaptionY, id, caption);
}
