/*
 * Checks the collision mesh built from a maze and the queries run against it, on mazes of 8 by 8
 * cells set by hand. Build turns the maze's levels and grid offsets into vertices and surface ids,
 * which the first tests read from the mesh by index. The later tests call BuildTree before they
 * expect a hit, then ask either Raycast directly or GatherCandidates followed by segment and
 * sphere tests on what it gathered. Maze rows run towards negative z, so the ground spans x from 0
 * to 64 and z from 0 to -64.
 */
#include "world/dungeon/LevelCollision.h"

#include "world/maze/Maze.h"
#include "world/maze/MazeSampling.h"
#include "world/style/LevelStyle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
constexpr float kTile = 8.0f;
constexpr float kNear = 1e-4f;

// Compares each axis on its own and carries on after a mismatch, so one run reports all the wrong
// axes.
void ExpectVec(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kNear);
    EXPECT_NEAR(actual.y, expected.y, kNear);
    EXPECT_NEAR(actual.z, expected.z, kNear);
}

// Cell (x, y) of a hand-set maze gets the level (every cell of a blank maze is rock of level 1).
void Dig(Maze& maze, int32_t x, int32_t y, int16_t level = 0)
{
    maze.SetLevel(x, y, level);
}

void DigAll(Maze& maze)
{
    for (int32_t y = 0; y < maze.height; ++y)
        for (int32_t x = 0; x < maze.width; ++x)
            Dig(maze, x, y);
}

// The height of a quadrant (0 NW, 1 NE, 2 SW, 3 SE) of cell (x, y), read at its outer corner, and
// the surface of its first triangle.
struct Quadrants
{
    float height[4];
    uint32_t surface[4];
};

// Finds the cell by its row-major index, with 16 vertices and 8 triangles to a cell. Cell (3, 3)
// of an 8-wide maze is cell 27: its north-west corner is vertex 432, its south-east corner vertex
// 447, and its quadrants start at triangles 216, 218, 220 and 222.
Quadrants ReadCell(const LevelCollision& world, const Maze& maze, int32_t x, int32_t y)
{
    const size_t cell = static_cast<size_t>(y * maze.width + x);
    const size_t corners[4] = {0, 3, 12, 15};
    const size_t triangles[4] = {0, 2, 4, 6};
    Quadrants q{};
    for (int i = 0; i < 4; ++i)
    {
        q.height[i] = world.mesh->GetVertex(cell * 16 + corners[i]).y;
        q.surface[i] = world.mesh->GetSurfaceId(cell * 8 + triangles[i]);
    }
    return q;
}

class LevelCollisionTest : public ::testing::Test
{
  protected:
    // Declared before the maze because members are initialised in order and the maze is made from
    // the style.
    LevelStyle style{nullptr, nullptr, ""};
    std::unique_ptr<Maze> maze = Maze::Blank(style, 8, 8);
};

TEST_F(LevelCollisionTest, FloorCellsGiveSixteenVerticesAndEightFloorTrianglesAtTheDistortedHeights)
{
    DigAll(*maze);
    // One raised and shifted grid point, at the north-west corner of cell (2, 2).
    const size_t point = 2 * 8 + 2;
    // Offsets are stored per grid point, so this one moves a corner shared by four cells.
    maze->heightOffsets[point] = 2.0f;
    maze->xOffsets[point] = 0.5f;
    maze->zOffsets[point] = -0.25f;
    LevelCollision world;
    world.Build(*maze, kTile, 10.0f);
    // The counts come first because the checks below index straight into the mesh.
    ASSERT_EQ(world.mesh->GetVertexCount(), 64u * 16u);
    ASSERT_EQ(world.mesh->GetTriangleCount(), 64u * 8u);
    for (size_t t = 0; t < world.mesh->GetTriangleCount(); ++t)
        ASSERT_EQ(world.mesh->GetSurfaceId(t), LevelCollision::kFloorSurface) << t;

    // A cell's vertices form four rows of four, with the middle line doubled so that each quadrant
    // has its own corners. The midpoint of an edge takes half of a corner's offset (height 2 gives
    // 1), and the centre takes a quarter (0.5).
    const struct
    {
        const char* name;
        size_t vertex;
        Vec3 expected;
    } cases[] = {
        {"the raised point from its own cell", (2 * 8 + 2) * 16 + 0, {16.5f, 2.0f, -16.25f}},
        {"the raised point from the cell north-west", (1 * 8 + 1) * 16 + 15, {16.5f, 2.0f, -16.25f}},
        {"halfway to it", (2 * 8 + 2) * 16 + 1, {20.0f + 0.25f, 1.0f, -16.0f - 0.125f}},
        {"the centre of its cell", (2 * 8 + 2) * 16 + 10, {20.0f + 0.125f, 0.5f, -20.0f - 0.0625f}},
        {"an untouched corner", (5 * 8 + 5) * 16 + 3, {48.0f, 0.0f, -40.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectVec(world.mesh->GetVertex(c.vertex), c.expected);
    }
    // The raised point lifts the top of the box to 2, while its sideways shift is inside the maze
    // and leaves the other sides alone.
    ExpectVec(world.boundsMin, {0.0f, 0.0f, -64.0f});
    ExpectVec(world.boundsMax, {64.0f, 2.0f, 0.0f});
}

TEST_F(LevelCollisionTest, QuadrantHeightsFollowTheLevelsAndCornerPieces)
{
    struct Case
    {
        const char* name;
        std::function<void(Maze&)> build;
        float tileHeight;
        Quadrants expected; // of cell (3, 3)
    };
    constexpr uint32_t f = LevelCollision::kFloorSurface;
    constexpr uint32_t g = LevelCollision::kGroundSurface;
    const Case cases[] = {
        {"rock all round stays up", [](Maze&) {}, 10.0f, {{10, 10, 10, 10}, {g, g, g, g}}},
        {"a pit among floor sits at -1",
         [](Maze& m)
         {
             DigAll(m);
             // A pit's depth does not scale with the tile height: this case and the next expect -1
             // for tiles 10 and 0.5 high.
             Dig(m, 3, 3, -1);
         },
         10.0f,
         {{-1, -1, -1, -1}, {g, g, g, g}}},
        {"a shallow pit sits at -1 too",
         [](Maze& m)
         {
             DigAll(m);
             Dig(m, 3, 3, -1);
         },
         0.5f,
         {{-1, -1, -1, -1}, {g, g, g, g}}},
        {"floor to the north lowers the north edge",
         [](Maze& m) { Dig(m, 3, 2); },
         10.0f,
         {{0, 0, 10, 10}, {f, f, g, g}}},
        {"floor at the rim of a pit drops with it",
         [](Maze& m)
         {
             // The two pit cells lie south and south-east of cell (3, 3), so its southern corners
             // touch them and its northern corners touch floor alone.
             DigAll(m);
             Dig(m, 3, 4, -1);
             Dig(m, 4, 4, -1);
         },
         10.0f,
         {{0, 0, -1, -1}, {f, f, g, g}}},
        {"rock of level 2 over floor drops to level 1",
         [](Maze& m)
         {
             DigAll(m);
             // Level 2 with tiles 4 high would stand at 8, but one step above the floor is
             // expected, 4, and the surface remains ground.
             Dig(m, 3, 3, 2);
         },
         4.0f,
         {{4, 4, 4, 4}, {g, g, g, g}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh maze for each case keeps one case's digging out of the next.
        const auto hand = Maze::Blank(style, 8, 8);
        c.build(*hand);
        LevelCollision world;
        world.Build(*hand, kTile, c.tileHeight);
        const Quadrants q = ReadCell(world, *hand, 3, 3);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(q.height[i], c.expected.height[i]);
            EXPECT_EQ(q.surface[i], c.expected.surface[i]);
        }
    }
}

TEST_F(LevelCollisionTest, GroundIsHitFromAboveOnly)
{
    DigAll(*maze);
    LevelCollision world;
    world.Build(*maze, kTile, 10.0f);
    world.BuildTree();

    Vec3 point, normal, colour;
    uint32_t surface = 0;
    ASSERT_TRUE(world.Raycast({13, 20, -11}, {13, -20, -11}, point, normal, surface, colour));
    ExpectVec(point, {13, 0, -11});
    ExpectVec(normal, {0, 1, 0});
    ExpectVec(colour, {1, 1, 1});
    EXPECT_EQ(surface, LevelCollision::kFloorSurface);
    EXPECT_FALSE(world.Raycast({13, -20, -11}, {13, 20, -11}, point, normal, surface, colour));

    // The same through gathered candidates, and a sphere dropped onto the floor.
    world.GatherCandidates({10, -100, -14}, {14, 100, -10});
    EXPECT_FALSE(world.candidates.empty());
    ASSERT_TRUE(world.SegmentTestCandidates({13, 20, -11}, {13, -20, -11}, point, normal, surface, colour));
    ExpectVec(point, {13, 0, -11});
    EXPECT_FALSE(world.SegmentTestCandidates({13, -20, -11}, {13, 20, -11}, point, normal, surface, colour));
    Vec3 centre, contact;
    // The sweep would end with the centre 0.5 above the floor, less than the radius of 1, so the
    // sphere must stop with its centre at height 1 and its contact at 0.
    ASSERT_TRUE(world.SweepSphereCandidates({13, 5, -11}, {13, 0.5f, -11}, 1.0f, centre, contact, normal,
                                            surface, colour));
    ExpectVec(contact, {13, 0, -11});
    ExpectVec(centre, {13, 1, -11});
}

TEST_F(LevelCollisionTest, ARayBetweenAGatherAndItsTestsLeavesTheCandidates)
{
    DigAll(*maze);
    LevelCollision world;
    world.Build(*maze, kTile, 10.0f);
    world.BuildTree();
    world.GatherCandidates({0, -100, -4}, {4, 100, 0});
    // A copy, so that a change made to the list by the ray below would show.
    const std::vector<uint32_t> gathered = world.candidates;
    ASSERT_FALSE(gathered.empty());

    Vec3 point, normal, colour;
    uint32_t surface = 0;
    // This ray hits far from the gathered corner, so a Raycast that shared the candidate list
    // would overwrite it here.
    ASSERT_TRUE(world.Raycast({40, 20, -40}, {40, -20, -40}, point, normal, surface, colour));
    EXPECT_EQ(world.candidates, gathered);
    // The candidates still answer only for where they were gathered.
    EXPECT_FALSE(world.SegmentTestCandidates({40, 20, -40}, {40, -20, -40}, point, normal, surface, colour));
    EXPECT_TRUE(world.SegmentTestCandidates({2, 20, -2}, {2, -20, -2}, point, normal, surface, colour));
}

TEST_F(LevelCollisionTest, MissesLeaveTheOutputsAsTheyWere)
{
    DigAll(*maze);
    LevelCollision built;
    built.Build(*maze, kTile, 10.0f);
    built.BuildTree();
    LevelCollision treeless;
    treeless.Build(*maze, kTile, 10.0f);
    LevelCollision empty;

    // Well outside the maze's box, so even the world with a tree has nothing to hit.
    const Vec3 start{200, 20, -200};
    const Vec3 end{200, -20, -200};
    for (LevelCollision* world : {&built, &treeless, &empty})
    {
        SCOPED_TRACE(world == &built ? "built" : world == &treeless ? "no tree" : "no mesh");
        world->GatherCandidates({190, -100, -210}, {210, 100, -190});
        EXPECT_TRUE(world->candidates.empty());
        // Values no query would produce here, so any write to an output on a miss is noticed.
        Vec3 point{-7, -7, -7}, normal{-7, -7, -7}, colour{-7, -7, -7}, centre{-7, -7, -7};
        uint32_t surface = 77;
        EXPECT_FALSE(world->Raycast(start, end, point, normal, surface, colour));
        EXPECT_FALSE(world->SegmentTestCandidates(start, end, point, normal, surface, colour));
        EXPECT_FALSE(world->SweepSphereCandidates(start, end, 1.0f, centre, point, normal, surface, colour));
        ExpectVec(point, {-7, -7, -7});
        ExpectVec(normal, {-7, -7, -7});
        ExpectVec(colour, {-7, -7, -7});
        ExpectVec(centre, {-7, -7, -7});
        EXPECT_EQ(surface, 77u);
    }
}

TEST_F(LevelCollisionTest, AddedMeshesKeepTheirOwnIdsOrTakeTheGivenOne)
{
    // A town: one square of ground with id 7, then a raised square added as a prop.
    CollisionMesh square;
    for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{10, 0, 10}, Vec3{0, 0, 10}})
        square.SetVertex(p, -1);
    // Both triangles carry id 7 because the rays at (5, 5) run through the diagonal they share,
    // and either may be the one hit.
    square.AddTriangle(0, 1, 2, 7, -1);
    square.AddTriangle(0, 2, 3, 7, -1);

    LevelCollision town;
    town.CreateMesh();
    // Passing -1 keeps the triangles' own ids; another value replaces them, as the raised copy
    // below shows.
    town.AddMesh(square, MatrixIdentity(), -1);
    town.BuildTree();
    ExpectVec(town.boundsMin, {0, 0, 0});
    ExpectVec(town.boundsMax, {10, 0, 10});
    Vec3 point, normal, colour;
    uint32_t surface = 0;
    ASSERT_TRUE(town.Raycast({5, 10, 5}, {5, -10, 5}, point, normal, surface, colour));
    EXPECT_EQ(surface, 7u);

    town.AddMesh(square, MatrixTranslation(0, 3, 0), static_cast<int32_t>(LevelCollision::kGroundSurface));
    // The tree is built again so that it takes in the added triangles. The ray from height 10 then
    // meets the copy at 3 before the ground at 0.
    town.BuildTree();
    ASSERT_TRUE(town.Raycast({5, 10, 5}, {5, -10, 5}, point, normal, surface, colour));
    EXPECT_EQ(surface, LevelCollision::kGroundSurface);
    ExpectVec(point, {5, 3, 5});
    ExpectVec(town.boundsMax, {10, 3, 10});

    // Added to a dungeon, a mesh outside the maze's box is still found.
    DigAll(*maze);
    LevelCollision dungeon;
    dungeon.Build(*maze, kTile, 10.0f);
    dungeon.AddMesh(square, MatrixTranslation(100, 5, 100), 1000);
    dungeon.BuildTree();
    // Unlike the town's, the dungeon's bounds stay those of the maze, although the added square
    // reaches x and z of 110. The ray below must therefore not be rejected by that box.
    ExpectVec(dungeon.boundsMax, {64, 0, 0});
    ASSERT_TRUE(dungeon.Raycast({105, 10, 105}, {105, -10, 105}, point, normal, surface, colour));
    ExpectVec(point, {105, 5, 105});
}
} // namespace
