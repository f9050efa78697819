/*
 * Checks a mesh that is animated by moving between stored vertex frames. Build fills the frame
 * lists and buffers, AddSegment appends the index range of one material, and Optimize then
 * reorders vertices and indices together. After that InterpolateFrames or BlendChannels writes a
 * pose into the vertex buffer. The test data carries its own origin in the coordinates, so results
 * can be traced back through the reordering without a remap table.
 */
#include "MorphFixtures.h"

#include "engine/morph/MeshMorph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
class MeshMorphTest : public ::testing::Test
{
  protected:
    // Vertex v of frame f sits at (v, f, 0): every entry of the frame lists says where it came from.
    void Build(std::uint32_t vertices, std::uint32_t frames, const std::vector<SegmentTriangle>& triangles)
    {
        // The lists run frame by frame, so vertex v of frame f is entry f * vertices + v. The
        // normals carry the frame number in z, which shows whether they were moved along with the
        // positions.
        std::vector<Vec3> positions, normals;
        for (std::uint32_t f = 0; f < frames; ++f)
            for (std::uint32_t v = 0; v < vertices; ++v)
            {
                positions.push_back({float(v), float(f), 0});
                normals.push_back({0, 0, float(f)});
            }
        // Texture coordinates are given once per vertex, not per frame.
        std::vector<Vec2> uv(vertices);
        for (std::uint32_t v = 0; v < vertices; ++v)
            uv[v] = {float(v) * 0.1f, 0.5f};
        morph.BuildBuffers(world.device, vertices, static_cast<std::uint32_t>(triangles.size()), positions,
                           uv, normals);
    }

    Vec3 BufferPosition(std::uint32_t v) const
    {
        // A buffer vertex takes 32 bytes, eight floats for position, normal and texture
        // coordinates, with the position first.
        float f[3];
        std::memcpy(f, morph.GetVertexBuffer()->GetData() + v * 32, sizeof f);
        return {f[0], f[1], f[2]};
    }

    std::vector<std::uint16_t> Indices() const
    {
        std::vector<std::uint16_t> out(morph.GetIndexCount());
        std::memcpy(out.data(), morph.GetIndexBuffer()->GetData(), out.size() * 2);
        return out;
    }

    // Declared before the mesh so that it is destroyed after it; the mesh's buffers are built with
    // this world's device.
    MorphWorld world;
    MeshMorph morph;
};

AnimatedMeshChannel Channel(int current, int next, float fraction, float weight = 0.0f, bool waiting = false)
{
    AnimatedMeshChannel c;
    c.currentFrame = current;
    c.nextFrame = next;
    c.fraction = fraction;
    c.weight = weight;
    c.waiting = waiting;
    return c;
}
} // namespace

TEST_F(MeshMorphTest, TenTwoSidedTrianglesGiveTwentyEachFollowedByItsBack)
{
    std::vector<SegmentTriangle> triangles;
    for (int i = 0; i < 10; ++i)
        triangles.push_back({float(i), float(i + 1), float(i + 2), 0});
    // The only triangle of material 1. It repeats the corners of the first one, so the segments
    // must be told apart by material and not by shape.
    triangles.push_back({0, 1, 2, 1});
    Build(12, 1, triangles);
    EXPECT_EQ(morph.AddSegment(world.cache, world.s.settings, triangles, 0, 0, true), 0);
    EXPECT_EQ(morph.AddSegment(world.cache, world.s.settings, triangles, 1, 0, false), 1);
    ASSERT_EQ(morph.Segments()[0]->triangleCount, 20u);
    // Ten triangles drawn from both sides make 20, or 60 indices, so the second segment starts at
    // 60 and its one triangle ends the list at 63.
    EXPECT_EQ(morph.Segments()[1]->startIndex, 60u);
    EXPECT_EQ(morph.GetIndexCount(), 63u);
    const std::vector<std::uint16_t> indices = Indices();
    for (std::uint16_t i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        // Six indices for each source triangle: the front, then the same corners backwards.
        // Triangle 4 fills indices 24 to 29 with 4, 5, 6, 6, 5, 4.
        const std::vector<std::uint16_t> pair(indices.begin() + 6 * i, indices.begin() + 6 * i + 6);
        EXPECT_EQ(pair, (std::vector<std::uint16_t>{i, std::uint16_t(i + 1), std::uint16_t(i + 2),
                                                    std::uint16_t(i + 2), std::uint16_t(i + 1), i}));
    }
    morph.Optimize(world.device);
    // Optimize must keep front and back as separate faces even though they use the same three
    // vertices.
    EXPECT_EQ(morph.Segments()[0]->triangleCount, 20u);
    EXPECT_EQ(morph.Segments()[1]->triangleCount, 1u);
    EXPECT_EQ(morph.GetIndexCount(), 63u);
}

TEST_F(MeshMorphTest, FrameListsFollowTheOptimisersRemap)
{
    // Vertex 5 is used by no triangle; vertex 2 is shared by both segments.
    const std::vector<SegmentTriangle> triangles = {
        {0, 1, 2, 0}, {2, 3, 4, 1}, {0, 2, 4, 0}, {6, 7, 2, 1}, {1, 6, 7, 0}};
    Build(8, 3, triangles);
    morph.AddSegment(world.cache, world.s.settings, triangles, 0, 0, false);
    morph.AddSegment(world.cache, world.s.settings, triangles, 1, 0, false);
    morph.Optimize(world.device);

    const std::uint32_t count = morph.GetVertexCount();
    ASSERT_EQ(morph.GetFrameCount(), 3u);
    std::set<int> seen;
    for (std::uint32_t j = 0; j < count; ++j)
    {
        SCOPED_TRACE(j);
        // Build stored the vertex number in x, so frame 0 tells which original vertex now sits at
        // place j.
        const int original = static_cast<int>(morph.Positions()[j].x);
        seen.insert(original);
        EXPECT_EQ(BufferPosition(j), morph.Positions()[j]);
        for (std::uint32_t f = 0; f < 3; ++f)
        {
            // The step from frame to frame is the new vertex count, not the 8 given to Build. A
            // frame left in the old order would show a wrong x here.
            EXPECT_EQ(morph.Positions()[f * count + j], (Vec3{float(original), float(f), 0}));
            EXPECT_EQ(morph.Normals()[f * count + j], (Vec3{0, 0, float(f)}));
        }
    }
    EXPECT_EQ(seen.count(5), 0u);
    EXPECT_EQ(seen.size(), 7u);
    // More than 7 is allowed because a vertex used by both segments may be copied. The segments
    // use 6 and 5 different vertices, so full separation would give 11.
    EXPECT_GE(count, 7u);

    // Each segment is one range whose faces are its own triangles, named by original vertex.
    const std::vector<std::uint16_t> indices = Indices();
    for (int s = 0; s < 2; ++s)
    {
        SCOPED_TRACE(s);
        const DrawSegment& segment = *morph.Segments()[static_cast<size_t>(s)];
        // Multisets, so that a triangle lost or drawn twice shows up, while the order of faces
        // stays free.
        std::multiset<std::vector<int>> expected, found;
        for (const SegmentTriangle& t : triangles)
            if (int(t.material) == s)
            {
                std::vector<int> corners{int(t.a), int(t.b), int(t.c)};
                // Turns the smallest corner to the front without changing the winding: 6, 7, 2
                // becomes 2, 6, 7, while the flipped face would give 2, 7, 6 and fail to match.
                std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
                expected.insert(corners);
            }
        for (std::uint32_t t = 0; t < segment.triangleCount; ++t)
        {
            std::vector<int> corners;
            for (std::uint32_t k = 0; k < 3; ++k)
            {
                const std::uint16_t index = indices[segment.startIndex + 3 * t + k];
                // Each index must lie within the vertex range recorded for its segment, both ends
                // included.
                EXPECT_GE(index, segment.minimumVertex);
                EXPECT_LE(index, segment.maximumVertex);
                corners.push_back(static_cast<int>(morph.Positions()[index].x));
            }
            std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
            found.insert(corners);
        }
        EXPECT_EQ(found, expected);
    }
}

TEST_F(MeshMorphTest, TheSamePoseTwiceWritesNothingTheSecondTime)
{
    Build(3, 3, {{0, 1, 2, 0}});
    // The content version rises when the buffer is written, so comparing versions reveals a write
    // even if the data comes out the same.
    const std::uint64_t fresh = morph.GetVertexBuffer()->GetContentVersion();
    morph.InterpolateFrames(0, 0, 0.0f); // a fresh buffer already shows frame 0
    EXPECT_EQ(morph.GetVertexBuffer()->GetContentVersion(), fresh);
    morph.InterpolateFrames(1, 2, 0.25f);
    const std::uint64_t written = morph.GetVertexBuffer()->GetContentVersion();
    EXPECT_GT(written, fresh);
    // A quarter of the way from frame 1 to frame 2 gives y = 1.25; x is the vertex number and does
    // not change.
    EXPECT_EQ(BufferPosition(1), (Vec3{1, 1.25f, 0}));
    morph.InterpolateFrames(1, 2, 0.25f);
    morph.BlendChannels({Channel(1, 2, 0.25f)});
    EXPECT_EQ(morph.GetVertexBuffer()->GetContentVersion(), written);

    // A blend forgets the cached pair, so the same single channel afterwards writes again.
    morph.BlendChannels({Channel(0, 1, 0.5f, 1.0f), Channel(1, 2, 0.25f)});
    // With the front channel at weight 1 this blend shows the older channel's pose, again 1.25,
    // yet it still counts as a new write.
    const std::uint64_t blended = morph.GetVertexBuffer()->GetContentVersion();
    EXPECT_GT(blended, written);
    morph.BlendChannels({Channel(1, 2, 0.25f)});
    EXPECT_GT(morph.GetVertexBuffer()->GetContentVersion(), blended);
}

TEST_F(MeshMorphTest, ChannelsBlendFromTheFirstThatIsNotWaiting)
{
    Build(3, 4, {{0, 1, 2, 0}});
    struct Case
    {
        const char* what;
        AnimatedChannelQueue channels;
        float y; // frame position written for every vertex
    };
    // A channel's weight says how far the pose moves on towards the channel behind it, and the
    // weights multiply along the queue. With three channels the pose goes from 0 to 0.5, then to
    // 0.5 + 1.5 * 0.25 = 0.875. When all are waiting the blend still starts at the front: 1 + (3 -
    // 1) * 0.5 = 2. Frames -4 and 9 are held at 0 and 3, whose middle is 1.5.
    const Case cases[] = {
        {"one channel", {Channel(1, 2, 0.5f)}, 1.5f},
        {"front at weight 1 shows the older pose", {Channel(3, 3, 0.0f, 1.0f), Channel(1, 2, 0.5f)}, 1.5f},
        {"front at weight 0 shows its own pose", {Channel(3, 3, 0.0f, 0.0f), Channel(1, 2, 0.5f)}, 3.0f},
        // factors 0.5 for the middle channel and 0.5 x 0.5 for the back one
        {"three channels at 0.5 and 0.5",
         {Channel(0, 0, 0.0f, 0.5f), Channel(1, 1, 0.0f, 0.5f), Channel(2, 2, 0.0f)},
         0.5f + (2.0f - 0.5f) * 0.25f},
        {"waiting front channel takes no part", {Channel(3, 3, 0.0f, 1.0f, true), Channel(2, 3, 0.5f)}, 2.5f},
        {"all waiting: the front channel's frames",
         {Channel(1, 1, 0.0f, 0.5f, true), Channel(3, 3, 0.0f, 0.0f, true)},
         2.0f},
        {"frames outside the mesh are held at its ends", {Channel(-4, 9, 0.5f)}, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One mesh serves all the rows, so each result must come from its own channels and not
        // from the pose left by the row before.
        morph.BlendChannels(c.channels);
        for (std::uint32_t v = 0; v < 3; ++v)
        {
            // Every frame has the same x for a vertex, so it must come through unchanged; factors
            // that did not add up to 1 would scale it.
            EXPECT_FLOAT_EQ(BufferPosition(v).x, float(v));
            EXPECT_FLOAT_EQ(BufferPosition(v).y, c.y);
        }
    }
}
