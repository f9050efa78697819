/*
 * Writes hero saves into a temporary program folder, opens the load screen on them and steers it
 * with clicks at fixed points, then compares the listed names, shown rows, selection and files on
 * disk. The first fixture runs the screen alone, which is enough for scrolling, deleting and
 * scanning. The second puts it in a FrontEnd with a Client, because continuing a game hands the
 * chosen path to the client. The click helpers draw after each click, so rows are read as they
 * were last drawn.
 */
#include "frontend/LoadGameScreen.h"

#include "FrontEndFixture.h"
#include "app/FrontEndScreens.h"
#include "app/SoundManager.h"
#include "characters/CharacterRecord.h"
#include "frontend/FrontEnd.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "tests/support/NewHeroSave.h"
#include "tests/support/RecordingGameUi.h"
#include "tools/formats/SaveGameFile.h"
#include "ui/ConfirmDialog.h"
#include "world/client/Client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace screen = front_end_screen;

namespace
{
// A saved game as the game writes it: the hero, his terrier, no left levels.
formats::SaveGameFile HeroFile(const std::string& name, int32_t generation = 0)
{
    // Starts from a complete new hero and changes only the fields set below. The age is in
    // seconds: 3725.5 is 1 hour, 2 minutes and 5 seconds.
    formats::SaveGameFile file = NewHeroSave(name, 0, {});
    formats::SavedCharacter& hero = file.hero;
    hero.generation = generation;
    hero.level = 17;
    hero.fameRank = 5;
    hero.age = 3725.5f;
    return file;
}

// A record made by hand with just the fields the row text is tested on, so those tests need no
// file. A generation of 0 is a first hero and a negative one is retired.
CharacterRecord Hero(int32_t generation, int32_t rank, int32_t level, float age, int32_t difficulty)
{
    CharacterRecord hero;
    hero.name = "Aldric";
    hero.generation = generation;
    hero.fameRank = rank;
    hero.level = level;
    hero.age = age;
    hero.difficulty = difficulty;
    return hero;
}

class LoadGameScreenTest : public ::testing::Test
{
  protected:
    LoadGameScreenTest()
    {
        // Must come before a screen is made or a save is written, since the screen looks for SAVE
        // below the program directory.
        SetProgramDirectoryForTesting(f.folder.Path());
        fs::create_directories(f.folder.Path() + "SAVE");
    }
    // The override is not tied to this object, so it is taken back here; later tests would
    // otherwise look in this test's folder.
    ~LoadGameScreenTest() override { SetProgramDirectoryForTesting(""); }

    void WriteSave(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The string is built from the byte range, so zero bytes inside a save do not cut it
        // short.
        f.folder.Write("SAVE/" + name, std::string(bytes.begin(), bytes.end()));
    }
    void WriteHero(const std::string& name, const std::string& hero, int32_t generation = 0)
    {
        WriteSave(name, formats::WriteSaveGame(HeroFile(hero, generation)));
    }

    // The screen alone, entered and drawn once.
    LoadGameScreen& Enter()
    {
        // The screen is made once per test. A further call enters the same screen again, which
        // makes it read the folder anew.
        if (!screen)
        {
            screen = std::make_unique<LoadGameScreen>(f.cache.get(), &f.settings, &f.stateQueue, nullptr);
            screen->Create(f.device);
        }
        screen->OnEnter();
        screen->Render(f.device);
        return *screen;
    }
    void Click(int x, int y)
    {
        FrontEndFixture::ClickAt(*screen, x, y);
        screen->Render(f.device);
    }
    // Takes the position on screen, not the index in the list: rows are 90 apart, so shown row 2
    // is clicked at y = 340 + 180 = 520.
    void ClickRow(int shownRow) { Click(400, 340 + 90 * shownRow); }
    // Deletes the selected save: the first click opens the dialog and the second hits its first
    // button, wherever that lies. The caller must have entered the screen.
    void ConfirmDelete()
    {
        Click(100, 480);
        const UiButton& yes = *screen->Dialog().firstButton;
        // ASSERT returns from this helper only; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(screen->Dialog().open);
        Click(static_cast<int>(yes.GetX()), static_cast<int>(yes.GetY()));
    }
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < screen->SaveCount(); ++i)
            names.push_back(screen->SaveName(i));
        return names;
    }
    // Turns the drawn row buttons back into list indices. Ids below kFirstRow belong to no row and
    // are passed over.
    std::vector<int> ShownRows() const
    {
        std::vector<int> rows;
        for (const auto& button : screen->RowButtons())
            if (button->id >= LoadGameScreen::kFirstRow)
                rows.push_back(button->id - LoadGameScreen::kFirstRow);
        return rows;
    }

    // Declared before the screen so that it is destroyed after it; the screen holds pointers to
    // the fixture's cache, settings and queue.
    FrontEndFixture f;
    std::unique_ptr<LoadGameScreen> screen;
};

TEST(LoadGameRowTextTest, ARowTellsTheHerosStory)
{
    // The seconds are cut, not rounded: 59.9 shows as 59secs. Hours do not roll over into days:
    // 360000 / 3600 gives 100hrs. Generation 0 shows no numeral, 4000 falls back to digits, and a
    // negative one puts RETIRED in place of the level line.
    const struct
    {
        const char* what;
        CharacterRecord hero;
        const char* text;
    } cases[] = {
        {"a descendant", Hero(2, 5, 17, 3725.5f, 1),
         "Aldric the Local Hero \b(II)\b\nLevel 17\n1hrs 2mins 5secs\nDifficulty : \bAdventurer\b"},
        {"a first hero", Hero(0, 1, 1, 59.9f, 0),
         "Aldric the Unknown\nLevel 1\n0hrs 0mins 59secs\nDifficulty : \bPage\b"},
        {"a retired hero", Hero(-1, 20, 99, 0.0f, 3),
         "Aldric the Unattainable\n\bRETIRED\b\n0hrs 0mins 0secs\nDifficulty : \bLegend\b"},
        {"a line of descendants past the numerals", Hero(4000, 12, 40, 360000.0f, 2),
         "Aldric the Famous \b(4000)\b\nLevel 40\n100hrs 0mins 0secs\nDifficulty : \bHero\b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadGameScreen::RowText(c.hero), c.text);
    }
}

TEST_F(LoadGameScreenTest, SixHeroesScrollFourAtATime)
{
    for (int i = 0; i < 6; ++i)
        WriteHero(std::to_string(i) + ".DSG", "Hero " + std::to_string(i));
    Enter();
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(screen->Shows(LoadGameScreen::kScrollDown));
    EXPECT_FALSE(screen->Shows(LoadGameScreen::kScrollUp));
    // Each click moves the list by one row. Two clicks reach the end, since first row 2 plus four
    // shown rows makes six, and the down button goes away.
    Click(478, 720);
    Click(478, 720);
    EXPECT_EQ(screen->FirstShownRow(), 2);
    EXPECT_EQ(ShownRows(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_FALSE(screen->Shows(LoadGameScreen::kScrollDown));
    EXPECT_TRUE(screen->Shows(LoadGameScreen::kScrollUp));
    // The second shown row is the fourth hero's.
    ClickRow(1);
    EXPECT_EQ(screen->Selected(), 3);
    // The up button moves one row back, from 2 to 1, and not to the top.
    Click(478, 280);
    EXPECT_EQ(screen->FirstShownRow(), 1);
}

TEST_F(LoadGameScreenTest, AWideRowIsShrunkToItsWidth)
{
    // The long name also carries a numeral, which makes its first line wider still.
    WriteHero("0.DSG", "Bartholomew Fitzwilliam of the Long Name", 3);
    WriteHero("1.DSG", "Ann");
    Enter();
    ASSERT_EQ(screen->RowLabels().size(), 2u);
    const TextLabel& wide = *screen->RowLabels()[0];
    // 0.75 is the usual scale. Only the row that is too wide goes below it, and it then fills the
    // allowed width to within one unit; the short row keeps its scale.
    EXPECT_LT(wide.GetScale(), 0.75f);
    EXPECT_NEAR(wide.GetTextWidth(), LoadGameScreen::kRowTextWidth, 1.0f);
    EXPECT_EQ(screen->RowLabels()[1]->GetScale(), 0.75f);
}

TEST_F(LoadGameScreenTest, DeletingRemovesExactlyTheSelectedFile)
{
    // Two names the folder tells apart only by their case.
    WriteHero("1.DSG", "Upper");
    WriteHero("1.dsg", "Lower");
    WriteHero("2.DSG", "Last");
    Enter();
    // Capitals sort before small letters, so the order of the two like names is fixed and the rows
    // clicked below are known.
    ASSERT_EQ(Listed(), (std::vector<std::string>{"1.DSG", "1.dsg", "2.DSG"}));
    ClickRow(2);
    // Row 2 was the last of three; with it gone, index 2 would lie past the end, so the selection
    // drops to 1.
    ConfirmDelete();
    EXPECT_FALSE(fs::exists(f.folder.Path() + "SAVE/2.DSG"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1.DSG", "1.dsg"}));
    // The selection stays inside the list.
    EXPECT_EQ(screen->Selected(), 1);
    EXPECT_FALSE(screen->Dialog().open);
    // Now "1.dsg" is selected. Its twin in capitals has to survive, so the file must be found by
    // its exact name.
    ConfirmDelete();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1.DSG"}));
    EXPECT_TRUE(fs::exists(f.folder.Path() + "SAVE/1.DSG"));
    // No change of screen is asked for while a save is left.
    EXPECT_EQ(f.stateQueue.PendingCount(), 0);

    // The last one gone, the main menu is asked for.
    ConfirmDelete();
    EXPECT_EQ(Listed(), std::vector<std::string>{});
    f.stateQueue.Update(0.0f);
    EXPECT_EQ(f.stateQueue.currentState, AppStateQueue::kStateEnterMenus);
    EXPECT_EQ(f.stateQueue.currentParameter, screen::kMainMenu);
}

TEST_F(LoadGameScreenTest, CancelKeepsTheFileAndNothingIsAskedOfAnEmptyFolder)
{
    WriteHero("0.DSG", "Kept");
    Enter();
    Click(100, 480);
    // The second button is the one that cancels.
    const UiButton& no = *screen->Dialog().secondButton;
    Click(static_cast<int>(no.GetX()), static_cast<int>(no.GetY()));
    EXPECT_FALSE(screen->Dialog().open);
    EXPECT_EQ(Listed(), std::vector<std::string>{"0.DSG"});

    // The file goes behind the screen's back, and entering again has to notice it.
    fs::remove(f.folder.Path() + "SAVE/0.DSG");
    Enter();
    // The same click opened the dialog above; with no save to delete it opens nothing.
    Click(100, 480);
    EXPECT_FALSE(screen->Dialog().open);
    EXPECT_FALSE(screen->Shows(LoadGameScreen::kScrollDown));
    EXPECT_TRUE(ShownRows().empty());
}

// Whatever a file holds, the scan goes on: a file whose start is damaged is left out, the files around it
// are listed, and what is listed was read whole.
TEST_F(LoadGameScreenTest, DamagedSavesAreLeftOutAndTheScanGoesOn)
{
    // The damaged file is named to sort between two sound ones, so a scan that stopped at it would
    // lose "2.DSG".
    const std::vector<uint8_t> good = formats::WriteSaveGame(HeroFile("Middle"));
    WriteHero("0.DSG", "First");
    WriteHero("2.DSG", "Last");
    Enter();
    // The screen reads up to the end of the pet's record: all of the file but the empty list of left levels.
    const std::size_t read = good.size() - 4;
    // Tries every cut from an empty file to one byte short of what the screen reads; each must be
    // left out.
    for (std::size_t size = 0; size < read; ++size)
    {
        SCOPED_TRACE(size);
        WriteSave("1.DSG",
                  std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        screen->ScanSaves();
        ASSERT_EQ(Listed(), (std::vector<std::string>{"0.DSG", "2.DSG"}));
    }
    // A fixed seed gives the same 500 damaged files on each run, so a failing round can be
    // repeated.
    GameSrand(60);
    int kept = 0;
    for (int round = 0; round < 500; ++round)
    {
        std::vector<uint8_t> bytes = good;
        // Flips one to three bits within the part that is read. Two flips may hit the same bit and
        // cancel out, which leaves the file whole.
        for (int flips = 1 + GameRand() % 3; flips > 0; --flips)
            bytes[static_cast<size_t>(GameRand()) % read] ^= static_cast<uint8_t>(1u << (GameRand() % 8));
        WriteSave("1.DSG", bytes);
        screen->ScanSaves();
        // The damaged file may be listed or not, but its neighbours must stay first and last.
        ASSERT_GE(screen->SaveCount(), 2) << round;
        ASSERT_EQ(screen->SaveName(0), "0.DSG") << round;
        ASSERT_EQ(screen->SaveName(screen->SaveCount() - 1), "2.DSG") << round;
        // Three entries mean the changed file was accepted. It is drawn too, so that odd values
        // also pass through the row text.
        if (screen->SaveCount() == 3)
        {
            ++kept;
            screen->Render(f.device);
            EXPECT_NE(screen->Saved(1).hero.isHero, 0) << round;
        }
    }
    // A flipped letter of a name reads as another hero.
    EXPECT_GT(kept, 0);
    // Together the two bounds show that both outcomes occurred: some changes are harmless and some
    // are caught.
    EXPECT_LT(kept, 500);
}

class LoadGameInMenusTest : public LoadGameScreenTest
{
  protected:
    // The base constructor has already set the program directory. The client comes first because
    // the manager is given a pointer to it.
    LoadGameInMenusTest()
    {
        client = std::make_unique<Client>(f.device, f.cache.get(), &f.settings, &f.stateQueue, nullptr,
                                          &music, ui, [] { return 7u; });
        frontEnd = std::make_unique<FrontEnd>(f.device, f.cache.get(), &f.settings, client.get(),
                                              &f.stateQueue, nullptr);
    }
    // Enters the screen by way of the manager, which owns it. The cast relies on the load slot
    // still holding the manager's own screen.
    LoadGameScreen& Shown()
    {
        frontEnd->SwitchScreen(screen::kLoadGame);
        auto& shown = static_cast<LoadGameScreen&>(*frontEnd->CurrentScreen());
        shown.Render(f.device);
        return shown;
    }

    // Members are listed so that each outlives those built on it: the manager is destroyed first,
    // then the client, then its music and interface.
    SoundManager music{f.settings, f.folder.Path()};
    RecordingGameUi ui;
    std::unique_ptr<Client> client;
    std::unique_ptr<FrontEnd> frontEnd;
};

TEST_F(LoadGameInMenusTest, ARetiredHeroIsListedButNotContinued)
{
    WriteHero("0.DSG", "Old Timer", -1);
    WriteHero("1.DSG", "Young Blood", 1);
    LoadGameScreen& shown = Shown();
    ASSERT_EQ(shown.SaveCount(), 2);
    // The retired hero stays in the list with his mark; only continuing is withheld.
    EXPECT_NE(shown.RowLabels()[0]->GetText().find("\bRETIRED\b"), std::string::npos);
    EXPECT_FALSE(shown.Shows(LoadGameScreen::kContinue));
    // Its button is gone, and the id does nothing for it either.
    FrontEndFixture::ClickAt(shown, 800, 660);
    EXPECT_EQ(f.stateQueue.PendingCount(), 0);

    // The second row, at 340 + 90 = 430, holds the hero who can go on.
    FrontEndFixture::ClickAt(shown, 400, 430);
    shown.Render(f.device);
    EXPECT_EQ(shown.Selected(), 1);
    ASSERT_TRUE(shown.Shows(LoadGameScreen::kContinue));
    FrontEndFixture::ClickAt(shown, 800, 660);
    // The client gets a path relative to the program directory, with a backslash.
    EXPECT_EQ(client->choices.savePath, "SAVE\\1.DSG");
    // The click only queues the change; the state becomes current when the queue is updated.
    f.stateQueue.Update(0.0f);
    EXPECT_EQ(f.stateQueue.currentState, AppStateQueue::kStateStartGame);
}
} // namespace
