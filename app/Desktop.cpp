/*
 * Forwards to the platform's depth query; the window is only null-checked.
 */
#include "app/Desktop.h"

#include "platform/core/WindowControl.h"

int GetDesktopBitsPerPixel(Window* window)
{
    if (!window)
        return 16;
    return DesktopBitsPerPixel();
}
