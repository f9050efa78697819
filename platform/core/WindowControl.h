#pragma once

#include <cstdint>
#include <vector>

class Window;

// What the application frame does to its window beyond what Window itself
// offers: decorations, the system cursor and keeping the cursor inside the
// window. Every call accepts a null window and then does nothing.

// A captioned window in windowed mode, a bare one in full screen.
void SetWindowDecorated(Window* window, bool decorated);
// Brings a minimized or maximized window back to its normal size.
void RestoreWindow(Window* window);
// Gives the window the keyboard focus and raises it.
void FocusWindow(Window* window);

// The desktop's cursor over the game window (the game may draw its own).
void ShowSystemCursor(bool show);
// Keeps the cursor inside the window (full screen on a second display would
// otherwise let it wander off onto the desktop).
void ConfineCursor(Window* window, bool confine);

// The cursor over the game window becomes this picture (0xAARRGGBB, top row first, alpha 0
// see-through) with its hot spot; an empty picture gives back the desktop's arrow.
void SetSystemCursorPicture(const std::vector<uint32_t>& pixels, int width, int height, int hotSpotX,
                            int hotSpotY);

// The cursor position inside the window's client area.
void GetCursorClientPosition(Window* window, int& x, int& y);

// Bits per pixel of the desktop as the memory layout has it (a 24-bit colour
// depth stored in 32-bit pixels counts as 32). 32 when no display is known.
int DesktopBitsPerPixel();
