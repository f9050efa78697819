#include "platform/media/MixerSoundLibrary.h"

#include "platform/core/Paths.h"
#include "platform/media/Mp3Length.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

// A channel number is (generation * kSlotSpan + slot): the slot is the mixer channel, the
// generation counts the sounds started on it. Only the newest number of a slot works.
namespace
{
constexpr int kSlotSpan = 256;
constexpr int kMaxMixerChannels = kSlotSpan - 1; // the last slot is the music's
constexpr int kMaxGeneration = INT_MAX / kSlotSpan - 1;

int ToMixerVolume(int volume)
{
    return (ClampSoundVolume(volume) * MIX_MAX_VOLUME + kMaxSoundVolume / 2) / kMaxSoundVolume;
}

// Music is Ogg Vorbis or MP3, told by the file's first bytes. Anything else is refused before
// the mixer sees it: its catch-all loaders die on a WAV with no channels and overflow on
// absurd sample rates.
Mix_MusicType SniffMusicType(const std::string& path)
{
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr)
        return MUS_NONE;
    unsigned char head[4] = {};
    const size_t got = SDL_RWread(file, head, 1, sizeof head);
    SDL_RWclose(file);
    if (got == 4 && head[0] == 'O' && head[1] == 'g' && head[2] == 'g' && head[3] == 'S')
        return MUS_OGG;
    if (got >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3')
        return MUS_MP3;
    // An MPEG audio frame header: eleven sync bits, a layer that is not the reserved one.
    if (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0)
        return MUS_MP3;
    return MUS_NONE;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out)
{
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    const Sint64 size = SDL_RWsize(file);
    // Music files are a few megabytes; anything past this is no track of ours.
    constexpr Sint64 kLargest = Sint64(512) * 1024 * 1024;
    if (size <= 0 || size > kLargest)
    {
        SDL_RWclose(file);
        return false;
    }
    out.resize(static_cast<size_t>(size));
    const size_t got = SDL_RWread(file, out.data(), 1, out.size());
    SDL_RWclose(file);
    out.resize(got);
    return got > 0;
}

int ScaleByMaster(int volume, int master)
{
    return (ClampSoundVolume(volume) * ClampSoundVolume(master) + kMaxSoundVolume / 2) / kMaxSoundVolume;
}
} // namespace

struct MixerSoundLibrary::Sample
{
    Mix_Chunk* chunk = nullptr;
    bool loop = false;
};

struct MixerSoundLibrary::Stream
{
    Mix_Music* music = nullptr;
    bool loop = false;
    bool started = false;
    double lengthSeconds = -1.0;
};

MixerSoundLibrary::MixerSoundLibrary() = default;

MixerSoundLibrary::~MixerSoundLibrary()
{
    if (open)
    {
        Close();
    }
}

bool MixerSoundLibrary::Init(int mixRate, int maxChannels, unsigned /*flags*/)
{
    if (open)
    {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        return false;
    }
    if (Mix_OpenAudio(mixRate > 0 ? mixRate : MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // A decoder that is missing only makes the files that need it fail to open.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    const int channels = std::clamp(maxChannels, 1, kMaxMixerChannels);
    Mix_AllocateChannels(channels);
    voices.assign(static_cast<size_t>(channels) + 1, Voice{});
    masterVolume = kMaxSoundVolume;
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    open = true;
    return true;
}

void MixerSoundLibrary::Close()
{
    if (!open)
    {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : streams)
    {
        Mix_FreeMusic(entry.second->music);
    }
    for (auto& entry : samples)
    {
        Mix_FreeChunk(entry.second->chunk);
    }
    streams.clear();
    samples.clear();
    currentMusic = nullptr;
    voices.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open = false;
}

SoundSample* MixerSoundLibrary::LoadSample(const std::string& path, bool loop)
{
    if (!open)
    {
        return nullptr;
    }
    // Game names come with either slash and upper-case folders; the disk decides the case.
    const std::string onDisk = FindOnDisk(path);
    if (onDisk.empty())
    {
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(onDisk.c_str());
    if (chunk == nullptr)
    {
        return nullptr;
    }
    auto sample = std::make_unique<Sample>();
    sample->chunk = chunk;
    sample->loop = loop;
    SoundSample* handle = reinterpret_cast<SoundSample*>(sample.get());
    samples.emplace(handle, std::move(sample));
    return handle;
}

void MixerSoundLibrary::FreeSample(SoundSample* sample)
{
    auto found = samples.find(sample);
    if (found == samples.end())
    {
        return;
    }
    // The mixer halts every channel still playing the chunk before freeing it.
    Mix_FreeChunk(found->second->chunk);
    samples.erase(found);
}

int MixerSoundLibrary::PlaySample(SoundSample* sample)
{
    auto found = samples.find(sample);
    if (!open || found == samples.end())
    {
        return kNoChannel;
    }
    // Pick the channel ourselves so its volume and pan are reset before the first sound
    // is mixed, not left over from whatever played there before.
    const int mixerChannels = static_cast<int>(voices.size()) - 1;
    for (int slot = 0; slot < mixerChannels; ++slot)
    {
        if (Mix_Playing(slot) != 0)
        {
            continue;
        }
        voices[static_cast<size_t>(slot)].volume = kMaxSoundVolume;
        voices[static_cast<size_t>(slot)].absolute = false;
        ApplyVoiceVolume(slot);
        Mix_SetPanning(slot, 255, 255);
        if (Mix_PlayChannel(slot, found->second->chunk, found->second->loop ? -1 : 0) < 0)
        {
            return kNoChannel;
        }
        return NextChannelNumber(slot);
    }
    return kNoChannel;
}

void MixerSoundLibrary::StopChannel(int channel)
{
    const int slot = FindVoice(channel);
    if (slot < 0)
    {
        return;
    }
    if (slot == static_cast<int>(voices.size()) - 1)
    {
        Mix_HaltMusic();
        return;
    }
    Mix_HaltChannel(slot);
}

void MixerSoundLibrary::SetChannelVolume(int channel, int volume)
{
    const int slot = FindVoice(channel);
    if (slot < 0)
    {
        return;
    }
    voices[static_cast<size_t>(slot)].volume = ClampSoundVolume(volume);
    voices[static_cast<size_t>(slot)].absolute = false;
    ApplyVoiceVolume(slot);
}

void MixerSoundLibrary::SetChannelVolumeAbsolute(int channel, int volume)
{
    const int slot = FindVoice(channel);
    if (slot < 0)
    {
        return;
    }
    voices[static_cast<size_t>(slot)].volume = ClampSoundVolume(volume);
    voices[static_cast<size_t>(slot)].absolute = true;
    ApplyVoiceVolume(slot);
}

void MixerSoundLibrary::SetChannelPan(int channel, int pan)
{
    const int slot = FindVoice(channel);
    // The mixer cannot pan its music stream on its own, so music stays centred.
    if (slot < 0 || slot == static_cast<int>(voices.size()) - 1)
    {
        return;
    }
    // Centre is both sides at full gain; moving off centre fades the far side out.
    const int p = ClampSoundPan(pan);
    const int left = std::min(255, (kPanRight - p) * 255 / kPanCentre);
    const int right = std::min(255, p * 255 / kPanCentre);
    Mix_SetPanning(slot, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

void MixerSoundLibrary::SetEffectsMasterVolume(int volume)
{
    if (!open)
    {
        return;
    }
    masterVolume = ClampSoundVolume(volume);
    for (int slot = 0; slot < static_cast<int>(voices.size()); ++slot)
    {
        ApplyVoiceVolume(slot);
    }
}

SoundStream* MixerSoundLibrary::OpenStream(const std::string& path, bool loop)
{
    if (!open)
    {
        return nullptr;
    }
    const std::string onDisk = FindOnDisk(path);
    if (onDisk.empty())
    {
        return nullptr;
    }
    const Mix_MusicType type = SniffMusicType(onDisk);
    if (type == MUS_NONE)
    {
        return nullptr;
    }
    SDL_RWops* file = SDL_RWFromFile(onDisk.c_str(), "rb");
    if (file == nullptr)
    {
        return nullptr;
    }
    // The mixer closes the file with the music, or at once when it fails.
    Mix_Music* music = Mix_LoadMUSType_RW(file, type, 1);
    if (music == nullptr)
    {
        return nullptr;
    }
    auto stream = std::make_unique<Stream>();
    stream->music = music;
    stream->loop = loop;
    stream->lengthSeconds = Mix_MusicDuration(music);
    if (type == MUS_MP3)
    {
        // Without a summary header the mixer guesses from the first frame's rate, and a
        // variable-rate track would "end" long before its music does.
        std::vector<uint8_t> bytes;
        if (ReadFileBytes(onDisk, bytes))
        {
            const double measured = MeasureMp3Seconds(bytes.data(), bytes.size());
            if (measured > 0.0)
                stream->lengthSeconds = measured;
        }
    }
    SoundStream* handle = reinterpret_cast<SoundStream*>(stream.get());
    streams.emplace(handle, std::move(stream));
    return handle;
}

int MixerSoundLibrary::PlayStream(SoundStream* handle)
{
    Stream* stream = FindStream(handle);
    if (stream == nullptr)
    {
        return kNoChannel;
    }
    HaltCurrentMusic();
    const int slot = static_cast<int>(voices.size()) - 1;
    voices[static_cast<size_t>(slot)].volume = kMaxSoundVolume;
    voices[static_cast<size_t>(slot)].absolute = false;
    ApplyVoiceVolume(slot);
    if (Mix_PlayMusic(stream->music, stream->loop ? -1 : 0) != 0)
    {
        return kNoChannel;
    }
    stream->started = true;
    currentMusic = stream;
    return NextChannelNumber(slot);
}

int MixerSoundLibrary::GetStreamTimeMs(SoundStream* handle)
{
    Stream* stream = FindStream(handle);
    if (stream == nullptr)
    {
        return 0;
    }
    const int length = GetStreamLengthMs(handle);
    if (stream == currentMusic && Mix_PlayingMusic() != 0)
    {
        const double position = Mix_GetMusicPosition(stream->music);
        if (!(position > 0.0))
        {
            return 0;
        }
        const double ms = std::min(position * 1000.0, static_cast<double>(INT_MAX));
        int time = static_cast<int>(ms);
        // A looping stream wraps, so it never looks finished.
        if (stream->loop && length > 0)
        {
            time %= length;
        }
        return time;
    }
    // Once a stream that plays once has stopped, it has ended.
    if (stream->started && !stream->loop)
    {
        return length;
    }
    return 0;
}

int MixerSoundLibrary::GetStreamLengthMs(SoundStream* handle)
{
    Stream* stream = FindStream(handle);
    if (stream == nullptr)
    {
        return 0;
    }
    if (!(stream->lengthSeconds > 0.0))
    {
        // Unknown length: only the stream stopping can end it.
        return INT_MAX;
    }
    return static_cast<int>(
        std::min(std::lround(stream->lengthSeconds * 1000.0), static_cast<long>(INT_MAX)));
}

void MixerSoundLibrary::CloseStream(SoundStream* handle)
{
    auto found = streams.find(handle);
    if (found == streams.end())
    {
        return;
    }
    if (found->second.get() == currentMusic)
    {
        HaltCurrentMusic();
    }
    Mix_FreeMusic(found->second->music);
    streams.erase(found);
}

int MixerSoundLibrary::FindVoice(int channel) const
{
    if (!open || channel < 0)
    {
        return -1;
    }
    const int slot = channel % kSlotSpan;
    const int generation = channel / kSlotSpan;
    if (slot >= static_cast<int>(voices.size()) || voices[static_cast<size_t>(slot)].generation != generation)
    {
        return -1;
    }
    if (slot == static_cast<int>(voices.size()) - 1)
    {
        return currentMusic != nullptr ? slot : -1;
    }
    return Mix_Playing(slot) != 0 ? slot : -1;
}

int MixerSoundLibrary::NextChannelNumber(int slot)
{
    Voice& voice = voices[static_cast<size_t>(slot)];
    voice.generation = voice.generation >= kMaxGeneration ? 1 : voice.generation + 1;
    return voice.generation * kSlotSpan + slot;
}

void MixerSoundLibrary::ApplyVoiceVolume(int slot)
{
    const Voice& voice = voices[static_cast<size_t>(slot)];
    const int volume = voice.absolute ? voice.volume : ScaleByMaster(voice.volume, masterVolume);
    if (slot == static_cast<int>(voices.size()) - 1)
    {
        Mix_VolumeMusic(ToMixerVolume(volume));
    }
    else
    {
        Mix_Volume(slot, ToMixerVolume(volume));
    }
}

MixerSoundLibrary::Stream* MixerSoundLibrary::FindStream(SoundStream* handle) const
{
    auto found = streams.find(handle);
    return found != streams.end() ? found->second.get() : nullptr;
}

void MixerSoundLibrary::HaltCurrentMusic()
{
    if (currentMusic != nullptr)
    {
        Mix_HaltMusic();
        currentMusic = nullptr;
    }
}
