/*
 * Tests how characters walk: MoveTo plans a path to a point, FollowPath sets the velocity along
 * it, and TurnTowards and IsFacing deal with headings. MoveTo has to come before FollowPath, which
 * works on the path, anchor and moving flag that MoveTo leaves in the character's placement. The
 * levels are either an open town or a small map drawn in characters. Headings are in degrees, with
 * 0 along positive z and 90 along positive x.
 */
#include "characters/PathGrid.h"
#include "data/Item.h"
#include "engine/scene/Path.h"
#include "tests/characters/MovementFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Copies the points out, so that a test can compare them freely. The character must already have a
// path object, though it may be empty.
std::vector<Vec3> Points(const Character& c)
{
    std::vector<Vec3> points;
    for (size_t i = 0; i < c.placement.path->PointCount(); ++i)
    {
        Vec3 p;
        points.push_back(c.placement.path->PointAt(p, i));
    }
    return points;
}

// Compares each axis by itself, within a tolerance for single-precision rounding.
void ExpectNear(const Vec3& expected, const Vec3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}
} // namespace

// The percentage scales the base speeds of 15 and 22: +50 gives 22.5 and 33. At -150 the walk
// would come to -7.5 and send the character backwards, so it is held at 0. The total is written
// directly here, without an effect record behind it.
TEST_F(MovementTest, SpeedsFollowPercentSpeedAndNeverGoBelowZero)
{
    Character& c = Add(0.0f, 0.0f);
    EXPECT_EQ(15.0f, c.GetWalkSpeed());
    EXPECT_EQ(22.0f, c.GetRunSpeed());
    c.effectState.effectTotals[EffectTypes::kPercentSpeed] = 50.0f;
    EXPECT_EQ(22.5f, c.GetWalkSpeed());
    EXPECT_EQ(33.0f, c.GetRunSpeed());
    c.effectState.effectTotals[EffectTypes::kPercentSpeed] = -150.0f;
    EXPECT_EQ(0.0f, c.GetWalkSpeed());
    EXPECT_EQ(0.0f, c.GetRunSpeed());
}

TEST_F(MovementTest, OpenGroundGivesStartAndDestinationTwice)
{
    Town();
    Character& c = Add(-6.0f, -6.0f);
    // Linked first, so that its own tiles are occupied while the path is sought; they must not
    // stand in its way.
    c.LinkToLevel(*level);
    c.MoveTo(*level, 7.0f, 5.0f);

    // Even a straight walk has three points, because the destination is stored twice. Code that
    // counts points must allow for the doubled end.
    ASSERT_EQ(3u, c.placement.path->PointCount());
    const std::vector<Vec3> points = Points(c);
    ExpectNear(c.placement.position, points[0]);
    ExpectNear({7.0f, 0.0f, 5.0f}, points[1]);
    ExpectNear({7.0f, 0.0f, 5.0f}, points[2]);
    EXPECT_TRUE(c.placement.moving);
    ExpectNear({7.0f, 0.0f, 5.0f}, c.placement.destinationPoint);
    ExpectNear(points[0], c.placement.pathAnchor);
    EXPECT_EQ(0.0f, c.placement.sincePathRequest);
    EXPECT_TRUE(c.placement.linked);
    // The same footprint of 25 tiles is still held: planning a walk neither frees nor adds any.
    EXPECT_EQ(25u, Occupied().size());
}

TEST_F(MovementTest, BendAddsTheFirstTileCentreOutOfSight)
{
    // An L-shaped corridor: the walls hide the goal from the start, so one bend is needed between
    // them.
    Dungeon({"#######", "#######", "##...##", "####.##", "####.##", "#######", "#######"});
    Character& c = Add(14.0f, -20.0f);
    const Vec3 goal{36.0f, 0.0f, -36.0f};
    c.MoveTo(*level, goal.x, goal.z);

    const std::vector<Vec3> points = Points(c);
    ASSERT_EQ(4u, points.size());
    ExpectNear(c.placement.position, points[0]);
    ExpectNear(goal, points[2]);
    ExpectNear(goal, points[3]);
    // A tile centre by the bend, out of sight of the start and in sight of the goal.
    const Vec3 bend = points[1];
    // A fraction of one half on both axes means the centre of a tile. The z is negated because
    // this map lies at negative z and fmod keeps the sign of its first argument.
    EXPECT_NEAR(0.5f, std::fmod(bend.x / level->grids.cellSize, 1.0f), 1e-3f);
    EXPECT_NEAR(0.5f, std::fmod(-bend.z / level->grids.cellSize, 1.0f), 1e-3f);
    EXPECT_FALSE(level->IsStraightPathFree(points[0], bend));
    EXPECT_TRUE(level->IsStraightPathFree(bend, goal));
    EXPECT_TRUE(level->IsTileFree(bend));
    // Rules out a bend too early in the corridor, which runs from x 14 at the start to 36 at the
    // goal.
    EXPECT_GT(bend.x, 28.0f);
}

TEST_F(MovementTest, OccupiedDestinationEndsTheWalkAtTheLastTileCentre)
{
    Town();
    Character& c = Add(-6.0f, 0.0f);
    const Vec3 goal{6.3f, 0.0f, 0.3f};
    // Blocks the goal before the walk is planned, so the search cannot reach it.
    level->AddOccupant(goal);
    c.MoveTo(*level, goal.x, goal.z);

    const std::vector<Vec3> points = Points(c);
    // Stops the test here if there are too few points, since back() on an empty vector is
    // undefined.
    ASSERT_GE(points.size(), 2u);
    const Vec3 last = points.back();
    ExpectNear(last, c.placement.destinationPoint);
    EXPECT_TRUE(c.placement.moving);
    // An incomplete search still gives a usable walk: the character goes as near as it can.
    EXPECT_FALSE(c.placement.pathGrid->searchComplete);
    EXPECT_TRUE(level->IsTileFree(last));
    // The walk ends beside the goal: less than two cells away, but more than half a cell, so not
    // on the occupied spot itself.
    EXPECT_LT(HorizontalDistance(last, goal), 2.0f * level->grids.cellSize);
    EXPECT_GT(HorizontalDistance(last, goal), 0.5f * level->grids.cellSize);
}

TEST_F(MovementTest, ClickOnTheOwnTileLeavesTheWalkAsItWas)
{
    Town();
    Character& c = Add(0.0f, 0.0f);
    c.LinkToLevel(*level);
    c.MoveTo(*level, 8.0f, 0.0f);
    ASSERT_TRUE(c.placement.moving);
    const size_t count = c.placement.path->PointCount();

    // The point lies on the tile the character already stands on. No new path is made and the old
    // one runs on, but the destination point does move to the click.
    c.MoveTo(*level, 0.3f, -0.3f);
    EXPECT_TRUE(c.placement.moving);
    EXPECT_EQ(count, c.placement.path->PointCount());
    ExpectNear({0.3f, 0.0f, -0.3f}, c.placement.destinationPoint);
    EXPECT_TRUE(c.placement.linked);
    EXPECT_EQ(25u, Occupied().size());
}

TEST_F(MovementTest, CharactersThatCannotWalkStand)
{
    Town();
    struct Case
    {
        const char* what;
        int32_t state;
        float percentSpeed;
        bool faceDestination;
    };
    for (const Case& k :
         {Case{"dying", AiStates::kDying, 0.0f, false}, Case{"dead", AiStates::kDead, 0.0f, false},
          Case{"fishing", AiStates::kFishWait, 0.0f, false},
          Case{"no speed", AiStates::kIdle, -100.0f, false}, Case{"shift held", AiStates::kIdle, 0.0f, true}})
    {
        SCOPED_TRACE(k.what);
        Character& c = Add(0.0f, 0.0f);
        c.ai.aiState = k.state;
        c.effectState.effectTotals[EffectTypes::kPercentSpeed] = k.percentSpeed;
        c.placement.faceDestination = k.faceDestination;
        // Both start with values that a refused walk must overwrite; otherwise the checks below
        // could pass without MoveTo doing anything.
        c.placement.moving = true;
        c.placement.pathAnchor = {5.0f, 0.0f, 5.0f};
        c.MoveTo(*level, 8.0f, 4.0f);
        EXPECT_FALSE(c.placement.moving);
        ExpectNear(c.placement.position, c.placement.pathAnchor);
        // The destination is recorded even though no path is made to it.
        ExpectNear({8.0f, 0.0f, 4.0f}, c.placement.destinationPoint);
        EXPECT_EQ(0u, c.placement.path->PointCount());
        EXPECT_FALSE(c.placement.pathGrid->pathValid);
    }
}

TEST_F(MovementTest, FollowingSlowsAMonsterThatFacesAwayButNeverTheHero)
{
    Town();
    for (const bool hero : {false, true})
    {
        SCOPED_TRACE(hero ? "hero" : "monster");
        Character& c = Add(0.0f, -8.0f, 180.0f);
        // The tests use head index 0 for the hero and -1 for a monster.
        c.identity.headIndex = hero ? 0 : -1;
        // Without turning, the character still faces away from its path when the speed is set.
        c.placement.turnRate = 0.0f;
        c.MoveTo(*level, 0.0f, 8.0f);
        c.FollowPath(0.01f);
        // A monster facing away walks at a tenth of its speed, 1.5 instead of 15. The next check
        // shows that it still moves along the path and not where it looks.
        EXPECT_NEAR(hero ? 15.0f : 1.5f, Speed(c), 1e-3f);
        EXPECT_GT(c.placement.velocity.z, 0.0f);
        // The anchor lies one unit ahead on the path: from -8 to -7.
        EXPECT_NEAR(-7.0f, c.placement.pathAnchor.z, 0.01f);
    }
}

TEST_F(MovementTest, FollowerKeepsPaceWithItsMasterUnlessSlowed)
{
    Town();
    Character& master = Add(-6.0f, 0.0f);
    master.placement.runSpeed = 22.0f;
    for (const float percent : {0.0f, -10.0f})
    {
        SCOPED_TRACE(percent);
        Character& pet = Add(0.0f, -8.0f, 0.0f);
        pet.party.master = &master;
        pet.placement.runSpeed = 20.0f;
        pet.placement.running = true;
        pet.visuals.matchSpeed = true;
        pet.effectState.effectTotals[EffectTypes::kPercentSpeed] = percent;
        pet.MoveTo(*level, 0.0f, 8.0f);
        pet.FollowPath(0.01f);
        // Unslowed, the pet runs at 24, above its own 20 and its master's 22, so it can catch up.
        // Slowed by 10 %, it falls back on its own speed, 20 * 0.9 = 18.
        EXPECT_NEAR(percent == 0.0f ? 24.0f : 18.0f, Speed(pet), 1e-3f);
    }
}

TEST_F(MovementTest, ThePathsEndStopsTheWalk)
{
    Town();
    Character& c = Add(0.0f, -8.0f, 0.0f);
    c.MoveTo(*level, 0.0f, 8.0f);
    c.FollowPath(0.01f);
    ASSERT_TRUE(c.placement.moving);

    // Just past the end: the path starts at the centre, above the ground points that follow.
    c.SetPosition({0.0f, 1.5f, 8.2f});
    // Cleared, so that the last check proves the stop put the anchor back on the character.
    c.placement.pathAnchor = {};
    c.FollowPath(0.01f);
    EXPECT_FALSE(c.placement.moving);
    ExpectNear(c.placement.position, c.placement.pathAnchor);
}

TEST_F(MovementTest, TurningStepsTowardTheDirectionAndNeverPastIt)
{
    struct Case
    {
        float angle;
        float turnRate;
        float percentSpeed;
        float turned;
        bool turning;
    };
    // A gap of 3 degrees is closed at once and ends the turn. A gap of 90 is only partly closed,
    // by 52. At 40 the step is cut to the gap, yet the character still counts as turning until a
    // later call. The negative angles mirror the positive ones, and the last row shows that even
    // with no speed left a character turns by 1 degree.
    for (const Case& k : {Case{3.0f, 10.0f, 0.0f, 3.0f, false}, Case{90.0f, 10.0f, 0.0f, 52.0f, true},
                          Case{-90.0f, 10.0f, 0.0f, -52.0f, true}, Case{40.0f, 20.0f, 100.0f, 40.0f, true},
                          Case{-40.0f, 20.0f, 100.0f, -40.0f, true}, Case{20.0f, 1.0f, 100.0f, 4.0f, true},
                          Case{20.0f, 1.0f, -100.0f, 1.0f, true}})
    {
        SCOPED_TRACE(testing::Message() << k.angle << " at " << k.turnRate << ", " << k.percentSpeed);
        Character c(world.services);
        // Starting at 170 takes the wider positive turns across the seam at 180.
        Face(c, 170.0f);
        c.placement.turnRate = k.turnRate;
        c.effectState.effectTotals[EffectTypes::kPercentSpeed] = k.percentSpeed;
        const float toward = (170.0f + k.angle) * 0.017453292f;
        c.TurnTowards({std::sin(toward), 0.0f, std::cos(toward)}, 0.1f);
        EXPECT_NEAR(k.turned, HeadingDifference(170.0f, Heading(c.placement.forward)), 1e-3f);
        EXPECT_EQ(k.turning, c.placement.turning);
        EXPECT_NEAR(1.0f, Vec3Length(c.placement.forward), 1e-5f);
    }

    Character still(world.services);
    Face(still, 30.0f);
    // A direction of no length, and a point on the character itself, give no heading to turn to,
    // so both calls must leave it as it was.
    still.TurnTowards({}, 0.1f);
    still.TurnTowardPoint(still.placement.position, 0.1f);
    EXPECT_NEAR(30.0f, Heading(still.placement.forward), 1e-4f);
}

TEST_F(MovementTest, FacingComparesHeadingsAcrossTheSeam)
{
    struct Case
    {
        float heading;
        float toward;
        bool faces;
    };
    // 179.9 and -179.9 are 0.2 degrees apart across the seam, though plain subtraction gives
    // 359.8. The limit is 30 degrees to either side: 30 still faces and 30.5 does not; from 170 to
    // -165 is 25, and to -150 is 40.
    for (const Case& k :
         {Case{179.9f, -179.9f, true}, Case{-179.9f, 179.9f, true}, Case{0.0f, 30.0f, true},
          Case{0.0f, 30.5f, false}, Case{170.0f, -165.0f, true}, Case{170.0f, -150.0f, false}})
    {
        SCOPED_TRACE(testing::Message() << k.heading << " toward " << k.toward);
        Character c(world.services);
        Face(c, k.heading);
        const float t = k.toward * 0.017453292f;
        // The height of 7 must not matter: only the horizontal direction counts.
        const Vec3 point{10.0f * std::sin(t), 7.0f, 10.0f * std::cos(t)};
        EXPECT_EQ(k.faces, c.IsFacing(nullptr, &point));
        Character other(world.services);
        other.placement.position = point;
        EXPECT_EQ(k.faces, c.IsFacing(&other, nullptr));
    }

    Character c(world.services);
    Face(c, 180.0f);
    // With neither a character nor a point, and likewise with no target set, the answer is false.
    EXPECT_FALSE(c.IsFacing(nullptr, nullptr));
    EXPECT_FALSE(c.IsFacingTarget());
    Character target(world.services);
    // Heading 180 looks along negative z, so this target is straight ahead and the next position
    // straight behind.
    target.placement.position = {0.0f, 0.0f, -10.0f};
    c.ai.target = &target;
    EXPECT_TRUE(c.IsFacingTarget());
    target.placement.position = {0.0f, 0.0f, 10.0f};
    EXPECT_FALSE(c.IsFacingTarget());
}
