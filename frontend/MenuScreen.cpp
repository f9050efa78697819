#include "frontend/MenuScreen.h"

#include "app/Settings.h"
#include "frontend/DropDownList.h"

MenuScreen::MenuScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                       FrontEnd* frontEnd)
    : WidgetScreen(resources, settings), stateQueue(stateQueue), frontEnd(frontEnd)
{
}

MenuScreen::~MenuScreen() = default;

void MenuScreen::OnEnter()
{
    keyboard.Clear();
    mouse.Reset();
}

void MenuScreen::Update(Window* window, float)
{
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
    if (window)
        mouse.UpdateCursor(window);
}

MousePoint MenuScreen::ScaledCursor()
{
    return mouse.ScaledPosition(static_cast<float>(settings->GetInt(IntSetting::ScreenWidth)),
                                static_cast<float>(settings->GetInt(IntSetting::ScreenHeight)),
                                static_cast<float>(kVirtualScreenWidth),
                                static_cast<float>(kVirtualScreenHeight));
}

void MenuScreen::UpdateHover()
{
    const MousePoint cursor = ScaledCursor();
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
        if (const int value = list->HandleClick(cursor, pressed); value != -1)
            return value;
        insideOpenList = insideOpenList || list->HitTest(cursor);
        anyOpen = anyOpen || list->open;
    }
    if (insideOpenList)
        return -1;
    for (auto* node = buttons.Head(); node; node = node->next)
    {
        UiButton* button = node->element;
        if (!button || !button->HitTest(cursor))
            continue;
        int result = button->id;
        if (anyOpen)
        {
            CloseDropDowns();
            result = -1;
        }
        if (playSound)
            button->PlayClickSound();
        return result;
    }
    if (anyOpen)
    {
        // The button still held after the click must not count as a press on whatever lay under the list.
        mouse.Reset();
        CloseDropDowns();
    }
    return -1;
}
