/*
 * Turns keyboard messages into two flags per key: held, for as long as the key is down, and
 * pressed, for a new press not yet cleared. OnKeyMessage feeds both, the queries read them, and
 * ClearPressed ends the current round of presses. Caps Lock comes from a separate system snapshot
 * taken at construction and on every message. Two free functions help with text entry.
 */
#include "app/KeyboardState.h"

#include "platform/core/KeyboardSnapshot.h"
#include "platform/core/VirtualKeys.h"

#include <cstddef>
#include <cstring>

namespace
{
// Tested before each table access in the queries, so a key outside the table simply reads as not
// pressed and not held.
bool InRange(int key)
{
    return key >= 0 && key < 512;
}
} // namespace

KeyboardState::KeyboardState()
{
    RefreshSystemKeys();
}

void KeyboardState::RefreshSystemKeys()
{
    ReadKeyboardSnapshot(systemKeys);
    capsLock = systemKeys[key::kCapsLock] != 0;
}

bool KeyboardState::OnKeyMessage(unsigned message, WParam wParam)
{
    // Codes beyond the table come only from a broken translation; they change no flag.
    const bool valid = wParam < 512;
    const size_t k = static_cast<size_t>(wParam);
    if (valid && (message == msg::kKeyDown || message == msg::kSysKeyDown))
    {
        // A key kept down sends repeated key-down messages; only the first, while held is still 0,
        // counts as a press.
        if (!held[k])
            pressed[k] = 1;
        held[k] = 1;
    }
    else if (valid && (message == msg::kKeyUp || message == msg::kSysKeyUp))
    {
        held[k] = 0;
        // Releasing the key also drops its press, so a press has to be read before the release is
        // handled.
        pressed[k] = 0;
    }
    RefreshSystemKeys();
    return capsLock;
}

bool KeyboardState::WasPressed(int key) const
{
    return InRange(key) && pressed[key] == 1;
}
bool KeyboardState::IsHeld(int key) const
{
    return InRange(key) && held[key] == 1;
}

// Leaves held alone, so a key that stays down does not count as pressed again until it has been
// released.
void KeyboardState::ClearPressed()
{
    std::memset(pressed, 0, sizeof pressed);
}

// Forgets held keys too, so the next repeat message from a key still down counts as a new press.
void KeyboardState::Clear()
{
    std::memset(pressed, 0, sizeof pressed);
    std::memset(held, 0, sizeof held);
}

// Codes with no character come back unchanged, so a caller can't tell them from characters by the
// result alone. Only shift is considered; Caps Lock has an effect only if the caller includes it
// in that argument.
int VirtualKeyToChar(int code, bool shift)
{
    static const char kShiftedDigits[] = ")!@#$%^&*(";
    if (code < key::kPause || code > key::kApostrophe)
        return code;
    if (code == key::kPause || code == key::kNumpadMultiply)
        return '*';
    if (code == key::kSpace)
        return ' ';
    // The table is ordered by digit: 2 with shift picks entry 2, which is '@'.
    if (code >= key::k0 && code <= key::k9)
        return shift ? kShiftedDigits[code - key::k0] : '0' + (code - key::k0);
    if (code >= key::kNumpad0 && code <= key::kNumpad9)
        return shift ? kShiftedDigits[code - key::kNumpad0] : '0' + (code - key::kNumpad0);
    if (code >= key::kA && code <= key::kZ)
        return (shift ? 'A' : 'a') + (code - key::kA);
    switch (code)
    {
    case key::kNumpadAdd:
        return '+';
    case key::kNumpadSubtract:
        return '-';
    case key::kNumpadDecimal:
        return '.';
    case key::kNumpadDivide:
        return '/';
    case key::kSemicolon:
        return shift ? ':' : ';';
    case key::kEquals:
        return shift ? '+' : '=';
    case key::kComma:
        return shift ? '<' : ',';
    case key::kMinus:
        return shift ? '_' : '-';
    case key::kPeriod:
        return shift ? '>' : '.';
    case key::kSlash:
        return shift ? '?' : '/';
    case key::kBackquote:
        return '~';
    case key::kLeftBracket:
        return shift ? '{' : '[';
    case key::kBackslash:
        return shift ? '|' : '\\';
    case key::kRightBracket:
        return shift ? '}' : ']';
    case key::kApostrophe:
        return shift ? '"' : '\'';
    default:
        return code;
    }
}

// Compares plain ASCII ranges, so accented letters and negative values are refused whatever the
// locale.
bool IsNameCharacter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '\'' || c == '`' || c == ' ';
}
