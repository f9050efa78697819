// The physics step of a character: gravity and knockback, the sphere swept through the level with slides
// along walls, landing and the floor's tint, the stops and re-plans of a blocked walk, and the rescue of a
// character that fell out of the world.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "characters/PathGrid.h"
#include "data/HitTags.h"
#include "engine/effects/ParticleLookup.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kGravity = -300.0f;
constexpr float kFallLimit = -100.0f;
constexpr float kRescueRadius = 5.0f;
// Contacts whose normal rises more than this are ground to stand on; an item's top must rise more than the
// second to be stood on.
constexpr float kWalkableSlope = 0.2f;
constexpr float kItemTop = 0.7f;
constexpr int32_t kFirstBudget = 2;
constexpr int32_t kBumpBudget = 5;
constexpr int32_t kSlideBudget = 10;
// Sweeps after this many no longer move the sphere on along a slide.
constexpr int32_t kSlideMoves = 9;
constexpr float kDustKnockback = 2.0f;
constexpr float kDustSpread = 5.0f;
constexpr float kDustSlowest = 5.0f;
constexpr float kDustFastest = 8.0f;
// A slide this close to the destination counts as arrival, in collision radii.
constexpr float kSlideArrival = 3.0f;

bool IsZero(const Vec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// What one sweep met.
struct Contact
{
    Vec3 centre;
    Vec3 point;
    Vec3 normal;
    int32_t surface = 0;
    Vec3 colour;
    Character* character = nullptr;
};

// A blocked walk planned anew. A walk up to the target is planned as it began, to where he stands with his
// own tiles lifted for the search: planned onto them the search would stop short of them, or find them
// taken and end the walk.
void Replan(Character& c, Level& level)
{
    const int32_t state = c.ai.aiState;
    if (c.ai.target && (state == AiStates::kApproach || state == AiStates::kWalkToTrader))
        c.AttackTarget(c.ai.target, level);
    else
        c.MoveTo(level, c.placement.destinationPoint.x, c.placement.destinationPoint.z);
}
} // namespace

void Character::UpdatePhysics(float dt, Level& level)
{
    Placement& p = placement;
    if (ai.aiState == AiStates::kDead || IsFishing())
    {
        p.velocity = {};
        return;
    }

    if (p.position.y < kFallLimit)
    {
        SetPosition(level.FindFreePositionNear(p.position, kRescueRadius));
        PlaceAt(level);
        if (!p.physicsFlag)
        {
            SetPosition(level.FindRandomFreePosition());
            PlaceAt(level);
        }
    }

    const bool wasOnItem = p.physicsContact;
    if (wasOnItem || !IsAlive())
        p.knockback = {};
    p.physicsContact = false;
    if (IsZero(p.velocity) && IsZero(p.knockback) && p.physicsFlag)
        return;

    const Vec3 displacement = (p.velocity + p.knockback) * dt + Vec3{0.0f, 0.5f * kGravity * dt * dt, 0.0f};
    Vec3 target = p.position + displacement;
    p.velocity.y += kGravity * dt;

    const bool knocked = !IsZero(p.knockback);
    if (knocked && Vec3Length(p.knockback) > kDustKnockback && services.particles)
    {
        const float x = RandomFloat(-kDustSpread, kDustSpread);
        const float z = RandomFloat(-kDustSpread, kDustSpread);
        const Vec3 direction = Vec3Normalize({x, 0.0f, z});
        services.particles->Emit(combat.dustParticle, p.position,
                                 direction * RandomFloat(kDustSlowest, kDustFastest), 1.0f);
    }

    const Vec3 start = p.position;
    const bool wasOnGround = p.physicsFlag;
    p.physicsFlag = false;
    const float grow = 2.0f * p.collisionRadius;
    const Vec3 margin{grow, grow, grow};
    level.GatherCollisionCandidates(
        Vec3{std::min(start.x, target.x), std::min(start.y, target.y), std::min(start.z, target.z)} - margin,
        Vec3{std::max(start.x, target.x), std::max(start.y, target.y), std::max(start.z, target.z)} + margin);

    const auto sweep = [&](Contact& c)
    {
        return level.SweptSphereTest(p.position, target, p.collisionRadius, c.centre, c.point, c.normal,
                                     c.surface, c.colour, c.character, p.moving);
    };
    int32_t count = 0;
    int32_t budget = kFirstBudget;
    bool bumped = false;
    bool slid = false;
    const Character* bumpedInto = nullptr;
    Vec3 slideContact;
    Contact hit;
    while (count < budget && sweep(hit))
    {
        Vec3 n = hit.normal;
        if (hit.character)
        {
            bumped = true;
            bumpedInto = hit.character;
            budget = std::max(budget, kBumpBudget);
        }
        p.velocity -= n * Vec3Dot(n, p.velocity);
        if (Vec3Dot(n, p.knockback) < 0.0f)
            p.knockback -= n * Vec3Dot(n, p.knockback);
        if (!p.physicsFlag && n.y > kWalkableSlope)
        {
            p.physicsFlag = true;
            visuals.targetTint = hit.colour;
        }
        const bool onItem = hit.surface == HitTags::kItem;
        if (n.y >= kWalkableSlope && !onItem)
        {
            target = hit.centre;
        }
        else
        {
            const float length = Vec3Length(displacement);
            budget = kSlideBudget;
            slid = true;
            if (Vec3Dot(displacement, n) > 0.0f)
                n = {};
            else
                target = hit.point + n * p.collisionRadius;
            // Straight into the surface leaves nothing to slide along: the slide then stays where it is.
            const Vec3 along = Vec3Normalize(displacement - n * Vec3Dot(displacement, n));
            const Vec3 slideEnd = start + along * length;
            if (count < kSlideMoves)
            {
                p.position = hit.centre;
                target = slideEnd;
            }
            slideContact = hit.point;
        }
        if (hit.normal.y > kItemTop && onItem)
            p.physicsContact = true;
        ++count;
    }

    if (!p.physicsFlag)
    {
        Contact probe;
        if (level.SegmentTest(p.position, p.position - Vec3{0.0f, p.collisionRadius, 0.0f}, probe.point,
                              probe.normal, probe.surface, probe.colour, probe.character, false))
        {
            p.physicsFlag = true;
            if (probe.normal.y > kItemTop && probe.surface == HitTags::kItem)
                p.physicsContact = true;
        }
    }
    if (p.physicsContact && !wasOnItem)
        target = start;
    const bool cannotMove = GetRunSpeed() == 0.0f && GetWalkSpeed() == 0.0f;
    if (p.physicsFlag && ((!p.moving && !knocked) || cannotMove))
    {
        target.x = start.x;
        target.z = start.z;
        if (wasOnGround)
            target.y = start.y;
    }

    if (count == 0)
    {
        p.physicsFlag = false;
    }
    else if (bumped && p.moving)
    {
        if (HorizontalDistance(bumpedInto->placement.position, p.destinationPoint) <= p.collisionRadius)
            StopMoving();
        else if (p.sinceCollisionRepath > p.repathDelay)
        {
            p.sinceCollisionRepath = 0.0f;
            Replan(*this, level);
            UnlinkFromLevel(level);
        }
    }
    else if (slid && p.moving)
    {
        // Near the end of a walk up to a foe the slide arrives only where a blow reaches him: the end is
        // his centre, and three radii short of it can be short of his reach too.
        const bool nearEnd =
            HorizontalDistance(p.position, p.destinationPoint) <= kSlideArrival * p.collisionRadius;
        if (nearEnd && (ai.aiState != AiStates::kApproach || !ai.target || InReach()))
            StopMoving();
        else if (p.sinceCollisionRepath > p.repathDelay)
        {
            p.sinceCollisionRepath = 0.0f;
            level.AddOccupant(slideContact);
            Replan(*this, level);
            UnlinkFromLevel(level);
            level.RemoveOccupant(slideContact);
            if (p.pathGrid && !p.pathGrid->searchComplete)
                StopMoving();
        }
    }

    p.position = target;
    RefreshGroundAndBox();
    UpdateAxes();
    if (p.physicsFlag)
        p.velocity = {};
    else
        p.velocity.x = p.velocity.z = 0.0f;
}
