#pragma once

#include "platform/core/Math.h"

#include <cmath>
#include <cstdint>

// Box, plane, segment and triangle tests for collision and placement, and the packing of
// normals and colours. Boxes are (minimum corner, maximum corner); comparisons include
// their ends.

inline constexpr float kGeometryTolerance = 0.00001f;

// The box and plane tests and GrowBox are inline: building a level's collision and movement grids makes
// millions of them.
namespace geometry_detail
{
inline bool AxisInside(float aMin, float aMax, float bMin, float bMax)
{
    return bMax <= aMax && bMin >= aMin;
}
inline bool AxisOverlaps(float aMin, float aMax, float bMin, float bMax)
{
    return bMax >= aMin && bMin <= aMax;
}
inline int Classify(float d)
{
    if (d < -kGeometryTolerance)
        return 0;
    if (d > kGeometryTolerance)
        return 1;
    return 2;
}
inline bool PlaneCrossing(const Vec3& p0, const Vec3& p1, const Vec3& q, const Vec3& n, bool segment,
                          Vec3& out)
{
    const Vec3 d = p1 - p0;
    const float denominator = Vec3Dot(d, n);
    if (std::fabs(denominator) < kGeometryTolerance)
        return false;
    const float t = Vec3Dot(q - p0, n) / denominator;
    if (segment && (t < 0.0f || t > 1.0f))
        return false;
    out = p0 + d * t;
    return true;
}
} // namespace geometry_detail

// B lies inside A on all three axes.
inline bool BoxContains(const Vec3& aMin, const Vec3& aMax, const Vec3& bMin, const Vec3& bMax)
{
    using namespace geometry_detail;
    return AxisInside(aMin.x, aMax.x, bMin.x, bMax.x) && AxisInside(aMin.y, aMax.y, bMin.y, bMax.y) &&
           AxisInside(aMin.z, aMax.z, bMin.z, bMax.z);
}
// The boxes overlap or touch on all three axes.
inline bool BoxOverlaps(const Vec3& aMin, const Vec3& aMax, const Vec3& bMin, const Vec3& bMax)
{
    using namespace geometry_detail;
    return AxisOverlaps(aMin.x, aMax.x, bMin.x, bMax.x) && AxisOverlaps(aMin.y, aMax.y, bMin.y, bMax.y) &&
           AxisOverlaps(aMin.z, aMax.z, bMin.z, bMax.z);
}
inline bool BoxContainsBoxXZ(const Vec3& aMin, const Vec3& aMax, const Vec3& bMin, const Vec3& bMax)
{
    using namespace geometry_detail;
    return AxisInside(aMin.x, aMax.x, bMin.x, bMax.x) && AxisInside(aMin.z, aMax.z, bMin.z, bMax.z);
}
inline bool BoxesOverlapXZ(const Vec3& aMin, const Vec3& aMax, const Vec3& bMin, const Vec3& bMax)
{
    using namespace geometry_detail;
    return AxisOverlaps(aMin.x, aMax.x, bMin.x, bMax.x) && AxisOverlaps(aMin.z, aMax.z, bMin.z, bMax.z);
}
bool PointInBoxInset(const Vec3& min, const Vec3& max, const Vec3& point, float margin);
bool PointInBoxExpanded(const Vec3& min, const Vec3& max, const Vec3& point, float margin);
// Widens the box to take in the point (a NaN coordinate changes nothing).
inline void GrowBox(Vec3& min, Vec3& max, float x, float y, float z)
{
    if (x < min.x)
        min.x = x;
    if (x > max.x)
        max.x = x;
    if (y < min.y)
        min.y = y;
    if (y > max.y)
        max.y = y;
    if (z < min.z)
        min.z = z;
    if (z > max.z)
        max.z = z;
}
inline void GrowBox(Vec3& min, Vec3& max, const Vec3& p)
{
    GrowBox(min, max, p.x, p.y, p.z);
}
// Widens the box to the square of half-size max(|x|, |z|) around the origin in x and z.
void ExtendBoxBySquareXZ(Vec3& min, Vec3& max, float x, float y, float z);

// 0: p is on the side the normal n points to; 1: the other side; 2: on the plane through
// q (within the tolerance).
inline int ClassifyPointPlane(const Vec3& p, const Vec3& q, const Vec3& n)
{
    return geometry_detail::Classify(Vec3Dot(q - p, n));
}
inline int ClassifyPointPlaneOffset(const Vec3& p, const Vec3& q, const Vec3& n, float offset)
{
    return geometry_detail::Classify(Vec3Dot(q - p, n) + offset);
}

void ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p, Vec3& out);
// The nearest point to p on the edges ab, bc, ca; on a tie the earlier edge wins.
void ClosestPointOnTriangleEdges(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p, Vec3& out);
// Where segment p0-p1 crosses the plane through q with normal n; false when parallel or
// the crossing lies outside the segment.
inline bool SegmentPlaneIntersection(const Vec3& p0, const Vec3& p1, const Vec3& q, const Vec3& n, Vec3& out)
{
    return geometry_detail::PlaneCrossing(p0, p1, q, n, true, out);
}
// As above for the whole line through p0 and p1.
inline bool LinePlaneIntersection(const Vec3& p0, const Vec3& p1, const Vec3& q, const Vec3& n, Vec3& out)
{
    return geometry_detail::PlaneCrossing(p0, p1, q, n, false, out);
}
// Distance along the ray to the plane n . x = d (may be negative); -1 when parallel.
float RayPlaneDistance(const Vec3& origin, const Vec3& direction, const Vec3& n, float d);
// The angle in radians between two unit vectors.
float AngleBetweenVectors(float ax, float ay, float az, float bx, float by, float bz);

// A unit normal as a colour 0xAARRGGBB: alpha 255, each channel c * 127 + 128.
std::uint32_t PackNormalColor(const Vec3& normal);
// One component (0 x, 1 y, 2 z) of a normal stored as two angle bytes.
float DecodeAngleNormal(int a, int b, int component);

// Entry i = 65535 * (i / 255) ^ (g / 255) for i = 0..255.
void BuildGammaTable(std::uint16_t (&table)[256], unsigned g);
// Fills the red, green and blue tables of any ramp record with the same curve.
template <class Ramp> void BuildGammaRamp(Ramp& ramp, unsigned g)
{
    BuildGammaTable(ramp.red, g);
    BuildGammaTable(ramp.green, g);
    BuildGammaTable(ramp.blue, g);
}
