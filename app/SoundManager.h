#pragma once

#include <string>

class Settings;
struct SoundStream;

// The library's effects master volume (0..255) for an effects percentage under the master percentage, each
// held to 0..100: what the sound manager sets, and what anyone who turns the effects down for a while (the
// narrator) restores.
int EffectsMasterVolume(int effectsPercent, int masterPercent);

// Starts and stops the sound output, turns the three volume percentages of the settings
// into the library's volumes, silences everything while the game is in the background
// and plays one music stream at a time. Effects are played by whoever owns them; this
// only sets their master volume.
class SoundManager
{
  public:
    // Opens the sound output, trying again for about two seconds when the device is busy.
    // Music names are resolved against the base folder.
    SoundManager(Settings& settings, const std::string& baseFolder);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Stops the music and closes the output; safe to call more than once.
    void Shutdown();
    void ApplyVolumes();
    // The per-frame poll: follows volume changes in the settings and closes a stream
    // that has played to its end.
    void Update();
    void PlayMusic(const std::string& fileName, bool loop);
    void StopMusic();
    bool IsMusicPlaying() const { return musicStream != nullptr; }
    void Mute();
    void Unmute();

    bool IsMuted() const { return muted; }
    int GetMusicChannel() const { return musicChannel; }

  private:
    Settings& settings;
    bool muted = false;
    bool initialized = false;
    std::string baseFolder;
    int musicChannel;
    int masterVolume = 60;
    int effectsVolume = 100;
    int musicVolume = 100;
    SoundStream* musicStream = nullptr;
};
