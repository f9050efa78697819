/*
 * Checks Path against values worked out by hand: positions by index, by distance along the
 * straight segments and along a smooth curve, and the nearest point to a position. Points go in
 * relative to the origin, which is added to the positions that come out, so the expected values
 * already contain it. A distance outside the path is wrapped by the total length. Small helpers
 * turn the queries with output parameters into plain values for the tables.
 */
#include "engine/scene/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
Path MakePath(std::initializer_list<Vec3> points, bool closed, const Vec3& origin)
{
    Path path("", closed, origin);
    for (const Vec3& p : points)
        path.AddPoint(p, -60.0f, 60.0f);
    // Close comes after the last point, since the closing segment runs from there to the first and
    // lengthens the total.
    if (closed)
        path.Close();
    return path;
}

void ExpectNear(const Vec3& expected, const Vec3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

Vec3 PointAt(const Path& path, std::size_t index)
{
    Vec3 out;
    return path.PointAt(out, index);
}
Vec3 PositionAt(const Path& path, float distance)
{
    Vec3 out;
    return path.PositionAt(out, distance);
}
Vec3 SmoothAt(const Path& path, float distance)
{
    Vec3 out;
    return path.SmoothPositionAt(out, distance);
}

const Vec3 kOrigin{1, 2, 3};
} // namespace

TEST(PathTest, EdgeCasesOfThePositionQueries)
{
    const Path single = MakePath({{4, 5, 6}}, false, kOrigin);
    const Path empty = MakePath({}, false, kOrigin);
    const Path open = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, false, kOrigin);
    const Path square = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true, kOrigin);
    // The doubled point makes a segment of length 0 in the middle. The turn at both copies is 90
    // degrees, so the directions come from the nearest points that differ, not from the empty
    // segment.
    const Path repeated = MakePath({{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 5}}, false, kOrigin);
    const Path stacked = MakePath({{3, 0, 0}, {3, 0, 0}}, false, kOrigin);

    struct Case
    {
        const char* what;
        Vec3 actual;
        Vec3 expected;
    };
    // Plain numbers are packed into a Vec3 so that one comparison serves the table. The open path
    // is 20 long: 20.5 wraps to 0.5, and -3 becomes 17, which is 7 along the second segment, (10,
    // 0, 7) plus the origin. On the square, 35 is 5 past the last point, on the way back to the
    // first. The exact total stays at the last point.
    const Case cases[] = {
        {"one point: total length", {single.TotalLength(), 0, 0}, {0, 0, 0}},
        {"one point: PointAt(0)", PointAt(single, 0), {5, 7, 9}},
        {"one point: smooth position is the origin", SmoothAt(single, 3.0f), kOrigin},
        {"one point: straight position is the origin", PositionAt(single, 3.0f), kOrigin},
        {"empty: straight position is the origin", PositionAt(empty, 3.0f), kOrigin},
        {"empty: smooth position is the origin", SmoothAt(empty, 3.0f), kOrigin},
        {"length 0: straight position is the origin", PositionAt(stacked, 2.0f), kOrigin},
        {"PointAt(count) is the origin", PointAt(open, 3), kOrigin},
        {"open: PositionAt(total) is the last point", PositionAt(open, 20.0f), {11, 2, 13}},
        {"closed: PositionAt(total) is the last point", PositionAt(square, 40.0f), {1, 2, 13}},
        {"open: past the total wraps to the start", PositionAt(open, 20.5f), {1.5f, 2, 3}},
        {"negative distance counts from the end", PositionAt(open, -3.0f), PositionAt(open, 17.0f)},
        {"negative distance lands on the last segment", PositionAt(open, -3.0f), {11, 2, 10}},
        {"closed: straight closing segment", PositionAt(square, 35.0f), {1, 2, 8}},
        {"closed: total length takes the closing segment", {square.TotalLength(), 0, 0}, {40, 0, 0}},
        {"repeated point: turn angle", {repeated.TurnAngle(1), repeated.TurnAngle(2), 0}, {90, 90, 0}},
        {"repeated point: segment of length 0",
         {repeated.CumulativeLength(2) - repeated.CumulativeLength(1), repeated.TotalLength(), 0},
         {0, 10, 0}},
        {"repeated point: position just after it", PositionAt(repeated, 6.0f), {6, 2, 4}},
        {"end points have no turn", {open.TurnAngle(0), open.TurnAngle(2), open.TurnAngle(1)}, {0, 0, 90}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectNear(c.expected, c.actual);
    }
}

TEST(PathTest, SmoothPositionMatchesHandCalculatedCatmullRom)
{
    // Each segment is 2 long, so distance 2.5 is s = 0.25 on segment 1. For x the neighbours 0, 2,
    // 2, 4 give 0.5 * (4 + 0.5 - 0.375 + 0.0625) = 2.09375, and the origin adds 10.
    const Path open = MakePath({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {4, 0, 2}}, false, {10, 0, 0});
    // Segment 1 at s = 0.25 from its four neighbours.
    ExpectNear({12.09375f, 0, 0.40625f}, SmoothAt(open, 2.5f));
    // First segment: the missing neighbour before point 0 repeats point 0.
    ExpectNear({11, 0, -0.125f}, SmoothAt(open, 1.0f));
    // Last segment: the missing neighbour after point 3 repeats point 3.
    ExpectNear({13, 0, 2.125f}, SmoothAt(open, 5.0f));

    // Closed: the last segment's neighbours wrap round to points 0 and 1.
    const Path square = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true, {});
    // Half-way along a segment the curve is (-p0 + 9 p1 + 9 p2 - p3) / 16. In x the neighbours are
    // 10, 0, 0, 10, so it swings out to -20 / 16 = -1.25.
    ExpectNear({-1.25f, 0, 5}, SmoothAt(square, 35.0f));
}

TEST(PathTest, HugeDistancesStillWrapOntoThePath)
{
    const Path open = MakePath({{0, 0, 0}, {10, 0, 0}}, false, {});
    // A float of 1e30 does not change when 10 is taken from it, so a wrap by repeated subtraction
    // would never end. Rounding decides where the distance lands, hence the check of a range.
    for (const float distance : {1e30f, -1e30f, 123456789.0f})
    {
        SCOPED_TRACE(distance);
        const Vec3 straight = PositionAt(open, distance);
        const Vec3 smooth = SmoothAt(open, distance);
        EXPECT_TRUE(straight.x >= 0.0f && straight.x <= 10.0f) << straight.x;
        EXPECT_TRUE(smooth.x >= -1.0f && smooth.x <= 11.0f) << smooth.x;
    }
}

TEST(PathTest, ASinglePointWhoseLengthIsNoNumberIsItsOwnSmoothPosition)
{
    // A coordinate past the float range (a huge scale) or no number makes the closing segment's
    // length no number.
    const float inf = INFINITY;
    const float nan = NAN;
    const struct
    {
        const char* name;
        Vec3 point;
    } cases[] = {{"infinite", {inf, 1, 2}}, {"no number", {nan, 1, 2}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Path path = MakePath({c.point}, true, {1, 0, 0});
        for (const float distance : {0.0f, 1.0f, -5.0f, 1e30f})
        {
            Vec3 out;
            path.SmoothPositionAt(out, distance);
            // The origin would give 0 for y and z, so 1 and 2 show that the point itself came
            // back. x is left out because a NaN never equals itself.
            EXPECT_EQ(out.y, 1.0f);
            EXPECT_EQ(out.z, 2.0f);
        }
    }
}

TEST(PathTest, ClearKeepsNameOriginAndBoundsUntilTheNextPoint)
{
    Path path("DROP", false, kOrigin);
    path.AddPoint({-1, 0, 0}, -60, 60);
    path.AddPoint({4, 2, 0}, -60, 60);
    // Bounds are kept without the origin, so (1, 2, 3) does not appear in them.
    ExpectNear({-1, 0, 0}, path.BoundsMinimum());
    ExpectNear({4, 2, 0}, path.BoundsMaximum());
    path.Clear();
    EXPECT_EQ(0u, path.PointCount());
    EXPECT_EQ(0.0f, path.TotalLength());
    EXPECT_EQ("DROP", path.Name());
    ExpectNear({4, 2, 0}, path.BoundsMaximum());
    // The first point after Clear starts the bounds anew; widening the old ones would leave the
    // minimum at (-1, 0, 0).
    path.AddPoint({7, 7, 7}, -60, 60);
    ExpectNear({7, 7, 7}, path.BoundsMinimum());
    ExpectNear({7, 7, 7}, path.BoundsMaximum());
}

TEST(PathTest, NearestPointNeedsTwoPoints)
{
    const Path single = MakePath({{4, 5, 6}}, false, kOrigin);
    Vec3 point{9, 9, 9};
    Vec3 offset{9, 9, 9};
    int segment = 7;
    float distance = 7.0f;
    EXPECT_FALSE(single.FindNearestPoint({0, 0, 0}, point, offset, segment, distance, 0.0f));
    ExpectNear({9, 9, 9}, point);
    ExpectNear({9, 9, 9}, offset);
    EXPECT_EQ(7, segment);
    EXPECT_EQ(7.0f, distance);
}

TEST(PathTest, NearestPointRespectsTheMinimumDistance)
{
    const Path open = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, false, {100, 0, 0});
    const Vec3 position{105, 0, 3};
    struct Case
    {
        const char* what;
        float minimumDistance;
        Vec3 point;
        int segment;
        float distance;
    };
    // Relative to the origin the position is (5, 0, 3), whose projection lies at 5. A minimum of 7
    // moves it to 7 + 1 = 8. On an open path a minimum above the total is cut to 20, the end of
    // segment 1.
    const Case cases[] = {
        {"free choice: projection on the first segment", 0.0f, {105, 0, 0}, 0, 5.0f},
        // The projection lies at 5, so it is pushed one unit past the minimum.
        {"pushed one unit beyond the minimum", 7.0f, {108, 0, 0}, 0, 8.0f},
        {"exactly the total length", 20.0f, {110, 0, 10}, 1, 20.0f},
        {"beyond the total acts as the total", 50.0f, {110, 0, 10}, 1, 20.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vec3 point;
        Vec3 offset;
        int segment = -1;
        float distance = -1.0f;
        ASSERT_TRUE(open.FindNearestPoint(position, point, offset, segment, distance, c.minimumDistance));
        ExpectNear(c.point, point);
        ExpectNear(position - c.point, offset);
        EXPECT_EQ(c.segment, segment);
        EXPECT_NEAR(c.distance, distance, 1e-4f);
    }
}

TEST(PathTest, NearestPointOnClosedPathBeyondItsLengthFindsNothing)
{
    const Path square = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true, {100, 0, 0});
    Vec3 point;
    Vec3 offset;
    int segment = -1;
    float distance = -1.0f;
    // A closed path does not cut the minimum to its length: 41 is over 40, so no segment
    // qualifies.
    EXPECT_FALSE(square.FindNearestPoint({105, 0, 3}, point, offset, segment, distance, 41.0f));
    // The preset outputs stay: the first point, still relative to the origin.
    ExpectNear({0, 0, 0}, point);
    ExpectNear({5, 0, 3}, offset);
    EXPECT_EQ(0, segment);
    EXPECT_EQ(0.0f, distance);

    // Within the length the closing segment takes part.
    ASSERT_TRUE(square.FindNearestPoint({99, 0, 4}, point, offset, segment, distance, 0.0f));
    ExpectNear({100, 0, 4}, point);
    EXPECT_EQ(3, segment);
    // 30 for the three sides before it and 6 from (0, 0, 10) down to (0, 0, 4).
    EXPECT_NEAR(36.0f, distance, 1e-4f);
}

TEST(PathTest, NearestPointSkipsRepeatedPointsWithoutDividingByZero)
{
    const Path repeated = MakePath({{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 5}}, false, {});
    Vec3 point;
    Vec3 offset;
    int segment = -1;
    float distance = -1.0f;
    ASSERT_TRUE(repeated.FindNearestPoint({6, 0, 2}, point, offset, segment, distance, 0.0f));
    ExpectNear({5, 0, 2}, point);
    // The empty segment keeps its number, so the last one is 2, and the distance is 5 + 0 + 2.
    EXPECT_EQ(2, segment);
    EXPECT_NEAR(7.0f, distance, 1e-4f);
}
