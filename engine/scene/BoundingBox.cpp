/*
 * Keeps an object's box in local and world space and tests corner points against a frustum.
 * Transform derives the world box from the local one and refreshes the corners; after Set, one of
 * Transform or UpdateCorners must run before the corners are tested.
 */
#include "engine/scene/BoundingBox.h"

#include "app/Geometry.h"

void BoundingBox::Set(const Vec3& minimum, const Vec3& maximum)
{
    localMinimum = minimum;
    localMaximum = maximum;
    worldMinimum = minimum;
    worldMaximum = maximum;
}

// Starting from the local box each time keeps repeated rotations from swelling the world box.
void BoundingBox::Transform(const Matrix& world)
{
    Vec3 local[8];
    ComputeBoxCorners(localMinimum, localMaximum, local);
    worldMinimum = Vec3TransformCoord(local[0], world);
    worldMaximum = worldMinimum;
    for (int k = 1; k < 8; ++k)
        GrowBox(worldMinimum, worldMaximum, Vec3TransformCoord(local[k], world));
    UpdateCorners();
}

void BoundingBox::UpdateCorners()
{
    ComputeBoxCorners(worldMinimum, worldMaximum, worldCorners);
}

FrustumResult BoxInFrustum(const Plane planes[6], const Vec3 corners[8])
{
    bool anyBehind = false;
    for (int p = 0; p < 6; ++p)
    {
        const Plane& plane = planes[p];
        int behind = 0;
        for (int k = 0; k < 8; ++k)
        {
            const Vec3& c = corners[k];
            if (plane.a * c.x + plane.b * c.y + plane.c * c.z + plane.d < 0.0f)
                ++behind;
        }
        // A box outside the frustum but never wholly behind a single plane is reported as
        // Intersecting, so culling errs towards drawing.
        if (behind == 8)
            return FrustumResult::Outside;
        if (behind > 0)
            anyBehind = true;
    }
    return anyBehind ? FrustumResult::Intersecting : FrustumResult::Inside;
}

void ComputeBoxCorners(const Vec3& minimum, const Vec3& maximum, Vec3 corners[8])
{
    for (int k = 0; k < 8; ++k)
    {
        corners[k] = {(k & 1) ? maximum.x : minimum.x, (k & 2) ? maximum.y : minimum.y,
                      (k & 4) ? maximum.z : minimum.z};
    }
}
