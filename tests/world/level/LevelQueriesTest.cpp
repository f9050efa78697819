/*
 * Checks the questions a level answers about its space: what a segment or sphere hits, how high
 * the floor is, who stands in view or under the cursor, and how a creature turns. The tests place
 * creatures, items and wall meshes at known points in one walled hall, so the expected numbers can
 * be worked out by hand. Walls are found through the collision tree, which is rebuilt after a mesh
 * is added or the floor changes. Creatures and items are filtered by their state, so several tests
 * change one flag and ask again.
 */
#include "world/level/Level.h"

#include "data/HitTags.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemTemplate.h"
#include "platform/core/Paths.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/dungeon/LevelCollision.h"

#include <cmath>

namespace
{
// Slack for float rounding in computed points, heights and lengths.
constexpr float kNear = 1e-4f;

// Nine by five cells of 8 units: the map covers x from 0 to 72 and z from 0 to -40, with floor
// from x = 8 to 64 and z = -8 to -32.
const std::vector<std::string> kHall = {"#########", "#.......#", "#.......#", "#.......#", "#########"};

void ExpectVec(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kNear);
    EXPECT_NEAR(actual.y, expected.y, kNear);
    EXPECT_NEAR(actual.z, expected.z, kNear);
}

TEST_F(LevelTest, ASegmentMeetsTheNearestOfCreaturesAndWalls)
{
    auto level = Dungeon(kHall);
    // The wall at x = 40 stands between the creatures at x = 30 and x = 50, and its tag of 3 is
    // what the material checks look for. The segment runs along x at z = -20 and so meets all
    // three.
    level->geometry.collision->AddMesh(WallAt(40.0f), MatrixIdentity(), 3);
    level->geometry.collision->BuildTree();
    ScriptedCharacter* near = AddScripted(*level);
    MakeSolid(*near, {30, 0, -20});
    ScriptedCharacter* far = AddScripted(*level);
    MakeSolid(*far, {50, 0, -20});

    Vec3 point, normal, colour;
    int32_t material = 0;
    Character* who = nullptr;
    const Vec3 from{10, 2, -20};
    ASSERT_TRUE(level->Raycast(from, {60, 2, -20}, point, normal, material, colour, who, true));
    ExpectVec(point, {29, 2, -20});
    EXPECT_EQ(who, near);
    EXPECT_EQ(material, 3) << "the wall's tag comes with the creature's point";

    // This box spans the whole hall, so the candidates gathered from it cover the segment and
    // sphere tests that follow.
    level->GatherCollisionCandidates({0, -100, -40}, {72, 100, 0});
    // The segment now passes through the first creature and ends at the wall, 10 units before the
    // second one.
    near->placement.collidable = false;
    ASSERT_TRUE(level->SegmentTest(from, {60, 2, -20}, point, normal, material, colour, who, true));
    ExpectVec(point, {40, 2, -20});
    EXPECT_EQ(who, nullptr) << "the creature behind the wall is not the hit";
    EXPECT_EQ(material, 3);
    ExpectVec(normal, {-1, 0, 0});
    EXPECT_FALSE(level->IsLineClear(from, {60, 2, -20}));
    // The line ends at x = 35, short of the wall. The creature at x = 30 is still not collidable
    // here, so this does not show how a solid one would count.
    EXPECT_TRUE(level->IsLineClear(from, {35, 2, -20}));

    // Without objects the creature in front is passed through.
    near->placement.collidable = true;
    ASSERT_TRUE(level->SegmentTest(from, {60, 2, -20}, point, normal, material, colour, who, false));
    ExpectVec(point, {40, 2, -20});

    // A sphere stops one radius before the creature's box.
    Vec3 centre;
    ASSERT_TRUE(
        level->SweptSphereTest(from, {60, 2, -20}, 1.0f, centre, point, normal, material, colour, who, true));
    EXPECT_EQ(who, near);
    EXPECT_EQ(material, 3);
    ExpectVec(point, {29, 2, -20});
    ExpectVec(centre, {28, 2, -20});
    // The objects-only test leaves the wall out, so the material is the character tag and not the
    // wall's 3 as in the combined test above.
    ASSERT_TRUE(
        level->IntersectObjectsSweptSphere(from, {60, 2, -20}, 1.0f, centre, point, normal, material, who));
    EXPECT_EQ(material, HitTags::kCharacter);

    Character* only = nullptr;
    EXPECT_TRUE(level->IntersectCharactersSegment(from, {60, 2, -20}, point, normal, material, only));
    EXPECT_EQ(only, near);
}

TEST_F(LevelTest, FloorHeightsAndTheirNormal)
{
    auto level = Dungeon(kHall);
    // Grid point (2, 1) raised by 2: the north-west corner of cell (2, 1).
    level->geometry.maze->heightOffsets[static_cast<size_t>(1 * 9 + 2)] = 2.0f;
    // Weights for the raised corner, with u and v running east and south from it over 8 units: at
    // (20, -12) both are 0.5, giving 2 x 0.5 x 0.5 = 0.5. At x = 16.4, u is 0.4 / 8 = 0.05 and is
    // treated as 0, so the height is 2 x 0.5 = 1 and not 0.95.
    const struct
    {
        const char* name;
        Vec3 point;
        float height;
    } cases[] = {
        {"on the raised point", {16, 0, -8}, 2.0f},
        {"u = 0.05 is the left edge line", {16.4f, 0, -12}, 1.0f},
        {"halfway", {20, 0, -12}, 0.5f},
        {"outside the maze", {-30, 0, 30}, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(level->FloorHeightAtPoint(c.point), c.height, kNear);
    }
    level->geometry.maze->xOffsets[static_cast<size_t>(1 * 9 + 2)] = 0.5f;
    // Halfway between the shifted grid point at x = 16 and its unshifted neighbour at x = 24,
    // hence half of 0.5. The z offsets were not touched.
    EXPECT_NEAR(level->SampleOffsetX({20, 0, -8}), 0.25f, kNear);
    EXPECT_EQ(level->SampleOffsetZ({20, 0, -8}), 0.0f);

    // The ground rises toward +x west of the point and toward +z south of it: the normal leans away from
    // both rises.
    const Vec3 west = level->FloorNormalAt({8, 0, -8});
    EXPECT_LT(west.x, 0.0f);
    EXPECT_NEAR(Vec3Length(west), 1.0f, kNear);
    const Vec3 south = level->FloorNormalAt({16, 0, -16});
    EXPECT_LT(south.z, 0.0f);
    EXPECT_GT(south.y, 0.0f);

    auto town = Town(10.0f);
    // The town has no maze heights to blend. Height 0 is also the answer where there is no ground,
    // so a caller cannot tell the two cases apart by the value.
    EXPECT_EQ(town->FloorHeightAt(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(town->FloorHeightAt(30.0f, 30.0f), 0.0f) << "no ground below";
}

TEST_F(LevelTest, TheViewConeSearch)
{
    auto level = Dungeon(kHall);
    const Matrix viewer = MatrixTranslation(30, 0, -20); // looking along +z
    ScriptedCharacter* behind = AddScripted(*level, {30, 0, -30});
    behind->party.alignment = Alignment::Evil;
    // The creature is 10 units straight behind. The angle counts to each side of the view
    // direction, so 180 takes in the full circle and 90 only the front half. A near distance of 12
    // overrides the angle, and a range of 5 falls short.
    EXPECT_EQ(level->FindVisibleCharacter(viewer, Alignment::Evil, 0.0f, 180.0f, 20.0f), behind);
    EXPECT_EQ(level->FindVisibleCharacter(viewer, Alignment::Evil, 0.0f, 90.0f, 20.0f), nullptr);
    EXPECT_EQ(level->FindVisibleCharacter(viewer, Alignment::Evil, 12.0f, 90.0f, 20.0f), behind)
        << "near enough";
    EXPECT_EQ(level->FindVisibleCharacter(viewer, Alignment::Evil, 0.0f, 180.0f, 5.0f), nullptr);
    EXPECT_EQ(level->FindVisibleCharacter(viewer, Alignment::Good, 0.0f, 180.0f, 20.0f), nullptr);

    // Each entry changes a creature standing in plain view, 5 units ahead, so that the search must
    // pass it over and settle on the one behind the viewer.
    const struct
    {
        const char* name;
        std::function<void(Character&)> hide;
    } hidden[] = {
        {"out of the hero's reach", [](Character& c) { c.ai.active = false; }},
        {"dying", [](Character& c) { c.ai.aiState = AiStates::kDying; }},
        {"a mimic lying in wait",
         [](Character& c)
         {
             c.identity.isMimic = true;
             c.party.isStash = true;
         }},
        {"a fleeing pet",
         [&](Character& c)
         {
             c.party.isPet = true;
             c.party.master = behind;
             c.stats.life = 1.0f;
         }},
    };
    for (const auto& h : hidden)
    {
        SCOPED_TRACE(h.name);
        ScriptedCharacter* c = AddScripted(*level, {30, 0, -15});
        c->party.alignment = Alignment::Evil;
        h.hide(*c);
        EXPECT_EQ(level->FindVisibleCharacter(viewer, Alignment::Evil, 0.0f, 180.0f, 20.0f), behind);
        // Removed so that the next case again starts with only the creature behind.
        level->DeleteCharacter(c);
    }

    // A wall across the hall between them, facing the viewer.
    CollisionMesh wall;
    for (const Vec3& p : {Vec3{0, 0, -25}, Vec3{72, 0, -25}, Vec3{72, 20, -25}, Vec3{0, 20, -25}})
        wall.SetVertex(p, -1);
    // The two triangles split the rectangle along the diagonal from vertex 0 to vertex 2. It
    // stands at z = -25, between the viewer at -20 and the creature at -30.
    wall.AddTriangle(0, 2, 1, 3, -1);
    wall.AddTriangle(0, 3, 2, 3, -1);
    level->geometry.collision->AddMesh(wall, MatrixIdentity(), 3);
    level->geometry.collision->BuildTree();
    EXPECT_EQ(level->FindVisibleCharacter(viewer, Alignment::Evil, 0.0f, 180.0f, 20.0f), nullptr)
        << "walled off";
}

TEST_F(LevelTest, BreakablesInFront)
{
    auto level = Dungeon(kHall);
    const ItemTemplate crate("", "", "Crate", static_cast<int32_t>(ItemType::Container), 1, false, false,
                             true, false, false, 0.0f);
    Item* chest = level->CreateItem(crate, {30, 0, -14});
    // The crate is 6 units ahead, so a range of 8 reaches it and a range of 5 does not.
    const Matrix viewer = MatrixTranslation(30, 0, -20);
    EXPECT_EQ(level->FindBreakableInView(viewer, 30.0f, 8.0f), chest);
    // The rotation comes first in the product, so the viewer turns around on the spot; the other
    // order would swing its position about the origin.
    EXPECT_EQ(level->FindBreakableInView(MatrixRotationY(math::kPi) * viewer, 30.0f, 8.0f), nullptr);
    EXPECT_EQ(level->FindBreakableInView(viewer, 30.0f, 5.0f), nullptr);
    chest->unopened = false;
    EXPECT_EQ(level->FindBreakableInView(viewer, 30.0f, 8.0f), nullptr);
}

TEST_F(LevelTest, APetBehindAMonsterLosesThePick)
{
    auto level = Dungeon(kHall);
    Character hero(world.services);
    ScriptedCharacter* monster = AddScripted(*level, {30, 1.5f, -24});
    ScriptedCharacter* pet = AddScripted(*level, {30, 1.5f, -19});
    monster->party.alignment = Alignment::Evil;
    pet->party.master = &hero;
    // The camera looks from +z down at the monster, so the pet at z = -19 is the nearer of the two
    // and would win a pick by distance alone.
    const Matrix view = MatrixLookAtLH({30, 20, 10}, {30, 0, -24}, {0, 1, 0});
    const Matrix projection = MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 1.0f, 500.0f);
    const Matrix vp = view * projection;
    // This is the very point the camera aims at, so it lands in the middle of the screen and x and
    // y come out near 0.
    const Vec3 p = Vec3TransformCoord({30, 0, -24}, vp);
    const float x = p.x / p.z, y = p.y / p.z;
    EXPECT_EQ(level->CharacterUnderCursor(view, projection, x, y, &hero), monster);
    monster->ai.aiState = AiStates::kDead;
    EXPECT_EQ(level->CharacterUnderCursor(view, projection, x, y, &hero), pet);
    // The pet now asks for itself and is left out; with the monster dead, nobody remains to pick.
    EXPECT_EQ(level->CharacterUnderCursor(view, projection, x, y, pet), nullptr);
    EXPECT_EQ(level->CharacterUnderCursor(view, projection, 40.0f, 40.0f, &hero), nullptr);

    level->CollectCharactersOnScreen(view, projection);
    ASSERT_NE(level->contents.charactersInView.Head(), nullptr);
    EXPECT_EQ(level->contents.charactersInView.Head()->element, pet);
    EXPECT_EQ(level->contents.charactersInView.Head()->next, nullptr) << "the dead are not collected";
}

TEST_F(LevelTest, ItemsUnderTheCursor)
{
    auto level = Dungeon(kHall);
    const ItemTemplate crate("", "", "Crate", static_cast<int32_t>(ItemType::Container), 1, false, false,
                             true, false, false, 0.0f);
    Item* chest = level->CreateItem(crate, {30, 0, -24});
    // The pick needs a box around the item; this one is 2 units on each side and stands on the
    // item's position.
    chest->box = std::make_unique<BoundingBox>();
    chest->box->Set({-1, 0, -1}, {1, 2, 1});
    const Matrix view = MatrixLookAtLH({30, 20, 10}, {30, 0, -24}, {0, 1, 0});
    const Matrix projection = MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 1.0f, 500.0f);
    const Vec3 p = Vec3TransformCoord(chest->position, view * projection);
    EXPECT_EQ(level->ItemUnderCursor(view, projection, p.x / p.z, p.y / p.z), chest);
    level->CollectItemsOnScreen(view, projection);
    EXPECT_FALSE(level->contents.itemsInView.IsEmpty());
    chest->unopened = false;
    EXPECT_EQ(level->ItemUnderCursor(view, projection, p.x / p.z, p.y / p.z), nullptr);
    // Collecting again replaces the earlier list, so the opened crate drops out of it.
    level->CollectItemsOnScreen(view, projection);
    EXPECT_TRUE(level->contents.itemsInView.IsEmpty());
}

// The seam the game data reaches the level through.
TEST_F(LevelTest, ASampleItemDroppedIntoALevelLandsOnItsFloorAndMarksItsFootprint)
{
    // The content must be written to the test's folder before the database is constructed from it.
    content::ContentTree tree(world.folder.Path());
    content::BuildTemplateContent(tree);
    ASSERT_TRUE(tree.Ok());
    const ItemDatabase items("ITEMS\\items.dat");
    const ItemTemplate* barrel = items.FindByName("Barrel");
    ASSERT_NE(barrel, nullptr);

    auto level = Dungeon(kHall);
    std::fill(level->geometry.maze->heightOffsets.begin(), level->geometry.maze->heightOffsets.end(), 1.5f);
    // The collision mesh has to be built anew from the raised heights, or it would still describe
    // the floor as it was.
    level->geometry.collision->Build(*level->geometry.maze, level->geometry.tileWidth,
                                     level->geometry.tileHeight);
    test_level::Rebuild(*level);
    LevelServices& seam = *level;
    Item* dropped = seam.AddItem(Item::CreateFromTemplate(world.services, *barrel), {36, 30, -20});
    ASSERT_TRUE(level->ContainsItem(dropped));
    // Dropped from a height of 30, the item ends a quarter unit above the floor, at 1.5 + 0.25 =
    // 1.75.
    EXPECT_NEAR(dropped->position.y, level->FloorHeightAt(36, -20) + 0.25f, kNear);
    EXPECT_NEAR(level->FloorHeightAt(36, -20), 1.5f, kNear);
    // An item takes up its tile as an occupant but is no wall, so the tile is no longer free yet
    // stays open.
    EXPECT_FALSE(level->IsTileFree(dropped->position));
    EXPECT_TRUE(level->IsTileOpen(dropped->position));
}

TEST_F(LevelTest, SteeringTurnsTowardTheDirectionNeverPastIt)
{
    struct Case
    {
        const char* name;
        Vec3 direction;
        float factor, dt, heading;
    };
    // The turn is the angle to the direction x factor x dt, with the rate held to 520 degrees a
    // second: 90 x 1 x 0.5 = 45, and -45 x 2 x 0.25 = -22.5. At factor 100 the limit applies,
    // giving 520 x 0.1 = 52. A step of 90 x 10 x 1 would overshoot, so it ends at 90.
    const Case cases[] = {
        {"a quarter turn at factor 1", {1, 0, 0}, 1.0f, 0.5f, 45.0f},
        {"never past the direction", {1, 0, 0}, 10.0f, 1.0f, 90.0f},
        {"the rate stops at 520", {-1, 0, -0.0001f}, 100.0f, 0.1f, -52.0f},
        {"to the left", {-1, 0, 1}, 2.0f, 0.25f, -22.5f},
        {"no time, no turn", {1, 0, 0}, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The matrix starts at a different place on purpose: SteerToward must also write the
        // position passed to it. Row 2 holds the forward axis, which begins along +z at heading 0,
        // and row 3 the position.
        Matrix world = MatrixTranslation(9, 9, 9);
        SteerToward(world, {1, 2, 3}, c.factor, c.direction, c.dt);
        EXPECT_NEAR(Heading({world.m[2][0], 0, world.m[2][2]}), c.heading, 0.01f);
        ExpectVec({world.m[3][0], world.m[3][1], world.m[3][2]}, {1, 2, 3});
    }
}
} // namespace
