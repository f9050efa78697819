#include "platform/core/MessageBox.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <cstdlib>

namespace
{
int g_count = 0;
MessageBoxHook g_hook = nullptr;

// A box needs a display that really answers: a named display that is gone (a server that
// died, a session that closed) must not take the message down with it.
bool HaveDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!((x && *x) || (wayland && *wayland)))
        return false;
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
} // namespace

void ShowMessageBox(const std::string& text, const std::string& title)
{
    ++g_count;
    if (g_hook)
    {
        g_hook(text, title);
        return;
    }
    if (HaveDisplay() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0)
        return;
    LogLine(title + ": " + text);
}

int MessageBoxCount()
{
    return g_count;
}
void ResetMessageBoxCount()
{
    g_count = 0;
}
void SetMessageBoxHook(MessageBoxHook hook)
{
    g_hook = hook;
}
