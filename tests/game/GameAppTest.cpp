/*
 * Runs the whole application without a window and checks its start, state changes, window
 * messages, files and shutdown. A test makes a TestGameApp on a lock file in its own folder, calls
 * Create, and then steps single frames; messages go straight to MsgProc. A queued state becomes
 * current in one frame and may have its effect only in a later one, so the number of Frame calls
 * is part of what is tested. The clean-up, image scan and screenshot number tests call GameApp's
 * own functions on prepared folders and need no running application.
 */
#include "game/GameApp.h"
#include "GameAppFixture.h"
#include "app/Geometry.h"
#include "app/Material.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/VirtualKeys.h"
#include "support/TempFolder.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/NullDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

using GameAppTest = GameAppFixture;

// Each message takes effect inside MsgProc, so the checks need no frame in between.
TEST_F(GameAppTest, LosingFocusMutesAndRegainingItUnmutes)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    ASSERT_NE(app.GetSoundManager(), nullptr);
    app.MsgProc(nullptr, msg::kKillFocus, 0, 0);
    EXPECT_TRUE(app.GetSoundManager()->IsMuted());
    app.MsgProc(nullptr, msg::kSetFocus, 0, 0);
    EXPECT_FALSE(app.GetSoundManager()->IsMuted());
    // The close message does the whole clean-up before it returns, which is why the sound manager
    // is already gone on the next line.
    app.MsgProc(nullptr, msg::kClose, 0, 0);
    EXPECT_EQ(app.GetSoundManager(), nullptr);
    // Focus messages that arrive after the shutdown find nothing to touch.
    app.MsgProc(nullptr, msg::kSetFocus, 0, 0);
}

// Quit is pushed before the first frame but waits behind the menus, which come first. It becomes
// current in the second frame and ends the loop in the third, because the second frame sets the
// gamma ramp only after its chance to act on the state has passed.
TEST_F(GameAppTest, StatesAreActedOnOnlyOnceTheGammaRampIsSet)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    app.GetStateQueue()->Push(AppStateQueue::kStateQuit, 0.0f);

    ASSERT_EQ(app.Frame(), kResultOk); // menus become current; first frame drawn
    EXPECT_EQ(app.GetStateQueue()->currentState, AppStateQueue::kStateMenus);
    ASSERT_EQ(app.Frame(), kResultOk); // quit becomes current; the ramp is set after it
    EXPECT_EQ(app.GetStateQueue()->currentState, AppStateQueue::kStateQuit);
    EXPECT_FALSE(app.Done());
    ASSERT_EQ(app.Frame(), kResultOk);
    EXPECT_TRUE(app.Done());
}

// Starting and leaving a game each pass through a state that lasts one frame, and the test steps
// through them one at a time. The same menu request takes different ways: out of a running game it
// goes through the leaving state, and from the menus through the entering state.
TEST_F(GameAppTest, StateMachineWalksThroughGameAndBackToTheMenus)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    AppStateQueue& queue = *app.GetStateQueue();
    app.Frame();
    // The real screens, the logo among them, push transitions of their own, which would mix with
    // the ones pushed below. The front end exists only after the first frame, hence the order.
    app.QuietMenus();
    app.Frame();
    ASSERT_EQ(queue.currentState, AppStateQueue::kStateMenus);

    // Each step: what is pushed, then the states seen on the following frames.
    queue.Push(AppStateQueue::kStateStartGame, 0.0f);
    app.Frame();
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateStartGame);
    app.Frame();
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateGame);
    // A third frame shows that the game state stays, unlike the starting state before it.
    app.Frame();
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateGame);

    queue.RequestMenu(4, 0.0f);
    app.Frame();
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateLeaveGame);
    // The requested screen travels with the leaving state as its parameter.
    EXPECT_EQ(queue.currentParameter, 4);
    app.Frame();
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateMenus);

    queue.RequestMenu(2, 0.0f);
    app.Frame();
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateEnterMenus);
    app.Frame();
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateMenus);
    EXPECT_FALSE(app.Done());
}

// Two ordinary frames do not start the load; the request for screen 0 does, in the very next
// frame. The load also stamps the settings with the data version and writes them to disk at once,
// without waiting for the shutdown.
TEST_F(GameAppTest, FirstMenuRequestForScreenZeroRunsTheInitialLoadOnce)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    app.Frame();
    app.Frame();
    EXPECT_FALSE(app.InitialLoadDone());
    app.GetStateQueue()->RequestMenu(0, 0.0f);
    app.Frame();
    EXPECT_TRUE(app.InitialLoadDone());
    EXPECT_FLOAT_EQ(app.GetSettings()->GetFloat(FloatSetting::Version), GameApp::kDataVersion);
    std::ifstream saved(folder / "config.dat");
    ASSERT_TRUE(saved.good());
    // Reads the whole file into one string. The extra parentheses around the first iterator keep
    // the line from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("VERSION"), std::string::npos);
}

// Uses the real loop in place of single frames. Run returns only after its final clean-up, so the
// file has to be checked on disk, the settings object being gone by then.
TEST_F(GameAppTest, QuitStateEndsTheLoopAndSavesTheSettings)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    app.GetStateQueue()->Push(AppStateQueue::kStateQuit, 0.0f);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(fs::exists(folder / "config.dat"));
    EXPECT_EQ(app.GetSettings(), nullptr); // gone with the final clean-up
}

TEST_F(GameAppTest, SystemKeysAreSwallowed)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    // Bit 29 of the message's LParam says that Alt is held, so this is Alt+F4. A result of 0 marks
    // the message as handled.
    EXPECT_EQ(app.MsgProc(nullptr, msg::kSysKeyDown, key::FunctionKey(4), 1 << 29), 0);
    EXPECT_EQ(app.MsgProc(nullptr, msg::kSysKeyUp, key::kAlt, 0), 0);
    // A frame is run before the checks so that a close set off by the keys would have had time to
    // show.
    app.Frame();
    EXPECT_NE(app.GetDevice(), nullptr);
    EXPECT_FALSE(app.Done());
}

// By the end of Create the size switches in the settings have been matched with the adapter's
// list: 1 for a size it offers, 0 for one it lacks.
TEST_F(GameAppTest, DisplaySizesTheAdapterLacksAreSwitchedOff)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    // The null adapter offers 640x480, 800x600, 1024x768 and 1280x1024.
    const Settings& settings = *app.GetSettings();
    EXPECT_EQ(settings.GetInt(IntSetting::Mode800x600), 1);
    EXPECT_EQ(settings.GetInt(IntSetting::Mode1024x768), 1);
    EXPECT_EQ(settings.GetInt(IntSetting::Mode1280x1024), 1);
    EXPECT_EQ(settings.GetInt(IntSetting::Mode1152x864), 0);
    EXPECT_EQ(settings.GetInt(IntSetting::Mode1600x1200), 0);
    EXPECT_EQ(settings.GetInt(IntSetting::Mode1920x1200), 0);
}

// The states are read back from the device before any frame is drawn, so they are what Create left
// there.
TEST_F(GameAppTest, DeviceStartsWithTheDefaultStatesAndFpsLabel)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    GraphicsDevice& device = *app.GetDevice();
    uint32_t value = 0;
    device.GetRenderState(RenderState::CullMode, value);
    EXPECT_EQ(value, static_cast<uint32_t>(Cull::CounterClockwise));
    device.GetRenderState(RenderState::DestBlend, value);
    EXPECT_EQ(value, static_cast<uint32_t>(Blend::Zero));
    // In Direct3D's model a disabled colour operation ends the chain of texture stages, so nothing
    // from stage 1 on takes part in the blending by default.
    device.GetTextureStageState(1, TextureStageState::ColorOp, value);
    EXPECT_EQ(value, static_cast<uint32_t>(TextureOp::Disable));
    // The filter comes from the settings and is set on later stages too, here checked on stage 2.
    device.GetTextureStageState(2, TextureStageState::MipFilter, value);
    EXPECT_EQ(value, static_cast<uint32_t>(app.GetSettings()->GetInt(IntSetting::MipFilter)));
    EXPECT_EQ(app.FpsLabel(), "FPS : 0");
}

// A DDS counts as a cache when a picture of the same name lies beside it, whatever the case of
// either extension: wall.JPG gives away wall.dds. The endings _colorkey and _merged are enough by
// themselves, as rock_merged.DDS has no source here. ABDDS and XDDS have no dot before the
// letters, and notes.dds.txt ends in another extension, so they stay.
TEST_F(GameAppTest, OnlyCachesTheProgramWroteGoShippedDdsPicturesStay)
{
    // Caches: a DDS beside its source picture, and the colour-key and merged caches.
    for (const char* name : {"TEXTURE.png", "wall.JPG", "MENUS/deep/button.tga", "sky.jpeg", "floor.bmp"})
        Touch(name);
    const char* caches[] = {
        "TEXTURE.DDS",          "wall.dds",        "MENUS/deep/button.DDS", "sky.DDS", "floor.DDS",
        "TEXTURE_colorkey.DDS", "rock_merged.DDS", "MENUS/x_COLORKEY.dds"};
    // Shipped: DDS pictures with no source beside them, cube maps of any name, other files.
    const char* shipped[] = {"Skybox.DDS", "envmap.dds", "Water_EnvMap.DDS", "MENUS/ENVMAP.DDS", "ABDDS",
                             "XDDS",       "keep.png",   "TEXTURE.png",      "notes.dds.txt"};
    for (const char* name : caches)
        Touch(name);
    for (const char* name : shipped)
        Touch(name);
    GameApp::DeleteCachedTextures(folder.string());
    // The file's name is added to the failure message, since one loop covers all of them.
    for (const char* name : caches)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const char* name : shipped)
        EXPECT_TRUE(fs::exists(folder / name)) << name;
}

// The picture beside it makes precious.DDS look like a cache, so being a link is the one thing
// that keeps it. Both ends are checked, the target and the link itself.
TEST_F(GameAppTest, CacheCleanUpNeverRemovesALinkedFile)
{
    const TempFolder elsewhere;
    // For a path that ends in a separator, parent_path() drops just that separator and leaves the
    // folder itself.
    const fs::path outside = fs::path(elsewhere.Path()).parent_path();
    std::ofstream(outside / "precious.DDS") << "x";
    Touch("precious.png");
    fs::create_symlink(outside / "precious.DDS", folder / "precious.DDS");
    GameApp::DeleteCachedTextures(folder.string());
    EXPECT_TRUE(fs::exists(outside / "precious.DDS"));
    EXPECT_TRUE(fs::is_symlink(folder / "precious.DDS"));
}

TEST_F(GameAppTest, CacheCleanUpNeverFollowsALinkOutOfTheProgramFolder)
{
    const TempFolder elsewhere;
    const fs::path outside = fs::path(elsewhere.Path()).parent_path();
    std::ofstream(outside / "precious.dds") << "x";
    fs::create_directory_symlink(outside, folder / "linked");
    GameApp::DeleteCachedTextures(folder.string());
    EXPECT_TRUE(fs::exists(outside / "precious.dds"));
}

// The old caches are deleted while the application object is constructed, so Create is not needed.
// A version of 1.2 counts as different from 1.21, and a missing settings file counts as no match.
TEST_F(GameAppTest, CachedTexturesSurviveStartWhenTheDataVersionMatches)
{
    const struct
    {
        const char* config;
        bool survives;
    } cases[] = {{"VERSION:1.21\n", true}, {"VERSION:1.2\n", false}, {nullptr, false}};
    Touch("STONE.png"); // the source the cache was made from
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.config ? c.config : "no settings file");
        // Removes the settings of the case before, so that the last case really starts without a
        // file.
        fs::remove(folder / "config.dat");
        if (c.config)
            Touch("config.dat", c.config);
        // Made again for each case, because the pass before may have deleted it.
        Touch("STONE.DDS");
        TestGameApp app(LockPath());
        EXPECT_EQ(fs::exists(folder / "STONE.DDS"), c.survives);
    }
}

// Extensions match in any case and subfolders are searched, but .jpeg is not taken, nor is a file
// merely called PNG.
TEST_F(GameAppTest, ImageScanFindsPngAndJpgBelowTheFolder)
{
    Touch("a.png");
    Touch("B.JPG");
    Touch("c.jpeg");
    Touch("PNG");
    Touch("sub/d.Png");
    std::vector<std::string> list;
    GameApp::CollectImageFiles(folder.string(), list);
    // A directory is read in no fixed order, so the list is sorted before the comparison. Sorting
    // goes by byte value, which puts the capital B before the small a.
    std::sort(list.begin(), list.end());
    const std::string base = folder.string() + "/";
    EXPECT_EQ(list, (std::vector<std::string>{base + "B.JPG", base + "a.png", base + "sub/d.Png"}));
}

TEST_F(GameAppTest, PrintScreenSavesNumberedBitmapsOfTheFrontBuffer)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    // Before the first frame there is nothing to save.
    app.MsgProc(nullptr, msg::kKeyDown, key::kPrintScreen, 1);
    EXPECT_FALSE(fs::exists(folder / "SCREENSHOTS" / "0.bmp"));

    app.Frame();
    // In a key message's LParam, bit 30 says the key was already down and bit 31 that it is being
    // released. The held key's repeat and its release must not ask for further pictures.
    const LParam repeat = LParam(1) << 30;
    const LParam release = repeat | (LParam(1) << 31);
    app.MsgProc(nullptr, msg::kKeyDown, key::kPrintScreen, 1);
    app.MsgProc(nullptr, msg::kKeyDown, key::kPrintScreen, 1 | repeat);
    app.MsgProc(nullptr, msg::kKeyUp, key::kPrintScreen, 1 | release);
    // The picture is of the next frame: its Present keeps a copy, the frame after saves it.
    const fs::path first = folder / "SCREENSHOTS" / "0.bmp";
    app.Frame();
    app.Frame();
    ASSERT_TRUE(fs::exists(first));
    EXPECT_FALSE(fs::exists(folder / "SCREENSHOTS" / "1.bmp")); // one picture per press
    EXPECT_FALSE(fs::exists(folder / "SCREENSHOTS" / "0.bmp.tmp"));
    // This press has bit 30 clear, so it counts as a new one and gets the next number.
    app.MsgProc(nullptr, msg::kKeyDown, key::kPrintScreen, 1);
    app.Frame();
    app.Frame();
    EXPECT_TRUE(fs::exists(folder / "SCREENSHOTS" / "1.bmp"));

    std::ifstream in(first, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 24-bit bitmap starts with a 14-byte file header and a 40-byte information header, 54 bytes
    // in all. The check stops the test before the reads below could run past a shorter file.
    ASSERT_GE(bytes.size(), 54u);
    auto le32 = [&](size_t at)
    {
        // Each char goes through uint8_t first: where char is signed, a byte of 0x80 would
        // otherwise widen to 0xFFFFFF80 and spoil the higher bytes.
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    SurfaceDesc backBuffer;
    app.GetDevice()->GetBackBufferDesc(backBuffer);
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16, while a width of 800 needs 2400 and gets no padding.
    const uint32_t rowBytes = (backBuffer.width * 3 + 3) & ~3u;
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // Offset 2 holds the file's size, and offsets 18 and 22 hold the width and height.
    EXPECT_EQ(le32(2), bytes.size());
    EXPECT_EQ(le32(18), backBuffer.width);
    EXPECT_EQ(le32(22), backBuffer.height);
    EXPECT_EQ(bytes.size(), 54u + rowBytes * backBuffer.height);
}

// Gaps are filled first: with 0 and 2 present the answer is 1, and once 1 exists it is 3. The
// upper-case 2.BMP counts as taken, and notes.txt is passed over.
TEST_F(GameAppTest, ScreenshotNumberIsTheSmallestFreeOne)
{
    const std::string shots = folder.string() + "/SCREENSHOTS\\";
    fs::create_directories(folder / "SCREENSHOTS");
    // The function adds its own backslash whatever the folder ends with, so the result has two in
    // a row here.
    EXPECT_EQ(GameApp::FindNextScreenshotNumber(shots), shots + "\\0.bmp");
    Touch("SCREENSHOTS/0.bmp");
    Touch("SCREENSHOTS/2.BMP");
    EXPECT_EQ(GameApp::FindNextScreenshotNumber(shots), shots + "\\1.bmp");
    Touch("SCREENSHOTS/1.bmp");
    Touch("SCREENSHOTS/notes.txt");
    EXPECT_EQ(GameApp::FindNextScreenshotNumber(shots), shots + "\\3.bmp");
}

// The log and the resource tags together prove the order: first a reset, then a new texture of the
// target's size under a tag that was not there before.
TEST_F(GameAppTest, DeviceResetReleasesAndRemakesTheCachedRenderTargets)
{
    TestAppOptions options;
    options.recording = true;
    TestGameApp app(LockPath(), options);
    ASSERT_EQ(app.Create(), kResultOk);
    app.Frame();
    RecordingDevice& device = *app.Recorder();
    // A screen's render target: an empty material of its own with a target made on it.
    auto* target = FromId<Material>(app.GetRefManager()->AddTexture(&device, "", "", true, false));
    target->CreateRenderTarget(&device, 64, 0);
    const std::string before = device.ResourceTag(target->GetRenderTargetTexture());
    ASSERT_NE(before, "null");

    device.SimulateDeviceLost();
    // Cleared so that the first reset found below belongs to this recovery and not to the start.
    device.ClearLog();
    app.Frame(); // the present finds the device lost
    ASSERT_EQ(app.Frame(), kResultOk);
    const std::vector<std::string>& log = device.GetLog();
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for a prefix.
    const auto reset = std::find_if(log.begin(), log.end(),
                                    [](const std::string& line) { return line.rfind("Reset ", 0) == 0; });
    ASSERT_NE(reset, log.end());
    // Made again after the reset, as a new resource: the old one went before it.
    const std::string after = device.ResourceTag(target->GetRenderTargetTexture());
    EXPECT_NE(after, "null");
    EXPECT_NE(after, before);
    // The search starts at the reset, so a texture made before it would not count.
    const auto remade = std::find_if(reset, log.end(),
                                     [&](const std::string& line) {
                                         return line.rfind("CreateTexture 64x64", 0) == 0 &&
                                                line.find(after) != std::string::npos;
                                     });
    EXPECT_NE(remade, log.end());
}

// Releasing a texture leaves it in the cache; the purge happens in the frame that makes the
// leaving state current. Of two materials added alike, only the released one is gone after that
// frame.
TEST_F(GameAppTest, LeavingAGameDrawsItsProgressAndPurgesWhatNobodyHolds)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    app.Frame();
    app.Frame();
    RefManager& cache = *app.GetRefManager();
    const ResourceId dropped = cache.AddTexture(app.GetDevice(), "", "", true, false);
    const ResourceId held = cache.AddTexture(app.GetDevice(), "", "", true, false);
    cache.ReleaseTexture(dropped);

    AppStateQueue& queue = *app.GetStateQueue();
    queue.Push(AppStateQueue::kStateStartGame, 0.0f);
    app.Frame();
    app.Frame();
    ASSERT_EQ(queue.currentState, AppStateQueue::kStateGame);
    EXPECT_NE(cache.Materials().FindId(dropped), nullptr); // nothing is purged while the game runs
    // Drops the frames drawn while the game was starting, so the list holds just those of leaving.
    app.loadingFrames.clear();
    queue.RequestMenu(4, 0.0f);
    app.Frame();
    ASSERT_EQ(queue.currentState, AppStateQueue::kStateLeaveGame);

    std::vector<float> progress;
    for (const LoadingFrame& frame : app.loadingFrames)
        progress.push_back(frame.progress);
    // Whole numbers are exact as floats, so the progress values can be compared without a
    // tolerance.
    EXPECT_EQ(progress, (std::vector<float>{10.0f, 30.0f, 50.0f, 80.0f}));
    EXPECT_EQ(cache.Materials().FindId(dropped), nullptr);
    EXPECT_NE(cache.Materials().FindId(held), nullptr);
}

TEST_F(GameAppTest, GammaRampIsSetOnTheSecondFrameAndOnReturningToTheGame)
{
    // Written before the application is made, because the settings are read at its start.
    Touch("config.dat", "GAMMARAMP:90\nFULLSCREEN:0\n");
    TestAppOptions options;
    options.recording = true;
    TestGameApp app(LockPath(), options);
    ASSERT_EQ(app.Create(), kResultOk);
    GammaRamp expected;
    BuildGammaRamp(expected, 241);
    // One log line stands for the whole ramp, with entry 128 of each colour to tell it from other
    // ramps.
    const std::string line = "SetGammaRamp " + std::to_string(GammaFlag::kNoCalibration) + " " +
                             std::to_string(expected.red[128]) + " " + std::to_string(expected.green[128]) +
                             " " + std::to_string(expected.blue[128]);
    auto count = [&]
    {
        const auto& log = app.Recorder()->GetLog();
        return std::count(log.begin(), log.end(), line);
    };
    app.Frame();
    EXPECT_EQ(count(), 0);
    app.Frame();
    EXPECT_EQ(count(), 1);
    // No frame follows the two messages, so the second setting of the ramp comes from regaining
    // the focus itself.
    app.MsgProc(nullptr, msg::kKillFocus, 0, 0);
    app.MsgProc(nullptr, msg::kSetFocus, 0, 0);
    EXPECT_EQ(count(), 2);
}

// The captured messages fix the order: device objects, then the client, the FPS label and the
// resource cache. The text is compared whole, so an added, missing or moved message fails the
// test.
TEST_F(GameAppTest, ShutdownDeletesTheCacheWithTheDeviceObjectsAndTheFontLast)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    app.Frame();
    EXPECT_NE(app.GetRefManager(), nullptr);
    EXPECT_NE(app.GetFont(), nullptr);
    EXPECT_NE(app.GetLoadingScreen(), nullptr);
    // Capture starts right before the close, which keeps messages from the start and the first
    // frame out of the comparison.
    testing::internal::CaptureStderr();
    app.MsgProc(nullptr, msg::kClose, 0, 0);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Delete Device Objects\nDone Deleting Client\nDelete FPS Text\nDelete Ref Manager\nDone Deleting "
        "Ref Manager\n");
    EXPECT_EQ(app.GetRefManager(), nullptr);
    EXPECT_EQ(app.GetFpsLabel(), nullptr);
    EXPECT_EQ(app.GetLoadingScreen(), nullptr);
    EXPECT_EQ(app.GetFont(), nullptr);
    EXPECT_EQ(app.GetSettings(), nullptr);
}

// Takes the device and its objects down and builds them again in the middle of a run. Pointers
// that are not null would prove little by themselves, so the test goes on to draw a frame, run the
// initial load on the new objects and shut down a second time.
TEST_F(GameAppTest, DeviceMadeAnewGetsANewCacheFontAndLabel)
{
    TestGameApp app(LockPath());
    ASSERT_EQ(app.Create(), kResultOk);
    app.Frame();
    ASSERT_EQ(app.Recreate(), kResultOk);
    ASSERT_NE(app.GetRefManager(), nullptr);
    ASSERT_NE(app.GetFpsLabel(), nullptr);
    ASSERT_NE(app.GetLoadingScreen(), nullptr);
    EXPECT_EQ(app.Frame(), kResultOk);
    app.GetStateQueue()->RequestMenu(0, 0.0f);
    app.Frame();
    app.Frame();
    EXPECT_TRUE(app.InitialLoadDone());
    app.MsgProc(nullptr, msg::kClose, 0, 0);
    EXPECT_EQ(app.GetRefManager(), nullptr);
}

} // namespace
