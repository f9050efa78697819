/*
 * Feeds hand-made SDL events to an EventTranslator and checks the window messages it appends.
 * Small builders make the events, Translated collects the messages of one event, and LowOf and
 * HighOf unpack the packed parameters. The translator remembers things between events, such as
 * held buttons, the control key and the window size. Table-driven tests therefore build a new one
 * for each case, while others depend on the order of their events.
 */
#include "platform/core/EventTranslator.h"

#include "platform/core/VirtualKeys.h"
#include "platform/core/WindowMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

SDL_Event KeyEvent(bool down, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false)
{
    // Zeroing the whole union first leaves the fields that are not set below at 0 instead of stack
    // contents.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event ButtonEvent(bool down, Uint8 button, Uint8 clicks, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event WindowEvent(Uint8 which, int data1 = 0, int data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Signed, so that a mouse position left of the window comes back as -5 and not as 65531.
int LowOf(LParam value)
{
    return msg::SignedLowWord(static_cast<WParam>(value));
}
int HighOf(LParam value)
{
    return msg::SignedHighWord(static_cast<WParam>(value));
}

// Returns just the messages of this one event, in order; what the translator remembers stays for
// the next call.
std::vector<WindowMessage> Translated(EventTranslator& translator, const SDL_Event& e)
{
    std::vector<WindowMessage> out;
    translator.Translate(e, out);
    return out;
}

// SDL's codes for letters are lower case, while the messages carry the upper-case character. The
// left and right variants of a modifier fall together into one code, and a key with no counterpart
// gives 0.
TEST(EventTranslatorTest, KeyCodesFollowTheGameKeyMaps)
{
    const struct
    {
        SDL_Keycode sdl;
        int code;
    } cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, key::kF1},
        {SDLK_F12, key::kF12},
        {SDLK_F13, key::FunctionKey(13)},
        {SDLK_ESCAPE, key::kEscape},
        {SDLK_RETURN, key::kReturn},
        {SDLK_SPACE, key::kSpace},
        {SDLK_LSHIFT, key::kShift},
        {SDLK_RSHIFT, key::kShift},
        {SDLK_RCTRL, key::kControl},
        {SDLK_LALT, key::kAlt},
        {SDLK_LEFT, key::kLeft},
        {SDLK_DOWN, key::kDown},
        {SDLK_PRINTSCREEN, key::kPrintScreen},
        {SDLK_KP_0, key::kNumpad0},
        {SDLK_KP_9, key::kNumpad0 + 9},
        {SDLK_TAB, key::kTab},
        {SDLK_UNKNOWN, 0},
        {SDLK_AUDIOPLAY, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(SDL_GetKeyName(c.sdl));
        EXPECT_EQ(EventTranslator::KeyCodeFor(c.sdl), c.code);
    }
}

// A key pressed while Alt is held is a system key, and so is Alt itself, even on its release, when
// the event's modifier state no longer names it. F10 counts as a system key with no modifier at
// all; shift changes nothing.
TEST(EventTranslatorTest, KeyMessagesSeparateSystemKeys)
{
    const struct
    {
        const char* name;
        SDL_Event event;
        unsigned message;
        int code;
    } cases[] = {
        {"plain press", KeyEvent(true, SDLK_i), msg::kKeyDown, 'I'},
        {"plain release", KeyEvent(false, SDLK_i), msg::kKeyUp, 'I'},
        {"alt itself", KeyEvent(true, SDLK_LALT, KMOD_LALT), msg::kSysKeyDown, key::kAlt},
        {"alt released", KeyEvent(false, SDLK_LALT), msg::kSysKeyUp, key::kAlt},
        {"alt+f4", KeyEvent(true, SDLK_F4, KMOD_LALT), msg::kSysKeyDown, key::kF1 + 3},
        {"f10", KeyEvent(true, SDLK_F10), msg::kSysKeyDown, key::kF1 + 9},
        {"shifted key stays plain", KeyEvent(true, SDLK_a, KMOD_LSHIFT), msg::kKeyDown, 'A'},
        {"print screen", KeyEvent(true, SDLK_PRINTSCREEN), msg::kKeyDown, key::kPrintScreen},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EventTranslator translator;
        const auto out = Translated(translator, c.event);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_EQ(out[0].wParam, static_cast<WParam>(c.code));
    }
}

// The low bits hold a repeat count of 1, bit 30 says the key was already down, and bit 31 that it
// is going up. A release therefore carries both high bits: 0xC0000001.
TEST(EventTranslatorTest, KeyParameterCarriesRepeatAndReleaseBits)
{
    EventTranslator translator;
    const intptr_t press = Translated(translator, KeyEvent(true, SDLK_a))[0].lParam;
    const intptr_t repeat = Translated(translator, KeyEvent(true, SDLK_a, KMOD_NONE, true))[0].lParam;
    const intptr_t release = Translated(translator, KeyEvent(false, SDLK_a))[0].lParam;
    EXPECT_EQ(press, 1);
    EXPECT_EQ(repeat, 1 | (LParam(1) << 30));
    EXPECT_EQ(release, 1 | (LParam(1) << 30) | (LParam(1) << 31));
}

TEST(EventTranslatorTest, UnknownKeysAndIgnoredEventsGiveNoMessage)
{
    EventTranslator translator;
    EXPECT_TRUE(Translated(translator, KeyEvent(true, SDLK_AUDIOPLAY)).empty());
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    EXPECT_TRUE(Translated(translator, e).empty());
    EXPECT_TRUE(Translated(translator, ButtonEvent(true, SDL_BUTTON_X1, 1, 3, 4)).empty());
}

// SDL numbers the clicks of one run 1, 2, 3. The second press becomes the double-click message in
// place of the down message, and the third is a plain down again; releases stay plain whatever the
// count.
TEST(EventTranslatorTest, ButtonsGiveDoubleClicksOnEverySecondClick)
{
    const struct
    {
        Uint8 button;
        unsigned down, up, dbl;
    } buttons[] = {
        {SDL_BUTTON_LEFT, msg::kLButtonDown, msg::kLButtonUp, msg::kLButtonDblClk},
        {SDL_BUTTON_RIGHT, msg::kRButtonDown, msg::kRButtonUp, msg::kRButtonDblClk},
        {SDL_BUTTON_MIDDLE, msg::kMButtonDown, msg::kMButtonUp, msg::kMButtonDblClk},
    };
    for (const auto& b : buttons)
    {
        SCOPED_TRACE(int(b.button));
        EventTranslator translator;
        EXPECT_EQ(Translated(translator, ButtonEvent(true, b.button, 1, 10, 20))[0].message, b.down);
        EXPECT_EQ(Translated(translator, ButtonEvent(false, b.button, 1, 10, 20))[0].message, b.up);
        EXPECT_EQ(Translated(translator, ButtonEvent(true, b.button, 2, 10, 20))[0].message, b.dbl);
        EXPECT_EQ(Translated(translator, ButtonEvent(false, b.button, 2, 10, 20))[0].message, b.up);
        EXPECT_EQ(Translated(translator, ButtonEvent(true, b.button, 3, 10, 20))[0].message, b.down);
    }
}

TEST(EventTranslatorTest, MouseMessagesCarryPositionAndHeldButtons)
{
    EventTranslator translator;
    const auto down = Translated(translator, ButtonEvent(true, SDL_BUTTON_LEFT, 1, 300, 200));
    EXPECT_EQ(LowOf(down[0].lParam), 300);
    EXPECT_EQ(HighOf(down[0].lParam), 200);
    // The mask already includes the button whose press is being reported.
    EXPECT_EQ(down[0].wParam, 0x0001u);

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = -5; // captured drags can leave the window
    move.motion.y = 479;
    // An SDL motion event has no modifier field, so the translator has to carry the control key
    // over from this key event to the move.
    Translated(translator, KeyEvent(true, SDLK_LCTRL, KMOD_LCTRL));
    const auto moved = Translated(translator, move);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].message, msg::kSetCursor);
    EXPECT_EQ(LowOf(moved[0].lParam), msg::kHitClient);
    EXPECT_EQ(moved[1].message, msg::kMouseMove);
    EXPECT_EQ(moved[1].wParam, 0x0001u | 0x0008u);
    EXPECT_EQ(LowOf(moved[1].lParam), -5);
    EXPECT_EQ(HighOf(moved[1].lParam), 479);

    // The released button is already out of the mask, which leaves control alone.
    const auto up = Translated(translator, ButtonEvent(false, SDL_BUTTON_LEFT, 1, 300, 200));
    EXPECT_EQ(up[0].wParam, 0x0008u);
}

// The delta travels in a signed 16-bit half, whose top is 32767, so a huge turn is held at the
// last whole notch that fits: 273 * 120 = 32760. One notch more would be 32880 and wrap to a
// negative number. A flipped wheel reverses the sign.
TEST(EventTranslatorTest, WheelGives120PerNotchWithSign)
{
    const struct
    {
        int y;
        Uint32 direction;
        int delta;
    } cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, 120},
        {-1, SDL_MOUSEWHEEL_NORMAL, -120},
        {3, SDL_MOUSEWHEEL_NORMAL, 360},
        {1, SDL_MOUSEWHEEL_FLIPPED, -120},
        {100000, SDL_MOUSEWHEEL_NORMAL, 273 * 120},
        {-100000, SDL_MOUSEWHEEL_NORMAL, -273 * 120},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.delta);
        EventTranslator translator;
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = c.y;
        e.wheel.direction = c.direction;
        const auto out = Translated(translator, e);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, msg::kMouseWheel);
        EXPECT_EQ(msg::SignedHighWord(out[0].wParam), c.delta);
    }
    EventTranslator translator;
    SDL_Event sideways{};
    sideways.type = SDL_MOUSEWHEEL;
    // Only x turns, and with no vertical notch there is nothing to report.
    sideways.wheel.x = 1;
    EXPECT_TRUE(Translated(translator, sideways).empty());
}

TEST(EventTranslatorTest, WindowEventsBecomeFrameMessages)
{
    // One translator runs through the whole sequence on purpose: the size and the maximized state
    // in later messages come from earlier events.
    EventTranslator translator;
    auto out = Translated(translator, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message, msg::kActivateApp);
    EXPECT_EQ(out[0].wParam, 1u);
    EXPECT_EQ(out[1].message, msg::kSetFocus);

    out = Translated(translator, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].wParam, 0u);
    EXPECT_EQ(out[1].message, msg::kKillFocus);

    out = Translated(translator, WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, msg::kSize);
    EXPECT_EQ(out[0].wParam, WParam(msg::kSizeRestored));
    EXPECT_EQ(LowOf(out[0].lParam), 640);
    EXPECT_EQ(HighOf(out[0].lParam), 480);

    EXPECT_EQ(Translated(translator, WindowEvent(SDL_WINDOWEVENT_MINIMIZED))[0].wParam,
              WParam(msg::kSizeMinimized));
    out = Translated(translator, WindowEvent(SDL_WINDOWEVENT_MAXIMIZED));
    EXPECT_EQ(out[0].wParam, WParam(msg::kSizeMaximized));
    // SDL's maximized event carries no size, so this 640 can only be the width remembered from the
    // size change above.
    EXPECT_EQ(LowOf(out[0].lParam), 640);
    // Size changes while maximized still say maximized.
    EXPECT_EQ(Translated(translator, WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 1000))[0].wParam,
              WParam(msg::kSizeMaximized));
    EXPECT_EQ(Translated(translator, WindowEvent(SDL_WINDOWEVENT_RESTORED))[0].wParam,
              WParam(msg::kSizeRestored));

    EXPECT_EQ(Translated(translator, WindowEvent(SDL_WINDOWEVENT_EXPOSED))[0].message, msg::kPaint);
    EXPECT_EQ(Translated(translator, WindowEvent(SDL_WINDOWEVENT_CLOSE))[0].message, msg::kClose);
    SDL_Event quit{};
    // A request to quit the program arrives as the same message as closing the window.
    quit.type = SDL_QUIT;
    EXPECT_EQ(Translated(translator, quit)[0].message, msg::kClose);
}

} // namespace
