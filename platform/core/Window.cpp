#include "platform/core/Window.h"

#include <SDL.h>

namespace
{

std::string& ErrorText()
{
    static std::string text;
    return text;
}

} // namespace

const std::string& Window::LastError()
{
    return ErrorText();
}

std::unique_ptr<Window> Window::Create(const std::string& title, int clientWidth, int clientHeight,
                                       uint32_t flags)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ErrorText() = std::string("video could not start: ") + SDL_GetError();
        return nullptr;
    }
    // Compatibility profile: the device draws through generated shaders but keeps the
    // old entry points for its simple paths.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    uint32_t sdlFlags = SDL_WINDOW_OPENGL;
    sdlFlags |= (flags & WindowFlag::kHidden) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (flags & WindowFlag::kResizable)
        sdlFlags |= SDL_WINDOW_RESIZABLE;
    if (flags & WindowFlag::kFullscreen)
        sdlFlags |= SDL_WINDOW_FULLSCREEN;
    if (flags & WindowFlag::kBorderless)
        sdlFlags |= SDL_WINDOW_BORDERLESS;
    // The buffers a back buffer has (alpha, depth, stencil), so the device can draw straight
    // into the window; a display without such a window gets one with colour only, and the
    // device draws into a back buffer of its own.
    SDL_Window* window = nullptr;
    for (const int buffers : {8, 0})
    {
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, buffers);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, buffers ? 24 : 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, buffers);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  clientWidth > 0 ? clientWidth : 640, clientHeight > 0 ? clientHeight : 480,
                                  sdlFlags);
        if (window)
            break;
    }
    if (!window)
    {
        ErrorText() = std::string("window could not be made: ") + SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(window));
}

Window::Window(SDL_Window* sdlWindow) : window(sdlWindow) {}

// Video stays up once started (until the program's SDL_Quit): taking it down with the
// window would unload the GL driver under live objects of other windows and devices.
Window::~Window()
{
    SDL_DestroyWindow(window);
}

uint32_t Window::GetWindowId() const
{
    return SDL_GetWindowID(window);
}

void Window::GetClientSize(int& width, int& height) const
{
    SDL_GetWindowSize(window, &width, &height);
}

void Window::SetClientSize(int width, int height)
{
    if (width > 0 && height > 0)
        SDL_SetWindowSize(window, width, height);
}

void Window::GetPosition(int& x, int& y) const
{
    SDL_GetWindowPosition(window, &x, &y);
}
void Window::SetPosition(int x, int y)
{
    SDL_SetWindowPosition(window, x, y);
}
void Window::SetTitle(const std::string& title)
{
    SDL_SetWindowTitle(window, title.c_str());
}
std::string Window::GetTitle() const
{
    return SDL_GetWindowTitle(window);
}
void Window::Show()
{
    SDL_ShowWindow(window);
}
void Window::Hide()
{
    SDL_HideWindow(window);
}
bool Window::IsVisible() const
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}
bool Window::IsMinimized() const
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::SetFullscreen(bool fullscreen, int width, int height, int refreshRate)
{
    if (!fullscreen)
        return SDL_SetWindowFullscreen(window, 0) == 0;
    SDL_DisplayMode mode;
    const int display = GetDisplayIndex();
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0)
        return false;
    if (width > 0 && height > 0)
    {
        SDL_DisplayMode wanted = mode;
        wanted.w = width;
        wanted.h = height;
        wanted.refresh_rate = refreshRate;
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode(display, &wanted, &closest))
            mode = closest;
    }
    SDL_SetWindowDisplayMode(window, &mode);
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

bool Window::IsFullscreen() const
{
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool Window::HasInputFocus() const
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool Window::SetDisplayGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue)
{
    // Without the focus the window system only keeps a ramp for later and answers yes
    // whether it could ever apply it or not.
    if (!HasInputFocus())
        return false;
    if (!displayRampSaved)
    {
        if (SDL_GetWindowGammaRamp(window, displayRamp.data(), displayRamp.data() + 256,
                                   displayRamp.data() + 512) != 0)
            return false;
        displayRampSaved = true;
    }
    return SDL_SetWindowGammaRamp(window, red, green, blue) == 0;
}

void Window::RestoreDisplayGammaRamp()
{
    if (displayRampSaved)
        SDL_SetWindowGammaRamp(window, displayRamp.data(), displayRamp.data() + 256,
                               displayRamp.data() + 512);
}

void Window::GetDisplayGammaRamp(uint16_t* red, uint16_t* green, uint16_t* blue) const
{
    SDL_GetWindowGammaRamp(window, red, green, blue);
}

int Window::GetDisplayIndex() const
{
    const int index = SDL_GetWindowDisplayIndex(window);
    return index < 0 ? 0 : index;
}
