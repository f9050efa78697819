#pragma once

// The game application on a null (or recording) graphics object and without a window, in a program folder
// of its own, for the GameApp tests.

#include "frontend/MenuScreen.h"
#include "game/GameApp.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tests/support/NullDevice.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/RecordingGameUi.h"
#include "tests/support/TempFolder.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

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

// One progress frame the loading screen drew of its own.
struct LoadingFrame
{
    float progress;
    std::string text;
    bool tipRotation;
};

class RecordingLoadingScreen : public LoadingProgress
{
  public:
    explicit RecordingLoadingScreen(std::vector<LoadingFrame>& frames) : frames(frames) {}
    void Render(GraphicsDevice* device, bool ownFrame) override
    {
        if (ownFrame)
            frames.push_back({progress, text, tipRotation});
        LoadingProgress::Render(device, ownFrame);
    }

  private:
    std::vector<LoadingFrame>& frames;
};

struct TestAppOptions
{
    bool recording = false;
    NullAdapterConfig adapter;
};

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
    std::unique_ptr<LoadingProgress> CreateLoadingScreen() override
    {
        return std::make_unique<RecordingLoadingScreen>(loadingFrames);
    }
    std::unique_ptr<GameUiServices> CreateGameUi() override { return std::make_unique<RecordingGameUi>(); }

  private:
    std::string lockFile;
    TestAppOptions options;
};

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
