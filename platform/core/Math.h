#pragma once

// Vector, matrix, quaternion and plane math for the whole game. Conventions: row vectors
// (v * M), 4x4 matrices with the translation in row 4, left-handed view and projection
// matrices, quaternions stored x, y, z, w. Everything is a plain struct of floats so it
// can be read from and written to files and vertex buffers as is.

namespace math
{
inline constexpr float kPi = 3.14159265358979323846f;
}

struct Vec2
{
    float x = 0.0f, y = 0.0f;
};

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vec3& operator+=(const Vec3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
};

inline Vec3 operator+(Vec3 a, const Vec3& b)
{
    return a += b;
}
inline Vec3 operator-(Vec3 a, const Vec3& b)
{
    return a -= b;
}
inline Vec3 operator-(const Vec3& a)
{
    return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(Vec3 a, float s)
{
    return a *= s;
}
inline Vec3 operator*(float s, Vec3 a)
{
    return a *= s;
}
inline bool operator==(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

struct Vec4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct Matrix
{
    float m[4][4] = {};
};

struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// The points p with a*p.x + b*p.y + c*p.z + d == 0.
struct Plane
{
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

// Inline: the collision tests run them for every triangle they reach.
inline float Vec3Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Vec3Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Vec3Length(const Vec3& v);
// A zero vector stays zero instead of turning into NaNs.
Vec3 Vec3Normalize(const Vec3& v);
// (x, y, z, 1) * m, divided by the resulting w (left alone when w is 0).
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// (x, y, z, 0) * m: direction only, no translation.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);

Matrix MatrixIdentity();
// The transform that applies a first, then b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
inline Matrix operator*(const Matrix& a, const Matrix& b)
{
    return MatrixMultiply(a, b);
}
// A singular matrix gives the identity; determinant (when asked for) receives 0 then.
Matrix MatrixInverse(const Matrix& m, float* determinant = nullptr);
Matrix MatrixTranspose(const Matrix& m);
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
// The axis need not be unit length; a zero axis gives the identity.
Matrix MatrixRotationAxis(const Vec3& axis, float angle);
Matrix MatrixRotationQuaternion(const Quat& q);
Matrix MatrixScaling(float sx, float sy, float sz);
Matrix MatrixTranslation(float tx, float ty, float tz);

// The rotation held in the upper 3x3 of m (assumed orthonormal).
Quat QuatRotationMatrix(const Matrix& m);
// Spherical interpolation along the shorter arc; t = 0 gives a, t = 1 gives b.
Quat QuatSlerp(const Quat& a, const Quat& b, float t);
// A zero quaternion becomes the identity rotation.
Quat QuatNormalize(const Quat& q);

// Plane through a, b, c; its normal (b - a) x (c - a) is made unit length.
Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c);
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
float PlaneDotCoord(const Plane& p, const Vec3& v);

// Headings on the ground plane, in degrees: 0 along +z, 90 along +x; y plays no part.
float Heading(const Vec3& direction);
// How far to turn from one heading to reach the other, wrapped into [-180, 180].
float HeadingDifference(float from, float to);
// Distance measured in x and z only.
float HorizontalDistance(const Vec3& a, const Vec3& b);
