/*
 * Steps Character::UpdatePhysics at a fixed time step through small hand-built levels and checks
 * where the body ends, whether it rests and what became of its walk. The fixture helpers build on
 * one another: WalledTown makes the level, WalkerBeforeAWall adds a character with a planned path,
 * and FoeOfAWalker gives a foe to the level and starts the walk up to him. The wall tests write
 * the horizontal velocity by hand before a step, so the physics and not the path decides how the
 * body presses on the wall. Added geometry is followed by test_level::Rebuild before a character
 * moves in it.
 */
#include "characters/PathGrid.h"
#include "data/Attack.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "engine/scene/Path.h"
#include "tests/characters/MovementFixtures.h"
#include "world/dungeon/LevelCollision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Length of one physics step in seconds. At the walking speed of 15 used below a body covers 15 *
// 0.02 = 0.3 in a step, which is the slack the position bounds allow.
constexpr float kStep = 0.02f;

} // namespace

// A town with a wall across it at x = 6, facing west.
Level& MovementTest::WalledTown()
{
    Town();
    // The normal points toward -x, the side the walkers come from. A body has a radius of 1.5, so
    // its centre comes to a stop near x = 6 - 1.5 = 4.5, the figure the wall tests compare with.
    AddQuad(*level, {6.0f, -1.0f, -12.0f}, {6.0f, 10.0f, -12.0f}, {6.0f, 10.0f, 12.0f}, {6.0f, -1.0f, 12.0f},
            {-1.0f, 0.0f, 0.0f});
    test_level::Rebuild(*level);
    return *level;
}

// The walled town and a character on the ground at (2, 0) facing the wall, walking to the goal.
Character& MovementTest::WalkerBeforeAWall(float goalX, float goalZ)
{
    WalledTown();
    Character& c = Add(2.0f, 0.0f, 90.0f);
    // The character has to be set down on the floor before the walk is planned; it then starts at
    // rest with its centre at height 1.5 instead of falling during the first steps.
    c.PlaceAt(*level);
    c.MoveTo(*level, goalX, goalZ);
    return c;
}

// A foe held by the level at (x, z), counted on his tiles, and the walker, who strikes as far as the reach,
// sent up to him.
Character& MovementTest::FoeOfAWalker(Character& walker, float x, float z, float reach)
{
    // The fixture makes the foe like any other character, then its ownership is moved out and
    // handed to the level. The emptied entry is popped so that the fixture does not keep a slot
    // without a character. The walker must already exist, because the last entry is the one taken.
    Add(0.0f, 0.0f);
    auto owned = std::move(characters.back());
    characters.pop_back();
    Character* foe = level->AddCharacter(std::move(owned), {x, 0.0f, z});
    // The attack has to be in the list before ChooseAttack runs, and the approach state is set
    // before AttackTarget plans the walk. A test that wants another kind of walk overwrites the
    // state afterwards and keeps the path.
    walker.combat.attacks.push_back(
        std::make_unique<Attack>("PUNCH", false, reach, reach + 2.0f, 1, 1, 0, 1.0f));
    walker.ChooseAttack();
    walker.ai.aiState = AiStates::kApproach;
    walker.AttackTarget(foe, *level);
    return *foe;
}

TEST_F(MovementTest, RestingCharacterCostsNothing)
{
    Town();
    Character& c = Add(0.0f, 0.0f);
    c.SetPosition({1.0f, 5.0f, 2.0f});
    // The flag marks a body at rest. This one hangs at height 5 with no floor near its feet, so
    // staying there shows that a resting body is not even pulled down by gravity.
    c.placement.physicsFlag = true;
    for (int step = 0; step < 3; ++step)
        c.UpdatePhysics(kStep, *level);
    EXPECT_EQ((Vec3{1.0f, 5.0f, 2.0f}), c.placement.position);
    EXPECT_TRUE(c.placement.physicsFlag);

    // The dead and the fishing keep no velocity and never move.
    for (const int32_t state : {AiStates::kDead, AiStates::kFishCast, AiStates::kFishReel})
    {
        c.ai.aiState = state;
        // With the flag cleared the body no longer counts as resting, so the state alone must keep
        // it in place. The velocity of 40 downward would otherwise move it by 0.8 in this one
        // step.
        c.placement.physicsFlag = false;
        c.placement.velocity = {3.0f, -40.0f, 0.0f};
        c.UpdatePhysics(kStep, *level);
        EXPECT_EQ((Vec3{}), c.placement.velocity) << state;
        EXPECT_EQ((Vec3{1.0f, 5.0f, 2.0f}), c.placement.position) << state;
    }
}

TEST_F(MovementTest, DroppedCharacterLandsInTheTwelfthStepAndRestsAfter)
{
    Town();
    Character& c = Add(0.0f, 0.0f);
    c.SetPosition({0.0f, 10.0f, 0.0f});
    // Cleared first, so that a tint found after the landing can only have been set during the fall
    // or the landing.
    c.visuals.targetTint = {};
    int landed = 0;
    for (int step = 1; step <= 12 && !landed; ++step)
    {
        c.UpdatePhysics(kStep, *level);
        if (c.placement.physicsFlag)
        {
            landed = step;
        }
        else
        {
            // After n steps the body has fallen 150 * 0.02 * 0.02 * n * n = 0.06 * n * n. It may
            // fall 8.5, from 10 down to the resting height of 1.5: step 11 brings it to 7.26,
            // still in the air, and step 12 would bring it to 8.64, so the floor is met in the
            // twelfth.
            EXPECT_NEAR(10.0f - 150.0f * kStep * kStep * static_cast<float>(step * step),
                        c.placement.position.y, 1e-3f);
        }
    }
    EXPECT_EQ(12, landed);
    EXPECT_NEAR(1.5f, c.placement.position.y, 1e-3f);
    EXPECT_NEAR(0.0f, c.placement.groundPoint.y, 1e-3f);
    EXPECT_EQ((Vec3{}), c.placement.velocity);
    EXPECT_NE((Vec3{}), c.visuals.targetTint);

    // The comparison after eight more steps is exact, without tolerance, because a resting body
    // must not creep or jitter at all.
    const Vec3 rest = c.placement.position;
    for (int step = 13; step <= 20; ++step)
        c.UpdatePhysics(kStep, *level);
    EXPECT_EQ(rest, c.placement.position);
    EXPECT_TRUE(c.placement.physicsFlag);
}

TEST_F(MovementTest, WalkIntoAWallSlidesAndRePlansAfterTheDelay)
{
    // The goal lies along the wall, about 9.3 from the point of contact at (4.5, 0). That is well
    // beyond three radii, 4.5, so the slide cannot pass for an arrival and a new plan is the
    // outcome to wait for.
    Character& c = WalkerBeforeAWall(2.0f, 9.0f);
    ASSERT_TRUE(c.placement.moving);
    // The clock gains 0.02 a step and has to pass 0.5, so more than 20 steps of sliding go by
    // before the new plan, well inside the limit of 60.
    c.placement.repathDelay = 0.5f;
    const auto before = Occupied();

    bool rePlanned = false;
    float clock = 0.0f;
    for (int step = 0; step < 60 && !rePlanned; ++step)
    {
        // Held at 5 before the step, so a zero after it can only mean that a path was requested
        // within that step.
        c.placement.sincePathRequest = 5.0f;
        c.placement.sinceCollisionRepath += kStep;
        // Read before the step, because the new plan sets the clock back to zero and the value
        // that triggered it would be lost.
        clock = c.placement.sinceCollisionRepath;
        // Written anew before each step, so the body keeps pressing on the wall whatever the last
        // slide left of its velocity.
        c.placement.velocity.x = 15.0f;
        c.placement.velocity.z = 0.0f;
        c.UpdatePhysics(kStep, *level);
        // The sweeps of one step may run out on the floor just before the wall, a step's walk at most.
        EXPECT_LE(c.placement.position.x, 6.0f - 1.5f + 15.0f * kStep);
        EXPECT_NEAR(1.5f, c.placement.position.y, 0.1f);
        rePlanned = c.placement.sincePathRequest == 0.0f;
        if (!rePlanned)
        {
            EXPECT_GT(c.placement.sinceCollisionRepath, 0.0f);
        }
    }
    ASSERT_TRUE(rePlanned);
    EXPECT_GT(clock, c.placement.repathDelay);
    EXPECT_EQ(0.0f, c.placement.sinceCollisionRepath);
    EXPECT_NEAR(4.5f, c.placement.position.x, 0.05f);
    EXPECT_TRUE(c.placement.moving);
    EXPECT_TRUE(c.placement.pathGrid->searchComplete);
    // Planning a path must leave the tile counts as it found them, and must not link a walker who
    // was not linked before.
    EXPECT_EQ(before, Occupied());
    EXPECT_FALSE(c.placement.linked);
}

TEST_F(MovementTest, SlideNearTheDestinationArrives)
{
    // The centre cannot reach x = 4.8, since the wall holds it near 4.5. From (4.5, 0) the goal is
    // about 2.02 away, within three radii, so the slide itself has to end the walk.
    Character& c = WalkerBeforeAWall(4.8f, 2.0f);
    ASSERT_TRUE(c.placement.moving);
    for (int step = 0; step < 60 && c.placement.moving; ++step)
    {
        c.placement.velocity.x = 15.0f;
        c.placement.velocity.z = 0.0f;
        c.UpdatePhysics(kStep, *level);
    }
    EXPECT_FALSE(c.placement.moving);
    EXPECT_GT(c.placement.position.x, 4.0f);
    EXPECT_LE(c.placement.position.x, 4.5f + 15.0f * kStep);
}

// Three radii from the end of a walk up to a foe, his centre, may still be out of his reach: a slide there
// arrives only in reach of him, as near as for any other walk otherwise.
TEST_F(MovementTest, SlideNearAFoeArrivesOnlyInReachOfHim)
{
    struct Case
    {
        const char* name;
        // The state put on the walker after his walk is planned, so the path is the same kind in
        // each case.
        int32_t state;
        float reach;
        bool arrives;
    };
    // With 3.3 left between the bodies, a reach of 3 falls short and a reach of 6 is enough. The
    // third case keeps the short reach and changes the state, so its arrival can come from nothing
    // but the plain rule of three radii.
    const Case cases[] = {
        {"up to a foe, out of reach", AiStates::kApproach, 3.0f, false},
        {"up to a foe, in reach", AiStates::kApproach, 6.0f, true},
        {"a walk of another kind", AiStates::kIdle, 3.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WalledTown();
        Character& walker = Add(2.0f, 0.0f, 90.0f);
        walker.PlaceAt(*level);
        // Against the wall the walker stands 4.3 from him: within the 4.5 of three radii, and 3.3 from his
        // reach with both bodies' edges taken off.
        FoeOfAWalker(walker, 4.5f, 4.3f, c.reach);
        ASSERT_TRUE(walker.placement.moving);
        walker.ai.aiState = c.state;
        for (int step = 0; step < 30 && walker.placement.moving; ++step)
        {
            // Kept at zero so that a new plan never falls due. The walk can then end by arriving
            // or go on sliding, and nothing replaces the path in between.
            walker.placement.sinceCollisionRepath = 0.0f;
            walker.placement.velocity.x = 15.0f;
            walker.placement.velocity.z = 0.0f;
            walker.UpdatePhysics(kStep, *level);
        }
        // The sweeps of one step may run out on the floor just before the wall, a step's walk at most.
        EXPECT_GT(walker.placement.position.x, 4.0f);
        EXPECT_LE(walker.placement.position.x, 4.5f + 15.0f * kStep);
        EXPECT_EQ(c.arrives, !walker.placement.moving);
    }
}

// A walk up to a foe that slides along a wall re-plans past his own tiles, as its first plan did: the search
// reaches him and the walk goes on, instead of ending at the slide for want of a way onto his tiles.
TEST_F(MovementTest, SlideTowardAFoeRePlansPastHisTiles)
{
    WalledTown();
    Character& walker = Add(2.0f, 0.0f, 90.0f);
    walker.PlaceAt(*level);
    // From the wall at (4.5, 0) this foe is 9 away, too far for the slide to count as an arrival,
    // and his own tiles cover the goal of the walk.
    const Character& foe = FoeOfAWalker(walker, 4.5f, 9.0f, 3.0f);
    ASSERT_TRUE(walker.placement.moving);
    walker.placement.repathDelay = 0.5f;
    // Taken after the foe has been placed, so his tiles are in it. Equality at the end shows that
    // they are counted again, exactly once, when the search is over.
    const auto before = Occupied();
    bool rePlanned = false;
    for (int step = 0; step < 60 && !rePlanned; ++step)
    {
        walker.placement.sincePathRequest = 5.0f;
        walker.placement.sinceCollisionRepath += kStep;
        walker.placement.velocity.x = 15.0f;
        walker.placement.velocity.z = 0.0f;
        walker.UpdatePhysics(kStep, *level);
        rePlanned = walker.placement.sincePathRequest == 0.0f;
    }
    ASSERT_TRUE(rePlanned);
    EXPECT_TRUE(walker.placement.moving);
    EXPECT_TRUE(walker.placement.pathGrid->searchComplete);
    // The goal stays his exact centre and is not moved to a free tile beside him.
    EXPECT_EQ(foe.placement.position.x, walker.placement.destinationPoint.x);
    EXPECT_EQ(foe.placement.position.z, walker.placement.destinationPoint.z);
    EXPECT_TRUE(foe.placement.linked);
    EXPECT_EQ(before, Occupied());
}

TEST_F(MovementTest, MonsterOnTheDestinationStopsTheWalker)
{
    Town();
    Add(0.0f, 0.0f);
    auto owned = std::move(characters.back());
    characters.pop_back();
    Character* blocker = level->AddCharacter(std::move(owned), {5.0f, 0.0f, 0.0f});
    // Off the tile grids the blocker leaves his tiles free for the planner. The path then runs
    // straight onto him, and only the contact of the bodies can stop the walker.
    blocker->UnlinkFromLevel(*level);

    Character& walker = Add(-5.0f, 0.0f, 90.0f);
    walker.PlaceAt(*level);
    walker.MoveTo(*level, 5.0f, 0.0f);
    ASSERT_TRUE(walker.placement.moving);
    bool bumped = false;
    for (int step = 0; step < 100 && walker.placement.moving; ++step)
    {
        walker.FollowPath(kStep);
        // Measured between the two calls to tell who ended the walk: if FollowPath ends it the
        // speed is already zero here, while a bump ends it inside UpdatePhysics with the speed
        // still above zero.
        const float speed = Speed(walker);
        walker.UpdatePhysics(kStep, *level);
        bumped = speed > 0.0f && !walker.placement.moving;
    }
    EXPECT_TRUE(bumped);
    EXPECT_FALSE(walker.placement.moving);
    EXPECT_GT(walker.placement.position.x, 0.0f);
    // The limit is 5 less 1 for the blocker's side and 1.5 for the walker's radius, 2.5, with 0.1
    // of tolerance.
    EXPECT_LT(walker.placement.position.x, 5.0f - 1.0f - 1.5f + 0.1f);
}

TEST_F(MovementTest, KnockbackRaisesDustOnlyAboveTwo)
{
    Town();
    Character& c = Add(0.0f, 0.0f);
    c.PlaceAt(*level);
    c.combat.dustParticle = 7;
    // A knockback of 1.5 stays below the threshold of 2: it moves the body but raises no dust.
    c.placement.knockback = {1.5f, 0.0f, 0.0f};
    c.UpdatePhysics(kStep, *level);
    EXPECT_TRUE(world.particles.bursts.empty());
    EXPECT_GT(c.placement.position.x, 0.0f);

    // Kept from before the step, because the dust rises where the body stood when it was hit and
    // not where it ends.
    const Vec3 at = c.placement.position;
    c.placement.knockback = {0.0f, 0.0f, 40.0f};
    c.UpdatePhysics(kStep, *level);
    ASSERT_EQ(1u, world.particles.bursts.size());
    const TableParticles::Burst& dust = world.particles.bursts[0];
    EXPECT_EQ(7, dust.type);
    EXPECT_EQ(at, dust.position);
    EXPECT_EQ(0.0f, dust.velocity.y);
    // The dust flies level at a speed between 5 and 8; the small margins allow for rounding in the
    // length.
    EXPECT_GE(Vec3Length(dust.velocity), 5.0f - 1e-4f);
    EXPECT_LE(Vec3Length(dust.velocity), 8.0f + 1e-4f);
    EXPECT_EQ(1.0f, dust.scale);
    EXPECT_NEAR(at.z + 40.0f * kStep, c.placement.position.z, 0.05f);

    // A dying character loses its knockback and only falls.
    c.ai.aiState = AiStates::kDying;
    c.SetPosition({0.0f, 5.0f, 0.0f});
    c.placement.physicsFlag = false;
    c.placement.knockback = {0.0f, 0.0f, 40.0f};
    c.UpdatePhysics(kStep, *level);
    // The one burst is still that of the second knockback, so the dying character has added none.
    EXPECT_EQ(1u, world.particles.bursts.size());
    EXPECT_EQ((Vec3{}), c.placement.knockback);
    EXPECT_EQ(0.0f, c.placement.position.z);
    EXPECT_LT(c.placement.position.y, 5.0f);
}

TEST_F(MovementTest, SteepSlopeSlidesAndGentleSlopeHolds)
{
    // The value is the y of the unit normal, the cosine of the slope's angle: 0.15 gives about 81
    // degrees and 0.5 gives 60.
    for (const float rise : {0.15f, 0.5f})
    {
        SCOPED_TRACE(rise);
        Town();
        // A slope rising toward +x from x = 0 at height 2, whose normal has y = rise.
        const float across = std::sqrt(1.0f - rise * rise);
        const float length = 4.0f;
        const Vec3 up{length * rise, length * across, 0.0f};
        AddQuad(*level, {0.0f, 2.0f, -5.0f}, Vec3{0.0f, 2.0f, -5.0f} + up, Vec3{0.0f, 2.0f, 5.0f} + up,
                {0.0f, 2.0f, 5.0f}, {-across, rise, 0.0f});
        test_level::Rebuild(*level);
        // A tenth of a unit off the middle of the slope, along its normal.
        const Vec3 touch = Vec3{0.0f, 2.0f, 0.0f} + up * 0.5f + Vec3{-across, rise, 0.0f} * 1.6f;
        characters.clear();
        Character& c = Add(touch.x, touch.z);
        c.SetPosition(touch);
        for (int step = 0; step < 6; ++step)
            c.UpdatePhysics(kStep, *level);
        // This 0.2 merely tells the two passes apart. The test places the limit of the physics
        // somewhere between 0.15 and 0.5 and no closer.
        if (rise < 0.2f)
        {
            EXPECT_FALSE(c.placement.physicsFlag);
            EXPECT_LT(c.placement.position.y, touch.y - 1.0f);
            EXPECT_LT(c.placement.position.x, touch.x - 0.1f);
        }
        else
        {
            EXPECT_TRUE(c.placement.physicsFlag);
            // On the gentle slope the body sinks straight down until it touches, so x and z stay
            // exactly as they were.
            EXPECT_EQ(touch.x, c.placement.position.x);
            EXPECT_EQ(touch.z, c.placement.position.z);
            EXPECT_GT(c.placement.position.y, touch.y - 1.0f);
            const Vec3 rest = c.placement.position;
            c.UpdatePhysics(kStep, *level);
            EXPECT_EQ(rest, c.placement.position);
        }
    }
}

TEST_F(MovementTest, FallOutOfTheWorldIsPutBackOnAFreeSpot)
{
    Town();
    // The first start is below the town's ground and the second beside and below it, so the way
    // back cannot rely on floor lying above the body.
    for (const Vec3& from : {Vec3{1.0f, -150.0f, 2.0f}, Vec3{80.0f, -150.0f, 80.0f}})
    {
        SCOPED_TRACE(from.x);
        Character& c = Add(0.0f, 0.0f);
        c.SetPosition(from);
        c.UpdatePhysics(kStep, *level);
        EXPECT_TRUE(c.placement.physicsFlag);
        EXPECT_NEAR(1.5f, c.placement.position.y, 1e-3f);
        EXPECT_LE(std::fabs(c.placement.position.x), 12.0f);
        EXPECT_LE(std::fabs(c.placement.position.z), 12.0f);
        if (from.x < 10.0f)
        {
            // Coming from below the ground, the body returns near where it fell: at most 5 aside
            // on both axes, a diagonal of about 7.07, and 0.2 of slack.
            EXPECT_LE(HorizontalDistance(from, c.placement.position), 5.0f * std::sqrt(2.0f) + 0.2f);
        }
    }
}

TEST_F(MovementTest, KnockedOntoABarrelStaysAndLosesTheKnockback)
{
    Town();
    Character& c = Add(-4.0f, 0.0f);
    const ItemTemplate barrel("TESTS/box.mdl", "TESTS/box.mdl", "Barrel",
                              static_cast<int32_t>(ItemType::Generic), 1, true, false, true, false, false,
                              0.0f);
    Item* item = level->AddItem(Item::CreateFromTemplate(world.services, barrel), {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(item->collideable);

    c.MoveTo(*level, 8.0f, 0.0f);
    ASSERT_TRUE(c.placement.moving);
    // Just over the barrel's top, knocked along it.
    const Vec3 start{0.0f, 4.0f + 1.5f + 0.02f, 0.0f};
    c.SetPosition(start);
    c.placement.knockback = {5.0f, 0.0f, 0.0f};
    c.UpdatePhysics(kStep, *level);
    EXPECT_TRUE(c.placement.physicsContact);
    EXPECT_EQ(start, c.placement.position);
    // The contact is found in this step but acted on in the next. The knockback is therefore still
    // whole here, although the body has not moved, and is gone after the second step.
    EXPECT_EQ((Vec3{5.0f, 0.0f, 0.0f}), c.placement.knockback);

    c.UpdatePhysics(kStep, *level);
    EXPECT_EQ((Vec3{}), c.placement.knockback);
}

TEST_F(MovementTest, KnockedStraightIntoACeilingStopsWithoutNaN)
{
    Town();
    AddQuad(*level, {-12.0f, 4.0f, -12.0f}, {12.0f, 4.0f, -12.0f}, {12.0f, 4.0f, 12.0f},
            {-12.0f, 4.0f, 12.0f}, {0.0f, -1.0f, 0.0f});
    test_level::Rebuild(*level);
    Character& c = Add(0.0f, 0.0f);
    c.PlaceAt(*level);
    // Straight up against a level ceiling there is no sideways part left to slide along. Scaling
    // such a zero vector to unit length would divide by zero, and the NaN would spread into the
    // position.
    c.placement.knockback = {0.0f, 100.0f, 0.0f};
    for (int step = 0; step < 5; ++step)
    {
        c.UpdatePhysics(kStep, *level);
        EXPECT_TRUE(std::isfinite(c.placement.position.x) && std::isfinite(c.placement.position.y) &&
                    std::isfinite(c.placement.position.z));
        EXPECT_TRUE(std::isfinite(c.placement.velocity.y));
    }
    EXPECT_EQ(0.0f, c.placement.position.x);
    EXPECT_EQ(0.0f, c.placement.position.z);
    // The centre fits up to 4 - 1.5 = 2.5 below the ceiling; one step at speed 100 adds 2 of
    // slack.
    EXPECT_LE(c.placement.position.y, 4.0f - 1.5f + 100.0f * kStep);
}
