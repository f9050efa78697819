#pragma once

class Window;

// Bits per pixel of the desktop the window is shown on; 16 without a window.
int GetDesktopBitsPerPixel(Window* window);
