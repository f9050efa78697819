#pragma once

// The game's one top-level window, an SDL window that a GL device can draw into. Event
// translation and cursor handling live beside it in their own files.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace WindowFlag
{
constexpr uint32_t kHidden = 0x1;
constexpr uint32_t kResizable = 0x2;
constexpr uint32_t kFullscreen = 0x4;
constexpr uint32_t kBorderless = 0x8;
} // namespace WindowFlag

class Window
{
  public:
    // Null when video cannot start (no display) or the window cannot be made; the reason is
    // in LastError.
    static std::unique_ptr<Window> Create(const std::string& title, int clientWidth, int clientHeight,
                                          uint32_t flags = 0);
    static const std::string& LastError();

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* GetSdlWindow() const { return window; }
    uint32_t GetWindowId() const;

    void GetClientSize(int& width, int& height) const;
    void SetClientSize(int width, int height);
    void GetPosition(int& x, int& y) const;
    void SetPosition(int x, int y);
    void SetTitle(const std::string& title);
    std::string GetTitle() const;
    void Show();
    void Hide();
    bool IsVisible() const;
    bool IsMinimized() const;
    // Full screen at the given mode size (0 = the desktop size), or back to a window.
    bool SetFullscreen(bool fullscreen, int width = 0, int height = 0, int refreshRate = 0);
    bool IsFullscreen() const;
    // The display the window is on (the adapter ordinal).
    int GetDisplayIndex() const;

    bool HasInputFocus() const;
    // The display's own gamma ramp (256 entries a channel) while the window has the input
    // focus; the window system puts the display's ramp back while the focus is elsewhere and
    // applies this one again when it returns. False while the window lacks the focus, or
    // where the window system offers no ramp for the window.
    bool SetDisplayGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue);
    // The ramp the display had before the first SetDisplayGammaRamp, back again.
    void RestoreDisplayGammaRamp();
    // The ramp the window asks of the display (its own when none was set); for tests.
    void GetDisplayGammaRamp(uint16_t* red, uint16_t* green, uint16_t* blue) const;

  private:
    explicit Window(SDL_Window* window);
    SDL_Window* window;
    std::array<uint16_t, 3 * 256> displayRamp{};
    bool displayRampSaved = false;
};
