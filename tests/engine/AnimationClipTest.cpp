/*
 * Checks how animation clips are loaded, reordered and evaluated, and how a channel steps through
 * one over time. The fixture loads a small mesh with one bone, five tags and scale 2; Make writes
 * a described clip to disk and loads it against that mesh. Frames hides the frame number in x and
 * the track number in y of each translation, so a wrong frame, track or scale shows up as a wrong
 * number. The channel tests use the same mesh and clips, but set the fade by hand and check the
 * state after a single update.
 */
#include "engine/skinned/AnimationClip.h"

#include "engine/skinned/AnimationChannel.h"
#include "engine/skinned/SkinnedMesh.h"
#include "tests/engine/SkinnedFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using formats::AnimationClipFile;

namespace
{
class AnimationClipTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test works with a
        // mesh that did not load.
        formats::SkinnedMeshFile file;
        file.scale = 2.0f;
        for (const char* tag : {"T0", "T1", "T2", "T3", "T4"})
            file.tags.push_back({tag, std::nullopt});
        file.bones = {{"A", -1, {0, 0, 0}, IdentityRotation()}};
        ASSERT_TRUE(mesh.Load(world.device, world.Write("tags.sms", formats::WriteSkinnedMesh(file)),
                              world.files.Path()));
    }

    // Bone tracks whose translation x is the frame number, one per name.
    static AnimationClipFile Frames(int count, std::vector<std::string> bones)
    {
        AnimationClipFile clip;
        clip.boneNames = std::move(bones);
        for (int f = 0; f < count; ++f)
        {
            AnimationClipFile::Frame frame;
            // Frame 1 of track 2 is moved by (1, 2, 0) in the file, which becomes (2, 4, 0) once
            // the mesh's scale is applied.
            for (std::size_t b = 0; b < clip.boneNames.size(); ++b)
                frame.boneKeys.push_back(Moved({static_cast<float>(f), static_cast<float>(b), 0}));
            clip.frames.push_back(frame);
        }
        return clip;
    }

    // The clip is read while it is being constructed, so the next call may write to the same file
    // name without disturbing clips made earlier. The mesh must have been loaded by then, since
    // its scale and tags shape the result.
    std::unique_ptr<AnimationClip> Make(const AnimationClipFile& file, float rate = 30.0f)
    {
        return std::make_unique<AnimationClip>(
            "CLIP", world.Write("clip.clp", formats::WriteAnimationClip(file)), &mesh, rate);
    }

    // The order of these two members matters: the mesh is constructed with the world's cache and
    // settings, so the world must come first and is destroyed last.
    SkinnedWorld world;
    SkinnedMesh mesh{world.cache, &world.settings};
};
} // namespace

TEST_F(AnimationClipTest, SlowdownScalesTheRateWithinATenthAndOne)
{
    // The rates fit a factor of 1 - slowdown / 100 held between 0.1 and 1. At 30 frames a second,
    // 50 gives 15; 95 would give 1.5 but is held at 3; -20 would speed the clip up to 36 but is
    // held at 30.
    const struct
    {
        int slowdown;
        float framesPerSecond;
    } cases[] = {{0, 30}, {50, 15}, {95, 3}, {-20, 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slowdown);
        AnimationClipFile file = Frames(3, {"A"});
        file.slowdown = c.slowdown;
        const auto clip = Make(file);
        EXPECT_NEAR(c.framesPerSecond, clip->framesPerSecond, 1e-4f);
        // Length is the frame count over the slowed rate: three frames last 0.1 s at 30 a second
        // and 1 s at 3.
        EXPECT_NEAR(3.0f / c.framesPerSecond, clip->Length(), 1e-5f);
    }
}

TEST_F(AnimationClipTest, BoneFramesAreScaledAndMatchedToTheReferenceOrder)
{
    const auto reference = Make(Frames(1, {"B", "A", "C"}));
    const auto clip = Make(Frames(2, {"A", "B", "C"}));
    ASSERT_EQ(2u, clip->frameCount);
    EXPECT_FLOAT_EQ(2.0f, clip->boneFrames[1][1].m[3][0]); // frame 1, times the mesh's scale 2
    // This is B's position before the reordering; the next check shows that names are matched with
    // their case.
    EXPECT_EQ(1, clip->FindTrackByName("B"));
    EXPECT_EQ(-1, clip->FindTrackByName("b"));

    // Names and matrices must move together. If only the names moved, the lookup would succeed but
    // return another bone's motion, which is why the y values are checked below for both frames.
    clip->MatchTrackOrder(*reference);
    EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), clip->boneTrackNames);
    for (int f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(f);
        EXPECT_FLOAT_EQ(2.0f, clip->boneFrames[f][0].m[3][1]); // B was track 1
        EXPECT_FLOAT_EQ(0.0f, clip->boneFrames[f][1].m[3][1]);
        EXPECT_FLOAT_EQ(4.0f, clip->boneFrames[f][2].m[3][1]);
        EXPECT_FLOAT_EQ(2.0f * f, clip->boneFrames[f][0].m[3][0]);
    }

    // A track the reference lacks is dropped; its position keeps an empty name.
    const auto other = Make(Frames(1, {"A", "Z", "C"}));
    // A moves from position 0 to 1, C stays at 2, Z goes, and position 0 has no track because this
    // clip has no B.
    other->MatchTrackOrder(*reference);
    EXPECT_EQ((std::vector<std::string>{"", "A", "C"}), other->boneTrackNames);
    EXPECT_EQ(-1, other->FindTrackByName(""));
}

TEST_F(AnimationClipTest, TagTracksTakeTheSlotOfTheirTagOrOfTheirFilePosition)
{
    AnimationClipFile file = Frames(2, {"A"});
    // "T2" names the mesh's third tag; "ODD" has no tag and keeps file slot 1; "LATE" would
    // take slot 2, which "T2" already holds, so it is skipped.
    file.tagNames = {"T2", "ODD", "LATE"};
    // A quarter turn about z, stored row by row for row vectors: the x axis maps to y and the y
    // axis to -x.
    const std::array<float, 9> quarterZ{0, 1, 0, -1, 0, 0, 0, 0, 1};
    const std::array<float, 9> none{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int f = 0; f < 2; ++f)
        file.frames[f].tagKeys = {AnimationClipFile::TagKey({1, 2, static_cast<float>(f)}, quarterZ),
                                  AnimationClipFile::TagKey({5, 5, 5}, none),
                                  AnimationClipFile::TagKey({9, 9, 9}, none)};
    const auto clip = Make(file);
    // The slot count comes from the mesh's five tags, not from the three tracks in the file.
    ASSERT_EQ(5u, clip->tagTracks.size());
    std::vector<std::string> names;
    for (const auto& track : clip->tagTracks)
        names.push_back(track->name);
    EXPECT_EQ((std::vector<std::string>{"EMPTY", "ODD", "T2", "EMPTY", "EMPTY"}), names);

    Matrix m;
    // Halfway between frames 0 and 1 the stored position is (1, 2, 0.5), and scale 2 makes it (2,
    // 4, 1). Both keys hold the same rotation, so blending leaves the quarter turn as it is.
    clip->EvaluateTagMatrix(m, 2, 0, 1, 0.5f);
    const Matrix expected =
        RotationTranslationMatrix(QuatRotationMatrix(MatrixRotationZ(1.5707964f)), {2, 4, 1});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], m.m[r][c], 1e-4f) << r << " " << c;
    Vec3 p;
    EXPECT_TRUE(Near({10, 10, 10}, clip->EvaluateTagPosition(p, 1, 0, 1, 0.5f)));
    const Matrix identity = MatrixIdentity();
    for (const std::size_t empty : {0u, 3u, 4u})
    {
        // On the first pass m still holds the T2 result, so slot 0 passes only if identity is
        // really written. The byte comparison would also reject a negative zero.
        clip->EvaluateTagMatrix(m, empty, 0, 1, 0.5f);
        EXPECT_EQ(0, std::memcmp(&m, &identity, sizeof m)) << empty;
    }
    // Slot 9 is past the five slots and gives identity, like an unfilled one.
    clip->EvaluateTagMatrix(m, 9, 0, 0, 0);
    EXPECT_EQ(0, std::memcmp(&m, &identity, sizeof m));
}

TEST_F(AnimationClipTest, TrackKeysAreClampedByThePositionKeyCount)
{
    AnimationTrack track("NODE");
    // These keys are added straight to a track without going through a clip, so no mesh scale
    // applies to them.
    for (int k = 0; k < 5; ++k)
    {
        track.AddPositionKey({static_cast<float>(k), 0, 0});
        track.AddRotationKey(Quat{});
    }
    Vec3 p;
    // Keys 7 and 9 are both held at the last one, 4, so the blend has no effect.
    EXPECT_TRUE(Near({4, 0, 0}, track.EvaluatePosition(p, 7, 9, 0.5f)));
    EXPECT_TRUE(Near({1.25f, 0, 0}, track.EvaluatePosition(p, 1, 2, 0.25f)));
    AnimationTrack empty("NONE");
    empty.position = {3, 3, 3};
    // A track without keys answers with its own position field, whatever frames are asked for.
    EXPECT_TRUE(Near({3, 3, 3}, empty.EvaluatePosition(p, 0, 1, 0.5f)));
}

TEST_F(AnimationClipTest, ATruncatedOrMissingClipIsRejectedWhole)
{
    std::vector<std::uint8_t> bytes = formats::WriteAnimationClip(Frames(4, {"A", "B"}));
    for (const std::size_t cut : {1u, 30u, 70u})
    {
        SCOPED_TRACE(cut);
        // Cuts bytes off the end, so the header still announces four frames while the data for
        // them runs out.
        std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
        AnimationClip clip("CUT", world.Write("cut.clp", shorter), &mesh, 30);
        // The constructor has already tried this file. Loading again gives access to the return
        // value, and the checks below show that neither attempt leaves part of a clip behind.
        EXPECT_FALSE(clip.Load(world.files.Path() + "cut.clp", &mesh));
        EXPECT_EQ(0u, clip.frameCount);
        EXPECT_TRUE(clip.boneFrames.empty());
        EXPECT_TRUE(clip.tagTracks.empty());
        EXPECT_EQ(0.0f, clip.Length());
    }
    AnimationClipFile lying = Frames(2, {"A"});
    // The header claims a million frames while two are stored, so the count has to be checked
    // against the data before it is believed.
    lying.frameCountOverride = 1000000;
    AnimationClip big("BIG", world.Write("big.clp", formats::WriteAnimationClip(lying)), &mesh, 30);
    EXPECT_EQ(0u, big.frameCount);
    AnimationClip missing("NONE", world.files.Path() + "none.clp", &mesh, 30);
    EXPECT_EQ(0u, missing.frameCount);
}

namespace
{
// Adds nothing to the fixture; it gives the channel tests a suite name of their own.
class AnimationChannelTest : public AnimationClipTest
{
};
} // namespace

TEST_F(AnimationChannelTest, UpdatesStepWrapFinishAndFadeAsTimed)
{
    // Four frames at 4 a second: a frame lasts exactly 0.25 s.
    const auto clip = Make(Frames(4, {"A"}), 4.0f);
    mesh.GetHierarchy()->BindClip(*clip);
    struct Case
    {
        const char* what;
        bool loop;
        float fade;
        float dt;
        int current, next;
        float fraction;
        bool wrapped, finished, playing, fadeDone;
    };
    // The times are exact in binary, so the first case lands right on the boundary and stays on
    // frame 0 with fraction 1. In the second, 1.375 s is 5.5 frames: past the end of four, to
    // frame 1 and a half. The third asks for 10 frames and is held at 3, with next equal to
    // current so that nothing is blended.
    const Case cases[] = {
        {"exactly one frame time does not advance", true, 0, 0.25f, 0, 1, 1.0f, false, false, true, false},
        {"a multi-frame step wraps", true, 0, 1.375f, 1, 2, 0.5f, true, false, true, false},
        {"without loop it stops on the last frame", false, 0, 2.5f, 3, 3, 0.0f, false, true, false, false},
        {"a running fade still advances", true, 1.0f, 0.375f, 1, 2, 0.5f, false, false, true, false},
        {"the update the fade runs out in does not", true, 0.1f, 0.375f, 0, 1, 0.0f, false, false, true,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationChannel channel(0, mesh.GetHierarchy(), clip.get(), 0, 4, 4.0f, 0.25f, c.loop);
        channel.Start();
        // With both values at 0 no fade is running, and fadeDone stays false in those cases.
        channel.fadeRemaining = channel.fadeTotal = c.fade;
        channel.Update(c.dt);
        EXPECT_EQ(c.current, channel.currentFrame);
        EXPECT_EQ(c.next, channel.nextFrame);
        EXPECT_NEAR(c.fraction, channel.inFrameFraction, 1e-6f);
        EXPECT_EQ(c.wrapped, channel.wrapped);
        EXPECT_EQ(c.finished, channel.finished);
        EXPECT_EQ(c.playing, channel.playing);
        EXPECT_EQ(c.fadeDone, channel.fadeDone);
        // The result pose sits between the two frames (x = frame number x scale 2).
        const float x = 2.0f * (static_cast<float>(c.current) +
                                static_cast<float>(c.next - c.current) * channel.inFrameFraction);
        // For the wrapped case this is 2 x (1 + 0.5) = 3; for the exact frame time it is 2 x (0 +
        // 1) = 2, already the pose of frame 1.
        EXPECT_NEAR(x, channel.resultPose->positions[0].x, 1e-4f);
    }

    AnimationChannel fading(0, mesh.GetHierarchy(), clip.get(), 0, 4, 4.0f, 0.25f, true);
    fading.Start();
    fading.fadeRemaining = fading.fadeTotal = 1.0f;
    fading.Update(0.25f);
    // The factor is the share of the fade still to come: 0.25 s of 1 s has passed, so 0.75 is
    // left.
    EXPECT_NEAR(0.75f, fading.fadeFactor, 1e-6f);

    // A clip of one frame poses that frame with no blend.
    const auto still = Make(Frames(1, {"A"}), 4.0f);
    AnimationChannel single(0, mesh.GetHierarchy(), still.get(), 0, 1, 4.0f, 0.25f, true);
    single.Start();
    EXPECT_EQ(0, single.nextFrame);
    single.Update(0.1f);
    EXPECT_NEAR(0.0f, single.resultPose->positions[0].x, 1e-6f);
}
