/*
 * Drives the menu screens that ask to move on without any input, and checks where each one leads.
 * The fixture builds a Client and a FrontEnd over a program folder of its own, and Visit plays the
 * application's part by setting the queue's state by hand around each update. What a screen asks
 * for comes back as a list of transitions, while the client's choices show what the walk left for
 * the game to start with. Saved games written into the folder decide which way the load screen
 * goes.
 */
#include "frontend/StandInScreen.h"

#include "FrontEndFixture.h"
#include "app/SoundManager.h"
#include "frontend/FrontEnd.h"
#include "platform/core/Paths.h"
#include "tests/support/RecordingGameUi.h"
#include "world/client/Client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
namespace screen = front_end_screen;

namespace
{
class StandInScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Set before the client and front end are built, so that a path they resolve against the
        // program folder lands in the test's own.
        SetProgramDirectoryForTesting(f.folder.Path());
        client = std::make_unique<Client>(f.device, f.cache.get(), &f.settings, &f.stateQueue, nullptr,
                                          &music, ui, [] { return 7u; });
        frontEnd = std::make_unique<FrontEnd>(f.device, f.cache.get(), &f.settings, client.get(),
                                              &f.stateQueue, nullptr);
    }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // Shows the screen as the application does (state 3, then the menus) and gives its frames; answers the
    // transitions it asked for, applied in turn.
    std::vector<Transition> Visit(int index, int frames = 3)
    {
        // One update runs in the entering state and the rest in the menus state, so the default of
        // 3 makes four updates in all. Several menu frames give a screen the chance to ask twice,
        // which the callers would notice.
        f.stateQueue.currentState = AppStateQueue::kStateEnterMenus;
        frontEnd->SwitchScreen(index);
        frontEnd->Update(f.device, nullptr, 0.016f);
        f.stateQueue.currentState = AppStateQueue::kStateMenus;
        for (int i = 0; i < frames; ++i)
            frontEnd->Update(f.device, nullptr, 0.016f);
        std::vector<Transition> asked = f.Asked();
        // Applying the transitions moves the queue's state on, for example to the start of the
        // game, so it is put back for the next visit.
        f.stateQueue.currentState = AppStateQueue::kStateMenus;
        return asked;
    }

    void WriteSave(const std::string& name, int secondsAgo)
    {
        const std::string path = f.folder.Write("SAVE/" + name, "saved");
        // Stamped after the write, which itself sets the time to now; 300 makes the file five
        // minutes old.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }

    // The order matters: members are destroyed from the last to the first, so the front end goes
    // before the client it points to, and both go before the music, interface and fixture they
    // were given.
    FrontEndFixture f;
    SoundManager music{f.settings, f.folder.Path()};
    RecordingGameUi ui;
    std::unique_ptr<Client> client;
    std::unique_ptr<FrontEnd> frontEnd;
};

constexpr int kMenu = AppStateQueue::kStateEnterMenus;

// Comparing whole vectors fails on a missing transition as well as on a second one. The load
// screen leads to the main menu here because this test writes no saved game.
TEST_F(StandInScreenTest, EachStandInPassesOnceAlongItsRoad)
{
    const struct
    {
        int index;
        Transition next;
    } cases[] = {
        {screen::kDifficulty, {kMenu, screen::kHeroCreation}},
        {screen::kHeroCreation, {kMenu, screen::kPetSelection}},
        {screen::kPetSelection, {kMenu, screen::kIntroPage}},
        {screen::kIntroPage, {kMenu, screen::kIntroPage2}},
        {screen::kIntroPage2, {AppStateQueue::kStateStartGame, AppStateQueue::kDefaultParameter}},
        {screen::kDescendantDifficulty, {kMenu, screen::kDescendantCreation}},
        {screen::kDescendantCreation, {kMenu, screen::kDescendantPet}},
        {screen::kDescendantPet, {kMenu, screen::kIntroPage}},
        {screen::kOptions, {kMenu, screen::kMainMenu}},
        {screen::kRetirement, {kMenu, screen::kMainMenu}},
        {screen::kLoadGame, {kMenu, screen::kMainMenu}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Visit(c.index), std::vector<Transition>{c.next});
        // Entered again, it passes again.
        EXPECT_EQ(Visit(c.index, 1), std::vector<Transition>{c.next});
    }
}

// The file 0.DSG takes the first number and the choices hold another hero's values, so the walk
// has to end on 1.DSG with the fields checked below emptied.
TEST_F(StandInScreenTest, TheNewGameRoadHandsOverAFreshHero)
{
    WriteSave("0.DSG", 10);
    client->choices.heroName = "Old Hero";
    client->choices.generation = 3;
    client->choices.petName = "Old Pet";
    client->choices.masterQuest = std::make_unique<Quest>();
    client->SetSavePath("SAVE\\0.DSG");
    for (const int index : {screen::kDifficulty, screen::kHeroCreation, screen::kPetSelection,
                            screen::kIntroPage, screen::kIntroPage2})
        Visit(index);
    EXPECT_EQ(client->choices.savePath, "SAVE\\1.DSG");
    EXPECT_EQ(client->choices.heroName, "");
    EXPECT_EQ(client->choices.generation, 0);
    EXPECT_EQ(client->choices.petName, "");
    EXPECT_EQ(client->choices.masterQuest, nullptr);
}

// With ages of 300, 20 and 100 seconds, 2.dsg is the newest. Its lower-case extension counts too,
// and the path keeps the file's own spelling.
TEST_F(StandInScreenTest, TheLoadScreensPlaceContinuesTheSavedGameWrittenLast)
{
    WriteSave("0.DSG", 300);
    WriteSave("2.dsg", 20);
    WriteSave("1.DSG", 100);
    // Neither is a saved game, however new.
    WriteSave("notes.txt", 0);
    // Made just now, so it is newer than all three saves; being a folder is what rules it out.
    fs::create_directories(f.folder.Path() + "SAVE/X.DSG");
    const std::vector<Transition> start{{AppStateQueue::kStateStartGame, AppStateQueue::kDefaultParameter}};
    EXPECT_EQ(Visit(screen::kLoadGame), start);
    EXPECT_EQ(client->choices.savePath, "SAVE\\2.dsg");
}

TEST_F(StandInScreenTest, AStandInDoesNothingInTheFrameThatShowsIt)
{
    f.stateQueue.currentState = AppStateQueue::kStateEnterMenus;
    frontEnd->SwitchScreen(screen::kOptions);
    frontEnd->Update(f.device, nullptr, 0.016f);
    EXPECT_EQ(f.stateQueue.PendingCount(), 0);
}
} // namespace
