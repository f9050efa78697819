#include "PointerWarp.h"

// Xlib names a type Window and defines None and other short words, so it stays in this file.
#include <X11/Xlib.h>

bool WarpPointerFromOutside(int desktopX, int desktopY)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, desktopX, desktopY);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
