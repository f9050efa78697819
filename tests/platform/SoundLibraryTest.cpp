#include "platform/media/SoundLibrary.h"
#include "platform/media/MixerSoundLibrary.h"
#include "tests/support/FakeSoundLibrary.h"

#include <gtest/gtest.h>

namespace
{
TEST(SoundLibraryTest, ScopedLibraryStandsInAndPutsThePreviousBack)
{
    SoundLibrary& real = GetSoundLibrary();
    EXPECT_NE(dynamic_cast<MixerSoundLibrary*>(&real), nullptr);
    FakeSoundLibrary outer;
    FakeSoundLibrary inner;
    {
        // Each scope remembers the library it displaced, so leaving the inner one gives back
        // outer, and leaving this one gives back the real library.
        ScopedSoundLibrary useOuter(outer);
        EXPECT_EQ(&GetSoundLibrary(), &outer);
        {
            ScopedSoundLibrary useInner(inner);
            EXPECT_EQ(&GetSoundLibrary(), &inner);
        }
        EXPECT_EQ(&GetSoundLibrary(), &outer);
    }
    EXPECT_EQ(&GetSoundLibrary(), &real);
}

TEST(SoundLibraryTest, VolumesAndPansAreClampedToTheirRanges)
{
    struct Case
    {
        int in, volume, pan;
    };
    // The upper limits differ by one: 256 is cut to 255 as a volume but is a valid pan.
    for (const Case& c : {Case{-5, 0, 0}, Case{0, 0, 0}, Case{128, 128, 128}, Case{255, 255, 255},
                          Case{256, 255, 256}, Case{1000, 255, 256}})
    {
        EXPECT_EQ(ClampSoundVolume(c.in), c.volume) << c.in;
        EXPECT_EQ(ClampSoundPan(c.in), c.pan) << c.in;
    }
}

// Other tests lean on the fake keeping the real library's rules, so those are pinned here.
TEST(FakeSoundLibraryTest, KeepsTheRealLibrarysRules)
{
    FakeSoundLibrary fake;
    EXPECT_EQ(fake.LoadSample("a.wav", false), nullptr) << "nothing loads before Init";

    // Each Init uses up one planned failure, so the third succeeds; failed calls are counted as
    // well.
    fake.FailNextInits(2);
    EXPECT_FALSE(fake.Init(44100, 2, 0));
    EXPECT_FALSE(fake.Init(44100, 2, 0));
    EXPECT_TRUE(fake.Init(44100, 2, 0));
    EXPECT_EQ(fake.CountCalls("Init"), 3);

    fake.FailPath("broken.wav");
    EXPECT_EQ(fake.LoadSample("broken.wav", false), nullptr);
    SoundSample* sample = fake.LoadSample("a.wav", true);
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(fake.SampleLoops(sample));

    const int first = fake.PlaySample(sample);
    const int second = fake.PlaySample(sample);
    EXPECT_EQ(fake.PlaySample(sample), kNoChannel) << "two channels asked for at Init";
    // Ending the first channel frees one of the two places, so the next play succeeds, under a new
    // number.
    fake.FinishChannel(first);
    const int third = fake.PlaySample(sample);
    EXPECT_NE(third, first) << "channel numbers are never given out twice";

    // The finished channel can still be looked up, and its volume stays at the maximum it started
    // with.
    fake.SetChannelVolume(first, 7); // stale: ignored
    fake.SetChannelPan(third, 300);
    EXPECT_EQ(fake.FindChannel(first)->volume, kMaxSoundVolume);
    EXPECT_EQ(fake.FindChannel(third)->pan, kPanRight);

    fake.FreeSample(sample);
    EXPECT_FALSE(fake.FindChannel(second)->playing) << "freeing a sample stops its channels";
    // The third channel was playing the same sample, so it has to stop along with the second.
    EXPECT_EQ(fake.PlayingChannelCount(), 0);
}

TEST(FakeSoundLibraryTest, StreamsMoveOnlyWhenTheTestSaysSo)
{
    FakeSoundLibrary fake;
    ASSERT_TRUE(fake.Init(44100, 16, 0));
    SoundStream* first = fake.OpenStream("one.ogg", false);
    SoundStream* second = fake.OpenStream("two.ogg", true);
    const int channel = fake.PlayStream(first);
    EXPECT_EQ(fake.StreamChannel(first), channel);
    // Length and position are whatever the test sets; no clock moves them.
    fake.SetStreamLength(first, 3000);
    fake.SetStreamTime(first, 1200);
    EXPECT_EQ(fake.GetStreamTimeMs(first), 1200);
    EXPECT_EQ(fake.GetStreamLengthMs(first), 3000);

    fake.PlayStream(second);
    EXPECT_EQ(fake.StreamChannel(first), kNoChannel) << "one music stream at a time";
    // A closed stream may still be asked about: it reports not open and time 0.
    fake.CloseStream(second);
    EXPECT_FALSE(fake.IsStreamOpen(second));
    EXPECT_EQ(fake.GetStreamTimeMs(second), 0);
    // The first stream was never closed by itself, so closing the library has to drop it.
    fake.Close();
    EXPECT_EQ(fake.OpenStreamCount(), 0);
}
} // namespace
