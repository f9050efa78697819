/*
 * Pins down the geometry helpers with small hand-computed cases: box tests, plane sides and
 * crossings, closest points, angles, packed normals and the gamma ramp. The tests share no state;
 * results come back as return values or through output references, and vectors are compared with a
 * small tolerance. Many cases sit right on a boundary, since that is where a changed comparison or
 * a missing clamp would show first.
 */
#include "app/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
void ExpectVec(const Vec3& expected, const Vec3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}
} // namespace

TEST(GeometryTest, BoxTests)
{
    const Vec3 aMin{0, 0, 0}, aMax{2, 2, 2};
    EXPECT_TRUE(BoxContains(aMin, aMax, {0, 0, 0}, {2, 2, 2}));
    EXPECT_FALSE(BoxContains(aMin, aMax, {0, 0, 0}, {2, 2.1f, 2}));
    // The XZ variants ignore height: the inner box runs from -5 to 9 in y, far outside 0 to 2, and
    // still counts as contained.
    EXPECT_TRUE(BoxContainsBoxXZ(aMin, aMax, {0, -5, 0}, {2, 9, 2}));
    // Sharing only a face counts as overlapping.
    EXPECT_TRUE(BoxOverlaps(aMin, aMax, {2, 0, 0}, {3, 1, 1}));
    EXPECT_FALSE(BoxOverlaps(aMin, aMax, {2.01f, 0, 0}, {3, 1, 1}));
    EXPECT_TRUE(BoxesOverlapXZ(aMin, aMax, {1, 5, 1}, {3, 6, 3}));
    EXPECT_FALSE(BoxesOverlapXZ(aMin, aMax, {1, 0, 2.5f}, {3, 1, 3}));

    EXPECT_TRUE(PointInBoxInset(aMin, aMax, {1, 1, 1}, 0.5f));
    // The inset bounds are inclusive: a margin of 0.5 leaves 0.5 to 1.5, and this point lies on
    // both limits.
    EXPECT_TRUE(PointInBoxInset(aMin, aMax, {0.5f, 1, 1.5f}, 0.5f));
    EXPECT_FALSE(PointInBoxInset(aMin, aMax, {0.4f, 1, 1}, 0.5f));
    // A margin over half the box leaves no point inside, not even the centre.
    EXPECT_FALSE(PointInBoxInset(aMin, aMax, {1, 1, 1}, 1.1f));
    EXPECT_TRUE(PointInBoxExpanded(aMin, aMax, {-0.5f, 2.5f, 1}, 0.5f));
    EXPECT_FALSE(PointInBoxExpanded(aMin, aMax, {-0.6f, 1, 1}, 0.5f));
}

TEST(GeometryTest, GrowingBoxes)
{
    Vec3 min{0, 0, 0}, max{1, 1, 1};
    GrowBox(min, max, -1, 0.5f, 3);
    ExpectVec({-1, 0, 0}, min);
    ExpectVec({1, 1, 3}, max);
    // A NaN coordinate must leave the box as it was; one stored in a bound would spoil later
    // comparisons with it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GrowBox(min, max, nan, nan, nan);
    ExpectVec({-1, 0, 0}, min);
    ExpectVec({1, 1, 3}, max);

    Vec3 sMin{0, 0, 0}, sMax{0, 0, 0};
    // The larger of |x| and |z| sets the half-width of a square around the origin, here 2 from x =
    // -2. The 99 passed for y has no effect.
    ExtendBoxBySquareXZ(sMin, sMax, -2, 99, 1);
    ExpectVec({-2, 0, -2}, sMin);
    ExpectVec({2, 0, 2}, sMax);
}

TEST(GeometryTest, PlaneSides)
{
    const Vec3 q{0, 1, 0}, up{0, 1, 0};
    // The codes are 0 for the side the normal points to, 1 for the side behind, and 2 for on the
    // plane within a small tolerance.
    EXPECT_EQ(0, ClassifyPointPlane({0, 2, 0}, q, up));
    EXPECT_EQ(1, ClassifyPointPlane({0, 0, 0}, q, up));
    EXPECT_EQ(2, ClassifyPointPlane({5, 1.000005f, 5}, q, up));
    // The offset moves the plane along its normal: 1.0 lifts it to y = 2, onto the point, while
    // 1.5 lifts it to 2.5 and leaves the point behind.
    EXPECT_EQ(2, ClassifyPointPlaneOffset({0, 2, 0}, q, up, 1.0f));
    EXPECT_EQ(1, ClassifyPointPlaneOffset({0, 2, 0}, q, up, 1.5f));
}

TEST(GeometryTest, SegmentAndLinePlaneCrossings)
{
    const Vec3 q{0, 1, 0}, up{0, 1, 0};
    Vec3 out;
    // Height falls from 3 to -1, so y = 1 is reached halfway, where x is 2.
    ASSERT_TRUE(SegmentPlaneIntersection({0, 3, 0}, {4, -1, 0}, q, up, out));
    ExpectVec({2, 1, 0}, out);
    // Ending exactly on the plane gives the end point.
    ASSERT_TRUE(SegmentPlaneIntersection({3, 0, 3}, {3, 1, 3}, q, up, out));
    ExpectVec({3, 1, 3}, out);
    EXPECT_FALSE(SegmentPlaneIntersection({0, 0, 0}, {0, 0.5f, 0}, q, up, out));
    // Parallel within the tolerance.
    EXPECT_FALSE(SegmentPlaneIntersection({0, 0, 0}, {1, 0.000001f, 0}, q, up, out));
    // The same two points fail as a segment, which stops at y = 0.5, but as an endless line they
    // reach the plane at y = 1.
    ASSERT_TRUE(LinePlaneIntersection({0, 0, 0}, {0, 0.5f, 0}, q, up, out));
    ExpectVec({0, 1, 0}, out);

    // A parallel ray gives -1, yet a plane behind the origin also gives a negative distance, as
    // the -2 below shows, so the sign alone does not tell the two apart.
    EXPECT_EQ(-1.0f, RayPlaneDistance({0, 0, 0}, {1, 0, 0}, up, 1.0f));
    EXPECT_FLOAT_EQ(2.0f, RayPlaneDistance({0, -1, 0}, {0, 1, 0}, up, 1.0f));
    EXPECT_FLOAT_EQ(-2.0f, RayPlaneDistance({0, 3, 0}, {0, 1, 0}, up, 1.0f));
}

TEST(GeometryTest, ClosestPoints)
{
    Vec3 out;
    ClosestPointOnSegment({0, 0, 0}, {2, 0, 0}, {1, 5, 0}, out);
    ExpectVec({1, 0, 0}, out);
    ClosestPointOnSegment({0, 0, 0}, {2, 0, 0}, {-3, 1, 0}, out);
    ExpectVec({0, 0, 0}, out);
    ClosestPointOnSegment({0, 0, 0}, {2, 0, 0}, {9, 1, 0}, out);
    ExpectVec({2, 0, 0}, out);
    // Both ends coincide, so the segment has no length to divide by; the shared point is the
    // answer.
    ClosestPointOnSegment({1, 1, 1}, {1, 1, 1}, {9, 1, 0}, out);
    ExpectVec({1, 1, 1}, out);

    // Corner b is nearest on both ab and bc: the earlier edge's point is kept.
    ClosestPointOnTriangleEdges({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {3, -1, 0}, out);
    ExpectVec({2, 0, 0}, out);
    ClosestPointOnTriangleEdges({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, out);
    ExpectVec({1, 1, 0}, out);
    ClosestPointOnTriangleEdges({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {-1, 1, 0}, out);
    ExpectVec({0, 1, 0}, out);
}

TEST(GeometryTest, AngleOfEqualUnitVectorsIsZeroNotNaN)
{
    // A unit vector that came out of a normalisation one rounding step long.
    const float x = 1.0000001f;
    // The product of x with itself is slightly above 1, where acos yields NaN, so the cosine has
    // to be limited first. The opposite case below tests the same limit at -1.
    EXPECT_EQ(0.0f, AngleBetweenVectors(x, 0, 0, x, 0, 0));
    EXPECT_NEAR(3.14159265f, AngleBetweenVectors(x, 0, 0, -x, 0, 0), 1e-6f);
    EXPECT_NEAR(3.14159265f, AngleBetweenVectors(1, 0, 0, -1, 0, 0), 1e-6f);
    EXPECT_NEAR(1.5707963f, AngleBetweenVectors(1, 0, 0, 0, 0, 1), 1e-6f);
}

TEST(GeometryTest, NormalPacking)
{
    // Alpha is 0xFF and x, y and z follow from the high byte down. A component of -1 becomes 0x01,
    // 0 becomes 0x80 and 1 becomes 0xFF.
    EXPECT_EQ(0xFF8080FFu, PackNormalColor({0, 0, 1}));
    EXPECT_EQ(0xFF01FF80u, PackNormalColor({-1, 1, 0}));
    // Out-of-range input stays within its own channel.
    EXPECT_EQ(0xFFFF0080u, PackNormalColor({3, -3, 0}));
    EXPECT_EQ(0xFF008080u, PackNormalColor({std::numeric_limits<float>::quiet_NaN(), 0, 0}));

    EXPECT_NEAR(1.0f, DecodeAngleNormal(0, 0, 2), 1e-6f);
    EXPECT_NEAR(0.0f, DecodeAngleNormal(0, 0, 0), 1e-6f);
    // One byte step is a full turn divided by 255, so 64 is about 1.577 radians, close to a right
    // angle.
    const float k = 6.28318f / 255.0f;
    EXPECT_FLOAT_EQ(std::sin(64 * k) * std::cos(32 * k), DecodeAngleNormal(64, 32, 0));
    EXPECT_FLOAT_EQ(std::sin(64 * k) * std::sin(32 * k), DecodeAngleNormal(64, 32, 1));
    // An axis index beyond 2 gives 0.
    EXPECT_EQ(0.0f, DecodeAngleNormal(64, 32, 3));
}

TEST(GeometryTest, GammaRamp)
{
    struct
    {
        std::uint16_t red[256], green[256], blue[256];
    } ramp{};
    BuildGammaRamp(ramp, 255); // exponent 1: a straight line
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(257 * i, ramp.red[i]) << i;
    // The exponent is the second argument over 255, here 241 / 255. Both ends stay fixed, because
    // 0 and 1 are unchanged by a positive power.
    BuildGammaRamp(ramp, 331 - 90);
    EXPECT_EQ(0, ramp.green[0]);
    EXPECT_EQ(65535, ramp.green[255]);
    EXPECT_EQ(static_cast<std::uint16_t>(65535.0 * std::pow(128 / 255.0, 241 / 255.0)), ramp.blue[128]);
    EXPECT_EQ(ramp.red[77], ramp.blue[77]);
}
