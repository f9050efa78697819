#pragma once

#include "platform/core/VirtualScreen.h"
#include "platform/core/WindowMessages.h"

#include <cstdint>

class Window;

struct MousePoint
{
    int x = 0;
    int y = 0;
};

// Per-owner mouse state fed by mouse messages: pressed (since the last clear), held and
// double-click flags of the left (0), right (1) and middle (2) buttons, the cursor and the
// last wheel movement. The cursor is not taken from messages; owners scale it each frame.
class MouseState
{
  public:
    MouseState() { Reset(); }

    void Reset();
    void OnMouseMessage(unsigned message, WParam wParam);
    bool WasPressed(int button) const;
    bool IsHeld(int button) const;
    bool WasDoubleClicked(int button) const;
    // Once per frame: pressed and double-click flags and the wheel; held flags stay.
    void ClearPressed();
    // The cursor in the window's client coordinates (0, 0 without a window).
    void UpdateCursor(Window* window);
    // The cursor scaled from the back buffer to the virtual screen, truncated; stored in
    // scaledX / scaledY and returned. A screen size of 0 gives 0 on that axis.
    MousePoint ScaledPosition(float screenWidth, float screenHeight, float virtualWidth = kVirtualScreenWidth,
                              float virtualHeight = kVirtualScreenHeight);

    std::uint8_t pressed[3] = {};
    std::uint8_t held[3] = {};
    std::uint8_t doubleClicked[3] = {};
    int cursorX = 0;
    int cursorY = 0;
    int scaledX = 0;
    int scaledY = 0;
    // The last wheel movement in units of 120 per notch; a later message replaces it.
    int wheelDelta = 0;
};
