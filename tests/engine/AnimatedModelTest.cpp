/*
 * Checks how an animated model turns list text into animation records and how its channels then
 * play them. Each test writes a mesh and usually a list into a test folder, creates the model
 * through the cache, drives it with play, blend, queue or pose calls, and reads the state left
 * after Update. The channel vector carries that state: the newest channel sits at index 0 and
 * older ones follow. Tests about timing use small frame counts and round speeds, so that the
 * expected frames and weights can be worked out by hand.
 */
#include "MorphFixtures.h"

#include "tools/formats/AnimationList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using formats::AnimatedMeshFile;
using formats::AnimationListWriter;
using Version = AnimatedMeshFile::Version;

// Both files must be on disk before Create runs, so Make writes the mesh and the list first.
// Calling Create again afterwards gives a second model over the same mesh file, which the sharing
// and copying tests rely on.
struct ModelWorld : MorphWorld
{
    // A strip of `frames` stored frames and the list text beside it.
    AnimatedModel* Make(const std::string& listText, int frames = 20, int reduction = 0,
                        std::vector<std::int32_t> sourceFrames = {})
    {
        // A source frame table needs the V3 layout; without one the strip is written as V2, and
        // frames are converted by the reduction alone.
        AnimatedMeshFile file = QuadStrip(sourceFrames.empty() ? Version::V2 : Version::V3, 1, frames);
        file.reduction = reduction;
        if (!sourceFrames.empty())
            file.sourceFrames = sourceFrames;
        Write("M/thing.ams", formats::WriteAnimatedMesh(file));
        s.folder.Write("M/animation.dat", listText);
        return Create();
    }
    AnimatedModel* Create(std::string listPath = "")
    {
        return FromId<AnimatedModel>(cache.CreateAnimatedModel(device, "M/thing.ams", "", listPath));
    }
};

// There is no range check here, so an index past the end is undefined behaviour. Assert the
// animation count first when a wrong count is possible. The reference is into the model's own
// records and must not outlive them.
const AnimationRecord& Record(const AnimatedModel& model, int index)
{
    return *model.Animations()[static_cast<size_t>(index)];
}
} // namespace

TEST(AnimatedModelList, FramesSpeedsAndKeysAreConvertedByTheReduction)
{
    ModelWorld world;
    AnimationListWriter list;
    list.Animated("SWING", 10, 30, 30).Key("SWING", 11, "WHOOSH");
    // A reduction of 75 keeps a quarter of the source frames, so each frame number and speed is
    // multiplied by 0.25: 10 becomes 2.5, 30 becomes 7.5.
    AnimatedModel* model = world.Make(list.Str(), 20, 75);
    ASSERT_EQ(model->GetAnimationCount(), 1);
    const AnimationRecord& swing = Record(*model, 0);
    EXPECT_EQ(swing.firstFrame, 3u); // 2.5 rounds up
    EXPECT_EQ(swing.lastFrame, 8u);  // 7.5 rounds up
    EXPECT_EQ(swing.sourceFrameCount, 20u);
    EXPECT_FLOAT_EQ(swing.speed, 7.5f);
    ASSERT_EQ(swing.keyTimes.size(), 1u);
    // Key times keep their fraction, 11 x 0.25 = 2.75, while first and last frames are rounded to
    // whole stored frames.
    EXPECT_FLOAT_EQ(swing.keyTimes[0], 2.75f);
    EXPECT_EQ(swing.keyNames[0], "WHOOSH");
    // The length divides the 20 source frames by the converted speed of 7.5, giving about 2.67 s;
    // it does not use the 5 stored frames between 3 and 8.
    EXPECT_FLOAT_EQ(model->AnimationLength(0), 20.0f / 7.5f);
}

TEST(AnimatedModelList, TheSourceFrameTablePlacesFramesAndKeys)
{
    ModelWorld world;
    AnimationListWriter list;
    list.Animated("A", 6, 13, 10).Animated("PAST", 0, 99, 10).Key("A", 9.5f, "HIT");
    // The table holds one source frame number per stored frame, so its five entries match the five
    // frames. A lookup takes the last entry not above the wanted frame and adds the remaining
    // distance times 0.5.
    AnimatedModel* model = world.Make(list.Str(), 5, 50, {0, 4, 8, 12, 16});
    ASSERT_EQ(model->GetAnimationCount(), 2);
    EXPECT_EQ(Record(*model, 0).firstFrame, 2u);           // entry 1 (4) + round((6 - 4) x 0.5)
    EXPECT_EQ(Record(*model, 0).lastFrame, 4u);            // entry 3 (12) + round(0.5)
    EXPECT_FLOAT_EQ(Record(*model, 0).keyTimes[0], 2.75f); // entry 2 (8) + 1.5 x 0.5, not rounded
    // Source frame 99 lies far past the last entry, 16. Without the limit, 4 + round(83 x 0.5)
    // would give 46, well outside the five stored frames.
    EXPECT_EQ(Record(*model, 1).lastFrame, 4u);            // held at the last stored frame
}

// Each row is one list text with the names and key counts it must give. Rows with several
// animations also fix the order of loading, since names are compared index by index.
TEST(AnimatedModelList, LineRulesTable)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::vector<std::size_t> keys; // per animation
    };
    // A key line is matched by exact name against animations already read. That is why "WALK"
    // misses "WALK " and why, with two "IDLE" entries, the first one gets the key.
    const Case cases[] = {
        {"empty file gives the default", "", {"NONE"}, {0}},
        {"no usable line gives the default", "JUST:THREE:FIELDS\r\n#A:0:1:2\r\n", {"NONE"}, {0}},
        {"trailing blank stays in the name", "WALK :0:5:30\r\n<KEY>:WALK:1:STEP\r\n", {"WALK "}, {0}},
        {"key before its animation is ignored",
         "<KEY>:RUN:1:EARLY\r\nRUN:0:5:30\r\n<KEY>:RUN:2:LATE\r\n",
         {"RUN"},
         {1}},
        {"duplicates both load",
         "IDLE:0:2:30\r\nIDLE:3:5:30\r\n<KEY>:IDLE:1:K\r\n",
         {"IDLE", "IDLE"},
         {1, 0}},
        {"remark after the speed", "RUN:0:5:30 # quick\r\n", {"RUN"}, {0}},
        {"tabs and runs of separators", "RUN\t::0:\t5::30\r\n", {"RUN"}, {0}},
        // The shared text reader keeps a last line that lacks its break: dropping it would lose the
        // animation a hand-edited list ends with.
        {"last line without a break is still read", "RUN:0:5:30\r\nWALK:0:5:30", {"RUN", "WALK"}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh world per row has its own cache, so nothing loaded for one list can answer for
        // the next.
        ModelWorld world;
        AnimatedModel* model = world.Make(c.text);
        // This has to be an ASSERT: the loop below indexes the records by the expected names and
        // would run past the end if fewer had loaded.
        ASSERT_EQ(model->GetAnimationCount(), static_cast<int>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i)
        {
            EXPECT_EQ(model->AnimationName(static_cast<int>(i)), c.names[i]);
            EXPECT_EQ(Record(*model, static_cast<int>(i)).keyNames.size(), c.keys[i]);
        }
        // Lookup by name returns the first match, so the duplicate "IDLE" row also expects 0.
        EXPECT_EQ(model->FindAnimation(c.names[0]), 0);
    }
    ModelWorld world;
    AnimatedModel* model = world.Make("RUN:0:5:30 # quick\r\nWALK :1:2:3\r\n");
    EXPECT_FLOAT_EQ(Record(*model, 0).speed, 30.0f);
    // Names are compared whole and with case: the stored name is "WALK " with its blank, and "run"
    // is not "RUN".
    EXPECT_EQ(model->FindAnimation("WALK"), -1);
    EXPECT_FALSE(model->HasAnimation("run"));
}

TEST(AnimatedModelList, DefaultAnimationIsFrozenOnFrameZeroWithLengthZero)
{
    ModelWorld world;
    AnimatedModel* model = world.Make("");
    ASSERT_EQ(model->GetAnimationCount(), 1);
    EXPECT_EQ(Record(*model, 0).firstFrame, 0u);
    EXPECT_EQ(Record(*model, 0).lastFrame, 0u);
    EXPECT_FLOAT_EQ(Record(*model, 0).speed, 30.0f);
    EXPECT_FLOAT_EQ(model->AnimationLengthByName("NONE"), 0.0f);
    // No play call has been made, so creating the model has itself put this idle channel in place.
    ASSERT_EQ(model->channels.size(), 1u);
    EXPECT_FALSE(model->channels[0].started);
    EXPECT_FALSE(model->channels[0].waiting);
    EXPECT_EQ(model->channels[0].currentFrame, 0);
    EXPECT_FALSE(model->IsPlaying());
}

TEST(AnimatedModelList, MissingListLeavesNoAnimationsAndEveryPlayDoesNothing)
{
    ModelWorld world;
    // Only the mesh is written, so the model is created with no list beside it.
    world.Write("M/thing.ams", formats::WriteAnimatedMesh(QuadStrip(Version::V2, 1, 4)));
    AnimatedModel* model = world.Create();
    EXPECT_FALSE(model->ReadAnimationList(world.s.folder.Path() + "M/none.dat"));
    EXPECT_EQ(model->GetAnimationCount(), 0);
    model->PlayAnimation(0, true, 1.0f);
    model->PlayAnimationByName("NONE", true, 1.0f);
    model->BlendToAnimation(0, true, 0.1f, 1.0f);
    // Even an index of -1 has to be harmless here, as there is no record that any index could
    // reach.
    model->QueueAnimation(-1, true, 0.1f, 1.0f);
    model->Update(0.5f);
    EXPECT_TRUE(model->channels.empty());
    EXPECT_EQ(model->FindAnimation("NONE"), -1);
    EXPECT_FLOAT_EQ(model->AnimationLength(0), 0.0f);
    // Starting from identity gives the translation a known value of 0 before the call.
    Matrix tag = MatrixIdentity();
    model->GetTagTransform(tag, 0); // no channel is read
    EXPECT_FLOAT_EQ(tag.m[3][0], 0.0f);
}

TEST(AnimatedModelList, ListOfAModelWhoseMeshHasNoFramesStaysOnFrameZero)
{
    ModelWorld world;
    // With no stored frames there is nothing for 9 or -5 to refer to, so both ends of both ranges
    // are held at 0.
    AnimatedModel* model = world.Make("RUN:0:9:30\r\nBACK:-5:3:30\r\n", 0);
    ASSERT_EQ(model->GetAnimationCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Record(*model, i).firstFrame, 0u);
        EXPECT_EQ(Record(*model, i).lastFrame, 0u);
    }
    // These calls have no expectations of their own: the test passes if playing for ten seconds
    // and drawing a mesh without frames simply return.
    model->PlayAnimation(0, true, 1.0f);
    model->Update(10.0f);
    model->Render(world.device, MatrixIdentity(), Vec3{0, 0, 1}, true);
}

namespace
{
// Ten stored frames at 10 per second (0.1 s each) unless told otherwise.
AnimatedModel* Walker(ModelWorld& world, int reduction = 0)
{
    // Tests use the indexes that follow from the order of adding: 0 is WALK, 1 is JUMP, 2 is
    // STILL. The mesh gets 11 frames so that last frame 10 exists, and only WALK carries keys.
    AnimationListWriter list;
    list.Animated("WALK", 0, 10, 10).Animated("JUMP", 0, 10, 10).Animated("STILL", 4, 4, 10);
    list.Key("WALK", 0, "START").Key("WALK", 5, "STEP");
    // At reduction r the frames shrink too; speed 10 / r keeps 10 stored frames a second.
    return world.Make(list.Str(), 11, reduction);
}
} // namespace

TEST(AnimatedModel, ChannelStepsOnceElapsedReachesTheFrameTime)
{
    ModelWorld world;
    AnimationListWriter list;
    list.Animated("WALK", 0, 8, 4); // 0.25 s a frame, exact in binary
    AnimatedModel* model = world.Make(list.Str(), 9);
    model->PlayAnimation(0, true, 1.0f);
    // Half of the 0.25 s frame time has passed, so the channel stays on frame 0 with a fraction of
    // 0.125 / 0.25 = 0.5.
    model->Update(0.125f);
    EXPECT_EQ(model->channels[0].currentFrame, 0);
    EXPECT_FLOAT_EQ(model->channels[0].fraction, 0.5f);
    // Elapsed now equals the frame time exactly: this channel steps (a skinned one would not).
    model->Update(0.125f);
    EXPECT_EQ(model->channels[0].currentFrame, 1);
    EXPECT_EQ(model->channels[0].nextFrame, 2);
    EXPECT_FLOAT_EQ(model->channels[0].fraction, 0.0f);
}

TEST(AnimatedModel, PlayReplacesTheQueueAndSpeedFactorsScaleRateAndFrameTime)
{
    ModelWorld world;
    AnimatedModel* model = Walker(world);
    model->PlayAnimation(0, true, 1.0f);
    // A play call drops whatever was there, leaving one channel. The factor multiplies the
    // record's speed: 10 x 2 gives a rate of 20 and a frame time of 1 / 20 = 0.05 s.
    model->PlayAnimationByName("JUMP", false, 2.0f);
    ASSERT_EQ(model->channels.size(), 1u);
    EXPECT_EQ(model->channels[0].animationIndex, 1);
    EXPECT_FLOAT_EQ(model->channels[0].rate, 20.0f);
    EXPECT_FLOAT_EQ(model->channels[0].frameTime, 0.05f);
    EXPECT_EQ(model->channels[0].nextFrame, 1);
    EXPECT_TRUE(model->IsAnimationPlaying("JUMP"));
    EXPECT_FALSE(model->IsAnimationPlaying("WALK"));
    // A factor of 0 does not freeze the channel; it plays at the record's own speed, hence 0.1 s a
    // frame.
    model->PlayAnimation(0, true, 0.0f);
    EXPECT_FLOAT_EQ(model->channels[0].frameTime, 0.1f);
    // 0.25 s holds two whole frames of 0.1 s. The fraction reads 0 after this update, not the 0.5
    // that the remaining 0.05 s might suggest.
    model->Update(0.25f);
    EXPECT_EQ(model->channels[0].currentFrame, 2);
    EXPECT_FLOAT_EQ(model->channels[0].fraction, 0.0f);
    // An unknown name must leave the running channel as it was, not clear it.
    model->PlayAnimationByName("NOPE", true, 1.0f);
    EXPECT_EQ(model->channels[0].animationIndex, 0);
}

TEST(AnimatedModel, NonLoopingChannelStopsOnItsLastFrameAndStaysInFront)
{
    ModelWorld world;
    AnimatedModel* model = Walker(world);
    // JUMP runs from 0 to 10 and each update of 0.1 s is one frame, so eight updates reach frame 8
    // with the channel still running.
    model->PlayAnimation(1, false, 1.0f);
    for (int i = 0; i < 8; ++i)
        model->Update(0.1f);
    EXPECT_TRUE(model->IsPlaying());
    EXPECT_EQ(model->channels[0].currentFrame, 8);
    const float fraction = model->channels[0].fraction;
    // The step onto frame 9 makes the next frame the last one: the channel stops there, on
    // the fraction of the step before.
    model->Update(0.1f);
    ASSERT_EQ(model->channels.size(), 1u);
    const AnimatedMeshChannel& c = model->channels[0];
    EXPECT_FALSE(c.started);
    EXPECT_TRUE(c.finished);
    EXPECT_EQ(c.currentFrame, 9);
    EXPECT_EQ(c.nextFrame, 10);
    EXPECT_FLOAT_EQ(c.fraction, fraction);
    EXPECT_FALSE(model->IsPlaying());
    // A finished channel is not removed by later updates, so the model keeps its final pose.
    model->Update(0.1f);
    EXPECT_EQ(model->channels.size(), 1u);
}

TEST(AnimatedModel, BlendFadesInAndHidesTheOlderChannelWhenDone)
{
    ModelWorld world;
    AnimatedModel* model = Walker(world);
    model->PlayAnimation(0, true, 1.0f);
    model->BlendToAnimation(1, true, 0.1f, 1.0f);
    ASSERT_EQ(model->channels.size(), 2u);
    // The weight is the share of the older pose, so it starts at 1 and falls to 0: after 0.04 s of
    // a 0.1 s fade it is 1 - 0.4 = 0.6.
    EXPECT_FLOAT_EQ(model->channels[0].weight, 1.0f);
    model->Update(0.04f);
    EXPECT_NEAR(model->channels[0].weight, 0.6f, 1e-5f);
    model->Update(0.04f);
    EXPECT_NEAR(model->channels[0].weight, 0.2f, 1e-5f);
    EXPECT_EQ(model->channels.size(), 2u);
    const float elapsed = model->channels[0].elapsed;
    model->Update(0.04f);
    ASSERT_EQ(model->channels.size(), 1u);
    const AnimatedMeshChannel& c = model->channels[0];
    EXPECT_TRUE(c.fadeInDone);
    EXPECT_FLOAT_EQ(c.weight, 0.0f);
    EXPECT_FLOAT_EQ(c.elapsed, elapsed); // the frames held still in that update
    // The first two updates covered 0.08 s. Had the third one's 0.04 s counted as playback too,
    // 0.12 s would have passed the 0.1 s frame time and moved the channel to frame 1.
    EXPECT_EQ(c.currentFrame, 0);

    // A cross-fade of 0 still ends: the new channel takes over at the next update.
    model->BlendToAnimation(0, true, 0.0f, 1.0f);
    model->Update(0.04f);
    EXPECT_EQ(model->channels.size(), 1u);
    EXPECT_EQ(model->channels[0].animationIndex, 0);
}

TEST(AnimatedModel, QueuedChannelStartsWhenTheSecondsLeftReachItsCrossFade)
{
    // r = 0.25: comparing seconds scaled by r would start it four times too early.
    ModelWorld world;
    AnimationListWriter list;
    list.Animated("SWING", 0, 40, 40).Animated("REST", 0, 40, 40); // stored 0 .. 10 at 10 per second
    AnimatedModel* model = world.Make(list.Str(), 11, 75);
    ASSERT_EQ(Record(*model, 0).lastFrame, 10u);
    model->PlayAnimation(0, true, 1.0f);
    // The queued channel goes in front but waits. Its 0.25 s cross-fade equals 2.5 stored frames
    // at 10 per second, so it is due once the older channel has that much left.
    model->QueueAnimation(1, false, 0.25f, 1.0f);
    ASSERT_TRUE(model->IsAnimationQueued(1));
    float previousLeft = 1e9f;
    int startedAt = -1;
    // Forty steps cover 2.5 s, more than twice the one-second animation, so a channel that never
    // starts ends the loop with startedAt still -1 instead of hanging the test.
    for (int step = 0; step < 40 && startedAt < 0; ++step)
    {
        const AnimatedMeshChannel& old = model->channels[1];
        // The time left is taken before Update, because Update moves the older channel on and may
        // change the vector this reference points into.
        const float left =
            (static_cast<float>(old.lastFrame - old.currentFrame) - old.fraction) * old.frameTime;
        model->Update(0.0625f);
        if (!model->channels[0].waiting)
        {
            startedAt = step;
            EXPECT_LE(left, 0.25f + 1e-5f);
            // The step before still had more than 0.25 s left, so together with the check above
            // this pins the start to the first update that was due.
            EXPECT_GT(previousLeft, 0.25f);
        }
        previousLeft = left;
    }
    ASSERT_GE(startedAt, 0);
    EXPECT_FALSE(model->IsAnimationQueuedByName("REST"));
    // It fades in over its 0.25 s (the starting update took the first sixteenth); the
    // older channel goes in the update that ends the fade-in.
    for (int i = 0; i < 2; ++i)
        model->Update(0.0625f);
    EXPECT_EQ(model->channels.size(), 2u);
    model->Update(0.0625f);
    EXPECT_EQ(model->channels.size(), 1u);
    EXPECT_EQ(model->channels[0].animationIndex, 1);
}

TEST(AnimatedModel, SecondQueuedChannelWaitsForTheFirst)
{
    ModelWorld world;
    AnimatedModel* model = Walker(world);
    model->PlayAnimation(0, false, 1.0f);
    model->QueueAnimation(1, false, 0.1f, 1.0f);
    model->QueueAnimation(2, false, 0.1f, 1.0f);
    // WALK has almost its whole second left, far more than the 0.1 s cross-fade, so neither queued
    // channel is due yet.
    model->Update(0.01f);
    ASSERT_EQ(model->channels.size(), 3u);
    EXPECT_TRUE(model->channels[0].waiting);
    EXPECT_TRUE(model->channels[1].waiting);
    // Clearing removes the waiting channels only; the one that is playing stays and becomes the
    // front again.
    model->ClearQueuedAnimations();
    ASSERT_EQ(model->channels.size(), 1u);
    EXPECT_EQ(model->channels[0].animationIndex, 0);
}

TEST(AnimatedModel, KeysFireWhenPlaybackPassesThemOncePerLoop)
{
    ModelWorld world;
    AnimatedModel* model = Walker(world);
    model->PlayAnimation(0, true, 1.0f);
    std::vector<std::string> fired;
    // Steps of 0.7 frames never land on a key exactly (a position equal to a key's time
    // counts as passing it both on arrival and on leaving).
    for (int i = 0; i < 28; ++i)
    {
        model->Update(0.07f);
        // firedKeys holds the names from the latest update alone, so they are gathered after each
        // one.
        fired.insert(fired.end(), model->firedKeys.begin(), model->firedKeys.end());
    }
    // Almost two loops of frames 0 .. 9: "STEP" at 5 in each; "START" at 0 as playback
    // leaves it and again in the update that wraps.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "STEP"), 2);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "START"), 2);

    // A channel that does not move fires the events at its position in every update.
    model->SetPoseAtTime(0, 5.0f);
    model->Update(0.1f);
    EXPECT_EQ(model->firedKeys, std::vector<std::string>{"STEP"});
    model->Update(0.1f);
    EXPECT_EQ(model->firedKeys, std::vector<std::string>{"STEP"});
}

TEST(AnimatedModel, PosesAtTimeWrapAndStayBounded)
{
    ModelWorld world;
    AnimatedModel* model = Walker(world);
    struct Case
    {
        int animation;
        float time;
        int frame, next;
        float fraction;
    };
    // Times are in frames, not seconds. On WALK, 12.0 wraps over the ten-frame span to frame 2;
    // STILL has a span of zero, so there is nothing to wrap by and it stays on frame 4.
    const Case cases[] = {
        {0, 2.5f, 2, 3, 0.5f}, {0, 9.5f, 9, 10, 0.5f}, {0, 12.0f, 2, 3, 0.0f},  {0, 1e30f, 0, 1, 0.0f},
        {2, 3.0f, 4, 4, 0.0f}, {2, 0.0f, 4, 4, 0.0f},  {0, -1e30f, 0, 1, 0.0f}, {0, NAN, 0, 1, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.animation) + " at " + std::to_string(c.time));
        model->SetPoseAtTime(c.animation, c.time);
        ASSERT_EQ(model->channels.size(), 1u);
        const AnimatedMeshChannel& ch = model->channels[0];
        EXPECT_FALSE(ch.started);
        // These bounds hold for the huge and NaN times as well, where a plain conversion to an
        // integer would be undefined.
        EXPECT_GE(ch.currentFrame, ch.firstFrame);
        EXPECT_LE(ch.currentFrame, ch.lastFrame);
        // NaN fails both comparisons, so it skips the exact checks just as the 1e30 rows do. The
        // frame columns of those rows are therefore not compared.
        if (c.time < 1e29f && c.time > -1e29f)
        {
            EXPECT_EQ(ch.currentFrame, c.frame);
            EXPECT_EQ(ch.nextFrame, c.next);
            EXPECT_FLOAT_EQ(ch.fraction, c.fraction);
        }
    }
}

TEST(AnimatedModel, DegenerateSpansAndSpeedsEndEveryUpdate)
{
    ModelWorld world;
    AnimationListWriter list;
    // The spans cover a single step, no step, a negative end and, in REVERSE, a last frame before
    // the first.
    list.Animated("ONE", 2, 3, 10).Animated("SAME", 4, 4, 10).Animated("BACK", 1, -2, 10);
    list.Animated("REVERSE", 6, 2, 10).Animated("STOP", 0, 5, 0).Animated("FAST", 0, 5, 1e30f);
    // Frames shorter than a float step of the time in frame.
    list.Animated("1E7", 0, 5, 1e7f).Animated("1E26", 0, 5, 1e26f).Animated("3E26", 0, 5, 3e26f);
    list.Animated("1E36", 0, 7, 1e36f);
    // A negative speed cannot be written by the writer's number form; it goes in by hand.
    AnimatedModel* model = world.Make(list.Str() + "NEG:0:5:-10\r\n", 8);
    // Ten written lines and the one added by hand: none of the odd spans or speeds may be dropped
    // while loading.
    ASSERT_EQ(model->GetAnimationCount(), 11);
    for (int a = 0; a < 11; ++a)
        for (const bool looping : {true, false})
        {
            SCOPED_TRACE(model->AnimationName(a) + (looping ? " looping" : ""));
            model->PlayAnimation(a, looping, 1.0f);
            // In float, 1e30 - 0.1 is still 1e30, so a loop that only subtracts frame times would
            // never end. The normal step at the close shows that the channel still updates after
            // such a jump.
            for (const float dt : {0.05f, 0.016f, 1e6f, 1e30f, 0.05f})
            {
                model->Update(dt);
                ASSERT_EQ(model->channels.size(), 1u);
                const AnimatedMeshChannel& c = model->channels[0];
                EXPECT_GE(c.currentFrame, 0);
                // The mesh has eight stored frames, so 7 is the highest index that Render may be
                // given.
                EXPECT_LE(c.currentFrame, 7);
            }
            model->Render(world.device, MatrixIdentity(), Vec3{0, 0, 1}, true);
        }
}

TEST(AnimatedModel, CopyAnimationStateTakesEveryChannelInOrder)
{
    ModelWorld world;
    AnimatedModel* body = Walker(world);
    // The second model is created from the same mesh and list, so an animation index means the
    // same thing in both.
    AnimatedModel* hat = world.Create();
    body->PlayAnimation(0, true, 1.0f);
    body->BlendToAnimation(1, true, 0.5f, 2.0f);
    body->Update(0.1f);
    // The hat has had no play call of its own; one copy must bring over both the fading channel in
    // front and the older one behind it.
    hat->CopyAnimationState(*body);
    ASSERT_EQ(hat->channels.size(), 2u);
    EXPECT_EQ(hat->channels[0].animationIndex, 1);
    EXPECT_FLOAT_EQ(hat->channels[0].weight, body->channels[0].weight);
    EXPECT_EQ(hat->channels[1].currentFrame, body->channels[1].currentFrame);
}

TEST(AnimatedModel, TagTransformOfAFreshBlendIsTheOlderChannels)
{
    ModelWorld world;
    AnimatedModel* model = Walker(world);
    model->SetPoseAtTime(0, 3.0f);
    Matrix older;
    model->GetTagTransform(older, 0);
    EXPECT_FLOAT_EQ(older.m[3][0], 3.0f / 64.0f * 0.0f + 3.0f); // tag origin (f, 2f, 3f), scale 1
    // SetPoseAtTime leaves its channel not started, so the flag is set by hand to make the blend
    // begin over a running channel.
    model->channels[0].started = true;
    model->BlendToAnimation(2, false, 0.5f, 1.0f); // frame 4, weight 1
    Matrix blended;
    model->GetTagTransform(blended, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(blended.m[r][c], older.m[r][c]);
    // With the weight forced to 0 the older pose no longer counts, and the tag is the front
    // channel's at frame 4: (4, 2 x 4, 3 x 4).
    model->channels[0].weight = 0.0f;
    Vec3 front;
    model->GetTagPosition(front, 0);
    EXPECT_EQ(front, (Vec3{4, 8, 12}));
    EXPECT_EQ(model->GetTagName(0), "HAND");
    EXPECT_EQ(model->GetTagCount(), 1u);
    EXPECT_EQ(model->GetTagName(5), "");
}

TEST(AnimatedModel, DestroyingTheModelGivesTheMeshBack)
{
    ModelWorld world;
    AnimatedModel* first = Walker(world);
    AnimatedModel* second = world.Create();
    EXPECT_EQ(first->GetMesh(), second->GetMesh());
    ASSERT_EQ(world.cache.AnimatedMeshes().Size(), 1u);
    // Both models share one mesh entry, and its count rises by one for each of them.
    EXPECT_EQ(world.cache.AnimatedMeshes().At(0).count, 2);
    // The count is read after release and purge together. From then on the first pointer must not
    // be used, since the cache owns the model behind it.
    world.cache.ReleaseAnimatedModel(IdOf(first));
    world.cache.PurgeAll();
    EXPECT_EQ(world.cache.AnimatedMeshes().At(0).count, 1);
    world.cache.ReleaseAnimatedModel(IdOf(second));
    world.cache.PurgeAll();
    // A single purge after the last release must empty both caches, the model's and that of the
    // mesh it was holding.
    EXPECT_EQ(world.cache.AnimatedMeshes().Size(), 0u);
    EXPECT_EQ(world.cache.AnimatedModels().Size(), 0u);
}
