#pragma once

// The game application on a null (or recording) graphics object and without a window, in a program folder
// of its own, for the GameApp tests.

#include "app/FrameTimer.h"
#include "frontend/MenuScreen.h"
#include "frontend/StoryPageScreen.h"
#include "game/GameApp.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/VirtualKeys.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/NullDevice.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/RecordingGameUi.h"
#include "tests/support/TempFolder.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A null graphics object whose devices log every call.
class RecordingGraphicsSystem : public NullGraphicsSystem
{
  public:
    using NullGraphicsSystem::NullGraphicsSystem;

    HResult CreateDevice(uint32_t adapter, DeviceType type, Window* focusWindow, uint32_t behaviorFlags,
                         PresentParameters& params, GraphicsDevice** device) override
    {
        const HResult result =
            NullGraphicsSystem::CreateDevice(adapter, type, focusWindow, behaviorFlags, params, device);
        if (Failed(result))
            return result;
        (*device)->Release();
        DeviceCreationParameters creation;
        creation.adapterOrdinal = adapter;
        creation.deviceType = type;
        creation.focusWindow = focusWindow;
        creation.behaviorFlags = behaviorFlags;
        *device = new RecordingDevice(this, Adapter(adapter), creation, params);
        return kResultOk;
    }
};

// One progress frame the loading screen drew of its own, with the tip it showed.
struct LoadingFrame
{
    float progress;
    std::string tipText;
    bool tipsOn;
};

class RecordingLoadingScreen : public LoadingScreen
{
  public:
    RecordingLoadingScreen(std::vector<LoadingFrame>& frames, RefManager* resources, Settings* settings)
        : LoadingScreen(resources, settings), frames(frames)
    {
    }
    void Render(GraphicsDevice* device, bool ownFrame) override
    {
        LoadingScreen::Render(device, ownFrame);
        if (ownFrame)
            frames.push_back({progress, tipText, tipsOn});
    }

  private:
    std::vector<LoadingFrame>& frames;
};

struct TestAppOptions
{
    bool recording = false;
    NullAdapterConfig adapter;
};

// Whether a test steps the frame timer itself (SteppedTimer); the program's start then leaves it stopped.
inline bool& SteppedTime()
{
    static bool stepped = false;
    return stepped;
}

class TestGameApp : public GameApp
{
  public:
    explicit TestGameApp(std::string lockPath, TestAppOptions options = {})
        : GameApp(""), lockFile(std::move(lockPath)), options(std::move(options))
    {
    }

    // One pass of the loop's frame.
    HResult Frame() { return Render3DEnvironment(); }
    bool Done() { return IsDone(); }
    // What a mode change onto another adapter does: the device and its objects go and are made anew.
    HResult Recreate()
    {
        Cleanup3DEnvironment();
        return Initialize3DEnvironment();
    }
    NullDevice* Device() { return static_cast<NullDevice*>(device); }
    // Only with the recording option.
    RecordingDevice* Recorder()
    {
        return options.recording ? static_cast<RecordingDevice*>(device) : nullptr;
    }
    const std::string& FpsLabel() const { return fpsLabel->GetText(); }
    bool InitialLoadDone() const { return initialLoadDone; }
    // The recording interface the running game was made with; null before the first frame.
    RecordingGameUi* Ui() { return static_cast<RecordingGameUi*>(gameUi.get()); }
    // A left click on the current menu screen at a point of the virtual screen, as the window would bring
    // it: the button goes down for one frame, then up.
    void ClickMenuAt(int x, int y)
    {
        const int width = settings->GetInt(IntSetting::ScreenWidth);
        const int height = settings->GetInt(IntSetting::ScreenHeight);
        MenuScreen* screen = frontEnd->CurrentScreen();
        // The first window pixel whose scaled point is the virtual one.
        screen->mouse.cursorX = (x * width + kVirtualScreenWidth - 1) / kVirtualScreenWidth;
        screen->mouse.cursorY = (y * height + kVirtualScreenHeight - 1) / kVirtualScreenHeight;
        MsgProc(nullptr, msg::kLButtonDown, 0, 0);
        SteppedFrame();
        MsgProc(nullptr, msg::kLButtonUp, 0, 0);
    }
    // One frame of exactly 0.1 s of the frame timer (see SteppedTimer).
    HResult SteppedFrame()
    {
        FrameTimer(kTimerAdvance);
        return Frame();
    }

    // Every screen of the front end becomes one that asks for nothing, for tests that push the states
    // themselves; after the first frame, which makes the front end.
    void QuietMenus()
    {
        for (int index = 0; index < front_end_screen::kTableSize; ++index)
            if (frontEnd->GetScreen(index))
                frontEnd->ReplaceScreen(index,
                                        std::make_unique<MenuScreen>(refManager.get(), settings.get(),
                                                                     stateQueue.get(), frontEnd.get()));
    }

    std::vector<LoadingFrame> loadingFrames;

  protected:
    // The start of the program starts the timer; a test that steps it keeps it stopped, or every frame
    // would last what the machine takes.
    HResult StartTimer() override { return SteppedTime() ? kResultOk : GameApp::StartTimer(); }
    std::unique_ptr<GraphicsSystem> CreateGraphicsSystem() override
    {
        if (options.recording)
            return std::make_unique<RecordingGraphicsSystem>(std::vector<NullAdapterConfig>{options.adapter});
        return std::make_unique<NullGraphicsSystem>(std::vector<NullAdapterConfig>{options.adapter});
    }
    bool CreateAppWindow() override
    {
        windowCreated = true;
        // No focus messages arrive without a window; a background game would idle.
        active = true;
        return true;
    }
    int DesktopColorDepth() override { return 32; }
    std::string InstanceLockPath() override { return lockFile; }
    std::unique_ptr<LoadingScreen> CreateLoadingScreen() override
    {
        return std::make_unique<RecordingLoadingScreen>(loadingFrames, refManager.get(), settings.get());
    }
    std::unique_ptr<GameUiServices> CreateGameUi() override { return std::make_unique<RecordingGameUi>(); }

  private:
    std::string lockFile;
    TestAppOptions options;
};

// Stops the frame timer so that every frame lasts exactly the 0.1 s each step adds, and starts it again
// after: the menus' fades take their time in frames, not in the test's own seconds.
struct SteppedTimer
{
    SteppedTimer()
    {
        FrameTimer(kTimerStop);
        SteppedTime() = true;
    }
    ~SteppedTimer()
    {
        SteppedTime() = false;
        FrameTimer(kTimerStart);
    }
    SteppedTimer(const SteppedTimer&) = delete;
    SteppedTimer& operator=(const SteppedTimer&) = delete;
    void Step() { FrameTimer(kTimerAdvance); }
};

// The main menu's buttons, at their middles on the virtual screen.
inline constexpr int kNewGameX = 173, kNewGameY = 444;
inline constexpr int kContinueX = 173, kContinueY = 384;
inline constexpr int kQuitX = 173, kQuitY = 624;
// The load screen's "Continue Playing".
inline constexpr int kContinuePlayingX = 828, kContinuePlayingY = 664;

// Stepped frames until the test holds or the frames run out; whether it came to hold.
template <class Test> bool FramesUntil(TestGameApp& app, int limit, Test test)
{
    for (int i = 0; i < limit && !app.Done(); ++i)
    {
        if (test())
            return true;
        if (Failed(app.SteppedFrame()))
            return false;
    }
    return test();
}

inline bool InMenuScreen(TestGameApp& app, int screen)
{
    return app.GetFrontEnd() && app.GetStateQueue()->currentState == AppStateQueue::kStateMenus &&
           app.GetFrontEnd()->currentScreen == screen;
}

inline bool InMainMenu(TestGameApp& app)
{
    return InMenuScreen(app, front_end_screen::kMainMenu);
}

inline bool InTheGame(TestGameApp& app)
{
    return app.GetStateQueue()->currentState == AppStateQueue::kStateGame;
}

// From the program's start to its main menu as a player goes there: the logo is clicked away once it
// shows. The frame timer must be stepped (SteppedTimer).
inline bool ToMainMenu(TestGameApp& app)
{
    const bool logo =
        FramesUntil(app, 10,
                    [&]
                    {
                        return app.GetFrontEnd() &&
                               app.GetStateQueue()->currentState == AppStateQueue::kStateMenus &&
                               app.GetFrontEnd()->currentScreen == front_end_screen::kLogo;
                    });
    if (!logo)
        return false;
    app.SteppedFrame();
    app.ClickMenuAt(512, 384);
    return FramesUntil(app, 60, [&] { return InMainMenu(app); });
}

// The places of the new game's road on the virtual screen: every screen's Accept in the lower right
// corner, and the intro pages' "Continue..." below it.
inline constexpr int kAcceptX = 828, kAcceptY = 604;
inline constexpr int kContinuePageX = 852, kContinuePageY = 724;
// The farewell's "Create Descendent", above its "Retire Forever".
inline constexpr int kCreateDescendantX = 852, kCreateDescendantY = 674;

inline bool ShowsScreen(TestGameApp& app, int screen)
{
    return app.GetStateQueue()->currentState == AppStateQueue::kStateMenus &&
           app.GetFrontEnd()->currentScreen == screen;
}

// A name typed key by key, a capital with Shift held.
inline void TypeName(TestGameApp& app, const std::string& name)
{
    for (const char c : name)
    {
        const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
        const auto code = static_cast<WParam>(std::toupper(static_cast<unsigned char>(c)));
        if (capital)
            app.MsgProc(nullptr, msg::kKeyDown, key::kShift, 0);
        app.MsgProc(nullptr, msg::kKeyDown, code, 0);
        app.MsgProc(nullptr, msg::kKeyUp, code, 0);
        if (capital)
            app.MsgProc(nullptr, msg::kKeyUp, key::kShift, 0);
    }
}

// The road a player takes from a difficulty screen into the game: the difficulty as it stands, the hero's
// name, the dog and its name, and "Continue..." on both intro pages once it shows. Whether the game came to
// run; a road that stalls says on which screen. A page fades out over 26 frames before the next comes.
inline bool WalkCreationRoad(TestGameApp& app, int difficultyScreen, int heroScreen, int petScreen,
                             const std::string& hero, const std::string& pet)
{
    namespace screen = front_end_screen;
    const auto reach = [&](int index)
    {
        if (FramesUntil(app, 40, [&] { return ShowsScreen(app, index); }))
            return true;
        ADD_FAILURE() << "the road stalled on screen " << app.GetFrontEnd()->currentScreen << " before "
                      << index;
        return false;
    };
    if (!reach(difficultyScreen))
        return false;
    app.ClickMenuAt(kAcceptX, kAcceptY);
    if (!reach(heroScreen))
        return false;
    TypeName(app, hero);
    app.ClickMenuAt(kAcceptX, kAcceptY);
    if (!reach(petScreen))
        return false;
    TypeName(app, pet);
    app.ClickMenuAt(kAcceptX, kAcceptY);
    for (const int page : {screen::kIntroPage, screen::kIntroPage2})
    {
        if (!reach(page))
            return false;
        const auto* story = static_cast<const StoryPageScreen*>(app.GetFrontEnd()->CurrentScreen());
        if (!FramesUntil(app, 40, [&] { return story->ContinueShown(); }))
        {
            ADD_FAILURE() << "page " << page << " never offered \"Continue...\"";
            return false;
        }
        app.ClickMenuAt(kContinuePageX, kContinuePageY);
    }
    return FramesUntil(app, 60, [&] { return InTheGame(app); });
}

// After "New Game", the new hero's road into the game.
inline bool WalkNewGameRoad(TestGameApp& app, const std::string& hero = "Tester",
                            const std::string& pet = "Rex")
{
    namespace screen = front_end_screen;
    return WalkCreationRoad(app, screen::kDifficulty, screen::kHeroCreation, screen::kPetSelection, hero,
                            pet);
}

// A button of the main menu clicked, then frames until the game runs; "New Game" goes by its road.
inline bool EnterFromMainMenu(TestGameApp& app, int x, int y)
{
    app.ClickMenuAt(x, y);
    if (x == kNewGameX && y == kNewGameY)
        return WalkNewGameRoad(app);
    return FramesUntil(app, 40, [&] { return InTheGame(app); });
}

// The main menu's "Continue Game", then the load screen's "Continue Playing" for the hero it selects first,
// then frames until the game runs.
inline bool ContinueFromMainMenu(TestGameApp& app)
{
    app.ClickMenuAt(kContinueX, kContinueY);
    if (!FramesUntil(app, 20, [&] { return InMenuScreen(app, front_end_screen::kLoadGame); }))
        return false;
    // The load screen lays out its rows and "Continue Playing" when it first draws.
    app.SteppedFrame();
    app.ClickMenuAt(kContinuePlayingX, kContinuePlayingY);
    return FramesUntil(app, 40, [&] { return InTheGame(app); });
}

inline void SwallowBox(const std::string&, const std::string&) {}

class GameAppFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.Path().empty());
        SetProgramDirectoryForTesting(folder.string());
        SetMessageBoxHook(&SwallowBox);
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetProgramDirectoryForTesting("");
        // The game moves into its program folder, which this test deletes: later tests of the
        // same run must not be left in a folder that is gone.
        SetWorkingDirectory(startFolder.string());
    }

    void Touch(const std::filesystem::path& relative, const std::string& text = "x")
    {
        std::filesystem::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative) << text;
    }
    std::string LockPath() const { return (folder / "game.lock").string(); }
    // The whole sample content, as the build makes it, in the program folder.
    void BuildSampleContent()
    {
        content::ContentTree tree(folder.string() + "/");
        content::BuildAllContent(tree);
        ASSERT_TRUE(tree.Ok());
    }

    const std::filesystem::path startFolder = std::filesystem::current_path();
    // The program folder of this test alone, so parallel test runs never share one.
    TempFolder temp;
    std::filesystem::path folder = std::filesystem::path(temp.Path()).parent_path();
    FakeSoundLibrary sound;
    ScopedSoundLibrary soundScope{sound};
};
