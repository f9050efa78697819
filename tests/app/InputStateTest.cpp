/*
 * Feeds window messages to the keyboard and mouse state objects and checks what they remember.
 * Both separate a press, which ClearPressed drops at the end of a frame, from a held button or
 * key, which lasts until its release or a full clear. The keyboard tests replace the system
 * snapshot with a fake one, so Caps Lock does not depend on the real machine. Key translation and
 * cursor scaling are checked with fixed figures.
 */
#include "app/KeyboardState.h"
#include "app/MouseState.h"

#include "platform/core/KeyboardSnapshot.h"
#include "platform/core/VirtualKeys.h"

#include <gtest/gtest.h>

namespace
{
bool g_capsOn = false;
// Fills in nothing but the low bit of the Caps Lock entry, which KeyboardState reads as the lock
// being on.
void FakeKeyboard(std::uint8_t (&keys)[256])
{
    if (g_capsOn)
        keys[key::kCapsLock] = 0x01;
}

class KeyboardStateTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_capsOn = false;
        SetKeyboardSnapshotSource(FakeKeyboard);
    }
    void TearDown() override { SetKeyboardSnapshotSource(nullptr); }
};
} // namespace

TEST_F(KeyboardStateTest, AutoRepeatDoesNotPressAgain)
{
    KeyboardState k;
    k.OnKeyMessage(msg::kKeyDown, key::kA);
    EXPECT_TRUE(k.WasPressed(key::kA));
    EXPECT_TRUE(k.IsHeld(key::kA));
    // Clearing drops the press but not the hold, and the hold is what marks the next key-down as a
    // repeat.
    for (int frame = 0; frame < 3; ++frame)
    {
        k.ClearPressed();
        k.OnKeyMessage(msg::kKeyDown, key::kA); // auto-repeat
        EXPECT_FALSE(k.WasPressed(key::kA)) << frame;
        EXPECT_TRUE(k.IsHeld(key::kA)) << frame;
    }
    k.OnKeyMessage(msg::kKeyUp, key::kA);
    EXPECT_FALSE(k.IsHeld(key::kA));
}

TEST_F(KeyboardStateTest, TapBetweenPollsLosesItsPressAndSystemKeysCount)
{
    KeyboardState k;
    k.OnKeyMessage(msg::kSysKeyDown, key::kF1);
    k.OnKeyMessage(msg::kSysKeyUp, key::kF1);
    // The release removes the press too, so a tap that begins and ends between two polls goes
    // unseen.
    EXPECT_FALSE(k.WasPressed(key::kF1));
    k.OnKeyMessage(msg::kSysKeyDown, key::kAlt);
    EXPECT_TRUE(k.WasPressed(key::kAlt));
    // Character messages are not key presses and leave the key state alone.
    k.OnKeyMessage(msg::kChar, key::Letter('B'));
    EXPECT_FALSE(k.IsHeld(key::Letter('B')));

    k.OnKeyMessage(msg::kKeyDown, key::kShift);
    k.ClearPressed();
    EXPECT_TRUE(k.IsHeld(key::kShift));
    k.Clear();
    EXPECT_FALSE(k.IsHeld(key::kShift));
    EXPECT_FALSE(k.IsHeld(key::kAlt));
}

TEST_F(KeyboardStateTest, OutOfRangeCodesAreIgnored)
{
    KeyboardState k;
    k.OnKeyMessage(msg::kKeyDown, 600);
    k.OnKeyMessage(msg::kKeyDown, static_cast<WParam>(-1));
    EXPECT_FALSE(k.WasPressed(600));
    EXPECT_FALSE(k.IsHeld(-1));
    // 511 is still accepted, while 600 and -1 are ignored both when stored and when queried.
    k.OnKeyMessage(msg::kKeyDown, 511);
    EXPECT_TRUE(k.IsHeld(511));
}

TEST_F(KeyboardStateTest, CapsLockFollowsTheSystemOnEveryMessage)
{
    g_capsOn = true;
    KeyboardState k;
    // Caps Lock is read during construction, so the flag has to be set before the object is made.
    EXPECT_TRUE(k.capsLock);
    g_capsOn = false;
    // Even a mouse message refreshes the Caps Lock state.
    EXPECT_FALSE(k.OnKeyMessage(msg::kMouseMove, 0));
    EXPECT_FALSE(k.capsLock);
    g_capsOn = true;
    EXPECT_TRUE(k.OnKeyMessage(msg::kKeyDown, key::kCapsLock));
}

TEST(VirtualKeyToCharTest, UsLayout)
{
    // Some keys ignore shift, such as 192, which gives '~' either way. A code without a character,
    // such as 112, comes back unchanged. The number pad follows the digit row when shifted, so 105
    // gives '(' just as 57 does.
    const struct
    {
        int code;
        bool shift;
        int expected;
    } cases[] = {
        {50, true, '@'},  {192, false, '~'}, {192, true, '~'},   {13, false, 13},   {13, true, 13},
        {46, false, 46},  {223, true, 223},  {18, false, 18},    {19, false, '*'},  {106, true, '*'},
        {32, true, ' '},  {48, false, '0'},  {48, true, ')'},    {57, true, '('},   {96, false, '0'},
        {105, true, '('}, {65, false, 'a'},  {90, true, 'Z'},    {107, true, '+'},  {109, false, '-'},
        {110, true, '.'}, {111, false, '/'}, {186, true, ':'},   {187, false, '='}, {188, true, '<'},
        {189, true, '_'}, {190, false, '.'}, {191, true, '?'},   {219, true, '{'},  {220, false, '\\'},
        {220, true, '|'}, {221, false, ']'}, {222, false, '\''}, {222, true, '"'},  {112, false, 112},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, VirtualKeyToChar(c.code, c.shift)) << c.code << (c.shift ? " shifted" : "");
}

TEST(MouseStateTest, DoubleClickSequence)
{
    MouseState m;
    m.OnMouseMessage(msg::kLButtonDown, 0);
    EXPECT_TRUE(m.WasPressed(0));
    m.OnMouseMessage(msg::kLButtonUp, 0);
    EXPECT_FALSE(m.WasPressed(0));
    EXPECT_FALSE(m.IsHeld(0));
    // The second click arrives as a double-click message in place of a button-down, so it holds
    // the button without counting as a press.
    m.OnMouseMessage(msg::kLButtonDblClk, 0);
    EXPECT_FALSE(m.WasPressed(0));
    EXPECT_TRUE(m.WasDoubleClicked(0));
    // Unlike a press, a double click survives the release and lasts until ClearPressed.
    m.OnMouseMessage(msg::kLButtonUp, 0);
    EXPECT_TRUE(m.WasDoubleClicked(0));
    m.ClearPressed();
    EXPECT_FALSE(m.WasDoubleClicked(0));
}

TEST(MouseStateTest, ButtonsHeldAcrossFramesAndReset)
{
    MouseState m;
    m.OnMouseMessage(msg::kRButtonDown, 0);
    m.OnMouseMessage(msg::kMButtonDown, 0);
    m.ClearPressed();
    // A repeated button-down while the button is held is not a new press.
    m.OnMouseMessage(msg::kRButtonDown, 0);
    EXPECT_FALSE(m.WasPressed(1));
    EXPECT_TRUE(m.IsHeld(1));
    EXPECT_TRUE(m.IsHeld(2));
    m.OnMouseMessage(msg::kMButtonUp, 0);
    EXPECT_FALSE(m.IsHeld(2));
    m.OnMouseMessage(msg::kRButtonDblClk, 0);
    EXPECT_TRUE(m.WasDoubleClicked(1));
    // The middle double click is not tracked; out-of-range buttons read false.
    m.OnMouseMessage(msg::kMButtonDblClk, 0);
    EXPECT_FALSE(m.WasDoubleClicked(2));
    EXPECT_FALSE(m.IsHeld(3));
    EXPECT_FALSE(m.WasPressed(-1));
    m.Reset();
    EXPECT_FALSE(m.IsHeld(1));
    EXPECT_FALSE(m.WasDoubleClicked(1));
}

TEST(MouseStateTest, WheelKeepsOnlyTheLastMovement)
{
    MouseState m;
    m.OnMouseMessage(msg::kMouseWheel, msg::MakeWheelParam(120));
    // Movements are replaced, not summed: two steps of 120 leave 120, not 240.
    m.OnMouseMessage(msg::kMouseWheel, msg::MakeWheelParam(120));
    EXPECT_EQ(120, m.wheelDelta);
    m.OnMouseMessage(msg::kMouseWheel, msg::MakeWheelParam(-120, 0x0008));
    EXPECT_EQ(-120, m.wheelDelta);
    m.ClearPressed();
    EXPECT_EQ(0, m.wheelDelta);
}

TEST(MouseStateTest, CursorScalesToTheVirtualScreen)
{
    MouseState m;
    m.cursorX = 799;
    m.cursorY = 599;
    // The virtual screen unless another is named.
    const MousePoint p = m.ScaledPosition(800, 600);
    // 799 * 1024 / 800 is 1022.72 and 599 * 768 / 600 is 766.72; the fractions are dropped. The
    // result is also kept in scaledX and scaledY.
    EXPECT_EQ(1022, p.x);
    EXPECT_EQ(766, p.y);
    EXPECT_EQ(1022, m.scaledX);
    EXPECT_EQ(766, m.scaledY);

    m.cursorX = -10;
    // -10 scales to -12.8, which is cut towards zero to -12.
    EXPECT_EQ(-12, m.ScaledPosition(800, 600, 1024, 768).x);
    // An empty window gives the origin instead of a division by zero.
    const MousePoint none = m.ScaledPosition(0, 0, 1024, 768);
    EXPECT_EQ(0, none.x);
    EXPECT_EQ(0, none.y);
}

TEST(MouseStateTest, CursorWithoutAWindowIsTheOrigin)
{
    MouseState m;
    m.cursorX = 5;
    m.cursorY = 6;
    // With no window to relate the cursor to, the old position is overwritten, not kept.
    m.UpdateCursor(nullptr);
    EXPECT_EQ(0, m.cursorX);
    EXPECT_EQ(0, m.cursorY);
}
