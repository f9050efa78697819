#pragma once

#include "platform/core/WindowMessages.h"

#include <cstdint>

// Per-owner keyboard state fed by key messages and polled once per frame. A key's pressed
// flag is set when it goes down (auto-repeat does not set it again) and kept until the
// owner clears it or the key goes up; the held flag is true while the key is down.
class KeyboardState
{
  public:
    KeyboardState();

    // Handles key-down and key-up messages (normal and system), ignores the rest, then
    // refreshes the system keyboard snapshot. Returns capsLock.
    bool OnKeyMessage(unsigned message, WParam wParam);
    bool WasPressed(int key) const;
    bool IsHeld(int key) const;
    // Once per frame, by the owner.
    void ClearPressed();
    // Pressed and held flags, when an owner takes or loses the input.
    void Clear();

    bool capsLock = false;
    std::uint8_t pressed[512] = {};
    std::uint8_t held[512] = {};
    std::uint8_t systemKeys[256] = {};

  private:
    void RefreshSystemKeys();
};

// The character a key types on a US layout, for text entry: letters, digits and their
// shifted symbols, space and punctuation. Codes below 19 or above 222, and keys without a
// character, come back unchanged.
int VirtualKeyToChar(int key, bool shift);
// The characters a typed name may hold: letters, digits, space, underscore, hyphen, apostrophe and
// backquote.
bool IsNameCharacter(int c);
