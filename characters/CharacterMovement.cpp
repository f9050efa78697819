// Walking: the two speeds, planning a path to a point and thinning the path finder's chain of tiles into a
// few waypoints, steering along the path every frame, and turning and facing.
#include "characters/Character.h"

#include "characters/PathGrid.h"
#include "data/Item.h"
#include "engine/scene/Path.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
// Stored with every waypoint; nothing reads them back.
constexpr float kWaypointLow = -60.0f;
constexpr float kWaypointHigh = 60.0f;
// How far ahead along the path the anchor and the look-ahead for turning lie.
constexpr float kAnchorLead = 1.0f;
constexpr float kTurnLead = 5.0f;
// A follower keeps up with a master this much faster than the master.
constexpr float kRunCatchUp = 2.0f;
constexpr float kWalkCatchUp = 2.5f;
// A character that is not the hero walks slower the further it must still turn, down to this share.
constexpr float kMostTurnSlowdown = 0.9f;
constexpr float kMaxTurnRate = 520.0f;
constexpr float kTurningAngle = 5.0f;
constexpr float kFacingAngle = 30.0f;

float SpeedWithEffects(float base, const Character& c)
{
    const float percent = c.effectState.effectTotals[EffectTypes::kPercentSpeed];
    return std::max(0.0f, base * (1.0f + percent * 0.01f));
}

Vec3 Horizontal(const Vec3& v)
{
    return {v.x, 0.0f, v.z};
}
} // namespace

float Character::GetWalkSpeed() const
{
    return SpeedWithEffects(placement.walkSpeed, *this);
}

float Character::GetRunSpeed() const
{
    return SpeedWithEffects(placement.runSpeed, *this);
}

void Character::MoveTo(Level& level, float x, float z)
{
    Placement& p = placement;
    const Vec3 destination{x, 0.0f, z};
    const bool cannotMove = GetRunSpeed() == 0.0f && GetWalkSpeed() == 0.0f;
    if (!IsAlive() || IsFishing() || cannotMove || p.faceDestination)
    {
        p.pathAnchor = p.position;
        p.moving = false;
        if (p.faceDestination)
            StartAttack();
        p.destinationPoint = destination;
        return;
    }

    const bool wasLinked = p.linked;
    p.sinceCollisionRepath = 0.0f;
    p.sincePathRequest = 0.0f;
    UnlinkFromLevel(level);
    p.destinationPoint = destination;

    PathGrid* grid = p.pathGrid.get();
    Path& path = *p.path;
    if (grid && grid->FindPath(p.position.x, p.position.z, x, z))
    {
        if (!grid->IsAtEnd())
        {
            path.Clear();
            grid->Advance();
            Vec3 last;
            while (!grid->IsAtEnd())
            {
                const Vec3 centre{grid->CurrentX(), 0.0f, grid->CurrentZ()};
                bool added = false;
                if (path.PointCount() == 0)
                {
                    last = p.position;
                    added = true;
                }
                else if (!level.IsStraightPathFree(last, centre))
                {
                    last = centre;
                    added = true;
                }
                if (added)
                    path.AddPoint(last, kWaypointLow, kWaypointHigh);
                grid->Advance();
                // The tile before the chain's last is kept when the walk cannot go straight on to the goal.
                if (grid->IsAtEnd() && !added &&
                    (!level.IsStraightPathFree(last, p.destinationPoint) ||
                     !level.IsTileFree(p.destinationPoint)))
                {
                    last = centre;
                    path.AddPoint(last, kWaypointLow, kWaypointHigh);
                }
            }
            if (path.PointCount() > 0)
            {
                if (level.IsTileFree(p.destinationPoint) &&
                    level.IsStraightPathFree(last, p.destinationPoint))
                {
                    // The path ends in a segment of length 0, at the point itself.
                    path.AddPoint(destination, kWaypointLow, kWaypointHigh);
                    path.AddPoint(destination, kWaypointLow, kWaypointHigh);
                }
                else
                {
                    p.destinationPoint = last;
                }
                p.moving = true;
                Vec3 first;
                path.PointAt(first, 0);
                p.pathAnchor = first;
            }
        }
        if (!(path.TotalLength() > 0.0f))
            p.moving = false;
    }
    if (wasLinked)
        LinkToLevel(level);
}

void Character::FollowPath(float dt)
{
    Placement& p = placement;
    if (!p.moving || (combat.currentAttack && combat.attackTimer > 0.0f) || spells.castTimer > 0.0f)
        return;
    const Path& path = *p.path;
    const float total = path.TotalLength();
    Vec3 nearest, offset;
    int segment = 0;
    float along = 0.0f;
    if (!path.FindNearestPoint(p.position, nearest, offset, segment, along, 0.0f) || along >= total)
    {
        StopMoving();
        return;
    }

    path.PositionAt(p.pathAnchor, std::min(along + kAnchorLead, total));
    Vec3 a, b;
    path.SmoothPositionAt(a, std::min(along + kAnchorLead, total));
    path.SmoothPositionAt(b, std::min(along + kTurnLead, total));
    TurnTowards(Vec3Normalize(b - a), dt);

    const Vec3 heading = Vec3Normalize(Horizontal(p.pathAnchor - nearest));
    p.velocity.x = heading.x;
    p.velocity.z = heading.z;

    Vec3 aheadNearest;
    float aheadAlong = 0.0f;
    if (path.FindNearestPoint(b, aheadNearest, offset, segment, aheadAlong, 0.0f) && aheadAlong <= along)
        StopMoving();

    float speed = p.running ? GetRunSpeed() : GetWalkSpeed();
    if (const Character* master = party.master)
    {
        const float kept =
            p.running ? master->GetRunSpeed() + kRunCatchUp : master->GetWalkSpeed() + kWalkCatchUp;
        if (kept > speed && effectState.effectTotals[EffectTypes::kPercentSpeed] >= 0.0f &&
            visuals.matchSpeed)
            speed = kept;
    }
    p.velocity.x *= speed;
    p.velocity.z *= speed;
    if (!IsHero())
    {
        const float off = HeadingDifference(Heading(p.forward), Heading(p.velocity));
        const float slowdown = std::min(std::fabs(off) / 180.0f, kMostTurnSlowdown);
        p.velocity.x *= 1.0f - slowdown;
        p.velocity.z *= 1.0f - slowdown;
    }
}

void Character::TurnTowardPoint(const Vec3& point, float dt)
{
    TurnTowards(Vec3Normalize(point - placement.position), dt);
}

void Character::TurnTowards(const Vec3& direction, float dt)
{
    Placement& p = placement;
    // No heading to turn to: a zero direction, or one that is no number.
    if (!(direction.x != 0.0f || direction.z != 0.0f) || !std::isfinite(direction.x) ||
        !std::isfinite(direction.z))
        return;
    const float a = HeadingDifference(Heading(p.forward), Heading(direction));
    if (!std::isfinite(a))
        return;
    if (std::fabs(a) > kTurningAngle)
        p.turning = true;
    float step = 0.0f;
    if (a > 0.0f)
        step = std::min(std::min(a * p.turnRate, kMaxTurnRate) * dt, a);
    else if (a < 0.0f)
        step = std::max(std::max(a * p.turnRate, -kMaxTurnRate) * dt, a);
    const float factor =
        std::max(0.5f, 1.0f + 0.01f * std::min(effectState.effectTotals[EffectTypes::kPercentSpeed], 100.0f));
    // A faster character turns faster, but never past the direction.
    float turn = factor * step;
    turn = a > 0.0f ? std::min(turn, a) : std::max(turn, a);
    float angle = turn * kDegreesToRadians;
    // A time step that is no number turns nothing.
    if (std::isnan(angle))
        angle = 0.0f;
    p.world = p.world * MatrixRotationY(angle);
    UpdateAxes();
}

bool Character::IsFacing(const Character* character, const Vec3* point) const
{
    if (!character && !point)
        return false;
    const Vec3& toward = character ? character->placement.position : *point;
    const float off =
        HeadingDifference(Heading(placement.forward), Heading(Horizontal(toward - placement.position)));
    return std::fabs(off) <= kFacingAngle;
}

bool Character::IsFacingTarget() const
{
    if (!ai.target && !ai.interactionObject)
        return false;
    return IsFacing(ai.target, ai.interactionObject ? &ai.interactionObject->position : nullptr);
}
