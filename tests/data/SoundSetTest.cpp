/*
 * Tests SoundSet, which keeps lists of cached samples by event number and plays one of an event's
 * samples at random. A fake sound library stands in for the device and small wave files are
 * written to a temporary folder, so loading and channel use can be observed. The tests cover
 * growth of the event table, failed loads, the number of random draws and the return of sample
 * references to the cache.
 */
#include "data/SoundSet.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/SoundEmitterList.h"
#include "platform/core/Random.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"
#include "tests/support/FakeSoundLibrary.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class SoundSetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.Init(44100, 16, 0));
        for (const char* name : {"hit1.wav", "hit2.wav", "hit3.wav"})
            ASSERT_TRUE(WriteWavFile(folder.Path() + name, 22050, 1, 20));
    }

    // Returns -1 when the cache has no entry at all, which differs from 0, an entry that is still
    // there but no longer referenced.
    int References(ResourceId sample) const
    {
        const auto* entry = cache.Samples().FindId(sample);
        return entry ? entry->count : -1;
    }
    // The sample that plays on a channel, as the cache's id.
    ResourceId PlayedOn(int channel) const
    {
        const FakeSoundLibrary::Channel* c = fake.FindChannel(channel);
        return c ? IdOf(c->sample) : 0;
    }

    // Order matters here: members are destroyed from the bottom up, so the set gives its samples
    // back while the cache and the fake library still exist.
    FakeSoundLibrary fake;
    ScopedSoundLibrary useFake{fake};
    TempFolder folder;
    // Mutable because References is const but still has to look samples up in it.
    mutable RefManager cache{nullptr, nullptr, folder.Path()};
    SoundEmitterList player{&cache};
    std::unique_ptr<SoundSet> set = std::make_unique<SoundSet>(&cache, nullptr, &player);
    const Vec3 here{0, 0, 1};
};

TEST_F(SoundSetTest, AnEventPastTheTableGrowsIt)
{
    // Adding to event 3 makes four events, 0 to 3, and the skipped ones are left empty.
    set->Add(3, "hit1.wav", false);
    EXPECT_EQ(set->EventCount(), 4);
    for (int event = 0; event < 3; ++event)
    {
        SCOPED_TRACE(event);
        EXPECT_TRUE(set->Samples(event).empty());
        EXPECT_EQ(set->PlayRandom(event, here, 200, 10), -1);
    }
    EXPECT_EQ(set->Samples(3).size(), 1u);
    EXPECT_NE(set->PlayRandom(3, here, 200, 10), -1);
    EXPECT_EQ(set->PlayRandom(4, here, 200, 10), -1);
    EXPECT_EQ(set->PlayRandom(-1, here, 200, 10), -1);
    // Empty and out-of-range events must be turned away before they reach the library, leaving the
    // one call for event 3.
    EXPECT_EQ(fake.CountCalls("PlaySample"), 1);
}

TEST_F(SoundSetTest, ASampleThatFailsToLoadAddsNothing)
{
    // The table must grow after a successful load, not before it: a failed add to event 2 leaves
    // the count at 0, not 3.
    set->Add(2, "missing.wav", false);
    EXPECT_EQ(set->EventCount(), 0);
    fake.FailPath(folder.Path() + "hit2.wav"); // on disk, but does not decode
    set->Add(5, "hit2.wav", false);
    set->Add(-1, "hit1.wav", false);
    EXPECT_EQ(set->EventCount(), 0);
    set->Add(0, "hit1.wav", false);
    set->Add(1, "missing.wav", false);
    EXPECT_EQ(set->EventCount(), 1);
}

TEST_F(SoundSetTest, PlayRandomDrawsOnceAmongTheEventsSamples)
{
    for (const char* name : {"hit1.wav", "hit2.wav", "hit3.wav"})
        set->Add(0, name, false);
    // This reference is read only before the later Add for event 1, which enlarges the table.
    const std::vector<ResourceId>& samples = set->Samples(0);
    ASSERT_EQ(samples.size(), 3u);
    struct Case
    {
        unsigned seed;
        std::size_t pick;
    };
    // The first draw of each seed, modulo three.
    for (const Case& c : {Case{1, 2}, Case{2, 0}, Case{7, 1}})
    {
        SCOPED_TRACE(c.seed);
        GameSrand(c.seed);
        const int channel = set->PlayRandom(0, here, 200, 10);
        ASSERT_NE(channel, -1);
        EXPECT_EQ(PlayedOn(channel), samples[c.pick]);
    }

    // One sample plays without a draw: the next value is the seed's first.
    set->Add(1, "hit2.wav", false);
    GameSrand(1234);
    // If this call had drawn a value, the check below would see the second number of the sequence.
    EXPECT_EQ(PlayedOn(set->PlayRandom(1, here, 200, 10)), set->Samples(1)[0]);
    EXPECT_EQ(RandomInt(0, 100), 28);
}

TEST_F(SoundSetTest, ClearGivesEveryReferenceBack)
{
    // The same file added twice takes two references, so Clear has to release one per list entry
    // and not one per distinct sample.
    set->Add(0, "hit1.wav", false);
    set->Add(0, "hit1.wav", false);
    set->Add(2, "hit2.wav", false);
    const ResourceId hit1 = set->Samples(0)[0];
    const ResourceId hit2 = set->Samples(2)[0];
    EXPECT_EQ(References(hit1), 2);
    EXPECT_EQ(References(hit2), 1);
    set->Clear();
    EXPECT_EQ(set->EventCount(), 0);
    EXPECT_EQ(References(hit1), 0);
    EXPECT_EQ(References(hit2), 0);
    EXPECT_EQ(set->PlayRandom(0, here, 200, 10), -1);

    set->Add(1, "hit2.wav", false);
    EXPECT_EQ(References(hit2), 1);
    // Held by pointer so that the destructor can run here, while the cache is still around to be
    // asked.
    set.reset();
    EXPECT_EQ(References(hit2), 0) << "a set destroyed without Clear gives its samples back too";
}
} // namespace
