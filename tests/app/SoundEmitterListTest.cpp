/*
 * Checks how PlaceSound works out volume and pan, then how emitters in a SoundEmitterList start,
 * follow the listener and stop. The list tests run on a fake sound library: a test adds emitters,
 * moves the listener with Update, and reads back the channels and calls the fake recorded. Samples
 * come from a RefManager cache whose use counts show whether the list gives back what it took. An
 * emitter gets its channel during Update, while PlaySoundAt works from the last updated place at
 * once.
 */
#include "app/SoundEmitterList.h"
#include "app/RefManager.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"
#include "tests/support/FakeSoundLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Volume falls in a straight line: 200 at 2.5 of radius 10 gives 200 * 0.75 = 150. Pan runs from 0
// to 256 around 128 and is already full at half the radius, so 2.5 to the right gives 128 + 64 =
// 192.
TEST(PlaceSoundTest, FallsOffToTheRadiusAndPansByTheListenersSide)
{
    struct Case
    {
        const char* name;
        Vec3 position;
        int volume;
        float radius;
        bool inRange;
        int expectedVolume;
        int expectedPan;
    };
    // Ordered comparisons with NaN are false, so a check that only asks whether the distance
    // exceeds the radius would let these rows through as in range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"at the listener", {0, 0, 0}, 200, 10, true, 200, 128},
        {"straight ahead at a quarter of the radius", {0, 0, 2.5f}, 200, 10, true, 150, 128},
        {"exactly at the radius", {0, 0, 10}, 200, 10, true, 0, 128},
        {"a step beyond the radius", {0, 0, 10.01f}, 200, 10, false, 0, 128},
        {"right at half the radius", {5, 0, 0}, 200, 10, true, 100, 256},
        {"left at half the radius", {-5, 0, 0}, 200, 10, true, 100, 0},
        {"right at a quarter of the radius", {2.5f, 0, 0}, 200, 10, true, 150, 192},
        {"far right stays fully right", {7.5f, 0, 0}, 100, 10, true, 25, 256},
        {"above is in front", {0, 4, 0}, 100, 10, true, 60, 128},
        {"loud volumes are capped after the falloff", {0, 0, 5}, 400, 10, true, 200, 128},
        {"loud volumes are capped at 255", {0, 0, 0}, 400, 10, true, 255, 128},
        {"a negative volume is silent", {0, 0, 1}, -50, 10, true, 0, 128},
        {"zero radius", {0, 0, 0}, 200, 0, false, 0, 128},
        {"negative radius", {0, 0, 0}, 200, -5, false, 0, 128},
        {"radius that is not a number", {0, 0, 0}, 200, nan, false, 0, 128},
        {"position that is not a number", {nan, 0, 0}, 200, 10, false, 0, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SoundPlacement placement =
            PlaceSound({0, 0, 0}, MatrixIdentity(), c.position, c.volume, c.radius);
        EXPECT_EQ(placement.inRange, c.inRange);
        // For rows out of range only the flag counts; their volume and pan are not compared.
        if (c.inRange)
        {
            EXPECT_EQ(placement.volume, c.expectedVolume);
            EXPECT_EQ(placement.pan, c.expectedPan);
        }
    }
}

class SoundEmitterListTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The fake output is opened before a test adds its first sample. A failed ASSERT here also
        // keeps the test body from running.
        ASSERT_TRUE(fake.Init(44100, 16, 0));
        ASSERT_TRUE(WriteWavFile(folder.Path() + "hum.wav", 22050, 1, 50));
        ASSERT_TRUE(WriteWavFile(folder.Path() + "bell.wav", 22050, 1, 50));
    }

    // The id must still be known to the cache, since the found entry is read directly. That holds
    // at a count of 0 too, because a released sample stays until the cache is purged.
    int Count(ResourceId sample) { return cache.Samples().FindId(sample)->count; }
    const FakeSoundLibrary::Channel& ChannelOf(const SoundEmitter* emitter)
    {
        const FakeSoundLibrary::Channel* channel = fake.FindChannel(emitter->channel);
        EXPECT_NE(channel, nullptr);
        // Gives the caller something valid to refer to after the lookup has failed, so the test
        // reports the failure above instead of crashing.
        static const FakeSoundLibrary::Channel none;
        return channel != nullptr ? *channel : none;
    }
    // With the identity matrix the listener looks along +z and has +x on the right.
    void ListenFrom(const Vec3& position) { list->Update(position, MatrixIdentity()); }

    // Members are destroyed in reverse order, so the list goes first and can still reach the cache
    // and the fake library while it stops sounds and releases samples.
    FakeSoundLibrary fake;
    ScopedSoundLibrary useFake{fake};
    TempFolder folder;
    RefManager cache{nullptr, nullptr, folder.Path()};
    std::unique_ptr<SoundEmitterList> list = std::make_unique<SoundEmitterList>(&cache);
};

TEST_F(SoundEmitterListTest, EmitterPlaysWhileTheListenerIsWithinItsRadius)
{
    SoundEmitter* emitter = list->Add({0, 0, 10}, "hum.wav", 200, 10);
    ASSERT_NE(emitter->sample, 0u);
    EXPECT_TRUE(fake.SampleLoops(FromId<SoundSample>(emitter->sample)));
    EXPECT_EQ(emitter->channel, kNoChannel) << "silent until the first update";
    EXPECT_EQ(fake.CountCalls("PlaySample"), 0);

    ListenFrom({0, 0, 0}); // exactly at the radius: playing, but at volume 0
    ASSERT_NE(emitter->channel, kNoChannel);
    EXPECT_EQ(ChannelOf(emitter).volume, 0);
    EXPECT_EQ(ChannelOf(emitter).pan, kPanCentre);

    ListenFrom({0, 0, 7.5f}); // a quarter of the radius away: louder, not restarted
    EXPECT_EQ(ChannelOf(emitter).volume, 150);
    EXPECT_EQ(fake.CountCalls("PlaySample"), 1);

    // Kept aside because the emitter forgets its channel when it stops, and the old channel is
    // checked afterwards.
    const int channel = emitter->channel;
    ListenFrom({0, 0, -0.5f}); // a step beyond the radius
    EXPECT_EQ(emitter->channel, kNoChannel);
    EXPECT_FALSE(fake.FindChannel(channel)->playing);

    ListenFrom({0, 0, 5}); // back inside: starts again
    EXPECT_NE(emitter->channel, kNoChannel);
    // The restart is a new PlaySample call with a new channel number, not the old channel resumed.
    EXPECT_NE(emitter->channel, channel);
    EXPECT_EQ(fake.CountCalls("PlaySample"), 2);
}

TEST_F(SoundEmitterListTest, PanFollowsTheListenersTurn)
{
    // At 8 units of a radius of 10 the emitter is in range and past half the radius, so the pan
    // reaches its full end.
    SoundEmitter* emitter = list->Add({0, 0, -8}, "hum.wav", 255, 10);
    // Turned a quarter to face +x, the listener has -z on its right and +z on its left.
    const Matrix facingX = MatrixRotationY(math::kPi / 2);
    list->Update({0, 0, 0}, facingX);
    EXPECT_EQ(ChannelOf(emitter).pan, kPanRight);
    // From z = -16 the same emitter lies 8 units towards +z, which is now the left side.
    list->Update({0, 0, -16}, facingX);
    EXPECT_EQ(ChannelOf(emitter).pan, kPanLeft);
    // Where the listener stands moves nothing but the distance.
    Matrix moved = facingX;
    // Row 3 of the matrix is its translation. The pan has to come from the rotation alone, so 500
    // units here must not shift the emitter.
    moved.m[3][0] = 500;
    moved.m[3][2] = 500;
    list->Update({0, 0, 0}, moved);
    EXPECT_EQ(ChannelOf(emitter).pan, kPanRight);
}

TEST_F(SoundEmitterListTest, RemovingOrClearingStopsTheSoundAndGivesTheSampleBack)
{
    SoundEmitter* first = list->Add({0, 0, 1}, "hum.wav", 200, 10);
    SoundEmitter* second = list->Add({0, 0, 2}, "hum.wav", 200, 10);
    SoundEmitter* third = list->Add({0, 0, 3}, "bell.wav", 200, 10);
    // Ids and channels are copied out so that the checks below need not read an emitter that has
    // left the list.
    const ResourceId hum = first->sample;
    const ResourceId bell = third->sample;
    EXPECT_EQ(second->sample, hum) << "the cache shares one sample";
    EXPECT_EQ(Count(hum), 2);
    ListenFrom({0, 0, 0});
    const int firstChannel = first->channel;
    const int secondChannel = second->channel;

    list->Remove(first);
    EXPECT_FALSE(fake.FindChannel(firstChannel)->playing) << "stopped at once";
    EXPECT_TRUE(fake.FindChannel(secondChannel)->playing);
    EXPECT_EQ(Count(hum), 1);

    // The pointer leads to an int, not an emitter, so Remove may only compare the address with its
    // own entries and must not read through it.
    int notInList = 0;
    list->Remove(reinterpret_cast<SoundEmitter*>(&notInList));
    list->Remove(nullptr);
    // The second hum and the bell still play, so neither odd Remove touched them.
    EXPECT_EQ(fake.PlayingChannelCount(), 2);

    list->Clear();
    EXPECT_EQ(fake.PlayingChannelCount(), 0);
    EXPECT_EQ(Count(hum), 0);
    EXPECT_EQ(Count(bell), 0);
    EXPECT_EQ(fake.CountCalls("FreeSample"), 0) << "only the cache's purge frees samples";

    // An emptied list can be filled again, and deleting it clears it.
    SoundEmitter* again = list->Add({0, 0, 1}, "bell.wav", 200, 10);
    ListenFrom({0, 0, 0});
    const int againChannel = again->channel;
    // The cache outlives the list here, so the count can still be read after the list's destructor
    // has released the sample.
    list.reset();
    EXPECT_FALSE(fake.FindChannel(againChannel)->playing);
    EXPECT_EQ(Count(bell), 0);
}

TEST_F(SoundEmitterListTest, EmitterWaitsForAFreeChannelAndOneThatCannotLoadStaysSilent)
{
    // A sample that cannot load still yields an emitter, with sample id 0, so callers get a
    // pointer they can pass to Remove.
    SoundEmitter* missing = list->Add({0, 0, 1}, "missing.wav", 200, 10);
    EXPECT_EQ(missing->sample, 0u);
    SoundEmitter* hum = list->Add({0, 0, 1}, "hum.wav", 200, 10);

    // With no channel to be had the emitter stays in the list, and the next Update tries again.
    fake.SetChannelLimit(0);
    ListenFrom({0, 0, 0});
    EXPECT_EQ(hum->channel, kNoChannel);
    fake.SetChannelLimit(16);
    ListenFrom({0, 0, 0});
    EXPECT_NE(hum->channel, kNoChannel);
    EXPECT_EQ(missing->channel, kNoChannel);
    // Removing an emitter that has neither sample nor channel must work as well.
    list->Remove(missing);
}

TEST_F(SoundEmitterListTest, PlaySoundAtPlaysOnceFromTheLastListenerPlace)
{
    const ResourceId bell = cache.AddSample("bell.wav", false);
    ASSERT_NE(bell, 0u);

    // Before any update the listener is at the origin looking down z.
    const int first = list->PlaySoundAt(bell, {5, 0, 0}, 200, 10);
    ASSERT_NE(first, kNoChannel);
    // 5 of 10 units away leaves half of 200.
    EXPECT_EQ(fake.FindChannel(first)->volume, 100);
    EXPECT_EQ(fake.FindChannel(first)->pan, kPanRight);

    // The listener is now 95 units from the first spot, far beyond the radius of 10.
    list->Update({100, 0, 0}, MatrixIdentity());
    const int calls = fake.CountCalls("PlaySample");
    EXPECT_EQ(list->PlaySoundAt(bell, {5, 0, 0}, 200, 10), kNoChannel) << "now far out of range";
    EXPECT_EQ(fake.CountCalls("PlaySample"), calls) << "nothing started";

    // 2.5 units to the left of the listener: 200 * 0.75 = 150, and pan 128 - 64 = 64.
    const int second = list->PlaySoundAt(bell, {97.5f, 0, 0}, 200, 10);
    ASSERT_NE(second, kNoChannel);
    EXPECT_EQ(fake.FindChannel(second)->volume, 150);
    EXPECT_EQ(fake.FindChannel(second)->pan, 64);

    // The one-shot is not followed: the listener moving changes nothing.
    list->Update({90, 0, 0}, MatrixIdentity());
    // If the sound were followed, 7.5 units of distance would have brought it down to 50.
    EXPECT_EQ(fake.FindChannel(second)->volume, 150);

    // Placed right at the listener, so the distance cannot be what refuses these two calls.
    EXPECT_EQ(list->PlaySoundAt(0, {90, 0, 0}, 200, 10), kNoChannel) << "no sample";
    fake.SetChannelLimit(0);
    EXPECT_EQ(list->PlaySoundAt(bell, {90, 0, 0}, 200, 10), kNoChannel) << "no free channel";
    // Gives back the use taken by AddSample above; PlaySoundAt works with the caller's sample.
    cache.ReleaseSample(bell);
}
} // namespace
