#include "app/Desktop.h"

#include "platform/WindowControl.h"

int GetDesktopBitsPerPixel(Window* window)
{
    if (!window)
        return 16;
    return DesktopBitsPerPixel();
}
