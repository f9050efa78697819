#pragma once

#include "platform/media/SoundLibrary.h"

#include <climits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A sound library for tests: nothing is heard, every call is recorded, and a test can
// make Init or loads fail, limit the free channels, end one-shot sounds and move music
// streams along. It keeps the real library's rules: nothing works before Init, a channel
// number is never given out twice, and calls on a finished channel do nothing.
class FakeSoundLibrary final : public SoundLibrary
{
  public:
    struct Call
    {
        std::string name;
        std::vector<long long> args; // channels, volumes, pans; handles as their serial numbers
        std::string path;            // for loads and opens
    };

    struct Channel
    {
        SoundSample* sample = nullptr; // what plays on it: a sample ...
        SoundStream* stream = nullptr; // ... or a stream
        int volume = kMaxSoundVolume;
        bool absolute = false;
        int pan = kPanCentre;
        bool playing = true;
    };

    FakeSoundLibrary() = default;
    FakeSoundLibrary(const FakeSoundLibrary&) = delete;
    FakeSoundLibrary& operator=(const FakeSoundLibrary&) = delete;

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

    // What the test sets up.
    void FailNextInits(int count) { initFailuresLeft = count; }
    void FailPath(const std::string& path) { failingPaths.insert(path); }
    void SetChannelLimit(int limit) { channelLimit = limit; }
    void FinishChannel(int channel); // a one-shot sound reaches its end
    void SetStreamTime(SoundStream* stream, int ms);
    void SetStreamLength(SoundStream* stream, int ms);

    // What the test checks.
    const std::vector<Call>& Calls() const { return calls; }
    int CountCalls(const std::string& name) const;
    // How many times a sample loaded from a path ending in `pathEnd` (any case) was played.
    int CountPlaysOf(const std::string& pathEnd) const;
    const Call* LastCall(const std::string& name) const;
    void ClearCalls() { calls.clear(); }
    bool IsOpen() const { return open; }
    int EffectsMasterVolume() const { return masterVolume; }
    const Channel* FindChannel(int channel) const; // null for a number never given out
    int PlayingChannelCount() const;
    bool IsSampleLoaded(SoundSample* sample) const { return samples.count(sample) != 0; }
    int LoadedSampleCount() const { return static_cast<int>(samples.size()); }
    std::string SamplePath(SoundSample* sample) const;
    bool SampleLoops(SoundSample* sample) const;
    bool IsStreamOpen(SoundStream* stream) const { return streams.count(stream) != 0; }
    int OpenStreamCount() const { return static_cast<int>(streams.size()); }
    std::string StreamPath(SoundStream* stream) const;
    bool StreamLoops(SoundStream* stream) const;
    int StreamChannel(SoundStream* stream) const; // -1 when not playing

    static constexpr int kDefaultStreamLengthMs = 60000;

  private:
    struct Sample
    {
        long long serial = 0;
        std::string path;
        bool loop = false;
    };
    struct Stream
    {
        long long serial = 0;
        std::string path;
        bool loop = false;
        int timeMs = 0;
        int lengthMs = kDefaultStreamLengthMs;
        int channel = kNoChannel;
    };

    void Record(const std::string& name, std::vector<long long> args, const std::string& path = {});
    Channel* LiveChannel(int channel);
    long long SerialOf(SoundSample* sample) const;
    long long SerialOf(SoundStream* stream) const;
    void StopChannelsOf(SoundSample* sample, SoundStream* stream);
    int NewChannel(const Channel& channel);

    bool open = false;
    int initFailuresLeft = 0;
    int channelLimit = INT_MAX;
    int mixerChannels = 0; // as many as Init asked for
    int masterVolume = kMaxSoundVolume;
    long long nextSerial = 1;
    std::set<std::string> failingPaths;
    std::vector<Call> calls;
    std::vector<Channel> channels; // indexed by channel number
    std::map<SoundSample*, std::unique_ptr<Sample>> samples;
    std::map<SoundStream*, std::unique_ptr<Stream>> streams;
    // Freed handles keep their storage, so a new sample or stream never gets the address of one a test still
    // holds and asks about.
    std::vector<std::unique_ptr<Sample>> freedSamples;
    std::vector<std::unique_ptr<Stream>> closedStreams;
};
