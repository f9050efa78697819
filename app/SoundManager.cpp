#include "app/SoundManager.h"

#include "app/FileUtils.h"
#include "app/Settings.h"
#include "platform/core/Clock.h"
#include "platform/media/SoundLibrary.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMixRate = 44100;
constexpr int kChannels = 16;
// A sound device still held by another program often frees up within a second or two.
constexpr int kInitRetries = 20;
constexpr unsigned kInitRetryDelayMs = 100;

// A hand-edited config can hold any number; outside 0..100 a percentage means nothing
// and would overflow the volume arithmetic.
int Percentage(int value)
{
    return std::clamp(value, 0, 100);
}

int ToLibraryVolume(float fraction)
{
    return static_cast<int>(std::floor(fraction * 255.0f + 0.5f));
}
} // namespace

int EffectsMasterVolume(int effectsPercent, int masterPercent)
{
    const float master = static_cast<float>(Percentage(masterPercent)) * 0.01f;
    return ToLibraryVolume(static_cast<float>(Percentage(effectsPercent)) * 0.01f * master);
}

SoundManager::SoundManager(Settings& settings, const std::string& baseFolder)
    : settings(settings), baseFolder(baseFolder), musicChannel(kNoChannel)
{
    SoundLibrary& library = GetSoundLibrary();
    for (int attempt = 0; attempt <= kInitRetries; ++attempt)
    {
        if (library.Init(kMixRate, kChannels, 0))
        {
            break;
        }
        if (attempt < kInitRetries)
        {
            SleepMs(kInitRetryDelayMs);
        }
    }
    // A machine without sound carries on silent: every later library call does nothing.
    masterVolume = 60;
    effectsVolume = 100;
    musicVolume = 100;
    ApplyVolumes();
    initialized = true;
}

SoundManager::~SoundManager()
{
    Shutdown();
}

void SoundManager::Shutdown()
{
    StopMusic();
    if (initialized)
    {
        GetSoundLibrary().Close();
        initialized = false;
    }
}

void SoundManager::ApplyVolumes()
{
    if (muted)
    {
        return;
    }
    const float master = static_cast<float>(Percentage(masterVolume)) * 0.01f;
    const float music = static_cast<float>(Percentage(musicVolume)) * 0.01f * master;
    SoundLibrary& library = GetSoundLibrary();
    library.SetEffectsMasterVolume(EffectsMasterVolume(effectsVolume, masterVolume));
    if (musicChannel != kNoChannel)
    {
        library.SetChannelVolumeAbsolute(musicChannel, ToLibraryVolume(music));
    }
    if (Percentage(musicVolume) == 0)
    {
        StopMusic();
    }
}

void SoundManager::Update()
{
    const int master = settings.GetInt(IntSetting::MasterVolume);
    const int effects = settings.GetInt(IntSetting::SfxVolume);
    const int music = settings.GetInt(IntSetting::MusicVolume);
    if (master != masterVolume || effects != effectsVolume || music != musicVolume)
    {
        masterVolume = master;
        effectsVolume = effects;
        musicVolume = music;
        ApplyVolumes();
    }

    if (musicStream != nullptr)
    {
        SoundLibrary& library = GetSoundLibrary();
        if (library.GetStreamTimeMs(musicStream) >= library.GetStreamLengthMs(musicStream))
        {
            library.CloseStream(musicStream);
            musicStream = nullptr;
            musicChannel = kNoChannel;
        }
    }
}

void SoundManager::PlayMusic(const std::string& fileName, bool loop)
{
    // With the music turned off ApplyVolumes has already stopped any stream.
    if (Percentage(musicVolume) == 0)
    {
        return;
    }
    StopMusic();
    SoundLibrary& library = GetSoundLibrary();
    musicStream = library.OpenStream(ResolveDataPath(baseFolder, fileName), loop);
    if (musicStream == nullptr)
    {
        return;
    }
    musicChannel = library.PlayStream(musicStream);
    if (musicChannel == kNoChannel)
    {
        // A stream that cannot play counts as no music, so the game moves on to another.
        StopMusic();
        return;
    }
    if (muted)
    {
        // A track started in the background must not blare until the window is back.
        library.SetChannelVolumeAbsolute(musicChannel, 0);
    }
    ApplyVolumes();
}

void SoundManager::StopMusic()
{
    if (musicStream != nullptr)
    {
        GetSoundLibrary().CloseStream(musicStream);
        musicStream = nullptr;
    }
    musicChannel = kNoChannel;
}

void SoundManager::Mute()
{
    muted = true;
    SoundLibrary& library = GetSoundLibrary();
    if (musicChannel != kNoChannel)
    {
        library.SetChannelVolumeAbsolute(musicChannel, 0);
    }
    library.SetEffectsMasterVolume(0);
}

void SoundManager::Unmute()
{
    muted = false;
    ApplyVolumes();
}
