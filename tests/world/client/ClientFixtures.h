#pragma once

// A running game over the sample content in a folder of its own: the client with the recording interface,
// a loading screen that notes every percentage, a fixed calendar clock and the fake sound library.

#include "app/Settings.h"
#include "app/SoundManager.h"
#include "tests/support/NullDevice.h"
#include "tests/support/RecordingGameUi.h"
#include "tests/support/SampleLevel.h"
#include "tests/support/TempFolder.h"
#include "tools/content/Modules.h"
#include "world/client/Client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

class NotingProgress final : public ProgressScreen
{
  public:
    void Render(GraphicsDevice*, bool) override { seen.push_back(progress); }
    std::vector<float> seen;
};

// The clock every client of these tests reads.
inline uint32_t& FixedClockValue()
{
    static uint32_t value = 777000;
    return value;
}
inline uint32_t FixedClock()
{
    return FixedClockValue();
}

class ClientTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        std::vector<content::ContentModule> modules = LevelContentModules();
        modules.insert(modules.end(), {content::BuildMonsterContent, content::BuildHeroContent,
                                       content::BuildTemplateContent});
        folder = NewContentFolder(modules);
        ASSERT_NE(folder, nullptr);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        FixedClockValue() = 777000;
        // Every test starts a family of its own.
        std::filesystem::remove_all(folder->Path() + "SAVE");
        std::filesystem::remove_all(folder->Path() + "MUSIC");
        sample = std::make_unique<SampleLevelServices>(folder->Path(), device);
        sample->settings.SetInt(IntSetting::DungeonSeed, 4321);
        sample->settings.SetInt(IntSetting::ShowTips, 1);
        music = std::make_unique<SoundManager>(sample->settings, folder->Path());
    }
    void TearDown() override
    {
        client.reset();
        music.reset();
        sample.reset();
        device->Release();
    }

    Client& MakeClient()
    {
        client = std::make_unique<Client>(device, &sample->cache, &sample->settings, nullptr, &progress,
                                          music.get(), ui, FixedClock);
        client->Init(device);
        return *client;
    }

    static TempFolder* folder;
    NullDevice* device = NullDevice::CreateStandalone();
    std::unique_ptr<SampleLevelServices> sample;
    std::unique_ptr<SoundManager> music;
    RecordingGameUi ui;
    NotingProgress progress;
    std::unique_ptr<Client> client;
};
