/*
 * Turns mouse messages into button flags and a wheel value that the owner polls and then clears
 * once per frame. The cursor takes a separate path: UpdateCursor reads it from the window, and
 * ScaledPosition converts the stored value, so they must be called in that order.
 */
#include "app/MouseState.h"

#include "platform/core/WindowControl.h"

#include <cmath>
#include <cstring>

namespace
{
bool ValidButton(int button)
{
    return button >= 0 && button < 3;
}

int Scale(float virtualSize, float screenSize, int position)
{
    // The negated test also catches NaN. For a valid size, position 400 on a 1600 wide screen
    // becomes 200 on an 800 wide virtual one.
    if (!(screenSize > 0.0f))
        return 0;
    const float scaled = virtualSize / screenSize * static_cast<float>(position);
    // A stray cursor far outside the window must not overflow the conversion.
    if (!(std::fabs(scaled) < 1.0e9f))
        return 0;
    return static_cast<int>(scaled);
}
} // namespace

// Held flags go too, so a button still down counts as up until its next down message.
void MouseState::Reset()
{
    std::memset(pressed, 0, sizeof pressed);
    std::memset(held, 0, sizeof held);
    std::memset(doubleClicked, 0, sizeof doubleClicked);
    wheelDelta = 0;
}

void MouseState::OnMouseMessage(unsigned message, WParam wParam)
{
    const auto down = [this](int b)
    {
        // A repeated down without an up between is not a new press.
        if (!held[b])
            pressed[b] = 1;
        held[b] = 1;
    };
    const auto up = [this](int b)
    {
        held[b] = 0;
        pressed[b] = 0;
    };
    switch (message)
    {
    case msg::kLButtonDown:
        down(0);
        break;
    case msg::kLButtonUp:
        up(0);
        break;
    // Windows sends this in place of the second button-down, so that click sets neither pressed
    // nor held.
    case msg::kLButtonDblClk:
        doubleClicked[0] = 1;
        break;
    case msg::kRButtonDown:
        down(1);
        break;
    case msg::kRButtonUp:
        up(1);
        break;
    case msg::kRButtonDblClk:
        doubleClicked[1] = 1;
        break;
    case msg::kMButtonDown:
        down(2);
        break;
    case msg::kMButtonUp:
        up(2);
        break;
    case msg::kMouseWheel:
        // The high word is signed: one notch towards the user is -120, which would read as 65416
        // unsigned.
        wheelDelta = msg::SignedHighWord(wParam);
        break;
    default:
        break;
    }
}

bool MouseState::WasPressed(int button) const
{
    return ValidButton(button) && pressed[button] == 1;
}
bool MouseState::IsHeld(int button) const
{
    return ValidButton(button) && held[button] == 1;
}
bool MouseState::WasDoubleClicked(int button) const
{
    return ValidButton(button) && doubleClicked[button] == 1;
}

void MouseState::ClearPressed()
{
    std::memset(pressed, 0, sizeof pressed);
    std::memset(doubleClicked, 0, sizeof doubleClicked);
    wheelDelta = 0;
}

void MouseState::UpdateCursor(Window* window)
{
    GetCursorClientPosition(window, cursorX, cursorY);
}

MousePoint MouseState::ScaledPosition(float screenWidth, float screenHeight, float virtualWidth,
                                      float virtualHeight)
{
    scaledX = Scale(virtualWidth, screenWidth, cursorX);
    scaledY = Scale(virtualHeight, screenHeight, cursorY);
    return {scaledX, scaledY};
}
