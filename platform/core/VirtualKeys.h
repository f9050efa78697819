#pragma once

// Key codes as the game's input code, key maps and settings file know them. The numbers
// are fixed: saved key maps store them, so the event translation maps every physical key
// onto these and nothing else.
namespace key
{
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kClear = 12;
inline constexpr int kReturn = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kPause = 19;
inline constexpr int kCapsLock = 20;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kPrintScreen = 44;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
// Digits 0-9 are 48-57 and letters A-Z are 65-90, as their upper-case characters.
inline constexpr int k0 = 48;
inline constexpr int k9 = 57;
inline constexpr int kA = 65;
inline constexpr int kZ = 90;
inline constexpr int kLeftSystem = 91;
inline constexpr int kRightSystem = 92;
inline constexpr int kMenu = 93;
// Numeric pad digits 0-9 are 96-105.
inline constexpr int kNumpad0 = 96;
inline constexpr int kNumpad9 = 105;
inline constexpr int kNumpadMultiply = 106;
inline constexpr int kNumpadAdd = 107;
inline constexpr int kNumpadSeparator = 108;
inline constexpr int kNumpadSubtract = 109;
inline constexpr int kNumpadDecimal = 110;
inline constexpr int kNumpadDivide = 111;
// Function keys F1-F24 are 112-135.
inline constexpr int kF1 = 112;
inline constexpr int kF12 = 123;
inline constexpr int kF24 = 135;
inline constexpr int kNumLock = 144;
inline constexpr int kScrollLock = 145;
inline constexpr int kLeftShift = 160;
inline constexpr int kRightShift = 161;
inline constexpr int kLeftControl = 162;
inline constexpr int kRightControl = 163;
inline constexpr int kLeftAlt = 164;
inline constexpr int kRightAlt = 165;
// Punctuation, named by the US layout.
inline constexpr int kSemicolon = 186;
inline constexpr int kEquals = 187;
inline constexpr int kComma = 188;
inline constexpr int kMinus = 189;
inline constexpr int kPeriod = 190;
inline constexpr int kSlash = 191;
inline constexpr int kBackquote = 192;
inline constexpr int kLeftBracket = 219;
inline constexpr int kBackslash = 220;
inline constexpr int kRightBracket = 221;
inline constexpr int kApostrophe = 222;
inline constexpr int kAngleBracket = 226;

inline constexpr int Digit(int d)
{
    return k0 + d;
}
inline constexpr int Letter(char upper)
{
    return kA + (upper - 'A');
}
inline constexpr int FunctionKey(int n)
{
    return kF1 + n - 1;
}
} // namespace key
