/*
 * Translate is the entry point: it switches on the SDL event type and appends up to two messages
 * to the caller's vector, handing key, button and window events to their own helpers. Where a
 * message carries remembered state, that state is updated first, so the message shows things as
 * they are after its event. The state lasts between calls, so events must go to the same
 * translator in the order they arrived. A wheel message, for instance, reports the position left
 * by the latest motion or button event.
 */
#include "platform/core/EventTranslator.h"

#include "platform/core/VirtualKeys.h"
#include "platform/core/WindowMessages.h"

#include <algorithm>

namespace
{

// One row of the lookup table. Two SDL keys may share a code, as Return and keypad Enter do, so a
// code cannot be traced back to a single key.
struct KeyEntry
{
    SDL_Keycode sdl;
    int code;
};

// Keys whose SDL code does not follow from a range below. Left and right
// modifier keys share one code, as the game's key maps expect.
constexpr KeyEntry kKeyTable[] = {
    {SDLK_BACKSPACE, key::kBackspace},
    {SDLK_TAB, key::kTab},
    {SDLK_RETURN, key::kReturn},
    {SDLK_KP_ENTER, key::kReturn},
    {SDLK_LSHIFT, key::kShift},
    {SDLK_RSHIFT, key::kShift},
    {SDLK_LCTRL, key::kControl},
    {SDLK_RCTRL, key::kControl},
    {SDLK_LALT, key::kAlt},
    {SDLK_RALT, key::kAlt},
    {SDLK_PAUSE, key::kPause},
    {SDLK_CAPSLOCK, key::kCapsLock},
    {SDLK_ESCAPE, key::kEscape},
    {SDLK_SPACE, key::kSpace},
    {SDLK_PAGEUP, key::kPageUp},
    {SDLK_PAGEDOWN, key::kPageDown},
    {SDLK_END, key::kEnd},
    {SDLK_HOME, key::kHome},
    {SDLK_LEFT, key::kLeft},
    {SDLK_UP, key::kUp},
    {SDLK_RIGHT, key::kRight},
    {SDLK_DOWN, key::kDown},
    {SDLK_PRINTSCREEN, key::kPrintScreen},
    {SDLK_INSERT, key::kInsert},
    {SDLK_DELETE, key::kDelete},
    {SDLK_LGUI, key::kLeftSystem},
    {SDLK_RGUI, key::kRightSystem},
    {SDLK_APPLICATION, key::kMenu},
    {SDLK_KP_0, key::kNumpad0},
    {SDLK_KP_1, key::kNumpad0 + 1},
    {SDLK_KP_2, key::kNumpad0 + 2},
    {SDLK_KP_3, key::kNumpad0 + 3},
    {SDLK_KP_4, key::kNumpad0 + 4},
    {SDLK_KP_5, key::kNumpad0 + 5},
    {SDLK_KP_6, key::kNumpad0 + 6},
    {SDLK_KP_7, key::kNumpad0 + 7},
    {SDLK_KP_8, key::kNumpad0 + 8},
    {SDLK_KP_9, key::kNumpad0 + 9},
    {SDLK_KP_MULTIPLY, key::kNumpadMultiply},
    {SDLK_KP_PLUS, key::kNumpadAdd},
    {SDLK_KP_MINUS, key::kNumpadSubtract},
    {SDLK_KP_PERIOD, key::kNumpadDecimal},
    {SDLK_KP_DIVIDE, key::kNumpadDivide},
    {SDLK_NUMLOCKCLEAR, key::kNumLock},
    {SDLK_SCROLLLOCK, key::kScrollLock},
    {SDLK_SEMICOLON, key::kSemicolon},
    {SDLK_EQUALS, key::kEquals},
    {SDLK_COMMA, key::kComma},
    {SDLK_MINUS, key::kMinus},
    {SDLK_PERIOD, key::kPeriod},
    {SDLK_SLASH, key::kSlash},
    {SDLK_BACKQUOTE, key::kBackquote},
    {SDLK_LEFTBRACKET, key::kLeftBracket},
    {SDLK_BACKSLASH, key::kBackslash},
    {SDLK_RIGHTBRACKET, key::kRightBracket},
    {SDLK_QUOTE, key::kApostrophe},
};

// Held-button and modifier bits of the mouse messages' wParam.
constexpr unsigned kMouseLeft = 0x0001;
constexpr unsigned kMouseRight = 0x0002;
constexpr unsigned kMouseShift = 0x0004;
constexpr unsigned kMouseControl = 0x0008;
constexpr unsigned kMouseMiddle = 0x0010;

// Key message parameter bits: the Alt-held context, the key's previous state
// (down for repeats and releases) and the release transition.
constexpr LParam kKeyRepeatOne = 1;
constexpr LParam kKeyAltContext = LParam(1) << 29;
constexpr LParam kKeyWasDown = LParam(1) << 30;
constexpr LParam kKeyReleased = LParam(1) << 31;

} // namespace

// Letters, digits and function keys are computed as an offset into a run of consecutive codes, so
// SDLK_c becomes key::kA + 2. This needs both sides to number the run in the same order.
// Everything else falls through to a linear search of kKeyTable.
int EventTranslator::KeyCodeFor(SDL_Keycode sym)
{
    if (sym >= SDLK_a && sym <= SDLK_z)
        return key::kA + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return key::k0 + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return key::kF1 + (sym - SDLK_F1);
    // SDL does not number F13 directly after F12, so the upper function keys need a range and a
    // base of their own; SDLK_F13 itself has offset 0.
    if (sym >= SDLK_F13 && sym <= SDLK_F24)
        return key::FunctionKey(13) + (sym - SDLK_F13);
    for (const KeyEntry& entry : kKeyTable)
        if (entry.sdl == sym)
            return entry.code;
    // TranslateKey takes 0 as the sign to send no message, so no real key may be given that code.
    return 0;
}

// Combines the held buttons with the modifiers seen at the last key event. With the left button
// and Shift down the result is 0x0001 | 0x0004 = 0x0005.
WParam EventTranslator::MouseKeyFlags() const
{
    WParam flags = buttonsDown;
    if (shiftDown)
        flags |= kMouseShift;
    if (controlDown)
        flags |= kMouseControl;
    return flags;
}

void EventTranslator::Translate(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, out);
        break;
    case SDL_MOUSEMOTION:
        // Kept for wheel messages, which take their position from here and not from the wheel
        // event.
        cursorX = event.motion.x;
        cursorY = event.motion.y;
        // The cursor shape is asked for before each move, so a hidden cursor
        // stays hidden whatever the desktop does over the window.
        out.push_back({msg::kSetCursor, 0, MakePointParam(msg::kHitClient, msg::kMouseMove)});
        out.push_back({msg::kMouseMove, MouseKeyFlags(), MakePointParam(cursorX, cursorY)});
        break;
    case SDL_MOUSEBUTTONDOWN:
        TranslateButton(event.button, true, out);
        break;
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button, false, out);
        break;
    case SDL_MOUSEWHEEL:
    {
        int notches = event.wheel.y;
        // A flipped device reports its movement with the opposite sign, so negating it restores
        // the usual direction.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // A purely horizontal scroll has no vertical part and sends nothing.
        if (notches == 0)
            break;
        // The movement travels as a signed 16-bit number; a wild device value
        // must not wrap round into the opposite direction.
        constexpr int kMostNotches = 32767 / msg::kWheelDelta;
        // The limit comes from an integer division that rounds down, so the product with
        // msg::kWheelDelta below stays within 32767 in either direction.
        notches = std::clamp(notches, -kMostNotches, kMostNotches);
        const WParam wParam =
            msg::MakeWheelParam(notches * msg::kWheelDelta, static_cast<unsigned>(MouseKeyFlags()));
        out.push_back({msg::kMouseWheel, wParam, MakePointParam(cursorX, cursorY)});
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindow(event.window, out);
        break;
    case SDL_QUIT:
        // A termination request from outside (the session ending, a signal)
        // closes the game the same way as its close button.
        out.push_back({msg::kClose, 0, 0});
        break;
    default:
        break;
    }
}

// Builds one key message from the event: the modifiers choose between the plain and the system
// message, and lParam records whether this is a first press, a repeat or a release.
void EventTranslator::TranslateKey(const SDL_KeyboardEvent& key, std::vector<WindowMessage>& out)
{
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Keycode sym = key.keysym.sym;
    // Done before the unknown-key return below, so that even a key without a code refreshes the
    // modifiers that later mouse messages carry.
    shiftDown = (key.keysym.mod & KMOD_SHIFT) != 0;
    controlDown = (key.keysym.mod & KMOD_CTRL) != 0;

    const int code = KeyCodeFor(sym);
    if (code == 0)
        return;
    const bool altHeld = (key.keysym.mod & KMOD_ALT) != 0;
    // Checked by key as well as by modifier, so that pressing or releasing Alt is a system key
    // whatever the modifier bits say at that moment.
    const bool isAlt = sym == SDLK_LALT || sym == SDLK_RALT;
    // Alt combinations, Alt itself and F10 are system keys: the frame must be
    // able to tell them apart so menu keys never reach the game.
    const bool system = altHeld || isAlt || sym == SDLK_F10;

    // Each SDL repeat arrives as its own event, so the count stays at one. Without Alt, a first
    // press sets bit 0 alone, a repeat bits 0 and 30, and a release bits 0, 30 and 31.
    LParam lParam = kKeyRepeatOne;
    if (altHeld)
        lParam |= kKeyAltContext;
    if (!down || key.repeat)
        lParam |= kKeyWasDown;
    if (!down)
        lParam |= kKeyReleased;

    unsigned message;
    if (down)
        message = system ? msg::kSysKeyDown : msg::kKeyDown;
    else
        message = system ? msg::kSysKeyUp : msg::kKeyUp;
    out.push_back({message, static_cast<WParam>(code), lParam});
}

// Picks the flag and the three messages for the button, then updates the cursor and the held
// buttons before composing the message.
void EventTranslator::TranslateButton(const SDL_MouseButtonEvent& button, bool down,
                                      std::vector<WindowMessage>& out)
{
    unsigned flag;
    unsigned downMessage, upMessage, doubleMessage;
    switch (button.button)
    {
    case SDL_BUTTON_LEFT:
        flag = kMouseLeft;
        downMessage = msg::kLButtonDown;
        upMessage = msg::kLButtonUp;
        doubleMessage = msg::kLButtonDblClk;
        break;
    case SDL_BUTTON_RIGHT:
        flag = kMouseRight;
        downMessage = msg::kRButtonDown;
        upMessage = msg::kRButtonUp;
        doubleMessage = msg::kRButtonDblClk;
        break;
    case SDL_BUTTON_MIDDLE:
        flag = kMouseMiddle;
        downMessage = msg::kMButtonDown;
        upMessage = msg::kMButtonUp;
        doubleMessage = msg::kMButtonDblClk;
        break;
    // Other buttons leave before the cursor or the held bits change, and flag and the message
    // variables are never read unset.
    default:
        return;
    }
    cursorX = button.x;
    cursorY = button.y;
    // This must come before MouseKeyFlags is called: a press message includes its own button and a
    // release message does not. Pressing right while left is held gives 0x0003; releasing left
    // afterwards gives 0x0002.
    if (down)
        buttonsDown |= flag;
    else
        buttonsDown &= ~flag;

    unsigned message = upMessage;
    if (down)
        // Every second click of a run is the double click; a third starts over
        // with a plain press.
        message = (button.clicks >= 2 && button.clicks % 2 == 0) ? doubleMessage : downMessage;
    out.push_back({message, MouseKeyFlags(), MakePointParam(cursorX, cursorY)});
}

// Focus changes send two messages each, with application activation always ahead of the focus
// message. Size messages draw on the remembered size and maximized flag.
void EventTranslator::TranslateWindow(const SDL_WindowEvent& window, std::vector<WindowMessage>& out)
{
    switch (window.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back({msg::kActivateApp, 1, 0});
        out.push_back({msg::kSetFocus, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back({msg::kActivateApp, 0, 0});
        out.push_back({msg::kKillFocus, 0, 0});
        break;
    // The stored size and maximized flag are left alone, so minimizing does not overwrite the
    // dimensions a later restore reports.
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back({msg::kSize, msg::kSizeMinimized, 0});
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Remembered because a size change does not say whether the window is maximized; the
        // SDL_WINDOWEVENT_SIZE_CHANGED case reads this flag to choose its wParam.
        maximized = true;
        out.push_back({msg::kSize, msg::kSizeMaximized, MakePointParam(width, height)});
        break;
    case SDL_WINDOWEVENT_RESTORED:
        maximized = false;
        out.push_back({msg::kSize, msg::kSizeRestored, MakePointParam(width, height)});
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        width = window.data1;
        height = window.data2;
        out.push_back({msg::kSize, maximized ? msg::kSizeMaximized : msg::kSizeRestored,
                       MakePointParam(width, height)});
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back({msg::kPaint, 0, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back({msg::kClose, 0, 0});
        break;
    default:
        break;
    }
}
