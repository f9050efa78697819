/*
 * Checks the vector, matrix, quaternion, plane and heading functions against results worked out by
 * hand. Points are treated as row vectors, so a translation sits in the bottom row of a matrix and
 * the left factor of a product acts first. Two helpers compare results entry by entry within an
 * absolute tolerance, while exact comparison is kept for results that floats hold exactly. Several
 * tests also fix what happens for degenerate input such as a zero axis or a singular matrix.
 */
#include "platform/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectMatrixNear(const Matrix& expected, const Matrix& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(expected.m[i][j], actual.m[i][j], tolerance) << "entry [" << i << "][" << j << "]";
}

// Fills the matrix row by row: the seventh value has k = 6 and goes to row 1, column 2. It takes
// at most sixteen values, since nothing stops k at the end of the matrix.
Matrix Rows(std::initializer_list<float> values)
{
    Matrix r;
    int k = 0;
    for (float v : values)
    {
        r.m[k / 4][k % 4] = v;
        ++k;
    }
    return r;
}

void ExpectVecNear(const Vec3& expected, const Vec3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST(MathTest, LookAtLHMatchesHandComputedMatrix)
{
    // Looking from (2,3,4) along +x with y up: the camera's right axis is -z.
    const Matrix view = MatrixLookAtLH({2, 3, 4}, {3, 3, 4}, {0, 1, 0});
    // The camera axes stand in the columns. The bottom row is the negated eye position measured
    // along them: 4 along the right axis -z, -3 along y and -2 along x.
    ExpectMatrixNear(Rows({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 4, -3, -2, 1}), view);
    ExpectVecNear({0, 0, 1}, Vec3TransformCoord({3, 3, 4}, view));
}

TEST(MathTest, PerspectiveFovLHMatchesHandComputedMatrix)
{
    // Half of the 90 degree view angle has cotangent 1, which is the y scale; the aspect ratio of
    // 2 halves it for x. The depth scale is 11 / (11 - 1) = 1.1.
    const Matrix proj = MatrixPerspectiveFovLH(math::kPi / 2, 2.0f, 1.0f, 11.0f);
    ExpectMatrixNear(Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}), proj);
    // The near plane maps to depth 0 and the far plane to depth 1.
    EXPECT_NEAR(0.0f, Vec3TransformCoord({0, 0, 1}, proj).z, 1e-6f);
    // Depth 11 gives 11 * 1.1 - 1.1 = 11, and dividing by w = 11 gives 1.
    EXPECT_NEAR(1.0f, Vec3TransformCoord({0, 0, 11}, proj).z, 1e-6f);
}

TEST(MathTest, OrthoLHMapsDepthRangeToZeroOne)
{
    const Matrix ortho = MatrixOrthoLH(1024, 768, 0.0f, 1.0f);
    // Half the width and half the height reach the edges: 512 * 2 / 1024 = 1 and -384 * 2 / 768 =
    // -1.
    ExpectVecNear({1, -1, 0}, Vec3TransformCoord({512, -384, 0}, ortho));
    ExpectVecNear({0, 0, 1}, Vec3TransformCoord({0, 0, 1}, ortho));
}

TEST(MathTest, MultiplyAppliesFirstOperandFirst)
{
    const Matrix moveThenTurn = MatrixMultiply(MatrixTranslation(1, 0, 0), MatrixRotationZ(math::kPi / 2));
    // (0,0,0) moves to (1,0,0), then a quarter turn about z takes it to (0,1,0).
    ExpectVecNear({0, 1, 0}, Vec3TransformCoord({0, 0, 0}, moveThenTurn));
    // Normals ignore the translation.
    ExpectVecNear({0, 1, 0}, Vec3TransformNormal({1, 0, 0}, moveThenTurn));
}

TEST(MathTest, RotationsTurnLeftHanded)
{
    const float q = math::kPi / 2;
    ExpectVecNear({0, 0, 1}, Vec3TransformNormal({0, 1, 0}, MatrixRotationX(q)));
    ExpectVecNear({0, 0, -1}, Vec3TransformNormal({1, 0, 0}, MatrixRotationY(q)));
    ExpectVecNear({0, 1, 0}, Vec3TransformNormal({1, 0, 0}, MatrixRotationZ(q)));
    // The axis has length 2 on purpose: its length must not affect the rotation.
    ExpectMatrixNear(MatrixRotationX(0.7f), MatrixRotationAxis({2, 0, 0}, 0.7f));
    ExpectMatrixNear(MatrixRotationY(0.7f), MatrixRotationAxis({0, 1, 0}, 0.7f));
    ExpectMatrixNear(MatrixRotationZ(-1.2f), MatrixRotationAxis({0, 0, 3}, -1.2f));
    // A zero axis has no direction, so the result is no rotation at all.
    ExpectMatrixNear(MatrixIdentity(), MatrixRotationAxis({0, 0, 0}, 1.0f));
}

TEST(MathTest, InverseUndoesTransformAndRefusesSingular)
{
    const Matrix m =
        MatrixScaling(2, 3, 4) * MatrixRotationAxis({1, 2, 3}, 0.8f) * MatrixTranslation(5, -6, 7);
    float det = 0;
    const Matrix inv = MatrixInverse(m, &det);
    // Only the scaling changes volume, so the determinant is 2 * 3 * 4 = 24.
    EXPECT_NEAR(24.0f, det, 1e-3f);
    ExpectMatrixNear(MatrixIdentity(), m * inv);

    // Starts at 1 so that the 0 checked below must have been written by the call.
    float singularDet = 1;
    ExpectMatrixNear(MatrixIdentity(), MatrixInverse(MatrixScaling(1, 0, 1), &singularDet));
    EXPECT_EQ(0.0f, singularDet);
}

TEST(MathTest, TransposeSwapsRowsAndColumns)
{
    const Matrix t = MatrixTranspose(MatrixTranslation(1, 2, 3));
    EXPECT_EQ(1.0f, t.m[0][3]);
    EXPECT_EQ(2.0f, t.m[1][3]);
    EXPECT_EQ(3.0f, t.m[2][3]);
    EXPECT_EQ(0.0f, t.m[3][0]);
}

TEST(MathTest, QuaternionMatrixRoundTripCoversEveryBranch)
{
    // Small angles take the trace branch; near half turns about each axis take the others.
    const struct
    {
        Vec3 axis;
        float angle;
    } cases[] = {
        {{0, 1, 0}, 0.3f}, {{1, 0, 0}, 3.0f}, {{0, 1, 0}, 3.0f}, {{0, 0, 1}, 3.0f}, {{1, 2, 3}, 2.5f}};
    // The diagonal of a rotation sums to 1 + 2 cos(angle), about 2.91 at 0.3 but -0.98 at 3.0,
    // where taking a root of the trace would lose precision or fail.
    for (const auto& c : cases)
    {
        const Matrix m = MatrixRotationAxis(c.axis, c.angle);
        const Quat q = QuatRotationMatrix(m);
        // The matrices are compared because a quaternion and its negative stand for the same
        // rotation.
        ExpectMatrixNear(m, MatrixRotationQuaternion(q), 1e-5f);
        EXPECT_NEAR(1.0f, q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1e-5f);
    }
}

TEST(MathTest, SlerpHalfwayAndAlongShorterArc)
{
    const float h = std::sqrt(0.5f);
    const Quat identity{0, 0, 0, 1};
    const Quat quarterZ{0, 0, h, h};
    const Quat mid = QuatSlerp(identity, quarterZ, 0.5f);
    EXPECT_NEAR(0.0f, mid.x, 1e-6f);
    // Halfway through a quarter turn is 45 degrees, and a quaternion holds half of that: the sine
    // and cosine of 22.5 degrees.
    EXPECT_NEAR(0.38268343f, mid.z, 1e-6f);
    EXPECT_NEAR(0.92387953f, mid.w, 1e-6f);

    // The same rotation written with the opposite sign still gives the short way round.
    const Quat flipped = QuatSlerp(identity, Quat{0, 0, -h, -h}, 0.5f);
    EXPECT_NEAR(mid.z, flipped.z, 1e-6f);
    EXPECT_NEAR(mid.w, flipped.w, 1e-6f);

    const Quat end = QuatSlerp(identity, quarterZ, 1.0f);
    EXPECT_NEAR(h, end.z, 1e-6f);
    // Equal inputs have no angle between them, so dividing by its sine would produce NaN.
    const Quat same = QuatSlerp(quarterZ, quarterZ, 0.3f);
    EXPECT_NEAR(h, same.z, 1e-6f);
    EXPECT_NEAR(h, same.w, 1e-6f);
}

TEST(MathTest, NormalizeKeepsZeroAndDegenerateValuesSafe)
{
    ExpectVecNear({0, 0, 0}, Vec3Normalize({0, 0, 0}));
    ExpectVecNear({0.6f, 0, 0.8f}, Vec3Normalize({3, 0, 4}));
    const Quat q = QuatNormalize(Quat{0, 0, 0, 0});
    // A zero quaternion becomes the identity rather than staying zero, since zero is not a
    // rotation.
    EXPECT_EQ(1.0f, q.w);
    EXPECT_NEAR(1.0f, QuatNormalize(Quat{0, 2, 0, 0}).y, 1e-6f);
}

TEST(MathTest, VectorProducts)
{
    ExpectVecNear({0, 0, 1}, Vec3Cross({1, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(32.0f, Vec3Dot({1, 2, 3}, {4, 5, 6}));
    EXPECT_EQ(5.0f, Vec3Length({3, 4, 0}));
}

TEST(MathTest, PlanesFromPointsAndNormal)
{
    // Counter-clockwise seen from above in a left-handed frame gives a downward normal.
    const Plane floor = PlaneFromPoints({0, 2, 0}, {1, 2, 0}, {0, 2, 1});
    // The edges (1,0,0) and (0,0,1) have the cross product (0,-1,0). With the point (0,2,0) that
    // gives d = 2, so height 5 lies at -5 + 2 = -3.
    EXPECT_NEAR(0.0f, floor.a, 1e-6f);
    EXPECT_NEAR(-1.0f, floor.b, 1e-6f);
    EXPECT_NEAR(2.0f, floor.d, 1e-6f);
    EXPECT_NEAR(-3.0f, PlaneDotCoord(floor, {5, 5, 5}), 1e-6f);

    const Plane wall = PlaneFromPointNormal({4, 0, 0}, {1, 0, 0});
    EXPECT_EQ(-4.0f, wall.d);
    EXPECT_EQ(1.0f, PlaneDotCoord(wall, {5, 9, 9}));
}

TEST(MathTest, HeadingsTurnFromPlusZTowardPlusX)
{
    struct Case
    {
        Vec3 direction;
        float heading;
    };
    // The last direction has a height of 7 that must not count: equal x and z give 45 degrees.
    const Case cases[] = {
        {{0, 0, 1}, 0.0f}, {{1, 0, 0}, 90.0f}, {{-1, 0, 0}, -90.0f}, {{0, 0, -1}, 180.0f}, {{1, 7, 1}, 45.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.heading);
        EXPECT_NEAR(c.heading, Heading(c.direction), 1e-4f);
    }
}

TEST(MathTest, HeadingDifferencesTakeTheShorterWayRound)
{
    struct Case
    {
        float from, to, turn;
    };
    // From 170 to -170 the plain difference is -340, and adding a full turn gives 20. An exact
    // half turn keeps the sign of the plain difference, so both 180 and -180 appear.
    const Case cases[] = {
        {170.0f, -170.0f, 20.0f}, {-170.0f, 170.0f, -20.0f}, {0.0f, 180.0f, 180.0f}, {0.0f, -180.0f, -180.0f},
        {10.0f, 370.0f, 0.0f},    {0.0f, 900.0f, 180.0f},    {90.0f, 45.0f, -45.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        EXPECT_NEAR(c.turn, HeadingDifference(c.from, c.to), 1e-4f);
    }
}

TEST(MathTest, HorizontalDistanceIgnoresHeight)
{
    // The sides 3 and 4 give 5; the height difference of 75 plays no part.
    EXPECT_EQ(5.0f, HorizontalDistance({0, 5, 0}, {3, -70, 4}));
    EXPECT_EQ(0.0f, HorizontalDistance({1, 0, 2}, {1, 9, 2}));
}
