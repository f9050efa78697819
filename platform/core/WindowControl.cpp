#include "platform/core/WindowControl.h"

#include "platform/core/Window.h"

#include <SDL.h>

void SetWindowDecorated(Window* window, bool decorated)
{
    if (!window || !window->GetSdlWindow())
        return;
    SDL_SetWindowBordered(window->GetSdlWindow(), decorated ? SDL_TRUE : SDL_FALSE);
}

void RestoreWindow(Window* window)
{
    if (!window || !window->GetSdlWindow())
        return;
    SDL_RestoreWindow(window->GetSdlWindow());
}

void FocusWindow(Window* window)
{
    if (!window || !window->GetSdlWindow())
        return;
    SDL_RaiseWindow(window->GetSdlWindow());
}

void ShowSystemCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SetSystemCursorPicture(const std::vector<uint32_t>& pixels, int width, int height, int hotSpotX,
                            int hotSpotY)
{
    static SDL_Cursor* current = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_Cursor* made = nullptr;
    if (!pixels.empty() && width > 0 && height > 0 &&
        pixels.size() >= static_cast<size_t>(width) * static_cast<size_t>(height))
    {
        // SDL copies the pixels into the cursor, so the surface only borrows them.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(pixels.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (picture)
        {
            made = SDL_CreateColorCursor(picture, hotSpotX, hotSpotY);
            SDL_FreeSurface(picture);
        }
    }
    SDL_SetCursor(made ? made : SDL_GetDefaultCursor());
    if (current)
        SDL_FreeCursor(current);
    current = made;
}

void ConfineCursor(Window* window, bool confine)
{
    if (!window || !window->GetSdlWindow())
        return;
    SDL_SetWindowGrab(window->GetSdlWindow(), confine ? SDL_TRUE : SDL_FALSE);
}

void GetCursorClientPosition(Window* window, int& x, int& y)
{
    x = 0;
    y = 0;
    if (!window || !window->GetSdlWindow() || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // Over the window SDL knows the pointer from the window's own motion events. The desktop-wide
    // state is only read afresh after the input extension reports a move, which a warp by another
    // program (a remote desktop, a test driver) never does: a click would act where the pointer was.
    if (SDL_GetMouseFocus() == window->GetSdlWindow())
    {
        SDL_GetMouseState(&x, &y);
        return;
    }
    int globalX = 0, globalY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window->GetSdlWindow(), &windowX, &windowY);
    x = globalX - windowX;
    y = globalY - windowY;
}

int DesktopBitsPerPixel()
{
    // Asked before anything else has started video. Video stays up afterwards,
    // as the graphics layer and the window leave it: closing the display
    // connection here, with the game the X server's only client, lets the server
    // start afresh just as the graphics layer connects again, and the game then
    // finds no display to draw on.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 32;
    SDL_DisplayMode mode;
    int bits = 32;
    // A packed 24-bit layout is the one the game cannot draw to; a 24-bit
    // depth in 32-bit pixels is fine.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        bits = SDL_BYTESPERPIXEL(mode.format) * 8;
    return bits;
}
