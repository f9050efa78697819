// The character's side of the level's segment and sphere tests: its collision mesh placed at its ground
// point.
#include "characters/Character.h"

#include "app/Geometry.h"
#include "engine/static/StaticMesh.h"

namespace
{
// Cheap test ahead of the mesh: the segment's box, widened on each side, against the character's
// box. From (0,0,0) to (4,0,0) with grow 1 it spans (-1,-1,-1) to (5,1,1). Passing it does not yet
// mean a hit.
bool SegmentBoxMeets(const Vec3& from, const Vec3& to, float grow, const Vec3& boxMin, const Vec3& boxMax)
{
    Vec3 low = from;
    Vec3 high = from;
    GrowBox(low, high, to);
    low -= Vec3{grow, grow, grow};
    high += Vec3{grow, grow, grow};
    return BoxOverlaps(low, high, boxMin, boxMax);
}
} // namespace

// The mesh is only shifted, not turned or scaled, so the segment moves into its space by
// subtracting the ground point and the normal needs no change. The point is written only on a hit.
bool Character::IntersectSegment(const Vec3& from, const Vec3& to, Vec3& point, Vec3& normal) const
{
    const StaticMesh* mesh = FromId<StaticMesh>(visuals.collisionMeshId);
    if (!mesh || !SegmentBoxMeets(from, to, 0.0f, placement.boxMin, placement.boxMax))
        return false;
    const Vec3& ground = placement.groundPoint;
    Vec3 local;
    if (!mesh->Raycast(from - ground, to - ground, local, normal))
        return false;
    point = local + ground;
    return true;
}

// Works like IntersectSegment, with the box grown by the radius.
bool Character::IntersectSweptSphere(const Vec3& from, const Vec3& to, float radius, Vec3& stopCentre,
                                     Vec3& contact, Vec3& normal) const
{
    const StaticMesh* mesh = FromId<StaticMesh>(visuals.collisionMeshId);
    if (!mesh || !SegmentBoxMeets(from, to, radius, placement.boxMin, placement.boxMax))
        return false;
    const Vec3& ground = placement.groundPoint;
    Vec3 centre, touch;
    if (!mesh->SweepSphere(from - ground, to - ground, radius, centre, touch, normal))
        return false;
    stopCentre = centre + ground;
    contact = touch + ground;
    return true;
}
