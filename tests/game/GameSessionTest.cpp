// The game application running a game on the sample content: the main-menu request starts the default
// hero's game, the in-game frame drives the running game, a save that cannot be read stops the program, and a
// session through the town and the first three depths asks for no file the content lacks.
#include "GameAppFixture.h"

#include "app/FileUtils.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "frontend/RetireScreen.h"
#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/VirtualKeys.h"
#include "world/client/GameUiServices.h"
#include "world/client/SaveFile.h"
#include "world/dungeon/DungeonProp.h"
#include "world/level/Level.h"
#include "world/maze/Maze.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::vector<std::string>& MissingFiles()
{
    static std::vector<std::string> names;
    return names;
}
void NoteMissingFile(const std::string& name)
{
    MissingFiles().push_back(name);
}

std::vector<std::string>& LogLines()
{
    static std::vector<std::string> lines;
    return lines;
}
void NoteLogLine(std::string_view line)
{
    LogLines().emplace_back(line);
}

std::vector<std::string>& Messages()
{
    static std::vector<std::string> texts;
    return texts;
}
void NoteMessage(const std::string& text, const std::string&)
{
    Messages().push_back(text);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GameSessionTest : public GameAppFixture
{
  protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        BuildSampleContent();
        Touch("config.dat", "FULLSCREEN:0\nDUNGEONSEED:4321\nSHOWFPS:1\n");
        MissingFiles().clear();
        LogLines().clear();
        Messages().clear();
        SetMessageBoxHook(&NoteMessage);
    }
    void TearDown() override
    {
        SetMissingFileHook(nullptr);
        SetLogHook(nullptr);
        GameAppFixture::TearDown();
    }

    // Starts the program the way main does and goes by the menus into the game as the player did before:
    // "Continue Game" when there is a saved game, else "New Game". Runs frames until the game runs (or the
    // program stops trying).
    void Start(TestGameApp& app)
    {
        ASSERT_EQ(app.Create(), kResultOk);
        ASSERT_TRUE(ToMainMenu(app));
        if (fs::exists(SavePath()))
            ContinueFromMainMenu(app);
        else
            EnterFromMainMenu(app, kNewGameX, kNewGameY);
    }
    void Frames(TestGameApp& app, int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(app.SteppedFrame(), kResultOk);
    }

    SteppedTimer timer;
    fs::path SavePath() const { return folder / "SAVE" / "0.DSG"; }
};

TEST_F(GameSessionTest, FirstStartEntersTheTownWithANewHeroAndSavesIt)
{
    TestGameApp app(LockPath());
    Start(app);
    ASSERT_EQ(app.GetStateQueue()->currentState, AppStateQueue::kStateGame);
    Client& client = *app.GetClient();
    ASSERT_NE(client.level, nullptr);
    ASSERT_NE(client.hero, nullptr);
    EXPECT_EQ(client.level->depth, 0);
    EXPECT_EQ(client.hero->inventory->GetGold(), static_cast<uint32_t>(Client::kStartingGold));
    EXPECT_TRUE(fs::exists(SavePath()));
    EXPECT_TRUE(Messages().empty());

    // Every in-game frame updates the interface and draws it over the world; the running game's figures
    // follow the frame rate.
    RecordingGameUi& ui = *app.Ui();
    ui.calls.clear();
    Frames(app, 2);
    EXPECT_EQ(std::count(ui.calls.begin(), ui.calls.end(), "Update"), 2);
    EXPECT_EQ(std::count(ui.calls.begin(), ui.calls.end(), "Render"), 2);
    EXPECT_EQ(app.FpsLabel().rfind(app.GetFpsText() + "\n", 0), 0u);
    // The label is set before the frame is drawn, so it carries the figures of the frame before.
    EXPECT_EQ(app.FpsLabel().find("\nRender Time : "), app.GetFpsText().size());
    app.MsgProc(nullptr, msg::kClose, 0, 0);
}

TEST_F(GameSessionTest, TheNewGameRoadHandsTheMenusChoicesToTheHeroAndHisPet)
{
    TestGameApp app(LockPath());
    Start(app);
    ASSERT_EQ(app.GetStateQueue()->currentState, AppStateQueue::kStateGame);
    const Player& hero = *app.GetClient()->hero;
    EXPECT_EQ(hero.identity.name, "Tester");
    EXPECT_EQ(hero.identity.generation, 0);
    EXPECT_EQ(hero.identity.difficulty, 1);
    ASSERT_NE(hero.journey.masterQuest, nullptr);
    EXPECT_EQ(hero.journey.masterQuest->giverName, "Bremen");
    ASSERT_FALSE(hero.party.minions.empty());
    EXPECT_EQ(hero.party.minions.front()->GetTemplateName(), "Terrier");
    EXPECT_EQ(hero.party.minions.front()->identity.name, "Rex");
    app.MsgProc(nullptr, msg::kClose, 0, 0);
}

// A hero who retires with a ring to hand on is bid farewell; "Create Descendent" goes the descendant's road
// into the town, where the heir of the next generation starts a level up with the fame and the ring, in a
// save of his own beside the retired hero's.
TEST_F(GameSessionTest, ARetiredHerosDescendantGoesByItsRoadIntoTheTownWithTheHeirloom)
{
    namespace screen = front_end_screen;
    TestGameApp app(LockPath());
    Start(app);
    ASSERT_TRUE(InTheGame(app));
    Client& game = *app.GetClient();
    RecordingGameUi& ui = *app.Ui();
    const ItemTemplate* ring = game.itemTemplates->FindByName("Copper Ring");
    ASSERT_NE(ring, nullptr);
    // As the retirement's popup holds it once the player has laid the ring in and answered.
    ui.state.questionPopupOpen = true;
    ui.state.questionItem = Item::CreateFromTemplate(game.services, *ring);
    ui.state.questionItemOwner = game.hero;
    game.hero->SetState(AiStates::kObjectDialog);
    ui.state.questionAnswer = UiIds::kRetire;
    ASSERT_TRUE(FramesUntil(app, 40, [&] { return ShowsScreen(app, screen::kRetirement); }));
    const auto* farewell = static_cast<const RetireScreen*>(app.GetFrontEnd()->CurrentScreen());
    ASSERT_TRUE(FramesUntil(app, 40, [&] { return farewell->ChoicesShown(); }));
    app.ClickMenuAt(kCreateDescendantX, kCreateDescendantY);
    ASSERT_TRUE(WalkCreationRoad(app, screen::kDescendantDifficulty, screen::kDescendantCreation,
                                 screen::kDescendantPet, "Heir", "Pup"));

    const Player& heir = *game.hero;
    EXPECT_EQ(heir.identity.name, "Heir");
    EXPECT_EQ(heir.identity.generation, 1);
    EXPECT_EQ(heir.stats.level, 2);
    EXPECT_EQ(heir.stats.fame, kDescendantFame[2]);
    int rings = 0;
    for (const auto& entry : heir.inventory->Entries())
        rings += entry->item && entry->item->name == "Copper Ring" ? 1 : 0;
    EXPECT_EQ(rings, 1);
    ASSERT_FALSE(heir.party.minions.empty());
    EXPECT_EQ(heir.party.minions.front()->identity.name, "Pup");

    SavedHero retired;
    ASSERT_TRUE(ReadSavedHeroFile(SavePath().string(), retired));
    EXPECT_EQ(retired.hero.name, "Tester");
    EXPECT_EQ(retired.hero.generation, kRetiredGeneration);
    SavedHero descendant;
    ASSERT_TRUE(ReadSavedHeroFile((folder / "SAVE" / "1.DSG").string(), descendant));
    EXPECT_EQ(descendant.hero.name, "Heir");
    EXPECT_EQ(descendant.hero.generation, 1);
    app.MsgProc(nullptr, msg::kClose, 0, 0);
}

TEST_F(GameSessionTest, KeysMouseAndCursorReachTheRunningGameOnlyInTheGame)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    ASSERT_TRUE(ToMainMenu(app));
    RecordingGameUi& ui = *app.Ui();
    // In the menus nothing reaches the game but the cursor; the menu's own state takes them.
    app.MsgProc(nullptr, msg::kKeyDown, key::kEscape, 0);
    app.MsgProc(nullptr, msg::kLButtonDown, 0, 0);
    EXPECT_TRUE(ui.keyMessages.empty());
    EXPECT_TRUE(ui.mouseMessages.empty());
    EXPECT_TRUE(app.GetFrontEnd()->CurrentScreen()->keyboard.IsHeld(key::kEscape));
    app.MsgProc(nullptr, msg::kKeyUp, key::kEscape, 0);
    app.MsgProc(nullptr, msg::kLButtonUp, 0, 0);

    ASSERT_TRUE(EnterFromMainMenu(app, kNewGameX, kNewGameY));
    ui.calls.clear();
    app.MsgProc(nullptr, msg::kKeyDown, key::kEscape, 0);
    app.MsgProc(nullptr, msg::kKeyUp, key::kEscape, 0);
    app.MsgProc(nullptr, msg::kLButtonDown, 0, 0);
    app.MsgProc(nullptr, msg::kMouseWheel, 0, 0);
    app.MsgProc(nullptr, msg::kMouseMove, 0, 0);
    app.MsgProc(nullptr, msg::kSetCursor, 0, 0);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"OnKeyMessage", "OnKeyMessage", "OnMouseMessage",
                                                  "OnMouseMessage", "ApplyCursor"}));
    EXPECT_TRUE(app.GetClient()->mouse.WasPressed(0));
    app.MsgProc(nullptr, msg::kClose, 0, 0);
}

TEST_F(GameSessionTest, LosingFocusInTheGameOpensThePauseMenuUnlessAModalWindowIsUp)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    ASSERT_TRUE(ToMainMenu(app));
    RecordingGameUi& ui = *app.Ui();
    const auto pauses = [&] { return std::count(ui.calls.begin(), ui.calls.end(), "OpenPauseMenu"); };
    app.MsgProc(nullptr, msg::kKillFocus, 0, 0);
    app.MsgProc(nullptr, msg::kSetFocus, 0, 0);
    EXPECT_EQ(pauses(), 0) << "the menus have no pause menu";

    ASSERT_TRUE(EnterFromMainMenu(app, kNewGameX, kNewGameY));
    app.MsgProc(nullptr, msg::kKillFocus, 0, 0);
    EXPECT_EQ(pauses(), 1);
    EXPECT_TRUE(app.GetSoundManager()->IsMuted());
    app.MsgProc(nullptr, msg::kSetFocus, 0, 0);
    ui.modalOpen = true;
    app.MsgProc(nullptr, msg::kKillFocus, 0, 0);
    EXPECT_EQ(pauses(), 1) << "a modal window stays the one in front";
    app.MsgProc(nullptr, msg::kClose, 0, 0);
}

// What a seeded depth is made of: its cells with their floor levels and where its props stand.
std::string LevelLayout(const Level& level)
{
    std::ostringstream out;
    if (level.geometry.maze)
    {
        out << level.geometry.maze->width << 'x' << level.geometry.maze->height << ':';
        for (int32_t x = 0; x < level.geometry.maze->width; ++x)
            for (int32_t z = 0; z < level.geometry.maze->height; ++z)
                out << static_cast<int>(level.geometry.maze->GetCellKind(x, z)) << ','
                    << level.geometry.maze->GetLevel(x, z) << ';';
    }
    for (const auto& prop : level.geometry.props)
        out << prop->position.x << ' ' << prop->position.y << ' ' << prop->position.z << ';';
    return out.str();
}

TEST_F(GameSessionTest, TheDungeonEntranceReachesDepthOneWhereTheNextStartContinuesTheHero)
{
    std::string name;
    Vec3 position{};
    uint32_t gold = 0;
    std::string layout;
    uint32_t seed = 0;
    {
        TestGameApp app(LockPath());
        Start(app);
        ASSERT_EQ(app.GetStateQueue()->currentState, AppStateQueue::kStateGame);
        Client& client = *app.GetClient();
        RecordingGameUi& ui = *app.Ui();
        // What the town's entrance asks when the hero steps onto it.
        client.level->ConfirmTravelText(1, false);
        client.hero->SetState(AiStates::kServiceDialog);
        Frames(app, 2);
        ASSERT_EQ(ui.confirms.size(), 1u);
        EXPECT_EQ(client.level->depth, 0);
        ui.state.confirmAnswer = ui.confirms[0].acceptId;
        Frames(app, 2);
        ASSERT_NE(client.level, nullptr);
        EXPECT_EQ(client.level->depth, 1);
        layout = LevelLayout(*client.level);
        seed = client.gameSeed;
        client.hero->inventory->AddGold(40);
        // Moved since the level entry saved: only the save at closing knows this spot.
        client.hero->placement.position = client.level->FindFreePositionNear(
            client.hero->placement.position + Vec3{3.0f, 0.0f, -3.0f}, 12.0f);
        name = client.hero->identity.name;
        position = client.hero->placement.position;
        gold = client.hero->inventory->GetGold();
        app.MsgProc(nullptr, msg::kClose, 0, 0);
    }
    TestGameApp app(LockPath());
    Start(app);
    Client& client = *app.GetClient();
    ASSERT_NE(client.hero, nullptr);
    EXPECT_EQ(client.level->depth, 1);
    // The saved game's seed makes the same depth again, cell for cell and prop for prop.
    EXPECT_EQ(client.gameSeed, seed);
    EXPECT_FALSE(layout.empty());
    EXPECT_EQ(LevelLayout(*client.level), layout);
    EXPECT_EQ(client.hero->identity.name, name);
    EXPECT_EQ(client.hero->inventory->GetGold(), gold);
    EXPECT_NEAR(client.hero->placement.position.x, position.x, 1e-3f);
    EXPECT_NEAR(client.hero->placement.position.z, position.z, 1e-3f);
    app.MsgProc(nullptr, msg::kClose, 0, 0);
}

TEST_F(GameSessionTest, UnreadableSaveIsRefusedLeftAsItIsAndTheMainMenuComesBack)
{
    std::string whole;
    {
        TestGameApp app(LockPath());
        Start(app);
        ASSERT_TRUE(InTheGame(app));
        app.MsgProc(nullptr, msg::kClose, 0, 0);
        whole = ReadAll(SavePath());
    }
    const std::vector<std::string> refused{GameApp::SaveRefusedText("SAVE\\0.DSG")};
    const struct
    {
        std::string bytes;
        // A save whose hero cannot be read is not listed, so the load screen has nothing to continue; one
        // whose hero reads but whose levels are cut short is listed, and the game refuses it.
        int screen;
        std::vector<std::string> messages;
    } cases[] = {
        {"not a saved game", front_end_screen::kLoadGame, {}},
        {"", front_end_screen::kLoadGame, {}},
        {whole.substr(0, whole.size() - 1), front_end_screen::kMainMenu, refused},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes.size());
        Messages().clear();
        Touch("SAVE/0.DSG", c.bytes);
        TestGameApp app(LockPath());
        ASSERT_EQ(app.Create(), kResultOk);
        ASSERT_TRUE(ToMainMenu(app));
        EXPECT_FALSE(ContinueFromMainMenu(app));
        EXPECT_TRUE(FramesUntil(app, 10, [&] { return InMenuScreen(app, c.screen); }));
        EXPECT_FALSE(app.Done());
        EXPECT_EQ(app.GetClient()->hero, nullptr);
        EXPECT_EQ(Messages(), c.messages);
        app.MsgProc(nullptr, msg::kClose, 0, 0);
        EXPECT_EQ(ReadAll(SavePath()), c.bytes);
        EXPECT_EQ(fs::directory_iterator(folder / "SAVE")->path().filename(), "0.DSG");
    }
}

TEST_F(GameSessionTest, SaveAndExitComesBackToTheMainMenuWhoseQuitEndsTheProgram)
{
    TestGameApp app(LockPath());
    Start(app);
    ASSERT_TRUE(InTheGame(app));
    app.GetClient()->SaveAndExit();
    ASSERT_TRUE(FramesUntil(app, 10, [&] { return InMainMenu(app); }));
    EXPECT_FALSE(app.Done());
    EXPECT_EQ(app.GetClient()->level, nullptr);
    EXPECT_TRUE(fs::exists(SavePath()));
    fs::remove(folder / "config.dat");
    app.ClickMenuAt(kQuitX, kQuitY);
    EXPECT_TRUE(FramesUntil(app, 5, [&] { return app.Done(); }));
    app.MsgProc(nullptr, msg::kClose, 0, 0);
    EXPECT_TRUE(fs::exists(folder / "config.dat"));

    TestGameApp other(LockPath());
    Start(other);
    other.GetStateQueue()->RequestMenu(front_end_screen::kOptions, 0.0f);
    Frames(other, 2);
    EXPECT_FALSE(other.Done());
    EXPECT_EQ(other.GetStateQueue()->currentState, AppStateQueue::kStateMenus);
    EXPECT_EQ(other.GetFrontEnd()->currentScreen, front_end_screen::kOptions);
    EXPECT_EQ(other.GetClient()->level, nullptr);
    other.MsgProc(nullptr, msg::kClose, 0, 0);
}

TEST_F(GameSessionTest, SessionThroughTheTownAndThreeDepthsFindsEveryFileItAsksFor)
{
    SetMissingFileHook(&NoteMissingFile);
    SetLogHook(&NoteLogLine);
    TestGameApp app(LockPath());
    Start(app);
    ASSERT_EQ(app.GetStateQueue()->currentState, AppStateQueue::kStateGame);
    Frames(app, 3);
    Client& client = *app.GetClient();
    for (int32_t depth = 1; depth <= 3; ++depth)
    {
        SCOPED_TRACE(depth);
        ASSERT_EQ(client.EnterLevel(app.GetDevice(), depth, true, false, false), EnterResult::Entered);
        EXPECT_EQ(client.level->depth, depth);
        Frames(app, 3);
    }
    ASSERT_EQ(client.EnterLevel(app.GetDevice(), 0, false, false, false), EnterResult::Entered);
    Frames(app, 3);
    app.MsgProc(nullptr, msg::kClose, 0, 0);
    for (const std::string& name : MissingFiles())
        ADD_FAILURE() << "the game asked for " << name << " and did not find it";
    // Nor is any file it found refused.
    SetLogHook(nullptr);
    for (const std::string& line : LogLines())
        if (line.find("damaged") != std::string::npos || line.find("not load") != std::string::npos ||
            line.find("refused") != std::string::npos)
            ADD_FAILURE() << line;
}

} // namespace
