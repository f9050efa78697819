/*
 * Pure calculations for collision, placement and colour work, with no state kept between calls.
 * The box tests and the box growth share one helper each, and the triangle search runs the segment
 * search once per edge and keeps the nearest result. The last functions turn normals and
 * brightness curves into the packed integers a device takes.
 */
#include "app/Geometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// Leaves out the square root, since comparing two squared distances gives the same order.
float DistanceSquared(const Vec3& a, const Vec3& b)
{
    const Vec3 d = a - b;
    return Vec3Dot(d, d);
}
} // namespace

// A box from 0 to 10 with margin 2 accepts 2 to 8. Once the margin passes half the width on an
// axis, no point is accepted.
bool PointInBoxInset(const Vec3& min, const Vec3& max, const Vec3& p, float margin)
{
    return min.x + margin <= p.x && p.x <= max.x - margin && min.y + margin <= p.y && p.y <= max.y - margin &&
           min.z + margin <= p.z && p.z <= max.z - margin;
}

bool PointInBoxExpanded(const Vec3& min, const Vec3& max, const Vec3& p, float margin)
{
    return PointInBoxInset(min, max, p, -margin);
}

// For x = 3 and z = -5 the half-size is 5, so x and z come to span at least -5 to 5. Both corners
// are added at height 0, so the y range also stretches to include 0.
void ExtendBoxBySquareXZ(Vec3& min, Vec3& max, float x, float /*y*/, float z)
{
    const float h = std::max(std::fabs(x), std::fabs(z));
    GrowBox(min, max, h, 0.0f, h);
    GrowBox(min, max, -h, 0.0f, -h);
}

void ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p, Vec3& out)
{
    const Vec3 ab = b - a;
    const float lengthSquared = Vec3Dot(ab, ab);
    // A segment of zero length would divide by zero below.
    if (lengthSquared == 0.0f)
    {
        out = a;
        return;
    }
    // t is the position along the segment, 0 at a and 1 at b; values outside that range snap to
    // the nearer end.
    const float t = Vec3Dot(p - a, ab) / lengthSquared;
    if (t < 0.0f)
        out = a;
    else if (t > 1.0f)
        out = b;
    else
        out = a + ab * t;
}

void ClosestPointOnTriangleEdges(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p, Vec3& out)
{
    Vec3 onAB, onBC, onCA;
    ClosestPointOnSegment(a, b, p, onAB);
    ClosestPointOnSegment(b, c, p, onBC);
    ClosestPointOnSegment(c, a, p, onCA);
    out = onAB;
    float best = DistanceSquared(onAB, p);
    if (const float d = DistanceSquared(onBC, p); d < best)
    {
        out = onBC;
        best = d;
    }
    if (DistanceSquared(onCA, p) < best)
        out = onCA;
}

// The result counts in lengths of direction, so it is a true distance only when direction is a
// unit vector.
float RayPlaneDistance(const Vec3& origin, const Vec3& direction, const Vec3& n, float d)
{
    const float denominator = Vec3Dot(direction, n);
    if (denominator == 0.0f)
        return -1.0f;
    return (d - Vec3Dot(origin, n)) / denominator;
}

float AngleBetweenVectors(float ax, float ay, float az, float bx, float by, float bz)
{
    // Round-off can push the dot product of two equal unit vectors just past 1, where
    // acos gives NaN instead of 0.
    const float dot = ax * bx + ay * by + az * bz;
    return std::acos(std::clamp(dot, -1.0f, 1.0f));
}

// The normal (0, 0, 1) becomes 0xFF8080FF: 0 maps to 128 and 1 to 255.
std::uint32_t PackNormalColor(const Vec3& normal)
{
    const auto channel = [](float c) -> std::uint32_t
    {
        // The negated comparison below also catches NaN, which has no defined conversion to an
        // integer.
        float v = c * 127.0f + 128.0f;
        // Only a unit vector is expected; anything else must not spill into the next channel.
        if (!(v >= 0.0f))
            v = 0.0f;
        if (v > 255.0f)
            v = 255.0f;
        return static_cast<std::uint32_t>(v);
    };
    return 0xFF000000u | (channel(normal.x) << 16) | (channel(normal.y) << 8) | channel(normal.z);
}

// Angle a tilts away from the z axis and b turns around it. Bytes 0 to 255 span a full turn, so a
// = 64, b = 0 gives roughly (1, 0, 0).
float DecodeAngleNormal(int a, int b, int component)
{
    const float k = 6.28318f / 255.0f;
    const float theta = static_cast<float>(a) * k;
    const float phi = static_cast<float>(b) * k;
    switch (component)
    {
    case 0:
        return std::sin(theta) * std::cos(phi);
    case 1:
        return std::sin(theta) * std::sin(phi);
    case 2:
        return std::cos(theta);
    default:
        return 0.0f;
    }
}

// With g = 255 the exponent is 1 and the ramp is a straight line; a smaller g brightens the
// middle, and g = 0 makes every entry 65535.
void BuildGammaTable(std::uint16_t (&table)[256], unsigned g)
{
    const double exponent = static_cast<double>(g) / 255.0;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint16_t>(65535.0 * std::pow(i / 255.0, exponent));
}
