#include "engine/skinned/SkinnedModel.h"

#include "engine/mesh/AnimationListText.h"
#include "engine/skinned/AnimationChannel.h"
#include "engine/skinned/AnimationClip.h"
#include "engine/skinned/SkinnedMesh.h"
#include "tests/engine/SkinnedFixtures.h"
#include "tools/formats/AnimationList.h"

#include <gtest/gtest.h>

#include <cstring>

using formats::AnimationClipFile;

namespace
{
// One bone "A" and one tag "HAND"; every clip moves A along x and the hand along y.
class SkinnedModelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        formats::SkinnedMeshFile file;
        file.tags = {{"HAND", std::string("GLOW_RED")}};
        file.bones = {{"A", -1, {0, 0, 0}, IdentityRotation()}};
        world.Write("M/m.sms", formats::WriteSkinnedMesh(file));
    }

    // x of bone A is start + step x frame; the hand's y is the frame number.
    void WriteClip(const std::string& name, int frames, float start, float step, int slowdown = 0)
    {
        AnimationClipFile clip;
        clip.slowdown = slowdown;
        clip.boneNames = {"A"};
        clip.tagNames = {"HAND"};
        for (int f = 0; f < frames; ++f)
        {
            AnimationClipFile::Frame frame;
            frame.boneKeys = {Moved({start + step * static_cast<float>(f), 0, 0})};
            frame.tagKeys = {
                AnimationClipFile::TagKey({0, static_cast<float>(f), 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1})};
            clip.frames.push_back(frame);
        }
        world.Write("M/" + name, formats::WriteAnimationClip(clip));
    }

    SkinnedModel* Model(const std::string& list)
    {
        if (!list.empty())
            world.WriteText("M/animation.dat", list);
        std::string listPath;
        return FromId<SkinnedModel>(world.cache.CreateSkinnedModel(world.device, "M/m.sms", "", listPath));
    }

    SkinnedWorld world;
};
} // namespace

TEST_F(SkinnedModelTest, ListsClipsAndKeysInStoredFrames)
{
    WriteClip("a.clp", 10, 0, 1);
    WriteClip("b.clp", 10, 0, 1, 50);
    formats::AnimationListWriter list;
    list.Key("IDLE", 1, "EARLY"); // before its animation: ignored
    list.Skinned("IDLE", "a.clp", 30).Skinned("WALK", "b.clp", 30).Skinned("IDLE", "b.clp", 20);
    list.Key("WALK", 4, "STEP");
    // A clip name that climbs out of the program folder is refused: its clip stays empty
    // although the file is there.
    world.Write("outside.clp", formats::WriteAnimationClip(AnimationClipFile{}));
    list.Skinned("SNEAK", "../outside.clp", 30);
    SkinnedModel* model = Model(list.Str() + "<KEY>:WALK:2\r\n");
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(4u, model->clips.size());
    EXPECT_EQ(0u, model->clips[3]->frameCount);
    EXPECT_EQ(0, model->FindAnimation("IDLE"));
    EXPECT_EQ(-1, model->FindAnimation("idle"));
    EXPECT_TRUE(model->keyNames[0].empty());
    EXPECT_EQ((std::vector<std::string>{"STEP"}), model->keyNames[1]);
    EXPECT_EQ((std::vector<float>{2.0f}), model->keyTimes[1]); // frame 4 at half the stored frames
    EXPECT_NEAR(10.0f / 15.0f, model->AnimationLength(1), 1e-5f);
    EXPECT_EQ(0.0f, model->AnimationLength(-1));
    EXPECT_EQ(0.0f, model->AnimationLength(3));
    EXPECT_EQ(0.0f, model->GetAnimationLengthByName("RUN"));
    EXPECT_EQ("GLOW_RED", model->GetTagData(0));
    // Loading leaves a stopped channel on frame 0 of the first clip.
    ASSERT_EQ(1u, model->channels.size());
    EXPECT_FALSE(model->IsPlaying());
    EXPECT_NEAR(0.0f, model->pose->positions[0].x, 1e-6f);
}

// A crowd of one kind reads its list once; the purge after a level is built forgets it, so the next level
// sees the list as it is on disk then.
TEST_F(SkinnedModelTest, ModelsOfOneListShareItsReadingUntilThePurge)
{
    WriteClip("a.clp", 4, 0, 1);
    WriteClip("b.clp", 4, 0, 1);
    formats::AnimationListWriter first;
    first.Skinned("IDLE", "a.clp", 30);
    ASSERT_EQ(1u, Model(first.Str())->clips.size());
    formats::AnimationListWriter second;
    second.Skinned("IDLE", "a.clp", 30).Skinned("WALK", "b.clp", 30);
    world.WriteText("M/animation.dat", second.Str());
    SkinnedModel* again = Model("");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1u, again->clips.size());
    world.cache.ReleaseSkinnedModel(IdOf(again));
    world.cache.PurgeAll();
    SkinnedModel* afterPurge = Model("");
    ASSERT_NE(nullptr, afterPurge);
    ASSERT_EQ(2u, afterPurge->clips.size());
    EXPECT_EQ(1, afterPurge->FindAnimation("WALK"));
}

TEST_F(SkinnedModelTest, AModelWithoutClipsPlaysNothingAndItsTagsRest)
{
    SkinnedModel* model = Model("");
    ASSERT_NE(nullptr, model);
    EXPECT_TRUE(model->clips.empty());
    EXPECT_EQ(1u, model->pose->Size());
    model->PlayAnimation(0, true, 1);
    model->BlendToAnimationByName("WALK", true, 0.1f, 1);
    model->Update(0.1f);
    EXPECT_FALSE(model->IsPlaying());
    EXPECT_TRUE(model->channels.empty());
    Matrix m;
    model->GetTagTransform(m, 0);
    const Matrix identity = MatrixIdentity();
    EXPECT_EQ(0, std::memcmp(&m, &identity, sizeof m));
    model->Render(world.device, MatrixIdentity(), {0, -1, 0}, true);
}

TEST_F(SkinnedModelTest, ABlendFadesInOverTheOldChannelAndDropsItWhenDone)
{
    WriteClip("a.clp", 10, 0, 0);  // A stays at x 0
    WriteClip("b.clp", 10, 10, 0); // A stays at x 10
    formats::AnimationListWriter list;
    list.Skinned("OLD", "a.clp", 30).Skinned("NEW", "b.clp", 30);
    SkinnedModel* model = Model(list.Str());
    model->PlayAnimation(0, true, 1);
    model->BlendToAnimation(1, true, 0.1f, 1);
    ASSERT_EQ(2u, model->channels.size());
    // The weight is the old pose's share: 0.06 / 0.1, then 0.02 / 0.1, then the fade is out.
    const struct
    {
        float weight;
        std::size_t channels;
        float x;
    } steps[] = {{0.6f, 2, 4.0f}, {0.2f, 2, 8.0f}, {0.0f, 1, 10.0f}};
    float newFrames = 0.0f;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.weight);
        model->Update(0.04f);
        EXPECT_NEAR(step.weight, model->channels.front()->fadeFactor, 1e-5f);
        EXPECT_EQ(step.channels, model->channels.size());
        EXPECT_NEAR(step.x, model->pose->positions[0].x, 1e-4f);
        if (step.channels == 2)
            newFrames += 0.04f * 30;
    }
    // The update the fade ran out in did not move the new channel on.
    const AnimationChannel& front = *model->channels.front();
    EXPECT_NEAR(newFrames, static_cast<float>(front.currentFrame) + front.inFrameFraction, 1e-4f);
    EXPECT_TRUE(model->channels.front()->fadeDone);
    EXPECT_TRUE(model->IsAnimationPlaying("NEW"));
    EXPECT_FALSE(model->IsAnimationPlaying("OLD"));

    // A cross-fade of 0 gets the shortest one, so the older channel still goes.
    model->BlendToAnimation(0, true, 0.0f, 1);
    EXPECT_NEAR(SkinnedModel::kMinimumBlendTime, model->channels.front()->fadeTotal, 1e-9f);
    model->Update(0.01f);
    ASSERT_EQ(1u, model->channels.size());
    EXPECT_TRUE(model->IsAnimationPlaying("OLD"));
}

TEST(AnimationListPaths, FoldersAndListNamesFollowTheModelPath)
{
    EXPECT_EQ("A/B/", AnimationModelFolder("A/B/m.sms", ""));
    EXPECT_EQ("A\\B\\", AnimationModelFolder("A\\B\\m.sms", ""));
    EXPECT_EQ("A/B\\", AnimationModelFolder("A/B\\m.sms", ""));
    EXPECT_EQ("", AnimationModelFolder("m.sms", ""));
    EXPECT_EQ("X/", AnimationModelFolder("A/m.sms", "X/"));
    EXPECT_EQ("A/animation.dat", AnimationListPath("A/", ""));
    EXPECT_EQ("L.dat", AnimationListPath("A/", "L.dat"));
    EXPECT_EQ("A/", AnimationListFolder("A/B\\list.dat")); // a forward slash first
    EXPECT_EQ("B\\", AnimationListFolder("B\\list.dat"));
    EXPECT_EQ("list.dat", AnimationListFolder("list.dat"));
    EXPECT_FLOAT_EQ(12.5f, AnimationListNumber("12.5 "));
    EXPECT_FLOAT_EQ(0.0f, AnimationListNumber("fast"));
}

TEST_F(SkinnedModelTest, AQueuedClipStartsWhenTheSecondsLeftReachItsCrossFade)
{
    WriteClip("a.clp", 10, 0, 1);
    WriteClip("b.clp", 10, 0, 1);
    formats::AnimationListWriter list;
    list.Skinned("ATTACK", "a.clp", 30).Skinned("IDLE", "b.clp", 30);
    SkinnedModel* model = Model(list.Str());
    model->PlayAnimation(0, false, 1);
    model->QueueAnimation(1, true, 0.2f, 1);
    EXPECT_TRUE(model->IsAnimationQueued("IDLE"));
    EXPECT_FALSE(model->IsAnimationPlaying("IDLE"));
    // The attack is at frame 3.3 after the first step: 7.7 frames (0.257 s) are left.
    model->Update(0.11f);
    model->Update(0.11f);
    EXPECT_TRUE(model->IsAnimationQueued("IDLE"));
    // Now at frame 6.6: 4.4 frames (0.147 s) left, inside the 0.2 s cross-fade.
    model->Update(0.05f);
    EXPECT_FALSE(model->IsAnimationQueued("IDLE"));
    EXPECT_TRUE(model->IsAnimationPlaying("IDLE"));
    EXPECT_TRUE(model->IsAnimationPlaying("ATTACK"));
    model->ClearQueuedAnimations();
    EXPECT_EQ(2u, model->channels.size());
}

TEST_F(SkinnedModelTest, KeysFireOncePerLoopAndAKeyAtTheFirstFrameFiresInTheWrappingUpdate)
{
    WriteClip("walk.clp", 4, 0, 1);
    formats::AnimationListWriter list;
    list.Skinned("WALK", "walk.clp", 4).Key("WALK", 0, "START").Key("WALK", 2, "MID");
    SkinnedModel* model = Model(list.Str());
    model->PlayAnimation(0, true, 1);
    // A frame lasts 0.25 s; each step moves 1.25 frames: 1.25, 2.5, 3.75, then wrapped to 1.
    const std::vector<std::vector<std::string>> fired = {{"START"}, {"MID"}, {}, {"START"}};
    for (std::size_t i = 0; i < fired.size(); ++i)
    {
        SCOPED_TRACE(i);
        model->Update(0.3125f);
        EXPECT_EQ(fired[i], model->firedKeys);
    }
}

TEST_F(SkinnedModelTest, AnyLoopingSpeedEndsEachUpdateOnAFrameOfTheClip)
{
    WriteClip("walk.clp", 4, 0, 1);
    formats::AnimationListWriter list;
    list.Skinned("WALK", "walk.clp", 4);
    SkinnedModel* model = Model(list.Str());
    // From 1e7 on a frame is shorter than half a float step of a frame's time.
    for (const float speed : {1.0f, 1e7f, 1e12f, 1e26f, 1e38f})
    {
        SCOPED_TRACE(speed);
        model->PlayAnimation(0, true, speed);
        for (const float dt : {0.016f, 0.25f, 1.0f, 1e6f})
        {
            model->Update(dt);
            ASSERT_EQ(model->channels.size(), 1u);
            const AnimationChannel& c = *model->channels.front();
            EXPECT_TRUE(c.playing);
            EXPECT_GE(c.currentFrame, 0);
            EXPECT_LT(c.currentFrame, 4);
            EXPECT_GE(c.nextFrame, 0);
            EXPECT_LT(c.nextFrame, 4);
        }
    }
}

TEST_F(SkinnedModelTest, PosesAtATimeAreClampedAndCopiedStateGivesTheSamePose)
{
    WriteClip("a.clp", 4, 0, 1);
    formats::AnimationListWriter list;
    list.Skinned("A", "a.clp", 30);
    SkinnedModel* model = Model(list.Str());
    model->SetPoseAtTime(0, 1.5f);
    EXPECT_NEAR(1.5f, model->pose->positions[0].x, 1e-5f);
    Vec3 hand;
    EXPECT_TRUE(Near({0, 1.5f, 0}, model->GetTagPosition(hand, 0)));
    model->SetPoseAtTime(0, 100.0f);
    ASSERT_EQ(1u, model->channels.size());
    EXPECT_EQ(3, model->channels[0]->currentFrame);
    EXPECT_EQ(3, model->channels[0]->nextFrame);
    EXPECT_NEAR(3.0f, model->pose->positions[0].x, 1e-5f);

    model->PlayAnimation(0, true, 0.5f);
    model->Update(0.05f);
    SkinnedModel* twin = Model("");
    twin->CopyAnimationState(*model);
    EXPECT_EQ(model->channels.size(), twin->channels.size());
    EXPECT_TRUE(twin->pose->MatricesEqual(*model->pose));
    EXPECT_TRUE(twin->IsPlaying());
}
