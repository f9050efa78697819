/*
 * Runs AppFramework through start, frame loop, window messages and close, on a null graphics
 * device and without a real window. TestFrame replaces the framework's hooks: some of its fields
 * script what the hooks answer, others count how often they were called. A test usually sets the
 * script fields, calls Create, then Run or MsgProc, and compares the counts. Time and message
 * boxes go through file-level fakes, which the fixture installs and resets for each test, so no
 * test waits for real time or for a click.
 */
#include "app/AppFramework.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBox.h"
#include "support/TempFolder.h"
#include "tests/support/NullDevice.h"

#include <gtest/gtest.h>

#include <new>

#include <string>
#include <vector>

namespace
{

// Seconds, as the framework's clock reads them. Time stands still unless a test moves it, which
// FrameMove does by secondsPerFrame.
double g_fakeNow = 0.0;
double FakeClock()
{
    return g_fakeNow;
}

// Each box shown, in order, as title, a bar and the text, so one string comparison covers both.
// The fixture empties it before a test; tests that loop over cases must empty it themselves.
std::vector<std::string> g_boxes;
void RecordBox(const std::string& text, const std::string& title)
{
    g_boxes.push_back(title + "|" + text);
}

// A null device that, once lost, stays lost for a number of polls before it
// may be reset (the other program still holds the screen).
// The counts outlive the device, which the frame releases at its close.
int g_pollsStillLost = 0;
// Counts each failed poll, including the last one that lets the reset go ahead.
int g_lostPolls = 0;
class SlowToReturnDevice : public NullDevice
{
  public:
    using NullDevice::NullDevice;
    // Passes the base's answer through while the device is fine. Once it is lost, the first
    // g_pollsStillLost polls are answered with "device lost", whatever the base says; with 3,
    // polls one to three are held back and the fourth gets the base's own answer.
    HResult TestCooperativeLevel() override
    {
        const HResult answer = NullDevice::TestCooperativeLevel();
        if (Failed(answer))
        {
            ++g_lostPolls;
            if (g_pollsStillLost > 0)
            {
                --g_pollsStillLost;
                return kDeviceErrorDeviceLost;
            }
        }
        return answer;
    }
};

// Hands out the slow device in place of the plain null device, so that the framework meets it
// through its normal creation path.
class SlowToReturnSystem : public NullGraphicsSystem
{
  public:
    using NullGraphicsSystem::NullGraphicsSystem;
    HResult CreateDevice(uint32_t adapter, DeviceType type, Window* focusWindow, uint32_t behaviorFlags,
                         PresentParameters& params, GraphicsDevice** device) override
    {
        GraphicsDevice* made = nullptr;
        // The base call comes first so that its failures apply here as well. Its device is
        // released at once, because the caller gets a SlowToReturnDevice built from the same
        // parameters.
        const HResult result =
            NullGraphicsSystem::CreateDevice(adapter, type, focusWindow, behaviorFlags, params, &made);
        if (Failed(result))
            return result;
        made->Release();
        DeviceCreationParameters creation;
        creation.adapterOrdinal = adapter;
        creation.deviceType = type;
        creation.focusWindow = focusWindow;
        creation.behaviorFlags = behaviorFlags;
        *device = new SlowToReturnDevice(this, Adapter(adapter), creation, params);
        return kResultOk;
    }
};

// The frame on a null graphics object, without a window, with scripted hooks.
class TestFrame : public AppFramework
{
  public:
    // The framework locks this path for its single-instance check, so two frames alive at the same
    // time need different paths.
    explicit TestFrame(std::string lockPath) : lockFile(std::move(lockPath)) {}

    std::vector<HResult> renderResults; // consumed one per frame; then success
    int stopAfterFrames = -1;           // IsDone answers true from this frame on
    double secondsPerFrame = 0.0;       // advances the fake clock in FrameMove
    NullAdapterConfig adapter;
    bool slowToReturn = false; // the device answers "still lost" before it may be reset
    int desktopDepth = 32;
    int mouseX = 0, mouseY = 0;
    bool throwOnRestore = false; // memory running out while the device objects are made
    uint32_t layerVersion = 0x90003;
    bool withGraphics = true;

    // Counted from zero against renders before it goes up: 1 means the second call of Render.
    int fatalOnFrame = -1; // Render shows a fatal message on this frame
    // Set right after the fatal message returns: true when the device still exists and no final
    // cleanup has run.
    bool objectsSurvivedFatal = false;
    int frameMoves = 0;
    int renders = 0;
    int restores = 0;
    int invalidates = 0;
    int deletes = 0;
    int finalCleanups = 0;
    int leftDowns = 0;
    int leftUps = 0;
    int deactivations = 0;
    std::vector<std::string> fpsSeen;

    using AppFramework::BuildPresentParams;
    using AppFramework::deviceSettings;
    using AppFramework::presentParams;
    using AppFramework::startFullscreen;
    using AppFramework::vsyncWanted;
    using AppFramework::windowed;

    // The cast also holds for the slow device, which derives from NullDevice. Null before Create
    // and after the close.
    NullDevice* Device() { return static_cast<NullDevice*>(device); }
    bool IsReady() const { return ready; }
    bool IsClosing() const { return closing; }
    bool IsActive() const { return active; }
    bool IsMinimized() const { return minimized; }
    using AppFramework::showCursor;
    // Sets the flag directly, without the size message that would also change the active state.
    void SetMinimized(bool value) { minimized = value; }

  protected:
    // The adapter description is copied into the system here, so a test must finish its changes to
    // adapter before Create. Null plays a machine where graphics cannot be started.
    std::unique_ptr<GraphicsSystem> CreateGraphicsSystem() override
    {
        if (!withGraphics)
            return nullptr;
        if (slowToReturn)
            return std::make_unique<SlowToReturnSystem>(std::vector<NullAdapterConfig>{adapter});
        return std::make_unique<NullGraphicsSystem>(std::vector<NullAdapterConfig>{adapter});
    }
    // Only claims that a window exists; the framework then goes on with its start as if one had
    // been made.
    bool CreateAppWindow() override
    {
        windowCreated = true;
        return true;
    }
    int DesktopColorDepth() override { return desktopDepth; }
    void CursorClientPosition(int& x, int& y) override
    {
        x = mouseX;
        y = mouseY;
    }
    uint32_t GraphicsLayerVersion() override { return layerVersion; }
    std::string InstanceLockPath() override { return lockFile; }

    // Moves the clock even when nothing is drawn, so each frame that runs takes the same scripted
    // time.
    HResult FrameMove() override
    {
        ++frameMoves;
        g_fakeNow += secondsPerFrame;
        return kResultOk;
    }
    // Notes the FPS text before anything else, so fpsSeen[i] is what frame i would have drawn. The
    // result is picked by the number of earlier renders; past the end of renderResults every frame
    // succeeds.
    HResult Render() override
    {
        fpsSeen.push_back(GetFpsText());
        if (renders == fatalOnFrame)
        {
            DisplayErrorMsg(AppError::kResetFailed, 1);
            objectsSurvivedFatal = device != nullptr && finalCleanups == 0;
        }
        const size_t index = static_cast<size_t>(renders++);
        return index < renderResults.size() ? renderResults[index] : kResultOk;
    }
    // Throws before counting, so a failed restore never shows up in restores.
    HResult RestoreDeviceObjects() override
    {
        if (throwOnRestore)
            throw std::bad_alloc();
        ++restores;
        return kResultOk;
    }
    HResult InvalidateDeviceObjects() override
    {
        ++invalidates;
        return kResultOk;
    }
    HResult DeleteDeviceObjects() override
    {
        ++deletes;
        return kResultOk;
    }
    HResult FinalCleanup() override
    {
        ++finalCleanups;
        return kResultOk;
    }
    // Counts moves and not renders, so a run with a minimized window ends too. With the default of
    // -1 only a close or failed frames end the run.
    bool IsDone() override { return stopAfterFrames >= 0 && frameMoves >= stopAfterFrames; }
    // Counts the call and then keeps the framework's own handling, so the tests see its real
    // behaviour.
    HResult OnDeactivate() override
    {
        ++deactivations;
        return AppFramework::OnDeactivate();
    }
    void OnLeftButtonDown() override { ++leftDowns; }
    void OnLeftButtonUp() override { ++leftUps; }

  private:
    std::string lockFile;
};

// Gives each test its own folder for the lock file, a clock at a known time and an empty list of
// boxes.
class AppFrameworkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // With no folder the lock file would land at a path other tests could share, so the test
        // stops here.
        ASSERT_FALSE(folder.Path().empty());
        g_fakeNow = 100.0;
        SetClockSource(&FakeClock);
        g_boxes.clear();
        SetMessageBoxHook(&RecordBox);
    }
    // Takes both fakes out again, so that code running after this test does not read its clock or
    // add to its boxes.
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetClockSource(nullptr);
    }

    // Must stay declared before lockPath, which is built from it; members are initialised in the
    // order of their declaration.
    TempFolder folder;
    std::string lockPath = folder.Path() + "game.lock";
};

// A good frame clears the count of failures. The script has four failures but never three in a
// row; if they were simply added up, the fourth frame would be the third failure and end the run
// at 4 renders instead of 8.
TEST_F(AppFrameworkTest, TwoFailedFramesThenAGoodOneKeepRunning)
{
    TestFrame frame(lockPath);
    frame.renderResults = {kResultFail, kResultFail, kResultOk, kResultFail, kResultFail};
    frame.stopAfterFrames = 8;
    ASSERT_EQ(frame.Create(), kResultOk);
    EXPECT_EQ(frame.Run(), 0);
    EXPECT_EQ(frame.renders, 8);
    EXPECT_EQ(frame.finalCleanups, 1);
    EXPECT_TRUE(g_boxes.empty());
}

// No stopping frame is set, so only the third failure can end Run. The close still runs in full,
// and Run returns 0 as it does for a normal end.
TEST_F(AppFrameworkTest, ThreeFailedFramesInARowCloseTheGame)
{
    TestFrame frame(lockPath);
    frame.renderResults = {kResultFail, kResultFail, kResultFail};
    ASSERT_EQ(frame.Create(), kResultOk);
    EXPECT_EQ(frame.Run(), 0);
    EXPECT_EQ(frame.renders, 3);
    EXPECT_EQ(frame.finalCleanups, 1);
    EXPECT_EQ(frame.deletes, 1);
    EXPECT_EQ(frame.GetDevice(), nullptr);
}

// A quarter of a second is exact in binary, so four frames add up to exactly 1.0 and the test can
// tell "more than" from "at least". The first text comes after five frames: 5 / 1.25 s = 4.00,
// seen by the sixth render.
TEST_F(AppFrameworkTest, FpsTextAppearsOnlyAfterMoreThanOneSecond)
{
    TestFrame frame(lockPath);
    frame.secondsPerFrame = 0.25;
    frame.stopAfterFrames = 10;
    ASSERT_EQ(frame.Create(), kResultOk);
    frame.Run();
    // Render sees the text of the frames before it: after four frames exactly 1.0 s
    // has passed, which is not yet more than a second.
    ASSERT_EQ(frame.fpsSeen.size(), 10u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(frame.fpsSeen[i], "") << "frame " << i;
    EXPECT_EQ(frame.fpsSeen[5], "FPS : 4.00");
    // It changes at most once a second.
    EXPECT_EQ(frame.fpsSeen[9], "FPS : 4.00");
}

// The run ends although nothing is drawn, because IsDone looks at the moves.
TEST_F(AppFrameworkTest, MinimizedFramesStillMoveButDoNotRender)
{
    TestFrame frame(lockPath);
    frame.stopAfterFrames = 3;
    ASSERT_EQ(frame.Create(), kResultOk);
    frame.SetMinimized(true);
    frame.Run();
    EXPECT_EQ(frame.frameMoves, 3);
    EXPECT_EQ(frame.renders, 0);
}

// Create restores the objects once. The loss is in place before Run, so the first poll of the loop
// finds it and the reset adds one invalidate and one restore.
TEST_F(AppFrameworkTest, LostDeviceIsResetAndItsObjectsRestored)
{
    TestFrame frame(lockPath);
    frame.stopAfterFrames = 4;
    ASSERT_EQ(frame.Create(), kResultOk);
    EXPECT_EQ(frame.restores, 1);
    frame.Device()->SimulateDeviceLost();
    frame.Run();
    EXPECT_EQ(frame.invalidates, 2); // once for the reset, once at shutdown
    EXPECT_EQ(frame.restores, 2);
    EXPECT_EQ(frame.finalCleanups, 1);
}

TEST_F(AppFrameworkTest, StillLostDeviceSkipsFramesUntilItCanBeReset)
{
    TestFrame frame(lockPath);
    frame.slowToReturn = true;
    frame.stopAfterFrames = 3;
    ASSERT_EQ(frame.Create(), kResultOk);
    auto* device = static_cast<SlowToReturnDevice*>(frame.GetDevice());
    ASSERT_NE(device, nullptr);
    // Set after Create, so that only polls made by Run use up the count. Both are file-level
    // values and must be set afresh by each test that reads them.
    g_pollsStillLost = 3;
    g_lostPolls = 0;
    device->SimulateDeviceLost();
    frame.Run();
    // Three polls find the device still lost: no frame runs, the game goes
    // inactive, and none counts as a failed frame (three of those would close
    // the game). The fourth resets it.
    EXPECT_EQ(g_lostPolls, 4);
    EXPECT_EQ(frame.deactivations, 3);
    // The skipped rounds do not count towards stopAfterFrames: four polls find the device lost,
    // and three full frames still run.
    EXPECT_EQ(frame.frameMoves, 3);
    EXPECT_EQ(frame.restores, 2);
    EXPECT_EQ(frame.finalCleanups, 1); // closed by IsDone, not by failed frames
    EXPECT_TRUE(g_boxes.empty());
}

// A lock held by another object in the same process is enough to play the first instance. It has
// to outlive the call to Create, and the refused start must leave no device behind.
TEST_F(AppFrameworkTest, SecondInstanceEndsSilently)
{
    InstanceLock first;
    ASSERT_EQ(first.Acquire(lockPath), InstanceLock::Result::Acquired);
    TestFrame frame(lockPath);
    EXPECT_EQ(frame.Create(), kResultFail);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(frame.GetDevice(), nullptr);
}

// The order is lock, colour depth, graphics object. A 24-bit desktop fails the depth check, so a
// case with the lock held and depth 24 shows a box if the two checks are swapped.
TEST_F(AppFrameworkTest, StartUpChecksRunInTheirOrder)
{
    // Each case fails two checks at once; only the earlier one may speak.
    const struct
    {
        const char* name;
        bool lockHeld;
        int depth;
        bool graphics;
        const char* box; // nullptr: no box at all
    } cases[] = {
        {"second instance before colour depth", true, 24, true, nullptr},
        {"second instance before graphics object", true, 32, false, nullptr},
        {"colour depth before graphics object", false, 24, false, "16- or 32-bit color mode"},
        {"graphics object alone", false, 32, false, "Could not initialize Direct3D"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_boxes.clear();
        // Lock and frame are both local to the loop body, so the next case starts with the lock
        // free.
        InstanceLock other;
        if (c.lockHeld)
        {
            ASSERT_EQ(other.Acquire(lockPath), InstanceLock::Result::Acquired);
        }
        TestFrame frame(lockPath);
        frame.desktopDepth = c.depth;
        frame.withGraphics = c.graphics;
        EXPECT_EQ(frame.Create(), kResultFail);
        EXPECT_EQ(frame.GetDevice(), nullptr);
        if (!c.box)
        {
            EXPECT_TRUE(g_boxes.empty());
            continue;
        }
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_NE(g_boxes[0].find(c.box), std::string::npos) << g_boxes[0];
    }
}

// Depths 15 and 24 lie next to or between the accepted ones, so a check for a minimum or a range
// would fail here.
TEST_F(AppFrameworkTest, DesktopDepthMustBe16Or32Bits)
{
    const struct
    {
        int depth;
        bool starts;
    } cases[] = {{8, false}, {15, false}, {16, true}, {24, false}, {32, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.depth);
        g_boxes.clear();
        TestFrame frame(lockPath);
        frame.desktopDepth = c.depth;
        EXPECT_EQ(frame.Create() == kResultOk, c.starts);
        if (c.starts)
        {
            EXPECT_TRUE(g_boxes.empty());
        }
        else
        {
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_NE(g_boxes[0].find("16- or 32-bit color mode"), std::string::npos);
        }
    }
}

// The card's description alone forces windowed mode. The wish for fullscreen is cleared as well,
// not just overruled, so startFullscreen reads false afterwards.
TEST_F(AppFrameworkTest, KnownBadCardStartsWindowedInAnyCase)
{
    TestFrame frame(lockPath);
    frame.adapter.description = "3dfx Voodoo3 3000";
    frame.startFullscreen = true;
    ASSERT_EQ(frame.Create(), kResultOk);
    EXPECT_TRUE(frame.windowed);
    EXPECT_FALSE(frame.startFullscreen);

    // The control: the default adapter with the same wish does go fullscreen. The first frame is
    // still alive and holds its lock, hence the other path.
    TestFrame good(lockPath + "2");
    good.startFullscreen = true;
    ASSERT_EQ(good.Create(), kResultOk);
    EXPECT_FALSE(good.windowed);
}

// Fullscreen needs version 0x90000 or later, that value included. An older layer does not stop the
// start; Create succeeds and only the mode differs.
TEST_F(AppFrameworkTest, OldGraphicsLayerKeepsTheGameWindowed)
{
    const struct
    {
        uint32_t version;
        bool fullscreen;
    } cases[] = {{0x80100, false}, {0x90000, true}, {0x90003, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        TestFrame frame(lockPath);
        frame.layerVersion = c.version;
        frame.startFullscreen = true;
        ASSERT_EQ(frame.Create(), kResultOk);
        EXPECT_EQ(frame.windowed, !c.fullscreen);
    }
}

// No frame is running here, so the first message closes the game at once: the final cleanup is
// counted before Run is called. The second call shows nothing but still hands its own code back to
// the caller.
TEST_F(AppFrameworkTest, OnlyTheFirstFatalMessageIsShownAndItClosesTheGame)
{
    TestFrame frame(lockPath);
    ASSERT_EQ(frame.Create(), kResultOk);
    EXPECT_EQ(frame.DisplayErrorMsg(AppError::kResetFailed, 1), kResultFail);
    EXPECT_EQ(frame.DisplayErrorMsg(kDeviceErrorOutOfVideoMemory, 1), kDeviceErrorOutOfVideoMemory);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "GAME|Could not reset the Direct3D device.\n\nThis game will now exit.");
    EXPECT_TRUE(frame.IsClosing());
    EXPECT_EQ(frame.finalCleanups, 1);
    EXPECT_EQ(frame.Run(), 0);
    // Every later close request finds nothing left to tear down.
    frame.MsgProc(nullptr, msg::kClose, 0, 0);
    EXPECT_EQ(frame.finalCleanups, 1);
}

// The message comes from inside Render, where the device is still in use. The close must wait
// until the frame returns, or the rest of Render would work on released objects.
TEST_F(AppFrameworkTest, FatalMessageDuringAFrameClosesOnlyOnceTheFrameIsOver)
{
    TestFrame frame(lockPath);
    frame.fatalOnFrame = 1;
    ASSERT_EQ(frame.Create(), kResultOk);
    EXPECT_EQ(frame.Run(), 0);
    EXPECT_TRUE(frame.objectsSurvivedFatal);
    EXPECT_EQ(frame.renders, 2); // no frame after the fatal one
    EXPECT_EQ(frame.finalCleanups, 1);
    EXPECT_EQ(g_boxes.size(), 1u);
}

// A null graphics object must make Create fail with exactly one box, with no second message on the
// way out.
TEST_F(AppFrameworkTest, MissingGraphicsShowsTheInitialisationMessage)
{
    TestFrame frame(lockPath);
    frame.withGraphics = false;
    EXPECT_EQ(frame.Create(), kResultFail);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Could not initialize Direct3D"), std::string::npos);
}

TEST_F(AppFrameworkTest, NullReferenceDeviceWarnsOnceAndStopsTheStart)
{
    // The warning is fatal like every other box: it closes the game there and
    // then, so the start must not go on to make a device from what it tore down.
    TestFrame frame(lockPath);
    frame.adapter.caps.primitiveMiscCaps |= PrimitiveMiscCap::kNullReference;
    EXPECT_TRUE(Failed(frame.Create()));
    ASSERT_EQ(g_boxes.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // box text begins.
    EXPECT_EQ(g_boxes[0].rfind("GAME|Warning: Nothing will be rendered.\nThe reference rendering device was "
                               "selected, but your\ncomputer only has a reduced-functionality reference "
                               "device\ninstalled.  \n\n\nThis game will now exit.",
                               0),
              0u);
    EXPECT_EQ(frame.GetDevice(), nullptr);
    EXPECT_EQ(frame.finalCleanups, 1);
    EXPECT_EQ(frame.Run(), 0);
}

// The texts are compared character by character, line breaks included. A code that is not known
// gets the general text instead of null.
TEST_F(AppFrameworkTest, ErrorTextsCoverTheFrameCodes)
{
    EXPECT_STREQ(AppErrorText(AppError::kNoCompatibleDevices),
                 "Could not find any compatible Direct3D\ndevices.");
    EXPECT_STREQ(AppErrorText(kResultOutOfMemory), "Not enough memory.");
    EXPECT_STREQ(AppErrorText(AppError::kFileNotFound), "Could not load required media.");
    EXPECT_STREQ(AppErrorText(kDeviceErrorDriverInternal),
                 "A serious problem occured inside the display driver.");
    EXPECT_STREQ(AppErrorText(0x12345), "Application Error");
}

// The dither capability decides whether the device counts as able to hold the interval. With vsync
// wanted in all three cases, fullscreen gives one interval with it and immediate without it; a
// window gets the default even when the capability is there.
TEST_F(AppFrameworkTest, VsyncIntervalOnlyForFullscreenDevicesThatCanHoldIt)
{
    const struct
    {
        bool dither;
        bool windowedMode;
        uint32_t expected;
    } cases[] = {
        {true, false, PresentInterval::kOne},
        {false, false, PresentInterval::kImmediate},
        {true, true, PresentInterval::kDefault},
    };
    for (const auto& c : cases)
    {
        // Packs both flags into one number for the failure message: the cases show as 2, 0 and 3.
        SCOPED_TRACE(c.dither * 2 + c.windowedMode);
        TestFrame frame(lockPath);
        if (!c.dither)
            frame.adapter.caps.rasterCaps &= ~RasterCap::kDither;
        else
            frame.adapter.caps.rasterCaps |= RasterCap::kDither;
        frame.startFullscreen = !c.windowedMode;
        frame.vsyncWanted = true;
        ASSERT_EQ(frame.Create(), kResultOk);
        EXPECT_EQ(frame.windowed, c.windowedMode);
        EXPECT_EQ(frame.presentParams.presentationInterval, c.expected);
    }
}

// Each change goes through one reset, which shows in restores: 1 after Create, 2 after the new
// size, 3 and 4 after the two toggles. The framework's flag and the device parameters must agree
// after each step.
TEST_F(AppFrameworkTest, ModeChangesResetTheDeviceToTheNewSize)
{
    TestFrame frame(lockPath);
    ASSERT_EQ(frame.Create(), kResultOk);
    ASSERT_EQ(frame.ChangeDisplayMode(800, 600), kResultOk);
    EXPECT_TRUE(frame.windowed);
    EXPECT_EQ(frame.presentParams.backBufferWidth, 800u);
    EXPECT_EQ(frame.presentParams.backBufferHeight, 600u);
    EXPECT_EQ(frame.restores, 2);

    ASSERT_EQ(frame.ToggleFullscreen(), kResultOk);
    EXPECT_FALSE(frame.windowed);
    EXPECT_FALSE(frame.presentParams.windowed);
    EXPECT_EQ(frame.presentParams.backBufferWidth, 800u); // the requested size is a null-adapter mode
    EXPECT_TRUE(frame.IsReady());

    ASSERT_EQ(frame.ToggleFullscreen(), kResultOk);
    EXPECT_TRUE(frame.windowed);
    EXPECT_TRUE(frame.presentParams.windowed);
    EXPECT_EQ(frame.restores, 4);
    EXPECT_TRUE(g_boxes.empty());
}

// Back buffer sizes are unsigned, so a width of -640 taken over as it is would become 4294966656.
// Sizes are therefore fitted to the adapter's modes while they are still signed.
TEST_F(AppFrameworkTest, SizesTheAdapterCannotShowAreFittedToAModeBeforeTheWindowIsMade)
{
    const struct
    {
        int width, height;
        uint32_t expectedWidth, expectedHeight;
    } cases[] = {
        {-640, 480, 640, 480},                            // nothing fits a negative width: the smallest mode
        {640, 99999999, 640, 480},                        // the largest mode within the width
        {99999999, 99999999, 0, 0},                       // the largest mode of all (asked below)
        {0, 0, 640, 480},           {700, 500, 700, 500}, // a window the adapter can show keeps its size
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TestFrame frame(lockPath);
        frame.SetScreenSize(c.width, c.height);
        ASSERT_EQ(frame.Create(), kResultOk);
        uint32_t width = c.expectedWidth, height = c.expectedHeight;
        // Zero in the table means the expected size is worked out here. Width and height are taken
        // separately, which gives a real mode only if the adapter's widest mode is also its
        // tallest.
        if (width == 0)
        {
            for (const DisplayMode& mode : frame.adapter.modes)
            {
                width = std::max(width, mode.width);
                height = std::max(height, mode.height);
            }
        }
        EXPECT_EQ(frame.presentParams.backBufferWidth, width);
        EXPECT_EQ(frame.presentParams.backBufferHeight, height);
        EXPECT_TRUE(g_boxes.empty());
    }
    // The same fitting applies to a change while running: nothing fits a width of -1, so the
    // smallest mode is used and the height of 100000 does not matter.
    TestFrame frame(lockPath);
    ASSERT_EQ(frame.Create(), kResultOk);
    ASSERT_EQ(frame.ChangeDisplayMode(-1, 100000), kResultOk);
    EXPECT_EQ(frame.presentParams.backBufferWidth, 640u);
    EXPECT_EQ(frame.presentParams.backBufferHeight, 480u);
}

// The exception leaves RestoreDeviceObjects, when the device already exists, and must not get past
// Create. It is turned into a plain failure with one box and one teardown; on a layer older than
// 0x90000 that box is the upgrade notice instead of the usual exit message.
TEST_F(AppFrameworkTest, AnythingThrownDuringCreateEndsInOneCleanClose)
{
    const struct
    {
        const char* name;
        uint32_t layerVersion;
        const char* boxTitle;
        const char* boxStart;
    } cases[] = {
        {"current graphics layer", 0x90003, "", ""},
        {"old graphics layer", 0x80001, "DirectX Upgrade", "\nTo play this game, you need DirectX 9.0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_boxes.clear();
        TestFrame frame(lockPath);
        frame.layerVersion = c.layerVersion;
        frame.throwOnRestore = true;
        EXPECT_EQ(frame.Create(), kResultFail);
        EXPECT_FALSE(frame.IsReady());
        EXPECT_EQ(frame.Device(), nullptr);
        EXPECT_EQ(frame.deletes, 1) << "the objects made before the failure are deleted";
        ASSERT_EQ(g_boxes.size(), 1u);
        if (*c.boxTitle)
        {
            EXPECT_EQ(g_boxes[0].rfind(std::string(c.boxTitle) + "|" + c.boxStart, 0), 0u) << g_boxes[0];
        }
        else
        {
            EXPECT_NE(g_boxes[0].find("This game will now exit."), std::string::npos) << g_boxes[0];
        }
    }
}

// The messages carry no position: both parameters are zero, and the framework asks
// CursorClientPosition instead. Changing mouseX is therefore enough to move the cursor.
TEST_F(AppFrameworkTest, MouseMovesPlaceTheDeviceCursor)
{
    TestFrame frame(lockPath);
    frame.mouseX = 40;
    frame.mouseY = 30;
    frame.MsgProc(nullptr, msg::kMouseMove, 0, 0); // before the device exists: nothing to move
    ASSERT_EQ(frame.Create(), kResultOk);
    frame.MsgProc(nullptr, msg::kMouseMove, 0, 0);
    EXPECT_EQ(frame.Device()->GetCursor().x, 40);
    EXPECT_EQ(frame.Device()->GetCursor().y, 30);
    frame.mouseX = 600;
    frame.MsgProc(nullptr, msg::kMouseMove, 0, 0);
    EXPECT_EQ(frame.Device()->GetCursor().x, 600);
}

// The wish changes after Create, so Run has to notice it. Two frames run but only one more restore
// is counted, so the reset happens once and not on each frame. Without the dither capability the
// change is ignored.
TEST_F(AppFrameworkTest, VsyncChangeResetsOnlyADeviceThatCanHoldIt)
{
    for (const bool dither : {true, false})
    {
        SCOPED_TRACE(dither);
        TestFrame frame(lockPath);
        if (dither)
            frame.adapter.caps.rasterCaps |= RasterCap::kDither;
        else
            frame.adapter.caps.rasterCaps &= ~RasterCap::kDither;
        frame.stopAfterFrames = 2;
        ASSERT_EQ(frame.Create(), kResultOk);
        frame.vsyncWanted = true;
        frame.Run();
        EXPECT_EQ(frame.restores, dither ? 2 : 1);
    }
}

// Coming back from minimized makes the game active even without a focus message.
TEST_F(AppFrameworkTest, SizeAndFocusMessagesFollowTheWindow)
{
    TestFrame frame(lockPath);
    frame.stopAfterFrames = 2;
    ASSERT_EQ(frame.Create(), kResultOk);
    frame.MsgProc(nullptr, msg::kSetFocus, 0, 0);
    EXPECT_TRUE(frame.IsActive());
    frame.MsgProc(nullptr, msg::kKillFocus, 0, 0);
    EXPECT_FALSE(frame.IsActive());

    frame.MsgProc(nullptr, msg::kSize, msg::kSizeMinimized, 0);
    EXPECT_TRUE(frame.IsMinimized());
    EXPECT_FALSE(frame.IsActive());
    frame.MsgProc(nullptr, msg::kSize, msg::kSizeRestored, 0);
    EXPECT_FALSE(frame.IsMinimized());
    EXPECT_TRUE(frame.IsActive());

    // Maximizing counts as coming back; the restore that follows it changes nothing.
    frame.MsgProc(nullptr, msg::kSize, msg::kSizeMinimized, 0);
    frame.MsgProc(nullptr, msg::kSize, msg::kSizeMaximized, 0);
    EXPECT_FALSE(frame.IsMinimized());
    EXPECT_TRUE(frame.IsActive());
    // The window is no longer minimized at this point, so the restore that follows must not undo
    // the loss of focus.
    frame.MsgProc(nullptr, msg::kKillFocus, 0, 0);
    frame.MsgProc(nullptr, msg::kSize, msg::kSizeRestored, 0);
    EXPECT_FALSE(frame.IsActive());

    // A minimized window still moves its frames but draws none.
    frame.MsgProc(nullptr, msg::kSize, msg::kSizeMinimized, 0);
    frame.Run();
    EXPECT_EQ(frame.frameMoves, 2);
    EXPECT_EQ(frame.renders, 0);
}

// MsgProc answers 1 when it has dealt with a message itself and 0 when the default handling may go
// on. The cursor message is taken over only inside the client area and only while showCursor is
// set.
TEST_F(AppFrameworkTest, CursorButtonAndMenuMessages)
{
    TestFrame frame(lockPath);
    ASSERT_EQ(frame.Create(), kResultOk);
    // The first half holds the place the pointer hit and the second the mouse message that caused
    // it, as the system packs them.
    const LParam inClient = static_cast<LParam>(msg::MakeParam(msg::kHitClient, msg::kMouseMove));
    const LParam onCaption = static_cast<LParam>(msg::MakeParam(2, msg::kMouseMove));
    frame.showCursor = true;
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kSetCursor, 0, inClient), 1);
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kSetCursor, 0, onCaption), 0);
    frame.showCursor = false;
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kSetCursor, 0, inClient), 0);

    EXPECT_EQ(frame.MsgProc(nullptr, msg::kLButtonDown, 0, 0), 0);
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kLButtonUp, 0, 0), 0);
    EXPECT_EQ(frame.leftDowns, 1);
    EXPECT_EQ(frame.leftUps, 1);
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kActivateApp, 1, 0), 0);

    // Any other menu command leaves the game running; the exit command closes it.
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kCommand, AppFramework::kCommandExit + 1, 0), 0);
    EXPECT_EQ(frame.finalCleanups, 0);
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kCommand, AppFramework::kCommandExit, 0), 0);
    EXPECT_EQ(frame.finalCleanups, 1);
    EXPECT_EQ(frame.GetDevice(), nullptr);
    EXPECT_EQ(frame.Run(), 0);
    EXPECT_TRUE(g_boxes.empty());
}

// Only the flag is changed, without a reset, because these answers depend on nothing else here. In
// fullscreen the menu key is swallowed while minimizing still passes, and every point counts as
// client area, so there is no border or caption to grab.
TEST_F(AppFrameworkTest, SystemCommandsAreSwallowedOnlyInFullscreen)
{
    TestFrame frame(lockPath);
    ASSERT_EQ(frame.Create(), kResultOk);
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kSysCommand, msg::kSysKeyMenu, 0), 0);
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kNcHitTest, 0, 0), 0);
    frame.windowed = false;
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kSysCommand, msg::kSysKeyMenu, 0), 1);
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kSysCommand, msg::kSysMinimize, 0), 0);
    EXPECT_EQ(frame.MsgProc(nullptr, msg::kNcHitTest, 0, 0), static_cast<intptr_t>(msg::kHitClient));
}

} // namespace
