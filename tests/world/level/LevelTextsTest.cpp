/*
 * Checks the fading and the geometry of arrow trails, which the level keeps in a list and drops
 * once they are invisible. Trails are added between two points, then aged with UpdateTrails or
 * measured through their world matrix and bounding box. Pointers returned by AddArrowTrail are
 * read only while the trail is still listed.
 */
#include "world/level/Level.h"

#include "engine/scene/BoundingBox.h"
#include "tests/world/level/LevelFixtures.h"

#include <cmath>

namespace
{
constexpr float kNear = 1e-4f;

void ExpectVec(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kNear);
    EXPECT_NEAR(actual.y, expected.y, kNear);
    EXPECT_NEAR(actual.z, expected.z, kNear);
}

TEST_F(LevelTest, ATrailFadesOutInAFrameOf0_85Seconds)
{
    Level level(world.services, 1, "");
    const ArrowTrail* trail = level.AddArrowTrail({0, 2, 0}, {6, 5, 8});
    level.UpdateTrails(0.0f);
    EXPECT_EQ(trail->alpha, 255.0f);
    // Sixteen steps make 0.8 seconds and take 240 of the 255, a rate of 300 a second; the
    // seventeenth takes the last 15 and removes the trail.
    for (int step = 0; step < 16; ++step)
        level.UpdateTrails(0.05f);
    ASSERT_FALSE(level.contents.trails.IsEmpty());
    EXPECT_NEAR(trail->alpha, 15.0f, 0.01f);
    level.UpdateTrails(0.05f);
    EXPECT_TRUE(level.contents.trails.IsEmpty());
}

TEST_F(LevelTest, ATrailLiesAlongItsShot)
{
    Level level(world.services, 1, "");
    // The height difference is ignored: the trail is level, 10 long, toward +x +z.
    const ArrowTrail* shot = level.AddArrowTrail({1, 2, 3}, {7, 9, 11});
    // Only x and z count: 6 and 8 give 10.
    EXPECT_FLOAT_EQ(shot->length, 10.0f);
    ExpectVec(Vec3TransformCoord({0, 0, 1}, shot->world), {7, 2, 11});
    ExpectVec(Vec3TransformCoord({0, 0, 0}, shot->world), {1, 2, 3});
    ExpectVec(Vec3TransformNormal({0, 1, 0}, shot->world), {0, 1, 0});
    EXPECT_LE(shot->bounds->worldMinimum.x, 0.5f);
    EXPECT_GE(shot->bounds->worldMaximum.x, 7.5f);
    EXPECT_GE(shot->bounds->worldMaximum.z, 11.5f);

    // Straight up: no length, no turn and nothing that is no number; the box is the unit box about the start.
    const ArrowTrail* up = level.AddArrowTrail({1, 2, 3}, {1, 30, 3});
    EXPECT_EQ(up->length, 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(up->world.m[r][c])) << r << c;
    ExpectVec(up->bounds->worldMinimum, {0, 1, 2});
    ExpectVec(up->bounds->worldMaximum, {2, 3, 4});
}
} // namespace
