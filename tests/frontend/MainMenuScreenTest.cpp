/*
 * Checks which buttons the main menu shows and what they and the credits ask for when clicked.
 * Each test prepares the fixture's temporary program folder, makes a screen over the fixture's
 * cache, settings and state queue, clicks at fixed points and reads the requested transitions
 * back. The program directory has to point at that folder before a screen is made, because the
 * Continue button depends on what SAVE holds there. A menu rereads the folder when it is entered,
 * so a change on disk shows only after OnEnter.
 */
#include "frontend/MainMenuScreen.h"

#include "FrontEndFixture.h"
#include "frontend/CreditsScreen.h"
#include "platform/core/Paths.h"
#include "platform/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace
{
class MainMenuScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetProgramDirectoryForTesting(f.folder.Path()); }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // The screen keeps working with the fixture's cache, settings and queue through plain
    // pointers, so it must not outlive f. A local in the test body meets this, since it goes
    // before the fixture does. OnEnter is not called, so the tests see the state that Create alone
    // leaves.
    template <class Screen> std::unique_ptr<Screen> Made()
    {
        auto screen = std::make_unique<Screen>(f.cache.get(), &f.settings, &f.stateQueue, nullptr);
        screen->Create(f.device);
        return screen;
    }
    bool ContinueShown(const MainMenuScreen& menu) const
    {
        for (auto* node = menu.buttons.Head(); node; node = node->next)
            if (node->element == menu.GetContinueButton())
                return true;
        return false;
    }

    FrontEndFixture f;
};

TEST_F(MainMenuScreenTest, ContinueIsShownOnlyWhileTheSaveFolderHoldsASavedGame)
{
    const struct
    {
        const char* name;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        bool shown;
    } cases[] = {
        {"no save folder", {}, {}, false},
        {"a text file and a folder named like a save", {"notes.txt"}, {"X.DSG"}, false},
        {"a saved game in lower case", {"notes.txt", "0.dsg"}, {"X.DSG"}, true},
        {"only the extension, with or without its point", {"DSG", ".DSG"}, {}, false},
        {"a longer name", {"hero.DsG"}, {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every row starts from no folder at all. Without this, the 0.dsg of the third row would
        // still be there for the fourth and show the button for the wrong reason. Removing a
        // folder that does not exist is no error, which the first row needs.
        fs::remove_all(f.folder.Path() + "SAVE");
        for (const char* file : c.files)
            f.folder.Write(std::string("SAVE/") + file, "x");
        for (const char* folder : c.folders)
            fs::create_directories(f.folder.Path() + "SAVE/" + folder);
        const auto menu = Made<MainMenuScreen>();
        EXPECT_EQ(ContinueShown(*menu), c.shown);
    }
}

TEST_F(MainMenuScreenTest, TheContinueButtonFollowsTheFolderAtEachEntry)
{
    f.folder.Write("SAVE/0.DSG", "x");
    const auto menu = Made<MainMenuScreen>();
    EXPECT_TRUE(ContinueShown(*menu));
    fs::remove(f.folder.Path() + "SAVE/0.DSG");
    // The file is gone but the menu has not been entered again, so the button is still listed.
    EXPECT_TRUE(ContinueShown(*menu));
    menu->OnEnter();
    EXPECT_FALSE(ContinueShown(*menu));
    // Hidden, its place answers nothing.
    FrontEndFixture::ClickAt(*menu, 173, 384);
    EXPECT_TRUE(f.Asked().empty());
    f.folder.Write("SAVE/1.DSG", "x");
    menu->OnEnter();
    EXPECT_TRUE(ContinueShown(*menu));
}

TEST_F(MainMenuScreenTest, EachButtonAsksForItsScreenOrTheEnd)
{
    // Without a saved game the Continue row would find no button to click.
    f.folder.Write("SAVE/0.DSG", "x");
    const auto menu = Made<MainMenuScreen>();
    const struct
    {
        const char* name;
        // All the clicks that count use x 173, the middle between the corners at 45 and 301: (45 +
        // 301) / 2 = 173. The buttons follow each other 60 apart, so y 410, between 384 and 444,
        // falls into a gap.
        int x, y;
        Transition asked;
    } cases[] = {
        {"New Game", 173, 444, {AppStateQueue::kStateEnterMenus, 8}},
        {"Continue Game", 173, 384, {AppStateQueue::kStateEnterMenus, 3}},
        {"Options", 173, 504, {AppStateQueue::kStateEnterMenus, 5}},
        {"Credits", 173, 564, {AppStateQueue::kStateEnterMenus, 12}},
        {"Quit", 173, 624, {AppStateQueue::kStateQuit, AppStateQueue::kDefaultParameter}},
        // The buttons' corners are at x 45 and 301; their edges do not count.
        {"Quit's left edge", 45, 624, {}},
        {"between Continue and New Game", 173, 410, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.sound.ClearCalls();
        FrontEndFixture::ClickAt(*menu, c.x, c.y);
        const std::vector<Transition> asked = f.Asked();
        // A row with an empty transition has state 0, which marks a click that must ask for
        // nothing and make no sound.
        if (c.asked.state == 0)
        {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(f.Plays(), 0);
            continue;
        }
        EXPECT_EQ(asked, std::vector<Transition>{c.asked});
        EXPECT_EQ(f.Plays(), 1);
    }
}

TEST_F(MainMenuScreenTest, TheVersionLabelFollowsTheSettingAtEveryDraw)
{
    const auto menu = Made<MainMenuScreen>();
    EXPECT_EQ(menu->GetVersionLabel()->GetText(), "Version 0");
    // The text is composed again in Render, so the setting alone does not change the label. 1.21f
    // has no exact binary form, yet it has to appear as "1.21", and zero as plain "0".
    f.settings.SetFloat(FloatSetting::Version, 1.21f);
    menu->Render(f.device);
    EXPECT_EQ(menu->GetVersionLabel()->GetText(), "Version 1.21");
    EXPECT_FLOAT_EQ(menu->GetVersionLabel()->GetX(), 16.0f);
    EXPECT_FLOAT_EQ(menu->GetVersionLabel()->GetY(), 735.0f);
}

TEST_F(MainMenuScreenTest, TheCreditsLeaveOnlyByTheirDoneButton)
{
    const auto credits = Made<CreditsScreen>();
    credits->OnKeyMessage(msg::kKeyDown, key::kEscape);
    credits->Update(nullptr, 0.016f);
    FrontEndFixture::ClickAt(*credits, 512 + 140, 730);
    // One empty queue answers for Escape, a frame's update and the click beside the button
    // together.
    EXPECT_TRUE(f.Asked().empty());
    FrontEndFixture::ClickAt(*credits, 512 + 120, 745);
    EXPECT_EQ(f.Asked(), (std::vector<Transition>{{AppStateQueue::kStateEnterMenus, 0}}));

    // Seven blocks, each heading lit above its names; the first three beside the logo.
    std::vector<std::pair<float, float>> places;
    // The list is walked from its head, which gives the lowest block first: y falls from 590 to
    // 50, and the three blocks at x 712 come last. A '\b' opens each text and another, after the
    // dash, closes the heading before the line break.
    for (auto* node = credits->texts.Head(); node; node = node->next)
    {
        const std::string& text = node->element->GetText();
        EXPECT_EQ(text[0], '\b');
        EXPECT_NE(text.find("-\b\n"), std::string::npos);
        places.emplace_back(node->element->GetX(), node->element->GetY());
    }
    EXPECT_EQ(places,
              (std::vector<std::pair<float, float>>{
                  {512, 590}, {512, 470}, {512, 400}, {512, 280}, {712, 210}, {712, 140}, {712, 50}}));
}
} // namespace
