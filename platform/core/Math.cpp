/*
 * Implements the vector, matrix, quaternion and plane routines as free functions that keep no
 * state and return their results by value. Because vectors are rows, a transform's basis vectors
 * sit in the matrix rows and its translation in the last row, and every builder here follows that
 * layout. The rotation builders and the quaternion conversions share one sign convention, so a
 * rotation can pass between the forms and keep its direction. Angles are in radians except in the
 * heading functions, which use degrees.
 */
#include "platform/core/Math.h"

#include <cmath>

float Vec3Length(const Vec3& v)
{
    return std::sqrt(Vec3Dot(v, v));
}

// A length that is infinite or NaN also gives the zero vector. A component of 1e20 is enough,
// since its square overflows a float. Callers that need a direction must allow for a zero result.
Vec3 Vec3Normalize(const Vec3& v)
{
    const float len = Vec3Length(v);
    if (len == 0.0f || !std::isfinite(len))
        return Vec3{};
    return v * (1.0f / len);
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m)
{
    const float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    const float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    const float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    // With an affine matrix the last column is 0, 0, 0, 1, so w is 1 and the division changes
    // nothing. With the matrix from MatrixPerspectiveFovLH w equals the incoming z, and dividing
    // by it makes distant things smaller.
    const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    if (w == 0.0f)
        return {x, y, z};
    return {x / w, y / w, z / w};
}

// The length is not restored afterwards: a matrix that scales by 2 doubles the vector. Under
// uneven scaling a surface normal does not stay perpendicular to its surface.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// Sets only the diagonal and relies on Matrix starting out all zero.
Matrix MatrixIdentity()
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b)
{
    // The product is built in a separate matrix, so assigning it back to a or b is fine: neither
    // is overwritten while still being read.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Matrix MatrixInverse(const Matrix& src, float* determinant)
{
    // Cofactor expansion in double precision: the matrices we invert (views, bone
    // transforms) are well conditioned, and this keeps round-off out of the way.
    double a[16];
    // Flattens row by row, so a[6] is src.m[1][2]. The formulas below depend on this numbering.
    for (int i = 0; i < 16; ++i)
        a[i] = src.m[i / 4][i % 4];
    // Holds the cofactors already transposed: inv[4], in the first column, belongs to a[1], in the
    // first row. Dividing by the determinant is then all that remains.
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // Expands along the first row, reusing the four cofactors that stand in the first column of
    // inv.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant)
        *determinant = static_cast<float>(det);
    // Only an exact zero or a non-finite value counts as singular. The determinant is written
    // again here because an infinite or NaN value has already been stored above.
    if (det == 0.0 || !std::isfinite(det))
    {
        if (determinant)
            *determinant = 0.0f;
        return MatrixIdentity();
    }
    Matrix r;
    for (int i = 0; i < 16; ++i)
        r.m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    return r;
}

Matrix MatrixTranspose(const Matrix& m)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m.m[j][i];
    return r;
}

// The camera axes form the columns, so multiplying a row vector by the matrix takes its dot
// product with each axis. Eye and at must differ and up must not be parallel to the view
// direction; otherwise a cross product vanishes and the axes collapse to zero.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    const Vec3 z = Vec3Normalize(at - eye);
    const Vec3 x = Vec3Normalize(Vec3Cross(up, z));
    const Vec3 y = Vec3Cross(z, x);
    Matrix r = MatrixIdentity();
    r.m[0][0] = x.x;
    r.m[1][0] = x.y;
    r.m[2][0] = x.z;
    r.m[0][1] = y.x;
    r.m[1][1] = y.y;
    r.m[2][1] = y.z;
    r.m[0][2] = z.x;
    r.m[1][2] = z.y;
    r.m[2][2] = z.z;
    // Moves the eye to the origin: eye dotted with each axis, plus this term, is 0.
    r.m[3][0] = -Vec3Dot(x, eye);
    r.m[3][1] = -Vec3Dot(y, eye);
    r.m[3][2] = -Vec3Dot(z, eye);
    return r;
}

// Maps zNear to depth 0 and zFar to depth 1 after the division by w. With planes at 1 and 101,
// m[2][2] is 1.01 and m[3][2] is -1.01, so z = 1 gives 0 / 1 and z = 101 gives 101 / 101. The
// planes must differ and aspect must not be 0.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // Starts from zeros, not from the identity: m[3][3] has to stay 0 so that w is exactly the
    // view-space z.
    Matrix r;
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

// No perspective: w stays 1 and depth runs linearly from 0 to 1. With width 200, x = 100 lands on
// 1; with planes at 1 and 101, z = 1 gives 0.01 - 0.01 = 0.
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar)
{
    Matrix r = MatrixIdentity();
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

// A positive angle turns +y towards +z.
Matrix MatrixRotationX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = MatrixIdentity();
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns +z towards +x, the same direction in which Heading grows.
Matrix MatrixRotationY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = MatrixIdentity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns +x towards +y.
Matrix MatrixRotationZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = MatrixIdentity();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// Rodrigues' formula laid out for row vectors. For the axis (1, 0, 0) it reduces to the matrix of
// MatrixRotationX.
Matrix MatrixRotationAxis(const Vec3& axis, float angle)
{
    const Vec3 v = Vec3Normalize(axis);
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
        return MatrixIdentity();
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Matrix r = MatrixIdentity();
    r.m[0][0] = t * v.x * v.x + c;
    r.m[0][1] = t * v.x * v.y + s * v.z;
    r.m[0][2] = t * v.x * v.z - s * v.y;
    r.m[1][0] = t * v.x * v.y - s * v.z;
    r.m[1][1] = t * v.y * v.y + c;
    r.m[1][2] = t * v.y * v.z + s * v.x;
    r.m[2][0] = t * v.x * v.z + s * v.y;
    r.m[2][1] = t * v.y * v.z - s * v.x;
    r.m[2][2] = t * v.z * v.z + c;
    return r;
}

// Expects a unit quaternion; any other length distorts the matrix, because nothing here
// normalizes. For a quarter turn about z, z and w are both about 0.7071, so zw is 0.5 and m[0][1]
// becomes 1, which sends +x to +y as MatrixRotationZ does.
Matrix MatrixRotationQuaternion(const Quat& q)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    Matrix r = MatrixIdentity();
    r.m[0][0] = 1.0f - 2.0f * (yy + zz);
    r.m[0][1] = 2.0f * (xy + zw);
    r.m[0][2] = 2.0f * (xz - yw);
    r.m[1][0] = 2.0f * (xy - zw);
    r.m[1][1] = 1.0f - 2.0f * (xx + zz);
    r.m[1][2] = 2.0f * (yz + xw);
    r.m[2][0] = 2.0f * (xz + yw);
    r.m[2][1] = 2.0f * (yz - xw);
    r.m[2][2] = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix MatrixScaling(float sx, float sy, float sz)
{
    Matrix r = MatrixIdentity();
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Matrix MatrixTranslation(float tx, float ty, float tz)
{
    Matrix r = MatrixIdentity();
    r.m[3][0] = tx;
    r.m[3][1] = ty;
    r.m[3][2] = tz;
    return r;
}

// Reverses MatrixRotationQuaternion. The sum of the diagonal decides which component is found by
// square root, and s is four times that component. The others come from sums or differences of
// mirrored entries divided by s, so the branches exist to keep s well away from 0. The identity
// has trace 3, giving s = 4 and w = 1.
Quat QuatRotationMatrix(const Matrix& mat)
{
    const auto& m = mat.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m[1][2] - m[2][1]) / s;
        q.y = (m[2][0] - m[0][2]) / s;
        q.z = (m[0][1] - m[1][0]) / s;
    }
    else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    {
        // Taken for turns near 180 degrees, where w is close to 0 and useless as a divisor. A half
        // turn about x has the diagonal 1, -1, -1, so s is 4, x is 1 and w is 0.
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[0][2] + m[2][0]) / s;
        q.w = (m[1][2] - m[2][1]) / s;
    }
    else if (m[1][1] > m[2][2])
    {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q.y = 0.25f * s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.z = (m[1][2] + m[2][1]) / s;
        q.w = (m[2][0] - m[0][2]) / s;
    }
    else
    {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q.z = 0.25f * s;
        q.x = (m[0][2] + m[2][0]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.w = (m[0][1] - m[1][0]) / s;
    }
    return q;
}

// Both inputs should be unit quaternions, since their dot product is used as the cosine of the
// angle between them.
Quat QuatSlerp(const Quat& a, const Quat& b, float t)
{
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    // A quaternion and its negative are the same rotation, so flipping b when the dot product is
    // negative selects the shorter arc. At t = 1 the result is then -b, which still turns things
    // as b does.
    if (cosom < 0.0f)
    {
        cosom = -cosom;
        sign = -1.0f;
    }
    float s0, s1;
    // Also catches a dot product that rounding has pushed just above 1, for which acos would
    // return NaN.
    if (1.0f - cosom > 1e-6f)
    {
        const float omega = std::acos(cosom);
        const float sinom = std::sin(omega);
        s0 = std::sin((1.0f - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    }
    else
    {
        // Nearly the same rotation: the sine ratios lose all precision, a straight blend does not.
        s0 = 1.0f - t;
        s1 = t;
    }
    s1 *= sign;
    return {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
}

Quat QuatNormalize(const Quat& q)
{
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Quat{} has w = 1, so a non-finite length gives the identity just as a zero length does.
    if (len == 0.0f || !std::isfinite(len))
        return Quat{};
    const float k = 1.0f / len;
    return {q.x * k, q.y * k, q.z * k, q.w * k};
}

// Swapping two of the points flips the normal. Points on one line have no normal, and the plane
// then comes out with all coefficients zero.
Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return PlaneFromPointNormal(a, Vec3Normalize(Vec3Cross(b - a, c - a)));
}

// The normal is used as given and should be unit length if PlaneDotCoord is to measure distance.
// For the point (0, 5, 0) and normal (0, 1, 0), d is -5.
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal)
{
    return {normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
}

// Positive on the side the normal points to. With the plane y = 5 and an upward unit normal, a
// point at y = 8 gives 3.
float PlaneDotCoord(const Plane& p, const Vec3& v)
{
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

// Passing x before z measures the angle from +z instead of +x. Results lie within -180 to 180, so
// a direction along -x gives -90, not 270.
float Heading(const Vec3& direction)
{
    return std::atan2(direction.x, direction.z) * (180.0f / math::kPi);
}

float HeadingDifference(float from, float to)
{
    // The remainder keeps the sign of the difference and stays under 360 in size, so one
    // correction is enough. From 350 to 10 the difference is -340, which becomes 20; from 10 to
    // 350 it is 340, which becomes -20.
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    else if (delta < -180.0f)
        delta += 360.0f;
    return delta;
}

float HorizontalDistance(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
