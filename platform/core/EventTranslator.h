#pragma once

#include "platform/core/WindowMessage.h"

#include <SDL.h>

#include <vector>

// Turns SDL events into the window messages and key codes the frame and the
// game's input code were written against. It keeps the little state those
// messages carry but SDL events do not: which mouse buttons and modifier keys are
// down, where the cursor is, the window's last size and whether it is maximized.
class EventTranslator
{
  public:
    // Appends the messages for one event (none for events the game ignores).
    void Translate(const SDL_Event& event, std::vector<WindowMessage>& out);

    // The key code for an SDL key, 0 when the game has no code for it.
    static int KeyCodeFor(SDL_Keycode sym);

  private:
    void TranslateKey(const SDL_KeyboardEvent& key, std::vector<WindowMessage>& out);
    void TranslateButton(const SDL_MouseButtonEvent& button, bool down, std::vector<WindowMessage>& out);
    void TranslateWindow(const SDL_WindowEvent& window, std::vector<WindowMessage>& out);
    WParam MouseKeyFlags() const;

    unsigned buttonsDown = 0; // held-button bits of the mouse messages
    bool shiftDown = false;
    bool controlDown = false;
    int cursorX = 0;
    int cursorY = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};
