/*
 * Checks how a window answers the cursor, takes presses, draws its widget lists and hands back
 * shared resources, with the pause menu as the full example and a bare frame for the walks over
 * lists. A test opens a window, puts the cursor somewhere and reads back a button id, or -1 for
 * none. Drawing and sound are judged from what the fixture records, so those records are cleared
 * just before the part under test.
 */
#include "ui/PauseMenu.h"

#include "WindowFixture.h"
#include "app/Material.h"
#include "platform/core/WindowMessages.h"

#include <gtest/gtest.h>

namespace
{
// The windows are locals of the test bodies, so they are gone before the fixture member whose
// device, cache, settings and queue they were given.
class GameWindowTest : public ::testing::Test
{
  protected:
    // Both records are emptied after the menu is made, so that nothing from its construction
    // counts in a test. The open flag is set here because a closed window answers nothing.
    std::unique_ptr<PauseMenu> OpenMenu()
    {
        auto menu = std::make_unique<PauseMenu>(f.device, f.cache.get(), &f.settings, &f.stateQueue);
        menu->open = true;
        f.sound.ClearCalls();
        f.device->ClearLog();
        return menu;
    }

    // A bare frame with a few invisible buttons, for the walks every window shares.
    std::unique_ptr<GameWindow> Frame()
    {
        auto window = std::make_unique<GameWindow>(f.device, f.cache.get(), &f.settings, &f.stateQueue);
        window->open = true;
        return window;
    }

    // Adds a button of 100 by 100 with no texture, its top left corner at x, y. The list keeps the
    // button; the returned pointer is for further setup, not for deleting. As it goes to the
    // front, a later area answers before an earlier one.
    UiButton* AddHotArea(GameWindow& window, float x, float y, int id)
    {
        return window.buttons.AddToFront(new UiButton(f.device, nullptr, x, y, 100, 100, {}, {},
                                                      kAnchorTopLeft, id, kVirtualScreenWidth,
                                                      kVirtualScreenHeight));
    }

    WindowFixture f;
};

TEST_F(GameWindowTest, AClosedWindowIgnoresInputAnswersNothingAndDrawsNothing)
{
    auto menu = OpenMenu();
    menu->open = false;
    // The cursor is on the resume button, so each -1 below comes from the window being closed and
    // not from an empty spot.
    WindowFixture::PointAt(*menu, 512, 424);
    std::string tooltip = "untouched";
    EXPECT_EQ(menu->ClickedButton(true), -1);
    EXPECT_EQ(menu->HoveredButton(), -1);
    EXPECT_EQ(menu->HoveredTooltip(tooltip), -1);
    EXPECT_EQ(tooltip, "untouched");
    EXPECT_FALSE(menu->IsMouseOver());
    menu->KeyEvent(msg::kKeyDown, 'A');
    menu->MouseEvent(msg::kLButtonDown, 0);
    EXPECT_FALSE(menu->keyboard.IsHeld('A'));
    EXPECT_FALSE(menu->mouse.IsHeld(0));
    menu->Update(nullptr, 0.1f);
    // With no window to ask, an open menu would take the cursor as the corner. That 512 stays
    // shows a closed one leaves Update before it follows the cursor.
    EXPECT_EQ(menu->mouse.cursorX, 512);
    menu->Render(f.device);
    EXPECT_TRUE(f.device->GetLog().empty());
    EXPECT_EQ(f.sound.CountCalls("PlaySample"), 0);
}

TEST_F(GameWindowTest, PauseMenuButtonsAnswerTheirIdsWithOneClick)
{
    auto menu = OpenMenu();
    // A row that asks for no click gets -1 and no sound from ClickedButton, though HoveredButton
    // still names the button. At 512, 300 the cursor is over the pop-up but on no button. At 384
    // it is on the button's own edge, which does not count as a hit, unlike the edge of the
    // pop-up.
    const struct
    {
        const char* name;
        MousePoint cursor;
        bool clicked;
        int id;
        int clicks;
        bool over;
        int hovered;
    } cases[] = {
        {"resume", {512, 424}, true, PauseMenu::kResumeGame, 1, true, PauseMenu::kResumeGame},
        {"save and exit", {400, 364}, true, PauseMenu::kSaveAndExit, 1, true, PauseMenu::kSaveAndExit},
        {"no click asked for", {512, 424}, false, -1, 0, true, PauseMenu::kResumeGame},
        {"the pop-up between the buttons", {512, 300}, true, -1, 0, true, -1},
        {"a button's edge", {384, 424}, true, -1, 0, true, -1},
        {"outside the pop-up", {100, 100}, true, -1, 0, false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The table counts the sounds of one row, so those of the row before must go.
        f.sound.ClearCalls();
        WindowFixture::PointAt(*menu, c.cursor.x, c.cursor.y);
        EXPECT_EQ(menu->ClickedButton(c.clicked), c.id);
        EXPECT_EQ(menu->IsMouseOver(), c.over);
        EXPECT_EQ(menu->HoveredButton(), c.hovered);
        EXPECT_EQ(f.sound.CountCalls("PlaySample"), c.clicks);
    }
}

TEST_F(GameWindowTest, ThePauseMenuCoversItsPopupEdgesIncluded)
{
    auto menu = OpenMenu();
    // The pop-up spans 256 to 768 across and 256 to 512 down, both ends included. One step past an
    // end, such as 769 or 255, is outside.
    const struct
    {
        MousePoint cursor;
        bool over;
    } cases[] = {{{768, 400}, true}, {{769, 400}, false}, {{600, 512}, true}, {{600, 513}, false},
                 {{256, 256}, true}, {{255, 300}, false}, {{300, 255}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y);
        WindowFixture::PointAt(*menu, c.cursor.x, c.cursor.y);
        EXPECT_EQ(menu->IsMouseOver(), c.over);
    }
    // The cursor is scaled from the screen to the virtual screen.
    f.settings.SetInt(IntSetting::ScreenWidth, 640);
    f.settings.SetInt(IntSetting::ScreenHeight, 480);
    // The far corner of a 640 by 480 screen: 639 * 1024 / 640 = 1022.4 and 479 * 768 / 480 =
    // 766.4, with the fractions dropped.
    WindowFixture::PointAt(*menu, 639, 479);
    const MousePoint scaled = menu->ScaledCursor();
    EXPECT_EQ(scaled.x, 1022);
    EXPECT_EQ(scaled.y, 766);
    // Both points lie on the bottom edge, as 320 * 1.6 = 512. Across, 480 * 1.6 = 768 is the last
    // column inside, while 481 * 1.6 = 769.6 becomes 769 and falls outside.
    WindowFixture::PointAt(*menu, 480, 320);
    EXPECT_TRUE(menu->IsMouseOver());
    WindowFixture::PointAt(*menu, 481, 320);
    EXPECT_FALSE(menu->IsMouseOver());
}

TEST_F(GameWindowTest, TheLaterOfTwoOverlappingButtonsAnswersWithItsTooltip)
{
    auto window = Frame();
    // The areas cover 0 to 100 and 50 to 150 both ways, so 60, 60 lies in both, 20, 20 in the
    // first alone and 500, 500 in neither.
    AddHotArea(*window, 0, 0, 1)->SetTooltip("first");
    AddHotArea(*window, 50, 50, 2);
    std::string tooltip = "left over";
    WindowFixture::PointAt(*window, 60, 60);
    EXPECT_EQ(window->HoveredButton(), 2);
    // An empty tooltip still answers, and empties the text.
    EXPECT_EQ(window->HoveredTooltip(tooltip), 2);
    EXPECT_EQ(tooltip, "");
    WindowFixture::PointAt(*window, 20, 20);
    EXPECT_EQ(window->HoveredTooltip(tooltip), 1);
    EXPECT_EQ(tooltip, "first");
    // A miss leaves the text as it was, so a caller must go by the -1 and not by the text.
    WindowFixture::PointAt(*window, 500, 500);
    EXPECT_EQ(window->HoveredTooltip(tooltip), -1);
    EXPECT_EQ(tooltip, "first");
}

TEST_F(GameWindowTest, UpdateFollowsTheCursorAndClearsWhatWasPressed)
{
    auto menu = OpenMenu();
    menu->KeyEvent(msg::kKeyDown, 'A');
    menu->MouseEvent(msg::kLButtonDown, 0);
    menu->MouseEvent(msg::kLButtonDblClk, 0);
    EXPECT_TRUE(menu->keyboard.WasPressed('A'));
    EXPECT_TRUE(menu->mouse.WasPressed(0));
    WindowFixture::PointAt(*menu, 512, 424);
    menu->UpdateHover();
    // The head is the button that was added last. The assert stops the test if the menu's order
    // changes, since the hover checks would then look at the wrong button.
    UiButton* resume = menu->buttons.Head()->element;
    ASSERT_EQ(resume->id, PauseMenu::kResumeGame);
    EXPECT_EQ(resume->GetHoverState(), 1);

    // Without a window the cursor reads as the corner.
    menu->Update(nullptr, 0.0f);
    EXPECT_EQ(resume->GetHoverState(), 0);
    EXPECT_FALSE(menu->keyboard.WasPressed('A'));
    EXPECT_FALSE(menu->mouse.WasPressed(0));
    EXPECT_FALSE(menu->mouse.WasDoubleClicked(0));
    // Update ends the pressed and double-clicked states but not the held ones; those last until
    // ResetInput here.
    EXPECT_TRUE(menu->keyboard.IsHeld('A'));
    EXPECT_TRUE(menu->mouse.IsHeld(0));
    menu->ResetInput();
    EXPECT_FALSE(menu->keyboard.IsHeld('A'));
    EXPECT_FALSE(menu->mouse.IsHeld(0));
}

TEST_F(GameWindowTest, SpritesDrawUnblendedThenButtonsAndTextsBlended)
{
    auto menu = OpenMenu();
    // Blending starts switched off, so the 1 read at the end must come from Render. The log is
    // cleared next, or this call would be taken for the first line of the drawing.
    f.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    f.device->ClearLog();
    menu->Render(f.device);
    const std::vector<std::string>& log = f.device->GetLog();
    std::vector<std::string> order;
    // Keeps the blend switches and the draws, cut to their first two words: "SetRenderState
    // AlphaBlendEnable 0" loses its 0. The order can then be compared without the numbers that
    // follow.
    for (const std::string& line : log)
        if (line.rfind("SetRenderState AlphaBlendEnable", 0) == 0 || line.rfind("Draw", 0) == 0)
            order.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    // The pop-up, then each button's quad and the caption it shows.
    EXPECT_EQ(order,
              (std::vector<std::string>{"SetRenderState AlphaBlendEnable", "DrawPrimitive TriangleFan",
                                        "SetRenderState AlphaBlendEnable", "DrawPrimitive TriangleFan",
                                        "DrawIndexedPrimitive TriangleList", "DrawPrimitive TriangleFan",
                                        "DrawIndexedPrimitive TriangleList"}));
    // The cut took the values away, so they are checked apart: blending goes off first and is left
    // on.
    EXPECT_EQ(log.front(), "SetRenderState AlphaBlendEnable 0");
    uint32_t blending = 0;
    f.device->GetRenderState(RenderState::AlphaBlendEnable, blending);
    EXPECT_EQ(blending, 1u);
}

TEST_F(GameWindowTest, ListsOfOneTextureBindItOnce)
{
    auto window = Frame();
    auto* font = FromId<Material>(window->fontTexture);
    // AddTexture takes a reference, which the test gives back itself at its end.
    auto* other = FromId<Material>(f.cache->AddTexture(f.device, "MENUS/buttons.png", "", false, false));
    const auto image = [&](Material* material)
    { window->sprites.AddToFront(new UiImage(f.device, material, 0, 0, 8, 8, 0, 0, 1, 1, 0, 1024, 768)); };
    // A texture is bound when it differs from the one before, so font, font, other, font needs 3
    // binds: the return to the first counts again. Leading nulls need no bind but are still drawn,
    // giving 3 draws for 1 bind.
    const struct
    {
        const char* name;
        std::vector<Material*> textures; // in drawing order
        size_t binds;
    } cases[] = {
        {"one texture", {font, font, font}, 1},
        {"a run, another, the first again", {font, font, other, font}, 3},
        {"none bound first", {nullptr, nullptr, font}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        window->sprites.Clear();
        // Drawn from the head: the last made first.
        for (auto it = c.textures.rbegin(); it != c.textures.rend(); ++it)
            image(*it);
        f.device->ClearLog();
        RenderWidgetList(*window, f.device);
        EXPECT_EQ(CountLogLines(f.device->GetLog(), "SetTexture 0"), c.binds);
        EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawPrimitive"), c.textures.size());
    }
    for (int i = 0; i < 3; ++i)
        window->texts.AddToFront(new TextLabel(f.device, font, FromId<BitmapFont>(window->font), "label", 0,
                                               0, 1, false, 0, 1024, 768));
    // The null entry stands at the head and has to be skipped: four entries, three draws.
    window->texts.AddToFront(nullptr);
    f.device->ClearLog();
    window->RenderTexts(f.device);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "SetTexture 0"), 1u);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawIndexedPrimitive"), 3u);
    f.cache->ReleaseTexture(IdOf(other));
}

TEST_F(GameWindowTest, WidgetListsUnlinkAndDeleteTheirWidgets)
{
    PointerList<UiButton> buttons;
    UiButton* only = buttons.AddToFront(new UiButton(f.device, nullptr, 0, 0, 1, 1, {}, {}, 0, 1, 1024, 768));
    // Unlink takes the node out of the list and leaves the widget alive, so the caller has to
    // delete it.
    buttons.Unlink(buttons.Head());
    EXPECT_TRUE(buttons.IsEmpty());
    delete only;

    PointerList<TextLabel> texts;
    auto* first =
        texts.AddToFront(new TextLabel(f.device, nullptr, nullptr, "a", 0, 0, 1, false, 0, 1024, 768));
    auto* second =
        texts.AddToFront(new TextLabel(f.device, nullptr, nullptr, "b", 0, 0, 1, false, 0, 1024, 768));
    // The label "b" was added last and is the head. Once it is out, "a" must stand alone with both
    // links null, or a later walk would step onto the removed node.
    texts.Unlink(texts.Head());
    ASSERT_FALSE(texts.IsEmpty());
    EXPECT_EQ(texts.Head()->element, first);
    EXPECT_EQ(texts.Head()->previous, nullptr);
    EXPECT_EQ(texts.Head()->next, nullptr);
    delete second;
    // The list now holds a null and "a", so Clear meets an entry with no widget to delete. The
    // test does not delete "a" by hand, as Clear takes the widgets with the nodes.
    texts.AddToFront(nullptr);
    texts.Clear();
    EXPECT_TRUE(texts.IsEmpty());

    PointerList<UiImage> images;
    // Clearing a list that was never filled must do no harm.
    images.Clear();
    EXPECT_TRUE(images.IsEmpty());
    images.AddToFront(nullptr);
    images.AddToFront(new UiImage(f.device, nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1024, 768));
    images.Clear();
    EXPECT_TRUE(images.IsEmpty());
}

TEST_F(GameWindowTest, AWindowGivesBackEveryReferenceItTook)
{
    // The ids are kept outside the block, so the counts can still be asked for when the menu is
    // gone.
    ResourceId fontTexture = 0, buttons = 0, popup = 0;
    {
        PauseMenu menu(f.device, f.cache.get(), &f.settings, &f.stateQueue);
        fontTexture = menu.fontTexture;
        buttons = menu.buttonsTexture;
        popup = menu.popupTexture;
        for (const ResourceId texture : {fontTexture, buttons, popup})
            EXPECT_EQ(f.References(texture), 1);
        EXPECT_NE(menu.clickSample, 0u);
        EXPECT_EQ(menu.font, f.font);
        EXPECT_NE(FromId<Material>(popup)->GetTextureWidth(), 0u);
    }
    for (const ResourceId texture : {fontTexture, buttons, popup})
        EXPECT_EQ(f.References(texture), 0);
    // The font is the fixture's own, so one reference has to remain after the menu gives up its
    // share.
    EXPECT_EQ(f.cache->Fonts().FindId(f.font)->count, 1);
    f.cache->PurgeAll();
    EXPECT_EQ(f.cache->Samples().Size(), 0u);
}
} // namespace
