#pragma once

#include <string>

// The game's whole view of the sound output: samples played on mixing channels with a
// volume and a pan, one master volume for the effects, and music streams with a play
// position and a length. Everything above platform/ talks to sound through this.
//
// Handles: a sample or stream handle is null when loading failed; a channel is -1 when
// nothing plays. A channel number names one playing of a sound: once that sound has
// ended or been stopped, calls on the old number do nothing, so a caller holding a stale
// channel can never touch a sound that started later on the same mixing voice.
//
// Every call is safe before Init, after Close and with handles the library never gave
// out: it simply has no effect (loads give null, plays give -1, times give 0).

struct SoundSample; // a loaded sound effect, owned by the library until FreeSample
struct SoundStream; // an opened music file, owned by the library until CloseStream

constexpr int kNoChannel = -1;

// Volumes run 0 (silent) to 255 (full); pans run 0 (left) through 128 (centre) to
// 256 (right). Values outside these ranges are clamped.
constexpr int kMaxSoundVolume = 255;
constexpr int kPanLeft = 0;
constexpr int kPanCentre = 128;
constexpr int kPanRight = 256;

class SoundLibrary
{
  public:
    virtual ~SoundLibrary() = default;

    // Opens the output; false when no sound device could be had.
    virtual bool Init(int mixRate, int maxChannels, unsigned flags) = 0;
    // Stops everything and frees whatever samples and streams are still loaded.
    virtual void Close() = 0;

    // WAV sound effects. A looping sample repeats until its channel is stopped.
    virtual SoundSample* LoadSample(const std::string& path, bool loop) = 0;
    virtual void FreeSample(SoundSample* sample) = 0;
    // Starts the sample at once on any free channel, at full volume and centred.
    virtual int PlaySample(SoundSample* sample) = 0;
    virtual void StopChannel(int channel) = 0;

    // Channel volume, scaled by the effects master volume.
    virtual void SetChannelVolume(int channel, int volume) = 0;
    // Channel volume not scaled by the master volume: what music uses.
    virtual void SetChannelVolumeAbsolute(int channel, int volume) = 0;
    virtual void SetChannelPan(int channel, int pan) = 0;
    virtual void SetEffectsMasterVolume(int volume) = 0;

    // Music (Ogg Vorbis or MP3). A stream plays once or loops; only one plays at a time.
    virtual SoundStream* OpenStream(const std::string& path, bool loop) = 0;
    // Starts the stream; returns the channel its volume is set on.
    virtual int PlayStream(SoundStream* stream) = 0;
    // Play position and length in milliseconds. A stream that plays once reports a
    // position at or past its length when it has ended; a looping one never does.
    virtual int GetStreamTimeMs(SoundStream* stream) = 0;
    virtual int GetStreamLengthMs(SoundStream* stream) = 0;
    virtual void CloseStream(SoundStream* stream) = 0;
};

// The library every caller uses: the mixer over the real sound device unless a test has
// put another one in its place.
SoundLibrary& GetSoundLibrary();
// Puts a library in place (null puts the real one back); returns the one it replaced.
SoundLibrary* SetSoundLibrary(SoundLibrary* library);

// Keeps a library in place for one scope, then puts the previous one back.
class ScopedSoundLibrary
{
  public:
    explicit ScopedSoundLibrary(SoundLibrary& library) : previous(SetSoundLibrary(&library)) {}
    ~ScopedSoundLibrary() { SetSoundLibrary(previous); }
    ScopedSoundLibrary(const ScopedSoundLibrary&) = delete;
    ScopedSoundLibrary& operator=(const ScopedSoundLibrary&) = delete;

  private:
    SoundLibrary* previous;
};

// Clamps a volume or pan the way every backend does.
int ClampSoundVolume(int volume);
int ClampSoundPan(int pan);
