/*
 * Drives a SoundManager against a fake sound library and checks how it opens the output, scales
 * volumes, and starts and ends music. Volumes travel from Settings through Update to the effects
 * master and the music channel, while Mute and Unmute act at once. The music channel leads to the
 * playing stream, and the fake tells whether that stream is still open. Each test calls Start
 * itself, so failures can be arranged before the manager is built.
 */
#include "app/SoundManager.h"
#include "app/HardwareInfo.h"
#include "app/Settings.h"
#include "support/TempFolder.h"
#include "tests/support/FakeSoundLibrary.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class SoundManagerTest : public ::testing::Test
{
  protected:
    // Assigning over a live manager would build the new one before destroying the old, so a test
    // that starts twice resets the pointer first.
    void Start() { manager = std::make_unique<SoundManager>(settings, folder.Path()); }

    void SetVolumes(int master, int effects, int music)
    {
        settings.SetInt(IntSetting::MasterVolume, master);
        settings.SetInt(IntSetting::SfxVolume, effects);
        settings.SetInt(IntSetting::MusicVolume, music);
    }

    void PlayMusic(const std::string& name, bool loop) { manager->PlayMusic(name, loop); }

    SoundStream* CurrentStream() const
    {
        // The music channel names the stream that plays on it.
        const FakeSoundLibrary::Channel* channel = fake.FindChannel(manager->GetMusicChannel());
        return channel != nullptr ? channel->stream : nullptr;
    }

    int MusicVolume() const
    {
        const FakeSoundLibrary::Channel* channel = fake.FindChannel(manager->GetMusicChannel());
        // -1 means no music channel, which keeps it apart from a channel playing at volume 0.
        return channel != nullptr ? channel->volume : -1;
    }

    // The manager is declared last and so destroyed first, while the fake library and the settings
    // it was given still exist.
    FakeSoundLibrary fake;
    ScopedSoundLibrary useFake{fake};
    HardwareInfo hardware;
    TempFolder folder;
    Settings settings{hardware, folder.Path(), folder.Path()};
    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, StartupOpensTheOutputWithTheDefaultVolumes)
{
    Start();
    ASSERT_EQ(fake.CountCalls("Init"), 1);
    // The output is asked for 44100 Hz.
    EXPECT_EQ(fake.LastCall("Init")->args, (std::vector<long long>{44100, 16, 0}));
    EXPECT_TRUE(fake.IsOpen());
    // Master 60 and effects 100: 60 % of 255 is 153.
    EXPECT_EQ(fake.EffectsMasterVolume(), 153);
    EXPECT_FALSE(manager->IsMusicPlaying());
}

TEST_F(SoundManagerTest, StartupTriesTwentyOneTimesAtMost)
{
    struct Case
    {
        int failures;
        int expectedCalls;
        bool open;
    };
    // After 20 failures the 21st call succeeds; with 50 failures the manager gives up after the
    // same 21 calls.
    for (const Case& c : {Case{20, 21, true}, Case{50, 21, false}})
    {
        SCOPED_TRACE(c.failures);
        // Both rows share one fake, so the calls of the earlier row must not be counted again.
        fake.ClearCalls();
        fake.FailNextInits(c.failures);
        Start();
        EXPECT_EQ(fake.CountCalls("Init"), c.expectedCalls);
        EXPECT_EQ(fake.IsOpen(), c.open);
        // Without a device the game carries on silent.
        PlayMusic("tune.ogg", false);
        EXPECT_EQ(manager->IsMusicPlaying(), c.open);
        // Closes this row's output before the next Start. The line after it drops the failures
        // that 21 attempts did not use up.
        manager.reset();
        fake.FailNextInits(0);
    }
}

TEST_F(SoundManagerTest, VolumesFollowTheSettingsAtTheNextUpdate)
{
    struct Case
    {
        int master, effects, music;
        int effectsMaster, musicVolume;
    };
    // Each result is 255 * master * own volume, rounded: 100 % and 50 % give 127.5, stored as 128,
    // and 100 % and 20 % give 51. The master volume scales both effects and music.
    const Case cases[] = {
        {100, 100, 100, 255, 255},
        {60, 100, 100, 153, 153},
        {100, 50, 20, 128, 51},
        {50, 0, 100, 0, 128},
        // Out-of-range percentages from a hand-edited config count as their nearest end.
        {150, -20, 100, 0, 255},
    };
    Start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.master << " " << c.effects << " " << c.music);
        // Music starts with the volumes of the previous row, so the check shows that Update
        // changes a stream that is already playing.
        PlayMusic("tune.ogg", true);
        SetVolumes(c.master, c.effects, c.music);
        manager->Update();
        EXPECT_EQ(fake.EffectsMasterVolume(), c.effectsMaster);
        EXPECT_EQ(MusicVolume(), c.musicVolume);
        // Music carries its full volume on its own channel and must not be scaled by the effects
        // master as well: in the last row effects are at 0 while music is at 255.
        EXPECT_TRUE(fake.FindChannel(manager->GetMusicChannel())->absolute);
    }
}

TEST_F(SoundManagerTest, AllVolumesAtZeroPlayNoMusic)
{
    Start();
    SetVolumes(0, 0, 0);
    // The manager takes up changed settings in Update, so PlayMusic would still go by the old
    // volumes without this call.
    manager->Update();
    EXPECT_EQ(fake.EffectsMasterVolume(), 0);
    PlayMusic("tune.ogg", true);
    EXPECT_FALSE(manager->IsMusicPlaying());
    // The request is refused before a stream is opened, rather than opened and played silently.
    EXPECT_EQ(fake.CountCalls("OpenStream"), 0);
}

TEST_F(SoundManagerTest, MusicVolumeZeroStopsTheStreamUntilRaisedAgain)
{
    Start();
    PlayMusic("town.ogg", true);
    // After the stop this pointer serves only as a key for asking the fake about the stream.
    SoundStream* stream = CurrentStream();
    ASSERT_NE(stream, nullptr);

    settings.SetInt(IntSetting::MusicVolume, 0);
    manager->Update();
    EXPECT_FALSE(manager->IsMusicPlaying());
    EXPECT_FALSE(fake.IsStreamOpen(stream));
    EXPECT_EQ(manager->GetMusicChannel(), kNoChannel);

    PlayMusic("town.ogg", true);
    EXPECT_FALSE(manager->IsMusicPlaying());
    // Still the one call from the start of the test: at volume 0 the second PlayMusic opened
    // nothing.
    EXPECT_EQ(fake.CountCalls("OpenStream"), 1);

    settings.SetInt(IntSetting::MusicVolume, 50);
    manager->Update();
    PlayMusic("town.ogg", true);
    EXPECT_TRUE(manager->IsMusicPlaying());
    // 50 % of 60 % of 255 is 76.5, which the single-precision sum leaves a hair below.
    EXPECT_EQ(MusicVolume(), 76);
}

TEST_F(SoundManagerTest, StreamThatPlaysOnceClosesWhenItsTimeReachesItsLength)
{
    Start();
    PlayMusic("dungeon.ogg", false);
    SoundStream* stream = CurrentStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(fake.StreamLoops(stream));
    fake.SetStreamLength(stream, 3000);

    // One unit short of the length keeps playing; the end is reached when time equals length, not
    // only when it passes it.
    fake.SetStreamTime(stream, 2999);
    manager->Update();
    EXPECT_TRUE(manager->IsMusicPlaying());

    fake.SetStreamTime(stream, 3000);
    manager->Update();
    EXPECT_FALSE(manager->IsMusicPlaying());
    EXPECT_FALSE(fake.IsStreamOpen(stream));
    EXPECT_EQ(manager->GetMusicChannel(), kNoChannel);
}

TEST_F(SoundManagerTest, MusicIsResolvedAgainstTheBaseFolderAndReplacesTheLastTrack)
{
    Start();
    PlayMusic("MUSIC\\town.ogg", true);
    SoundStream* first = CurrentStream();
    ASSERT_NE(first, nullptr);
    // The name is appended to the base folder as it stands, backslash included.
    EXPECT_EQ(fake.StreamPath(first), folder.Path() + "MUSIC\\town.ogg");
    EXPECT_TRUE(fake.StreamLoops(first));

    PlayMusic("MUSIC\\dungeon.ogg", false);
    EXPECT_FALSE(fake.IsStreamOpen(first));
    EXPECT_EQ(fake.OpenStreamCount(), 1);

    // Even a track that fails to open ends the one before it, so no stream is left.
    fake.FailPath(folder.Path() + "MUSIC/missing.ogg");
    PlayMusic("MUSIC/missing.ogg", false);
    EXPECT_FALSE(manager->IsMusicPlaying());
    EXPECT_EQ(fake.OpenStreamCount(), 0);
    EXPECT_EQ(manager->GetMusicChannel(), kNoChannel);
}

TEST_F(SoundManagerTest, MuteSilencesEverythingAndUnmuteBringsTheSettingsBack)
{
    Start();
    PlayMusic("tune.ogg", true);
    manager->Mute();
    // Mute reaches the library without waiting for an Update.
    EXPECT_EQ(fake.EffectsMasterVolume(), 0);
    EXPECT_EQ(MusicVolume(), 0);

    // Changes made in the background are kept but stay silent until the window is back.
    SetVolumes(100, 100, 40);
    manager->Update();
    EXPECT_EQ(fake.EffectsMasterVolume(), 0);
    EXPECT_EQ(MusicVolume(), 0);

    manager->Unmute();
    EXPECT_EQ(fake.EffectsMasterVolume(), 255);
    // 40 % of 255 is 102, so the volume set while muted is the one that comes back.
    EXPECT_EQ(MusicVolume(), 102);
}

TEST_F(SoundManagerTest, MusicStartedWhileMutedStartsSilent)
{
    Start();
    manager->Mute();
    PlayMusic("tune.ogg", true);
    // Muting differs from a music volume of 0: the stream is opened and runs at volume 0, so
    // Unmute has something to make audible.
    ASSERT_TRUE(manager->IsMusicPlaying());
    EXPECT_EQ(MusicVolume(), 0);
    manager->Unmute();
    EXPECT_EQ(MusicVolume(), 153);
}

TEST_F(SoundManagerTest, ShutdownStopsTheMusicAndClosesTheOutputOnce)
{
    Start();
    PlayMusic("tune.ogg", true);
    SoundStream* stream = CurrentStream();
    manager->Shutdown();
    EXPECT_FALSE(fake.IsStreamOpen(stream));
    EXPECT_FALSE(fake.IsOpen());
    // The destructor runs after an explicit Shutdown and must not close the output a second time.
    manager.reset();
    EXPECT_EQ(fake.CountCalls("Close"), 1);
}
} // namespace
