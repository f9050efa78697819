#pragma once

#include "platform/media/SoundLibrary.h"

#include <memory>
#include <unordered_map>
#include <vector>

// The real sound output: SDL's audio device with the mixer library on top. Samples play
// on the mixer's channels, music plays as the mixer's one music stream. A machine
// without a sound device fails Init and stays silent; every call is then harmless.
class MixerSoundLibrary final : public SoundLibrary
{
  public:
    MixerSoundLibrary();
    ~MixerSoundLibrary() override;
    MixerSoundLibrary(const MixerSoundLibrary&) = delete;
    MixerSoundLibrary& operator=(const MixerSoundLibrary&) = delete;

    bool Init(int mixRate, int maxChannels, unsigned flags) override;
    void Close() override;

    SoundSample* LoadSample(const std::string& path, bool loop) override;
    void FreeSample(SoundSample* sample) override;
    int PlaySample(SoundSample* sample) override;
    void StopChannel(int channel) override;

    void SetChannelVolume(int channel, int volume) override;
    void SetChannelVolumeAbsolute(int channel, int volume) override;
    void SetChannelPan(int channel, int pan) override;
    void SetEffectsMasterVolume(int volume) override;

    SoundStream* OpenStream(const std::string& path, bool loop) override;
    int PlayStream(SoundStream* stream) override;
    int GetStreamTimeMs(SoundStream* stream) override;
    int GetStreamLengthMs(SoundStream* stream) override;
    void CloseStream(SoundStream* stream) override;

    bool IsOpen() const { return open; }
    // True while the sound that got this channel number is still playing.
    bool IsChannelPlaying(int channel) const { return FindVoice(channel) >= 0; }

  private:
    struct Sample;
    struct Stream;
    // What one mixer channel (or the music) is doing: the playing it belongs to and the
    // volume it was given, so a master-volume change can be applied again.
    struct Voice
    {
        int generation = 0;
        int volume = kMaxSoundVolume;
        bool absolute = false;
    };

    int FindVoice(int channel) const; // slot of a live channel number, -1 otherwise
    int NextChannelNumber(int slot);
    void ApplyVoiceVolume(int slot);
    Stream* FindStream(SoundStream* stream) const;
    void HaltCurrentMusic();

    bool open = false;
    int masterVolume = kMaxSoundVolume;
    std::vector<Voice> voices; // one per mixer channel, then one for the music
    std::unordered_map<SoundSample*, std::unique_ptr<Sample>> samples;
    std::unordered_map<SoundStream*, std::unique_ptr<Stream>> streams;
    Stream* currentMusic = nullptr;
};
