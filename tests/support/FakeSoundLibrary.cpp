/*
 * Imitates a sound mixer with records in memory. Loading or opening creates a record under a
 * made-up handle, playing appends a channel to a list, and stopping or finishing clears that
 * channel's playing flag. Library calls are logged before their checks, so refused calls show up
 * in the log too, while the helpers that a test calls itself are not logged. Samples and streams
 * draw serial numbers from one counter, and the log names a handle by its serial. The channel list
 * is never shortened, not even by Close, which keeps old channel numbers from coming back.
 */
#include "tests/support/FakeSoundLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace
{
// A handle is never the address of the record behind it: a freed record's memory comes back
// for the next one, and a test asking whether an old handle is still open would see the new
// one. Serials never repeat.
uintptr_t HandleOf(long long serial)
{
    // Serials start at 1, so handles run 16, 32, 48 and are never null. They are map keys only and
    // must not be dereferenced.
    return static_cast<uintptr_t>(serial) * 16;
}
} // namespace

bool FakeSoundLibrary::Init(int mixRate, int maxChannels, unsigned flags)
{
    Record("Init", {mixRate, maxChannels, flags});
    // FailNextInits(2) makes the next two calls fail and the third succeed. A failed call leaves
    // the open flag as it was.
    if (initFailuresLeft > 0)
    {
        --initFailuresLeft;
        return false;
    }
    open = true;
    // A negative request becomes 0 channels, and PlaySample then refuses every sample.
    mixerChannels = std::max(maxChannels, 0);
    masterVolume = kMaxSoundVolume;
    return true;
}

void FakeSoundLibrary::Close()
{
    Record("Close", {});
    if (!open)
    {
        return;
    }
    // Channels are stopped but kept, so a test can still look up their last volume and pan after
    // Close.
    for (Channel& channel : channels)
    {
        channel.playing = false;
    }
    for (auto& [handle, sample] : samples)
        freedSamples.push_back(std::move(sample));
    for (auto& [handle, stream] : streams)
        closedStreams.push_back(std::move(stream));
    // The records have been moved out by now, so this drops only the handles, and lookups with
    // them fail from here on.
    samples.clear();
    streams.clear();
    open = false;
}

SoundSample* FakeSoundLibrary::LoadSample(const std::string& path, bool loop)
{
    Record("LoadSample", {loop ? 1 : 0}, path);
    // The path must match the one given to FailPath exactly, including case. A failed load uses up
    // no serial.
    if (!open || failingPaths.count(path) != 0)
    {
        return nullptr;
    }
    auto sample = std::make_unique<Sample>();
    sample->serial = nextSerial++;
    sample->path = path;
    sample->loop = loop;
    // The handle has to be worked out before the next line moves the record away.
    SoundSample* handle = reinterpret_cast<SoundSample*>(HandleOf(sample->serial));
    samples.emplace(handle, std::move(sample));
    return handle;
}

void FakeSoundLibrary::FreeSample(SoundSample* sample)
{
    // The serial is looked up while the record still exists. A handle that is null, unknown or
    // already freed is logged as 0.
    Record("FreeSample", {SerialOf(sample)});
    if (samples.count(sample) == 0)
    {
        return;
    }
    // Stopped channels keep the freed handle but no longer count towards the limit in PlaySample.
    StopChannelsOf(sample, nullptr);
    const auto found = samples.find(sample);
    freedSamples.push_back(std::move(found->second));
    samples.erase(found);
}

int FakeSoundLibrary::PlaySample(SoundSample* sample)
{
    Record("PlaySample", {SerialOf(sample)});
    if (!open || samples.count(sample) == 0)
    {
        return kNoChannel;
    }
    // Only channels playing samples count, so music takes no place from the effects. The lower
    // limit wins: after Init with 8 channels and SetChannelLimit(2), a third sample is refused
    // until one of the two playing ends.
    int playing = 0;
    for (const Channel& channel : channels)
    {
        playing += (channel.playing && channel.sample != nullptr) ? 1 : 0;
    }
    if (playing >= std::min(channelLimit, mixerChannels))
    {
        return kNoChannel;
    }
    Channel channel;
    channel.sample = sample;
    return NewChannel(channel);
}

void FakeSoundLibrary::StopChannel(int channel)
{
    Record("StopChannel", {channel});
    if (Channel* live = LiveChannel(channel))
    {
        live->playing = false;
    }
}

void FakeSoundLibrary::SetChannelVolume(int channel, int volume)
{
    Record("SetChannelVolume", {channel, volume});
    if (Channel* live = LiveChannel(channel))
    {
        // The log keeps the volume as it was passed and the channel keeps the clamped one, so a
        // test can check either.
        live->volume = ClampSoundVolume(volume);
        // Tells which of the two volume setters last reached the channel.
        live->absolute = false;
    }
}

void FakeSoundLibrary::SetChannelVolumeAbsolute(int channel, int volume)
{
    Record("SetChannelVolumeAbsolute", {channel, volume});
    if (Channel* live = LiveChannel(channel))
    {
        live->volume = ClampSoundVolume(volume);
        live->absolute = true;
    }
}

void FakeSoundLibrary::SetChannelPan(int channel, int pan)
{
    Record("SetChannelPan", {channel, pan});
    if (Channel* live = LiveChannel(channel))
    {
        live->pan = ClampSoundPan(pan);
    }
}

void FakeSoundLibrary::SetEffectsMasterVolume(int volume)
{
    Record("SetEffectsMasterVolume", {volume});
    // Before Init or after Close the call is logged but changes nothing. Init also puts the master
    // volume back to its maximum.
    if (open)
    {
        masterVolume = ClampSoundVolume(volume);
    }
}

SoundStream* FakeSoundLibrary::OpenStream(const std::string& path, bool loop)
{
    Record("OpenStream", {loop ? 1 : 0}, path);
    if (!open || failingPaths.count(path) != 0)
    {
        return nullptr;
    }
    auto stream = std::make_unique<Stream>();
    stream->serial = nextSerial++;
    stream->path = path;
    stream->loop = loop;
    SoundStream* handle = reinterpret_cast<SoundStream*>(HandleOf(stream->serial));
    streams.emplace(handle, std::move(stream));
    return handle;
}

int FakeSoundLibrary::PlayStream(SoundStream* stream)
{
    Record("PlayStream", {SerialOf(stream)});
    auto found = streams.find(stream);
    if (!open || found == streams.end())
    {
        return kNoChannel;
    }
    // One music stream at a time, as on the real mixer.
    for (auto& other : streams)
    {
        if (Channel* live = LiveChannel(other.second->channel))
        {
            live->playing = false;
        }
        other.second->channel = kNoChannel;
    }
    Channel channel;
    channel.stream = stream;
    found->second->channel = NewChannel(channel);
    return found->second->channel;
}

int FakeSoundLibrary::GetStreamTimeMs(SoundStream* stream)
{
    Record("GetStreamTimeMs", {SerialOf(stream)});
    auto found = streams.find(stream);
    // Time stands still until the test calls SetStreamTime, even while the stream plays.
    return found != streams.end() ? found->second->timeMs : 0;
}

int FakeSoundLibrary::GetStreamLengthMs(SoundStream* stream)
{
    Record("GetStreamLengthMs", {SerialOf(stream)});
    auto found = streams.find(stream);
    return found != streams.end() ? found->second->lengthMs : 0;
}

void FakeSoundLibrary::CloseStream(SoundStream* stream)
{
    Record("CloseStream", {SerialOf(stream)});
    if (streams.count(stream) == 0)
    {
        return;
    }
    StopChannelsOf(nullptr, stream);
    const auto found = streams.find(stream);
    closedStreams.push_back(std::move(found->second));
    streams.erase(found);
}

// Works on any playing channel, looping samples and streams included, and is not logged because it
// stands for the sound ending by itself.
void FakeSoundLibrary::FinishChannel(int channel)
{
    if (Channel* live = LiveChannel(channel))
    {
        live->playing = false;
    }
}

void FakeSoundLibrary::SetStreamTime(SoundStream* stream, int ms)
{
    auto found = streams.find(stream);
    if (found != streams.end())
    {
        found->second->timeMs = ms;
    }
}

void FakeSoundLibrary::SetStreamLength(SoundStream* stream, int ms)
{
    auto found = streams.find(stream);
    if (found != streams.end())
    {
        found->second->lengthMs = ms;
    }
}

int FakeSoundLibrary::CountCalls(const std::string& name) const
{
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& call) { return call.name == name; }));
}

const FakeSoundLibrary::Call* FakeSoundLibrary::LastCall(const std::string& name) const
{
    // Searches from the end to find the newest call. The pointer leads into the log, so it goes
    // stale when another call is logged or the log is cleared.
    for (auto call = calls.rbegin(); call != calls.rend(); ++call)
    {
        if (call->name == name)
        {
            return &*call;
        }
    }
    return nullptr;
}

const FakeSoundLibrary::Channel* FakeSoundLibrary::FindChannel(int channel) const
{
    // Finished channels are found as well. The pointer holds only until the next sound starts,
    // because the list may then move in memory.
    if (channel < 0 || channel >= static_cast<int>(channels.size()))
    {
        return nullptr;
    }
    return &channels[static_cast<size_t>(channel)];
}

int FakeSoundLibrary::PlayingChannelCount() const
{
    return static_cast<int>(std::count_if(channels.begin(), channels.end(),
                                          [](const Channel& channel) { return channel.playing; }));
}

std::string FakeSoundLibrary::SamplePath(SoundSample* sample) const
{
    auto found = samples.find(sample);
    return found != samples.end() ? found->second->path : std::string();
}

bool FakeSoundLibrary::SampleLoops(SoundSample* sample) const
{
    auto found = samples.find(sample);
    return found != samples.end() && found->second->loop;
}

std::string FakeSoundLibrary::StreamPath(SoundStream* stream) const
{
    auto found = streams.find(stream);
    return found != streams.end() ? found->second->path : std::string();
}

bool FakeSoundLibrary::StreamLoops(SoundStream* stream) const
{
    auto found = streams.find(stream);
    return found != streams.end() && found->second->loop;
}

int FakeSoundLibrary::StreamChannel(SoundStream* stream) const
{
    auto found = streams.find(stream);
    if (found == streams.end())
    {
        return kNoChannel;
    }
    // A stream keeps its channel number after the channel stops, so the playing flag decides.
    const Channel* channel = FindChannel(found->second->channel);
    return channel != nullptr && channel->playing ? found->second->channel : kNoChannel;
}

void FakeSoundLibrary::Record(const std::string& name, std::vector<long long> args, const std::string& path)
{
    calls.push_back(Call{name, std::move(args), path});
}

// The gate for all changes to a channel: null when the library is closed, the number was never
// given out or the sound is over, and callers then do nothing.
FakeSoundLibrary::Channel* FakeSoundLibrary::LiveChannel(int channel)
{
    if (!open || channel < 0 || channel >= static_cast<int>(channels.size()))
    {
        return nullptr;
    }
    Channel& found = channels[static_cast<size_t>(channel)];
    return found.playing ? &found : nullptr;
}

long long FakeSoundLibrary::SerialOf(SoundSample* sample) const
{
    auto found = samples.find(sample);
    // 0 can't be mistaken for a real serial, as the counter starts at 1.
    return found != samples.end() ? found->second->serial : 0;
}

long long FakeSoundLibrary::SerialOf(SoundStream* stream) const
{
    auto found = streams.find(stream);
    return found != streams.end() ? found->second->serial : 0;
}

void FakeSoundLibrary::StopChannelsOf(SoundSample* sample, SoundStream* stream)
{
    for (Channel& channel : channels)
    {
        // Callers pass one handle and null for the other. Without the null tests, freeing a sample
        // would match the null stream of every sample channel and stop them all.
        if ((sample != nullptr && channel.sample == sample) ||
            (stream != nullptr && channel.stream == stream))
        {
            channel.playing = false;
        }
    }
}

int FakeSoundLibrary::NewChannel(const Channel& channel)
{
    channels.push_back(channel);
    // The number is the index of the new entry: the first channel is 0.
    return static_cast<int>(channels.size()) - 1;
}

int FakeSoundLibrary::CountPlaysOf(const std::string& pathEnd) const
{
    const auto endsWith = [&](const std::string& path)
    {
        // This check must come first: std::equal reads as many characters from path as pathEnd
        // has.
        if (path.size() < pathEnd.size())
            return false;
        // Compares backwards from the last character, so "click.wav" matches "Sounds/CLICK.WAV".
        return std::equal(pathEnd.rbegin(), pathEnd.rend(), path.rbegin(),
                          [](char a, char b) {
                              // tolower is undefined for negative values, which a plain char can
                              // hold, hence the casts.
                              return std::tolower(static_cast<unsigned char>(a)) ==
                                     std::tolower(static_cast<unsigned char>(b));
                          });
    };
    int count = 0;
    // The log gives a played sample by serial, not path, so the serial leads back to the record.
    // Serial 0, an unknown handle, matches none.
    for (const Call& call : calls)
        if (call.name == "PlaySample" && !call.args.empty())
            for (const auto& [handle, sample] : samples)
                if (sample->serial == call.args[0] && endsWith(sample->path))
                    ++count;
    return count;
}
