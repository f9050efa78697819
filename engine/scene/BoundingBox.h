#pragma once

#include "platform/core/Math.h"

// The axis-aligned box a world object keeps for picking, collision pre-tests and culling:
// the box in the object's own space, the same box after its world transform, and the eight
// world corners the frustum test reads. Corner k takes x from the world maximum when bit 0
// of k is set, y with bit 1, z with bit 2, else from the world minimum.
struct BoundingBox
{
    Vec3 localMinimum;
    Vec3 localMaximum;
    Vec3 worldMinimum;
    Vec3 worldMaximum;
    Vec3 worldCorners[8];

    // Both boxes become (minimum, maximum); the corners are left as they were.
    void Set(const Vec3& minimum, const Vec3& maximum);
    // The world box is the box around the eight transformed local corners.
    void Transform(const Matrix& world);
    void UpdateCorners();
};

enum class FrustumResult
{
    Outside = 0,
    Inside = 1,
    Intersecting = 2,
};

// Classifies eight corner points against six planes (a point is behind a plane when
// a*x + b*y + c*z + d < 0; on the plane counts as in front). Outside as soon as one plane
// has all eight behind it; Inside when no corner is behind any plane. Runs for every drawn
// object every frame, so it allocates nothing.
FrustumResult BoxInFrustum(const Plane planes[6], const Vec3 corners[8]);

// The corner order above, for any box.
void ComputeBoxCorners(const Vec3& minimum, const Vec3& maximum, Vec3 corners[8]);
