/*
 * Drives the SDL-based sound library through real playback of short generated files, and checks
 * the MP3 length count on frames built in memory. Samples and streams are loaded into handles,
 * playing one yields a channel number, and the handles are freed again or left to Close. The mixer
 * plays in real time on its own thread, so tests poll for an end instead of assuming when it
 * comes. Later tests pass broken files, unknown handles and calls made before Init or after Close,
 * which must fail quietly.
 */
#include "platform/media/MixerSoundLibrary.h"

#include "platform/media/Mp3Length.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"
#include "tools/formats/OggVorbisWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace
{
std::vector<uint8_t> OggBytes(int milliseconds)
{
    return formats::WriteOggVorbis(MakeTone(44100, 1, milliseconds), 44100);
}

// Waits for something the mixer thread does in real time; the limit only guards
// against a hang, it is not a speed check.
bool WaitFor(const std::function<bool()>& done, int limitMs = 10000)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done())
    {
        // The limit is looked at only after the condition has failed, so a condition already met
        // succeeds even with a limit of 0.
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs))
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Gives each test a private folder and its own library object. The output is not opened here,
// because some tests need to call the library while it is closed.
class MixerSoundLibraryTest : public ::testing::Test
{
  protected:
    // The last argument of setenv, 0, keeps a driver already chosen in the environment.
    void SetUp() override
    {
        // Without a sound card the dummy driver still runs the mixer in real time.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_FALSE(folder.Path().empty());
        dir = fs::path(folder.Path());
    }
    // Runs even after a failed assertion, and also for tests that did not open the output, so
    // Close has to accept a library that is not open.
    void TearDown() override { library.Close(); }

    // A failed ASSERT only leaves this helper, not the calling test; the test then goes on with a
    // closed library and fails at its own checks.
    void Open(int channels = 16)
    {
        ASSERT_TRUE(library.Init(44100, channels, 0)) << "the sound output could not be opened "
                                                         "(tests run with SDL_AUDIODRIVER=dummy)";
    }

    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value.
    std::string Wav(const std::string& name, int milliseconds)
    {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(WriteWavFile(path, 22050, 1, milliseconds));
        return path;
    }

    std::string Ogg(const std::string& name, int milliseconds)
    {
        const std::string path = (dir / name).string();
        const std::vector<uint8_t> bytes = OggBytes(milliseconds);
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }

    TempFolder folder; // private to this process: other test runs share the temporary folder
    fs::path dir;
    MixerSoundLibrary library;
};

TEST_F(MixerSoundLibraryTest, GeneratedWavPlaysOnAChannelUntilItEnds)
{
    Open();
    SoundSample* sample = library.LoadSample(Wav("blip.wav", 60), false);
    ASSERT_NE(sample, nullptr);

    const int channel = library.PlaySample(sample);
    ASSERT_NE(channel, kNoChannel);
    // Volume, pan and master volume are set while the sound is playing. The library offers no
    // reading back here, so the calls are only exercised.
    EXPECT_TRUE(library.IsChannelPlaying(channel));
    library.SetChannelVolume(channel, 200);
    library.SetChannelPan(channel, kPanRight);
    library.SetEffectsMasterVolume(153);

    // The sample does not loop, so the channel must become free without a StopChannel call.
    EXPECT_TRUE(WaitFor([&] { return !library.IsChannelPlaying(channel); }));
    // Calls on the finished channel are harmless.
    library.SetChannelVolume(channel, 10);
    library.StopChannel(channel);
    library.FreeSample(sample);
}

TEST_F(MixerSoundLibraryTest, OldChannelNumberNeverReachesALaterSound)
{
    // A single channel forces the second sound onto the same mixer voice as the first.
    Open(1);
    SoundSample* blip = library.LoadSample(Wav("blip.wav", 30), false);
    // Looping keeps the only channel busy for the rest of the test, which the refused PlaySample
    // below depends on.
    SoundSample* hum = library.LoadSample(Wav("hum.wav", 100), true);
    ASSERT_NE(blip, nullptr);
    ASSERT_NE(hum, nullptr);

    const int first = library.PlaySample(blip);
    ASSERT_NE(first, kNoChannel);
    ASSERT_TRUE(WaitFor([&] { return !library.IsChannelPlaying(first); }));

    const int second = library.PlaySample(hum); // the same mixer voice, a new number
    ASSERT_NE(second, kNoChannel);
    EXPECT_NE(second, first);
    EXPECT_EQ(library.PlaySample(blip), kNoChannel) << "the only channel is busy";

    // The first number is stale now. If numbers were plain voice indexes, these two calls would
    // stop and mute the second sound.
    library.StopChannel(first);
    library.SetChannelVolume(first, 0);
    EXPECT_TRUE(library.IsChannelPlaying(second));

    // A looping sample keeps going past its length until it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(library.IsChannelPlaying(second));
    library.StopChannel(second);
    EXPECT_FALSE(library.IsChannelPlaying(second));
}

TEST_F(MixerSoundLibraryTest, GeneratedOggStreamsReportsItsLengthAndEnds)
{
    Open();
    SoundStream* stream = library.OpenStream(Ogg("tune.ogg", 400), false);
    ASSERT_NE(stream, nullptr);
    const int length = library.GetStreamLengthMs(stream);
    // The tolerance leaves room for rounding and for the encoder's block sizes.
    EXPECT_NEAR(length, 400, 25);
    // Time starts to count with PlayStream, not with opening.
    EXPECT_EQ(library.GetStreamTimeMs(stream), 0);

    const int channel = library.PlayStream(stream);
    ASSERT_NE(channel, kNoChannel);
    library.SetChannelVolumeAbsolute(channel, 128);

    // Reaching the length is how a caller learns that a stream has ended, so the reported time
    // must get all the way there.
    EXPECT_TRUE(
        WaitFor([&] { return library.GetStreamTimeMs(stream) >= library.GetStreamLengthMs(stream); }));
    // Leaves the mixer time to run on, so a time that jumps back to 0 after the end would be
    // noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(library.GetStreamTimeMs(stream), length) << "an ended stream stays ended";
    library.CloseStream(stream);
    // A closed handle reports 0 instead of its last time.
    EXPECT_EQ(library.GetStreamTimeMs(stream), 0);
}

TEST_F(MixerSoundLibraryTest, LoopingStreamNeverReachesItsLength)
{
    Open();
    SoundStream* stream = library.OpenStream(Ogg("loop.ogg", 150), true);
    ASSERT_NE(stream, nullptr);
    const int length = library.GetStreamLengthMs(stream);
    // With a length of 0 the loop below could not pass, as a time of 0 is not less than 0.
    ASSERT_GT(length, 0);
    ASSERT_NE(library.PlayStream(stream), kNoChannel);

    const auto start = std::chrono::steady_clock::now();
    // In 500 ms a stream of 150 ms wraps three times. Polling every 5 ms looks for a moment when
    // the time touches the length, which a caller would take for the end.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500))
    {
        ASSERT_LT(library.GetStreamTimeMs(stream), length);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    library.CloseStream(stream);
}

TEST_F(MixerSoundLibraryTest, FindsFilesWhateverTheCaseAndSlashesOfTheName)
{
    Open();
    fs::create_directories(dir / "Sounds");
    ASSERT_TRUE(WriteWavFile((dir / "Sounds" / "Hit.wav").string(), 22050, 1, 20));
    ASSERT_TRUE(WriteBytes((dir / "Sounds" / "Tune.ogg").string(), OggBytes(100)));

    // Only the part after the private folder is misspelled, with backslashes and capitals; the
    // folder itself keeps its real name.
    SoundSample* sample = library.LoadSample(dir.string() + "\\SOUNDS\\HIT.WAV", false);
    EXPECT_NE(sample, nullptr);
    // The doubled slash must count as one separator.
    SoundStream* stream = library.OpenStream(dir.string() + "/sounds//TUNE.OGG", true);
    EXPECT_NE(stream, nullptr);
    library.FreeSample(sample);
    library.CloseStream(stream);
}

TEST_F(MixerSoundLibraryTest, BrokenFilesFailToLoadWithoutHarm)
{
    Open();
    const std::vector<uint8_t> wav = MakeWavBytes(MakeTone(22050, 1, 50), 22050, 1);
    const std::vector<uint8_t> ogg = OggBytes(200);
    // Bytes 40 to 43 hold the size of the data chunk, low byte first, so the four values below
    // claim 0x7FFFFFFF bytes, nearly 2 GB.
    std::vector<uint8_t> hugeClaim = wav;
    hugeClaim[40] = 0xFF; // the data chunk claims far more than the file holds
    hugeClaim[41] = 0xFF;
    hugeClaim[42] = 0xFF;
    hugeClaim[43] = 0x7F;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // False does not demand success: such a file may load or be refused, as long as the calls
        // after it work.
        bool mustFail;
    };
    const std::vector<Case> cases = {
        {"empty", {}, true},
        {"riff tag only", {'R', 'I', 'F', 'F'}, true},
        {"wav header cut short", std::vector<uint8_t>(wav.begin(), wav.begin() + 30), true},
        {"wav data cut short", std::vector<uint8_t>(wav.begin(), wav.begin() + 200), false},
        {"wav claiming too much data", hugeClaim, false},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, true},
        {"ogg cut in its headers", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40), true},
        {"ogg cut in half",
         std::vector<uint8_t>(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The extension names no sound format, so nothing can be concluded from the file name. The
        // same path is rewritten for each case, which is why the handles are released before the
        // next one.
        const std::string path = (dir / "broken.bin").string();
        ASSERT_TRUE(WriteBytes(path, c.bytes));

        SoundSample* sample = library.LoadSample(path, false);
        if (c.mustFail)
        {
            EXPECT_EQ(sample, nullptr);
        }
        // Runs for refused files too, so null passes through PlaySample and FreeSample, and the
        // channel number that results goes to StopChannel.
        const int channel = library.PlaySample(sample);
        library.StopChannel(channel);
        library.FreeSample(sample);

        SoundStream* stream = library.OpenStream(path, false);
        if (c.mustFail)
        {
            EXPECT_EQ(stream, nullptr);
        }
        if (stream != nullptr)
        {
            library.PlayStream(stream);
            // A stream cut in half must still come to its end; otherwise a caller waiting for it
            // would hang.
            EXPECT_TRUE(WaitFor(
                [&] { return library.GetStreamTimeMs(stream) >= library.GetStreamLengthMs(stream); }));
            library.CloseStream(stream);
        }
    }
    EXPECT_EQ(library.LoadSample((dir / "missing.wav").string(), false), nullptr);
    EXPECT_EQ(library.OpenStream((dir / "missing.ogg").string(), false), nullptr);
}

TEST_F(MixerSoundLibraryTest, MusicIsOnlyOggOrMp3AndHostileWavsNeverReachTheMixer)
{
    Open();
    const std::vector<uint8_t> wav = MakeWavBytes(MakeTone(22050, 1, 50), 22050, 1);
    std::vector<uint8_t> noChannels = wav;
    // Bytes 22 and 23 of the WAV header. With zero channels a frame has no size, which invites a
    // division by zero.
    noChannels[22] = 0; // channel count
    noChannels[23] = 0;
    // Both rates become 0xFFFFFFFF, far beyond what a mixer can convert.
    std::vector<uint8_t> absurdRate = wav;
    for (size_t i = 24; i < 28; ++i)
        absurdRate[i] = 0xFF; // sample rate, and the byte rate after it
    for (size_t i = 28; i < 32; ++i)
        absurdRate[i] = 0xFF;
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"plain wav", wav}, {"wav with no channels", noChannels}, {"wav with an absurd rate", absurdRate}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "music.wav").string();
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        // Even the intact WAV is refused here: as music the format itself is not accepted, damaged
        // or not.
        EXPECT_EQ(library.OpenStream(path, false), nullptr);
        // As a sound effect the same files load or fail, but never take the process down.
        SoundSample* sample = library.LoadSample(path, false);
        library.StopChannel(library.PlaySample(sample));
        library.FreeSample(sample);
    }
    const std::string ogg = (dir / "music.ogg").string();
    ASSERT_TRUE(WriteBytes(ogg, OggBytes(200)));
    SoundStream* stream = library.OpenStream(ogg, false);
    // A real Ogg file opens in the same session, so the refusals above do not come from a broken
    // output.
    EXPECT_NE(stream, nullptr);
    library.CloseStream(stream);
}

// MPEG-1 layer III frames at 44.1 kHz with empty bodies: enough for the length count.
void AppendMp3Frame(std::vector<uint8_t>& out, int bitrateIndex, const char* summary = nullptr)
{
    static const int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    // A frame holds 144 * bitrate / sample rate bytes, rounded down because the padding bit is
    // clear. Index 9 stands for 128 kbps and gives 417 bytes, index 1 gives 104 and index 14 gives
    // 1044. Index 0 would give an empty frame with no room for its header, so callers pass 1 to
    // 14.
    const size_t bytes = static_cast<size_t>(144 * kKbps[bitrateIndex] * 1000 / 44100);
    const size_t start = out.size();
    out.resize(start + bytes, 0);
    out[start] = 0xFF;
    out[start + 1] = 0xFB;
    // The bitrate index fills the upper four bits. The zero bits below it select 44.1 kHz and no
    // padding, matching the size computed above.
    out[start + 2] = static_cast<uint8_t>(bitrateIndex << 4);
    out[start + 3] = 0x00; // stereo
    // The summary tag sits behind the 4-byte header and the 32 bytes of side information that a
    // stereo frame has.
    if (summary)
        std::copy(summary, summary + 4, out.begin() + static_cast<long>(start + 4 + 32));
}

TEST(Mp3LengthTest, CountsEveryFrameWhateverItsRate)
{
    // The tag header ends with the size of the tag body, 20, without its own ten bytes. The
    // counter must skip all 30 bytes.
    std::vector<uint8_t> file = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    file.resize(file.size() + 20, 0xFF); // tag bytes that look like frame syncs
    AppendMp3Frame(file, 9, "Info");     // a summary frame plays no music
    for (int i = 0; i < 10; ++i)
        AppendMp3Frame(file, 1);
    file.insert(file.end(), {'j', 'u', 'n', 'k'});
    for (int i = 0; i < 30; ++i)
        AppendMp3Frame(file, 14);
    file.insert(file.end(), {'T', 'A', 'G'});
    // Each frame plays 1152 samples whatever its bitrate, so 10 + 30 frames last about 1.045 s.
    // The summary frame, the stray bytes in the middle and the tag at the end add nothing.
    EXPECT_NEAR(MeasureMp3Seconds(file.data(), file.size()), 40 * 1152 / 44100.0, 1e-9);

    const std::vector<uint8_t> noFrames = {'O', 'g', 'g', 'S', 0, 0};
    // A result of -1 means no length could be found, as distinct from a length of 0.
    EXPECT_EQ(MeasureMp3Seconds(noFrames.data(), noFrames.size()), -1.0);
    EXPECT_EQ(MeasureMp3Seconds(nullptr, 0), -1.0);
    std::vector<uint8_t> cut;
    AppendMp3Frame(cut, 14);
    // The header still announces 1044 bytes but only 522 follow, so the frame does not count.
    cut.resize(cut.size() / 2);
    EXPECT_EQ(MeasureMp3Seconds(cut.data(), cut.size()), -1.0);
}

// Tells whether a tool is installed: the command must exit with 0 and its output, errors included,
// must contain the marker. The output goes to a file in the folder, overwritten by each call. The
// path is put in single quotes, so the folder must end in a slash and contain no such quote.
bool ToolAnswers(const std::string& command, const std::string& marker, const std::string& folder)
{
    const std::string out = folder + "tool.txt";
    if (std::system((command + " > '" + out + "' 2>&1").c_str()) != 0)
        return false;
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find(marker) != std::string::npos;
}

TEST_F(MixerSoundLibraryTest, VariableRateMp3WithoutSummaryHeaderReportsItsRealLength)
{
    // The tools are optional, so the test is skipped instead of failed without them.
    if (!ToolAnswers("sox --version", "SoX", folder.Path()) ||
        !ToolAnswers("lame --version", "LAME", folder.Path()))
        GTEST_SKIP() << "sox and lame are not installed";
    const std::string wav = (dir / "tone.wav").string();
    const std::string mp3 = (dir / "vbr.mp3").string();
    // Three sections of half a second follow one another: tone, noise, tone. Noise needs far more
    // bits than a tone, so the bitrate really varies and a length guessed from the first frames
    // would be wrong.
    ASSERT_EQ(
        std::system(
            ("sox -n -r 44100 -c 2 '" + wav +
             "' synth 0.5 sine 440 : synth 0.5 whitenoise vol 0.5 : synth 0.5 sine 300 > /dev/null 2>&1")
                .c_str()),
        0);
    // -t leaves out the summary frame that would tell the length.
    ASSERT_EQ(std::system(("lame --quiet -V 0 -t '" + wav + "' '" + mp3 + "' > /dev/null 2>&1").c_str()), 0);
    Open();
    SoundStream* stream = library.OpenStream(mp3, false);
    ASSERT_NE(stream, nullptr);
    // The encoder's own delay and padding add a few frames to the 1.5 s of sound.
    EXPECT_GE(library.GetStreamLengthMs(stream), 1450);
    EXPECT_LE(library.GetStreamLengthMs(stream), 1650);
    library.CloseStream(stream);
}

TEST_F(MixerSoundLibraryTest, EveryCallIsHarmlessWithoutAnOpenOutput)
{
    const std::string wav = Wav("blip.wav", 20);
    // These point at a real object that is no sound, so the library has to recognise its own
    // handles before using one.
    auto* stranger = reinterpret_cast<SoundSample*>(&library);
    auto* strangeStream = reinterpret_cast<SoundStream*>(&library);
    // Run once before Init and once after Close, since both states must behave alike.
    const auto exercise = [&]
    {
        EXPECT_EQ(library.LoadSample(wav, false), nullptr);
        EXPECT_EQ(library.PlaySample(stranger), kNoChannel);
        library.FreeSample(stranger);
        // Channel 3 was not handed out by a PlaySample call in this test.
        library.StopChannel(3);
        library.SetChannelVolume(3, 100);
        library.SetChannelPan(3, 0);
        library.SetEffectsMasterVolume(0);
        EXPECT_EQ(library.OpenStream(wav, false), nullptr);
        EXPECT_EQ(library.PlayStream(strangeStream), kNoChannel);
        EXPECT_EQ(library.GetStreamTimeMs(strangeStream), 0);
        library.CloseStream(strangeStream);
    };
    exercise(); // before Init

    Open();
    SoundSample* sample = library.LoadSample(wav, true);
    SoundStream* stream = library.OpenStream(Ogg("tune.ogg", 200), false);
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(library.PlaySample(stranger), kNoChannel) << "a handle the library never gave out";
    library.Close(); // frees what is still loaded
    // Close has already freed both objects, so these handles are stale, and releasing them again
    // must do nothing.
    library.FreeSample(sample);
    library.CloseStream(stream);
    exercise(); // after Close
}

TEST_F(MixerSoundLibraryTest, MissingSoundDeviceFailsInit)
{
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the setenv call below may invalidate the pointer from getenv.
    const std::string saved = before != nullptr ? before : "dummy";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The checks up to the restoring call are EXPECTs, so a failure cannot leave the process with
    // the unusable driver.
    EXPECT_FALSE(library.Init(44100, 16, 0));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.PlaySample(nullptr), kNoChannel);
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}
} // namespace
