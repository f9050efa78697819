#pragma once

// The menus' backdrop over a running game of the sample content, in a program folder the suite keeps: the
// client (with the recording interface and the fake sound library) and the backdrop borrowing from it, on the
// device the test gives. The unit tests draw on the recording device, and may put a scene of their own in
// place of the sample "TOWN/splash.scn" before the backdrop loads it; the next test finds the sample again.

#include "app/Settings.h"
#include "app/SoundManager.h"
#include "frontend/FrontEndBackdrop.h"
#include "tests/support/DeviceLog.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/RecordingGameUi.h"
#include "tests/support/SampleLevel.h"
#include "tests/support/TempFolder.h"
#include "tools/content/Modules.h"
#include "tools/formats/FileOutput.h"
#include "tools/formats/SceneFile.h"
#include "world/client/Client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// What the backdrop and the running game it borrows from load of the sample content.
inline TempFolder* NewBackdropContentFolder()
{
    std::vector<content::ContentModule> modules = LevelContentModules();
    modules.insert(modules.end(), {content::BuildMonsterContent, content::BuildHeroContent,
                                   content::BuildTemplateContent, content::BuildBackdropContent});
    return NewContentFolder(modules);
}

// The game's services, the client and the backdrop on one device, at the screen size of the menus.
struct BackdropWorld
{
    BackdropWorld(const std::string& folder, GraphicsDevice* device) : sample(folder, device)
    {
        sample.settings.SetInt(IntSetting::ScreenWidth, 1024);
        sample.settings.SetInt(IntSetting::ScreenHeight, 768);
        music = std::make_unique<SoundManager>(sample.settings, folder);
        client = std::make_unique<Client>(device, &sample.cache, &sample.settings, nullptr, nullptr,
                                          music.get(), ui);
        client->Init(device);
    }
    ~BackdropWorld()
    {
        backdrop.reset();
        client.reset();
    }
    BackdropWorld(const BackdropWorld&) = delete;
    BackdropWorld& operator=(const BackdropWorld&) = delete;

    // The backdrop made and entered as the initial load does it.
    FrontEndBackdrop& Enter(GraphicsDevice* device)
    {
        backdrop = std::make_unique<FrontEndBackdrop>(device, &sample.cache, &sample.settings, music.get(),
                                                      client.get());
        backdrop->Enter(device);
        return *backdrop;
    }

    SampleLevelServices sample;
    std::unique_ptr<SoundManager> music;
    RecordingGameUi ui;
    std::unique_ptr<Client> client;
    std::unique_ptr<FrontEndBackdrop> backdrop;
};

class BackdropTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        folder = NewBackdropContentFolder();
        ASSERT_NE(folder, nullptr);
        std::ifstream in(folder->Path() + "TOWN/splash.scn", std::ios::binary);
        sampleScene = new std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
        delete sampleScene;
        sampleScene = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(WriteSceneBytes(*sampleScene));
        world = std::make_unique<BackdropWorld>(folder->Path(), device);
    }
    void TearDown() override
    {
        world.reset();
        device->Release();
    }

    static bool WriteSceneBytes(const std::vector<std::uint8_t>& bytes)
    {
        return formats::SaveBytes(folder->Path() + "TOWN/splash.scn", bytes);
    }
    static bool WriteScene(const formats::SceneFile& scene)
    {
        return WriteSceneBytes(formats::WriteScene(scene));
    }

    FrontEndBackdrop& Enter()
    {
        FrontEndBackdrop& entered = world->Enter(device);
        recording->ClearLog();
        return entered;
    }

    std::vector<std::string> Lines(const std::string& prefix) const
    {
        return LogLinesStartingWith(recording->GetLog(), prefix);
    }

    static inline TempFolder* folder = nullptr;
    static inline std::vector<std::uint8_t>* sampleScene = nullptr;
    RecordingDevice* recording = RecordingDevice::CreateStandalone(NullAdapterConfig{}, 1024, 768);
    GraphicsDevice* device = recording;
    std::unique_ptr<BackdropWorld> world;
};
