/*
 * Clears all 256 bytes, then fills them either from the replacement source or from SDL's modifier
 * state, never from both. A replacement therefore starts from zeros and need only set the keys it
 * wants down.
 */
#include "platform/core/KeyboardSnapshot.h"

#include "platform/core/VirtualKeys.h"

#include <SDL.h>

#include <cstring>

namespace
{
KeyboardSnapshotSource g_source = nullptr;
}

void ReadKeyboardSnapshot(std::uint8_t (&keys)[256])
{
    std::memset(keys, 0, sizeof keys);
    if (g_source)
    {
        g_source(keys);
        return;
    }
    // The modifier state is all the game asks of the system; per-key state comes through
    // the key messages.
    const SDL_Keymod mods = SDL_GetModState();
    const auto down = [&](int code, bool isDown)
    {
        if (isDown)
            keys[code] |= 0x80;
    };
    down(key::kLeftShift, mods & KMOD_LSHIFT);
    down(key::kRightShift, mods & KMOD_RSHIFT);
    // KMOD_SHIFT covers both sides, so either Shift key also sets the side-neutral code. Right
    // Shift alone marks kRightShift and kShift but not kLeftShift; Control and Alt work alike.
    down(key::kShift, mods & KMOD_SHIFT);
    down(key::kLeftControl, mods & KMOD_LCTRL);
    down(key::kRightControl, mods & KMOD_RCTRL);
    down(key::kControl, mods & KMOD_CTRL);
    down(key::kLeftAlt, mods & KMOD_LALT);
    down(key::kRightAlt, mods & KMOD_RALT);
    down(key::kAlt, mods & KMOD_ALT);
    if (mods & KMOD_CAPS)
        keys[key::kCapsLock] |= 0x01;
    if (mods & KMOD_NUM)
        keys[key::kNumLock] |= 0x01;
    if (mods & KMOD_SCROLL)
        keys[key::kScrollLock] |= 0x01;
}

void SetKeyboardSnapshotSource(KeyboardSnapshotSource source)
{
    g_source = source;
}
