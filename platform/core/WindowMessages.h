#pragma once

#include <cstdint>

// The messages the window procedure, the input states and the screens exchange. The
// numbers are part of the game's own event protocol: the SDL event translation produces
// exactly these, with the parameters packed as described next to each.

using WParam = std::uintptr_t;
using LParam = std::intptr_t;

namespace msg
{
inline constexpr unsigned kCreate = 1;
inline constexpr unsigned kDestroy = 2;
inline constexpr unsigned kMove = 3;
// wParam: kSizeRestored / kSizeMinimized / kSizeMaximized; lParam: width low, height high.
inline constexpr unsigned kSize = 5;
inline constexpr unsigned kActivate = 6;
inline constexpr unsigned kSetFocus = 7;
inline constexpr unsigned kKillFocus = 8;
inline constexpr unsigned kPaint = 15;
inline constexpr unsigned kClose = 16;
inline constexpr unsigned kQuit = 18;
inline constexpr unsigned kActivateApp = 28;
// lParam low word: the hit-test code (kHitClient inside the client area).
inline constexpr unsigned kSetCursor = 32;
inline constexpr unsigned kGetMinMaxInfo = 36;
inline constexpr unsigned kNcHitTest = 132;
// Key messages: wParam is the key code (platform/VirtualKeys.h).
inline constexpr unsigned kKeyDown = 256;
inline constexpr unsigned kKeyUp = 257;
inline constexpr unsigned kChar = 258;
inline constexpr unsigned kSysKeyDown = 260;
inline constexpr unsigned kSysKeyUp = 261;
inline constexpr unsigned kSysChar = 262;
// wParam low word: the menu command number.
inline constexpr unsigned kCommand = 273;
// wParam: one of the kSys* commands below.
inline constexpr unsigned kSysCommand = 274;
// Mouse messages: lParam carries the client x in the low word and y in the high word.
inline constexpr unsigned kMouseMove = 512;
inline constexpr unsigned kLButtonDown = 513;
inline constexpr unsigned kLButtonUp = 514;
inline constexpr unsigned kLButtonDblClk = 515;
inline constexpr unsigned kRButtonDown = 516;
inline constexpr unsigned kRButtonUp = 517;
inline constexpr unsigned kRButtonDblClk = 518;
inline constexpr unsigned kMButtonDown = 519;
inline constexpr unsigned kMButtonUp = 520;
inline constexpr unsigned kMButtonDblClk = 521;
// wParam high word: the signed wheel movement, kWheelDelta per notch.
inline constexpr unsigned kMouseWheel = 522;
inline constexpr unsigned kEnterSizeMove = 561;
inline constexpr unsigned kExitSizeMove = 562;

inline constexpr unsigned kSizeRestored = 0;
inline constexpr unsigned kSizeMinimized = 1;
inline constexpr unsigned kSizeMaximized = 2;

inline constexpr unsigned kHitClient = 1;

inline constexpr unsigned kSysSize = 0xF000;
inline constexpr unsigned kSysMove = 0xF010;
inline constexpr unsigned kSysMinimize = 0xF020;
inline constexpr unsigned kSysMaximize = 0xF030;
inline constexpr unsigned kSysKeyMenu = 0xF100;
inline constexpr unsigned kSysScreenSave = 0xF140;
inline constexpr unsigned kSysMonitorPower = 0xF170;

inline constexpr int kWheelDelta = 120;

// Two 16-bit halves packed into one parameter, low word first.
inline constexpr std::uintptr_t MakeParam(unsigned low, unsigned high)
{
    return (static_cast<std::uintptr_t>(high & 0xFFFFu) << 16) | (low & 0xFFFFu);
}
inline constexpr unsigned LowWord(std::uintptr_t value)
{
    return static_cast<unsigned>(value & 0xFFFFu);
}
inline constexpr unsigned HighWord(std::uintptr_t value)
{
    return static_cast<unsigned>((value >> 16) & 0xFFFFu);
}
// The high word read as a signed 16-bit number (wheel movement, client coordinates).
inline constexpr int SignedHighWord(std::uintptr_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFFu));
}
inline constexpr int SignedLowWord(std::uintptr_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}
// The wheel message's wParam for a movement of delta (negative: towards the player).
inline constexpr WParam MakeWheelParam(int delta, unsigned buttons = 0)
{
    return MakeParam(buttons,
                     static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))));
}
} // namespace msg
