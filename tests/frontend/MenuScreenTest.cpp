/*
 * Drives the click, hover and press handling shared by the menu screens, on a bare screen to which
 * each test adds its own buttons and lists. PressAt takes the short way, from cursor to mouse
 * message to HandleClick, and so returns the id that was hit; the frame test goes through Update
 * instead, which uses a press once and then clears it. An open list stands before the buttons in
 * both clicks and hover. The mouse flags live in the screen and last between calls, so tests that
 * press repeatedly must reset or release them.
 */
#include "frontend/MenuScreen.h"

#include "FrontEndFixture.h"
#include "frontend/DropDownList.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class MenuScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        screen = std::make_unique<MenuScreen>(f.cache.get(), &f.settings, &f.stateQueue, nullptr);
    }

    // A list whose box covers (400, 100)-(656, 117), with items 20 apart below it and a 17-unit bottom cap.
    DropDownList* AddList(std::initializer_list<std::pair<const char*, int>> items)
    {
        DropDownLayout layout;
        layout.x = 400;
        layout.y = 100;
        layout.width = 256;
        layout.boxHeight = 17;
        layout.bottomHeight = 17;
        layout.itemHeight = 20;
        // With these numbers the box ends at y 117, the items cover 117 to 137 and 137 to 157, and
        // with two items the cap reaches from 157 to 174. The points in the click table are chosen
        // from this.
        auto* list =
            screen->AddDropDown(new DropDownList(f.device, nullptr, f.FontTexture(), f.Font(), layout));
        for (const auto& [text, value] : items)
            list->AddItem(text, value);
        // Items become buttons at a draw of the open list.
        list->open = true;
        list->Render(f.device);
        // Closed again, so a test begins with the list shut and opens it itself.
        list->open = false;
        return list;
    }

    // A press at the point, the click test with the sound on, and the answer.
    int PressAt(int x, int y)
    {
        FrontEndFixture::PointAt(*screen, x, y);
        screen->OnMouseMessage(msg::kLButtonDown, 0);
        return screen->HandleClick(screen->mouse.WasPressed(0), true);
    }

    // Declared before the screen, so that it is destroyed after it: the screen holds plain
    // pointers to the cache, settings and queue in here.
    FrontEndFixture f;
    std::unique_ptr<MenuScreen> screen;
};

TEST_F(MenuScreenTest, AnOpenListTakesTheClickBeforeTheButtons)
{
    f.AddButton(*screen, 100, 100, 7);
    // A button lying under the open list's items.
    f.AddButton(*screen, 400, 125, 9);
    DropDownList* list = AddList({{"Low", 40}, {"High", 41}});
    const struct
    {
        const char* name;
        bool listOpen;
        int x, y;
        // The id of the button or the value of the list item that was hit, or -1 when the click
        // chose nothing. An item's value comes back with the list still open and no sound made, so
        // closing it is left to whoever handles the answer.
        int answer;
        bool openAfter;
        int plays;
        bool heldAfter;
    } cases[] = {
        {"a button, no list open", false, 150, 120, 7, false, 1, true},
        {"a button while the list is open: only the list closes", true, 150, 120, -1, false, 1, true},
        {"the open list's first item", true, 420, 127, 40, true, 0, true},
        {"the second item over the button under it", true, 420, 147, 41, true, 0, true},
        {"the open list's box, on no item", true, 420, 105, -1, true, 0, true},
        {"the bottom cap", true, 420, 170, -1, true, 0, true},
        {"nothing, the list open: the press is forgotten", true, 900, 600, -1, false, 0, false},
        {"nothing, no list open", false, 900, 600, -1, false, 0, true},
        {"the button under the closed list", false, 420, 147, 9, false, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        list->open = c.listOpen;
        // PressAt leaves the button held, so without a reset the held flag of one row would carry
        // over into the next.
        screen->mouse.Reset();
        f.sound.ClearCalls();
        EXPECT_EQ(PressAt(c.x, c.y), c.answer);
        EXPECT_EQ(list->open, c.openAfter);
        EXPECT_EQ(f.Plays(), c.plays);
        EXPECT_EQ(screen->mouse.IsHeld(0), c.heldAfter);
    }
}

TEST_F(MenuScreenTest, NothingAnswersWithoutAPressOrWithoutWidgets)
{
    EXPECT_EQ(PressAt(150, 120), -1);
    f.AddButton(*screen, 100, 100, 7);
    FrontEndFixture::PointAt(*screen, 150, 120);
    // The button is still held from the press above and the cursor is over the widget, but
    // HandleClick goes by its first argument alone.
    EXPECT_EQ(screen->HandleClick(false, true), -1);
    // The click is not asked to sound.
    EXPECT_EQ(screen->HandleClick(true, false), 7);
    EXPECT_EQ(f.Plays(), 0);
}

TEST_F(MenuScreenTest, TheButtonAddedLastAnswersAndARemovedOneNoLonger)
{
    UiButton* first = f.AddButton(*screen, 100, 100, 1);
    f.AddButton(*screen, 200, 100, 2);
    EXPECT_EQ(PressAt(250, 120), 2);
    screen->RemoveButton(first);
    // The pointer is still valid here because removal only takes the button out of the list and
    // does not free it.
    screen->RemoveButton(first); // not listed any more: nothing happens
    EXPECT_EQ(PressAt(150, 120), -1);
    // The screen no longer owns it: it goes with the screen's widgets untouched.
    screen.reset();
    EXPECT_EQ(first->id, 1);
    // Removal handed the button back to the caller, so it has to be freed here.
    delete first;
}

TEST_F(MenuScreenTest, TheButtonsKeepTheirHoverWhileAListIsOpen)
{
    UiButton* button = f.AddButton(*screen, 100, 100, 7);
    DropDownList* list = AddList({{"Low", 40}});
    FrontEndFixture::PointAt(*screen, 150, 120);
    screen->UpdateHover();
    EXPECT_EQ(button->GetHoverState(), 1);
    list->open = true;
    FrontEndFixture::PointAt(*screen, 900, 600);
    screen->UpdateHover();
    // The cursor is far away, but the buttons' hover is not worked out again while a list is open;
    // the old state 1 stays until the first update after the list has closed.
    EXPECT_EQ(button->GetHoverState(), 1);
    // The list's own items follow the cursor meanwhile.
    FrontEndFixture::PointAt(*screen, 420, 127);
    screen->UpdateHover();
    EXPECT_EQ(list->GetItemButtons().Head()->element->GetHoverState(), 1);
    EXPECT_EQ(button->GetHoverState(), 1);
    list->open = false;
    screen->UpdateHover();
    EXPECT_EQ(button->GetHoverState(), 0);
}

TEST_F(MenuScreenTest, TheCursorIsScaledFromTheScreenSize)
{
    f.settings.SetInt(IntSetting::ScreenWidth, 800);
    f.settings.SetInt(IntSetting::ScreenHeight, 600);
    f.AddButton(*screen, 500, 380, 3);
    FrontEndFixture::PointAt(*screen, 400, 300);
    // Cursor positions are turned into the 1024 x 768 layout: 400 * 1024 / 800 = 512 and 300 * 768
    // / 600 = 384. The button starts at (500, 380), so the unscaled point (400, 300) would miss
    // it.
    const MousePoint point = screen->ScaledCursor();
    EXPECT_EQ(point.x, 512);
    EXPECT_EQ(point.y, 384);
    EXPECT_EQ(PressAt(400, 300), 3);
}

TEST_F(MenuScreenTest, TheFrameActsOnAPressOnceAndClearsItWhileTheHeldFlagStays)
{
    f.AddButton(*screen, 100, 100, 7);
    FrontEndFixture::PointAt(*screen, 150, 120);
    // Down and up between two frames: the release took the press with it.
    screen->OnMouseMessage(msg::kLButtonDown, 0);
    screen->OnMouseMessage(msg::kLButtonUp, 0);
    screen->Update(nullptr, 0.016f);
    EXPECT_EQ(f.Plays(), 0);
    screen->OnMouseMessage(msg::kLButtonDown, 0);
    screen->Update(nullptr, 0.016f);
    // The second frame finds no press left, so the sound count stays at one although the button is
    // still down.
    screen->Update(nullptr, 0.016f);
    EXPECT_EQ(f.Plays(), 1);
    EXPECT_TRUE(screen->mouse.IsHeld(0));
    // Entering the screen forgets every flag.
    screen->OnKeyMessage(msg::kKeyDown, 'A');
    screen->OnEnter();
    EXPECT_FALSE(screen->mouse.IsHeld(0));
    EXPECT_FALSE(screen->keyboard.IsHeld('A'));
}
} // namespace
