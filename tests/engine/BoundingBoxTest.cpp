/*
 * Checks how a box is sorted against a view volume and how its world bounds and corners follow a
 * transform. Classify turns two extremes into eight corners and tests those against six fixed
 * planes. The other tests show that the corners are stored separately from the bounds and can lag
 * behind them.
 */
#include "engine/scene/BoundingBox.h"

#include <gtest/gtest.h>

namespace
{
// An axis-aligned view volume: -10 <= x, y <= 10 and 1 <= z <= 100, planes facing inwards
// in the camera's order (left, right, top, bottom, near, far).
const Plane kPlanes[6] = {
    {1, 0, 0, 10}, {-1, 0, 0, 10}, {0, -1, 0, 10}, {0, 1, 0, 10}, {0, 0, 1, -1}, {0, 0, -1, 100},
};

FrustumResult Classify(const Vec3& minimum, const Vec3& maximum)
{
    Vec3 corners[8];
    ComputeBoxCorners(minimum, maximum, corners);
    return BoxInFrustum(kPlanes, corners);
}
} // namespace

TEST(BoundingBoxTest, BoxInFrustumClassifiesAgainstTheSixPlanes)
{
    struct Case
    {
        const char* what;
        Vec3 minimum;
        Vec3 maximum;
        FrustumResult expected;
    };
    // A corner on a plane counts as inside: x = -10 gives -10 + 10 = 0 on the left plane. At z = 0
    // the near plane gives -1 for four corners and a positive value for the rest, hence
    // Intersecting.
    const Case cases[] = {
        {"wholly inside", {-1, -1, 5}, {1, 1, 6}, FrustumResult::Inside},
        {"touching the near plane from inside", {-1, -1, 1}, {1, 1, 5}, FrustumResult::Inside},
        {"touching the left plane from inside", {-10, -1, 5}, {-9, 1, 6}, FrustumResult::Inside},
        {"straddling the near plane", {-1, -1, 0}, {1, 1, 5}, FrustumResult::Intersecting},
        {"entirely behind the left plane", {-20, -1, 5}, {-15, 1, 6}, FrustumResult::Outside},
        {"behind the far plane", {-1, -1, 150}, {1, 1, 160}, FrustumResult::Outside},
        {"larger than the whole volume", {-50, -50, -50}, {50, 50, 500}, FrustumResult::Intersecting},
        // Outside the volume, but no single plane has all eight corners behind it.
        {"across the left and near planes", {-20, -1, -5}, {-5, 1, 3}, FrustumResult::Intersecting},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, Classify(c.minimum, c.maximum));
    }
}

TEST(BoundingBoxTest, TransformRotatesTheBoxAndRewritesTheCorners)
{
    BoundingBox box;
    box.Set({-1, 0, -2}, {1, 1, 2});
    // A quarter turn about y takes (x, y, z) to (z, y, -x), so the x range becomes -2 to 2 and the
    // z range -1 to 1.
    box.Transform(MatrixRotationY(0.5f * math::kPi));
    const Vec3 expected[] = {{-2, 0, -1}, {2, 1, 1}, {2, 0, 1}};
    // Corner 0 is the minimum and 7 the maximum; corner 5 takes the largest x and z but the
    // smallest y.
    const Vec3 actual[] = {box.worldMinimum, box.worldMaximum, box.worldCorners[5]};
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(expected[k].x, actual[k].x, 1e-5f);
        EXPECT_NEAR(expected[k].y, actual[k].y, 1e-5f);
        EXPECT_NEAR(expected[k].z, actual[k].z, 1e-5f);
    }
    EXPECT_EQ(box.worldMinimum, box.worldCorners[0]);
    EXPECT_EQ(box.worldMaximum, box.worldCorners[7]);
    // The local box is what the next transform starts from.
    EXPECT_EQ((Vec3{-1, 0, -2}), box.localMinimum);
}

TEST(BoundingBoxTest, SetLeavesTheCornersAlone)
{
    BoundingBox box;
    box.Set({0, 0, 0}, {1, 1, 1});
    box.UpdateCorners();
    // The bounds follow at once, but the corners keep the old box until UpdateCorners or Transform
    // runs.
    box.Set({5, 5, 5}, {6, 6, 6});
    EXPECT_EQ((Vec3{5, 5, 5}), box.worldMinimum);
    EXPECT_EQ((Vec3{1, 1, 1}), box.worldCorners[7]);
}
