// Generation and set-up of a level: the town from a scene of markers and its collision file, a dungeon
// depth from a style file, the props of a maze's placements, the arrival from below and the removal of the
// portals.
#include "app/ProgressScreen.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "engine/mesh/CollisionMesh.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "tests/support/MazeStyles.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/content/Modules.h"
#include "tools/formats/CollisionFile.h"
#include "tools/formats/FileOutput.h"
#include "tools/formats/SceneFile.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/dungeon/DungeonProp.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/VisitedLevel.h"
#include "world/style/LevelStyle.h"
#include "world/style/PropTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace
{
class RecordedProgress final : public ProgressScreen
{
  public:
    void Render(GraphicsDevice*, bool ownFrame) override
    {
        EXPECT_TRUE(ownFrame);
        steps.push_back(progress);
    }
    std::vector<float> steps;
};

formats::MarkerRecord Marker(const std::string& name, const formats::Vec3f& at, const char* data = nullptr)
{
    formats::MarkerRecord marker;
    marker.name = name;
    marker.position = at;
    if (data)
        marker.data = data;
    return marker;
}

int CountItems(const Level& level, const std::string& name)
{
    int count = 0;
    for (auto* node = level.contents.items.Head(); node; node = node->next)
        count += node->element->fullName == name ? 1 : 0;
    return count;
}

class LevelGenerationTest : public LevelTest
{
  protected:
    // The town's scene holds only the markers; its collision file is a flat square of half side 40.
    void WriteTown(const std::vector<formats::MarkerRecord>& markers, bool withCollision = true)
    {
        formats::SceneFile scene;
        scene.records.markers = markers;
        formats::SaveBytes(world.folder.Path() + "TOWN/town.scn", formats::WriteScene(scene));
        if (!withCollision)
            return;
        formats::CollisionFile file;
        file.surfaceNames = {"GROUND"};
        formats::CollisionFile::Block block;
        block.points = {{-40, 0, -40}, {-40, 0, 40}, {40, 0, 40}, {40, 0, -40}};
        block.vertexPoints = {0, 1, 2, 3};
        block.groups.push_back({0, {{0, 1, 2}, {0, 2, 3}}, {}});
        file.blocks.push_back(block);
        formats::SaveBytes(world.folder.Path() + "TOWN/town.col", formats::WriteCollision(file));
    }

    std::unique_ptr<Level> Generate(int32_t depth, const std::string& stylePath = "",
                                    RecordedProgress* progress = nullptr)
    {
        auto level = std::make_unique<Level>(world.services, 1, stylePath);
        level->Generate(progress, 7, depth);
        return level;
    }

    std::string WriteStyle(const formats::LevelStyleFile& style, const std::string& name = "style.dat")
    {
        const std::string path = world.folder.Path() + "TEMPLATES/" + name;
        formats::SaveText(path, formats::WriteLevelStyle(style).Str());
        return path;
    }
};

TEST_F(LevelGenerationTest, TheTownTakesItsMarkersByTheirFirstWordsAndReportsItsSevenSteps)
{
    BoxModel();
    WriteTown({
        Marker("START", {3, 0, -4}),
        Marker("STARTAGAIN", {5, 0, -6}),
        Marker("DUNGEONENTRANCE", {0, 0, 30}),
        Marker("FISHINGHOLE", {-20, 0, 0}),
        Marker("PROPxyz", {10, 0, 10}, "path=TESTS/box.mdl\ncollideable=1"),
        Marker("PROPTWO", {-10, 0, 10}, "PATH\tTESTS/box.mdl\nCOLLIDEABLE\t2"),
        Marker("PROPESCAPE", {-10, 0, -10}, "PATH=../outside.mdl"),
        Marker("SOUNDSILENT", {0, 0, 0}, "RADIUS=20"),
        Marker("NOTHING", {0, 0, 0}, "PATH=TESTS/box.mdl"),
    });
    RecordedProgress progress;
    std::unique_ptr<Level> level = Generate(0, "", &progress);

    EXPECT_EQ(progress.steps, (std::vector<float>{25, 30, 32, 35, 37, 40, 45}));
    // The SOUND marker without a PATH loops nothing.
    EXPECT_EQ(world.LoadedSamples(), std::vector<std::string>{});
    ASSERT_NE(level->town.townCollision, nullptr);
    EXPECT_EQ(level->grids.cellSize, 1.2f);
    EXPECT_EQ(level->grids.mapCellSize, 16.0f);
    EXPECT_EQ(level->grids.gridWidth, 66u);
    EXPECT_EQ(level->grids.exploredMap->width, 0);
    EXPECT_EQ(level->grids.exploredMap->height, 0);
    // The later START marker wins.
    EXPECT_EQ(level->town.startPosition, (Vec3{5, 0, -6}));
    EXPECT_EQ(CountItems(*level, "Descend Into Dungeon"), 1);
    EXPECT_EQ(CountItems(*level, "Go Fishing!"), 1);
    ASSERT_EQ(test_level::Instances(*level).size(), 1u);
    EXPECT_EQ(test_level::Instances(*level)[0]->motionKind, static_cast<int32_t>(SfxMotion::StationaryOwner));
    EXPECT_EQ(test_level::Instances(*level)[0]->remainingTime, -1.0f);
    EXPECT_EQ(test_level::Instances(*level)[0]->position, (Vec3{-20, 0, 0}));

    // The box collides only with COLLIDEABLE 1; a climbing path loads no model.
    ASSERT_EQ(level->geometry.props.size(), 3u);
    EXPECT_TRUE(level->geometry.props[0]->inCollisionWorld);
    EXPECT_FALSE(level->geometry.props[1]->inCollisionWorld);
    EXPECT_FALSE(level->geometry.props[1]->collideable);
    EXPECT_FALSE(level->IsTileOpen({10.3f, 0, 10.3f}));
    EXPECT_TRUE(level->IsTileOpen({-10.3f, 0, 10.3f}));
    // A second pass of the lights adds no prop twice.
    const size_t triangles = level->geometry.collision->mesh->GetTriangleCount();
    level->BuildLights();
    EXPECT_EQ(level->geometry.collision->mesh->GetTriangleCount(), triangles);

    // The search near the entrance draws from a square of half side 10 around it, so a free spot is within
    // 10 along each axis (its corners lie farther than 10 away).
    GameSrand(7);
    for (int draw = 0; draw < 20; ++draw)
    {
        const Vec3 arrival = level->ArrivalPosition();
        EXPECT_TRUE(level->IsTileFree(arrival));
        EXPECT_LE(std::fabs(arrival.x - 0.0f), 10.0f);
        EXPECT_LE(std::fabs(arrival.z - 30.0f), 10.0f);
    }
}

namespace
{
std::vector<std::string>& HeardLines()
{
    static std::vector<std::string> lines;
    return lines;
}
void HearLine(std::string_view line)
{
    HeardLines().emplace_back(line);
}
} // namespace

// Settings end at the first "#", so a heading written above them leaves a prop without its model; the log
// says so, once for each such marker, and a prop that names one is not mentioned.
TEST_F(LevelGenerationTest, APropMarkerThatNamesNoModelIsLogged)
{
    BoxModel();
    WriteTown({
        Marker("PROPNAMED", {10, 0, 10}, "PATH=TESTS/box.mdl # a box"),
        Marker("PROPHEADED", {-10, 0, 10}, "# a box\nPATH=TESTS/box.mdl"),
        Marker("PROPBARE", {-10, 0, -10}, "SHADOW=1"),
    });
    HeardLines().clear();
    SetLogHook(&HearLine);
    std::unique_ptr<Level> level = Generate(0, "", nullptr);
    SetLogHook(nullptr);
    std::vector<std::string> told;
    for (const std::string& line : HeardLines())
        if (line.find("names no model") != std::string::npos)
            told.push_back(line.substr(0, line.find(" names")));
    EXPECT_EQ(told, (std::vector<std::string>{"TOWN/town.scn: the prop marker PROPHEADED",
                                              "TOWN/town.scn: the prop marker PROPBARE"}));
    EXPECT_EQ(level->geometry.props.size(), 3u);
}

TEST_F(LevelGenerationTest, ATownWithoutAnEntranceArrivesAtTheCentreAndOneWithoutCollisionIsAnEmptyBox)
{
    WriteTown({Marker("START", {1, 0, 1})});
    std::unique_ptr<Level> level = Generate(0);
    EXPECT_EQ(level->ArrivalPosition(), (Vec3{0, 0, 0}));
    level.reset();

    world.cache.ClearAll();
    world.folder.Write("TOWN/town.col", "broken");
    level = Generate(0);
    ASSERT_NE(level->town.townCollision, nullptr);
    EXPECT_EQ(level->grids.gridWidth, 0u);
    EXPECT_EQ(level->grids.gridHeight, 0u);
    EXPECT_EQ(level->ArrivalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(level->FindRandomFreePosition().y, 0.0f);
    EXPECT_EQ(level->town.startPosition, (Vec3{1, 0, 1}));
}

TEST_F(LevelGenerationTest, ADungeonReportsItsNineStepsAndBuildsEveryPartFromItsStyle)
{
    const std::string style = WriteStyle(maze_styles::MinimalStyle());
    RecordedProgress progress;
    std::unique_ptr<Level> level = Generate(2, style, &progress);
    EXPECT_EQ(progress.steps, (std::vector<float>{25, 30, 35, 37, 40, 42, 44, 46, 48}));
    ASSERT_NE(level->geometry.maze, nullptr);
    ASSERT_NE(level->geometry.dungeonMesh, nullptr);
    EXPECT_EQ(level->depth, 2);
    EXPECT_EQ(level->travel.targetDepth, 2);
    EXPECT_EQ(level->geometry.dungeonMesh->PatchColumns(), level->geometry.maze->width / 4);
    EXPECT_EQ(level->grids.gridHeight,
              static_cast<uint32_t>(level->geometry.maze->height) * level->grids.cellsPerTile);
    EXPECT_EQ(level->grids.exploredMap->height, level->geometry.maze->height * 4);
    EXPECT_EQ(level->geometry.props.size(), level->geometry.maze->props.size());
}

// Numbers a style file may hold that no level of its size can: each would stop the game in the level's
// generation or its walks (a count that scores the whole grid once per room or pit, a floor moved to no
// number or far off, corners pulled across the level, grids too large to hold). The file is refused whole:
// the level plays with a style read from nothing, says so, and its walks come to an answer.
TEST_F(LevelGenerationTest, AStyleWithNumbersNoLevelCanHoldIsRefused)
{
    const char* const kMost = "2147483647";
    struct Case
    {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"MAXIMUMPITS", kMost},       {"MINIMUMROOMS", kMost},       {"MAXIMUMROOMS", kMost},
        {"HEIGHT_DISTORTION", "nan"}, {"HEIGHT_DISTORTION", "1e30"}, {"XY_DISTORTION", kMost},
        {"TILEWIDTH", "1e6"},         {"TILEHEIGHT", "inf"},         {"WATER_DEPTH", "-1e30"},
        {"MINIMUMTWISTINESS", "-5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        formats::LevelStyleFile file = maze_styles::MinimalStyle();
        bool replaced = false;
        for (formats::StyleLines::Line& line : file.keys.lines)
            if (line.key == c.key)
            {
                line.values = {c.value};
                replaced = true;
            }
        if (!replaced)
            file.keys.Set(c.key, c.value);
        const std::string path = WriteStyle(file);
        HeardLines().clear();
        SetLogHook(&HearLine);
        std::unique_ptr<Level> level = Generate(1, path);
        SetLogHook(nullptr);
        ASSERT_NE(level->geometry.style, nullptr);
        EXPECT_EQ(level->geometry.style->WallSetCount(), 0);
        EXPECT_TRUE(level->geometry.style->ValueProblems().empty());
        ASSERT_FALSE(HeardLines().empty());
        EXPECT_NE(HeardLines().front().find("the style is refused"), std::string::npos)
            << HeardLines().front();
        ASSERT_NE(level->geometry.maze, nullptr);
        const Vec3 entry = level->EntryPosition();
        EXPECT_TRUE(std::isfinite(entry.x) && std::isfinite(entry.y) && std::isfinite(entry.z));
    }
    // A good style is kept.
    std::unique_ptr<Level> kept = Generate(1, WriteStyle(maze_styles::MinimalStyle()));
    EXPECT_EQ(kept->geometry.style->WallSetCount(), 2);
}

// The straight-walk check walks no further than twice the level across: a segment from a floor far off in
// height (a style's distortion gone wrong) is no free way, and is answered at once.
TEST_F(LevelGenerationTest, AStraightWalkLongerThanTheLevelIsNeverFree)
{
    std::unique_ptr<Level> level = Generate(1, WriteStyle(maze_styles::MinimalStyle()));
    const Vec3 entry = level->EntryPosition();
    ASSERT_TRUE(level->IsTileFree(entry));
    EXPECT_FALSE(level->IsStraightPathFree(entry, entry + Vec3{0.0f, 1e30f, 0.0f}));
    EXPECT_FALSE(
        level->IsStraightPathFree(entry, entry + Vec3{0.0f, std::numeric_limits<float>::infinity(), 0.0f}));
    EXPECT_TRUE(level->IsStraightPathFree(entry, entry + Vec3{0.0f, 1.0f, 0.0f}));
}

TEST_F(LevelGenerationTest, AStyleWithoutPropsHasNeitherPropsNorFishingHoles)
{
    formats::LevelStyleFile file = maze_styles::MinimalStyle();
    file.props.clear();
    std::unique_ptr<Level> level = Dungeon({"######", "#.o..#", "#....#", "######"});
    level->geometry.style = std::make_unique<LevelStyle>(nullptr, nullptr, WriteStyle(file));
    level->geometry.maze->fishingSpots.assign(level->geometry.maze->fishingSpots.size(), 1);
    level->ApplyMarkers();
    EXPECT_TRUE(level->geometry.props.empty());
    EXPECT_EQ(CountItems(*level, "Go Fishing!"), 0);

    // With a prop entry the pit gets its hole, the floor cells beside it none.
    level->geometry.style =
        std::make_unique<LevelStyle>(nullptr, nullptr, WriteStyle(maze_styles::MinimalStyle()));
    level->ApplyMarkers();
    ASSERT_EQ(CountItems(*level, "Go Fishing!"), 1);
    EXPECT_EQ(level->contents.items.Head()->element->position, level->CellCentre(2, 1));
    EXPECT_EQ(test_level::Instances(*level).size(), 1u);
}

TEST_F(LevelGenerationTest, APlacementRayMovesThePropOneLengthShortOfTheWallOrOneLengthWithoutIt)
{
    std::unique_ptr<Level> level = Dungeon(
        {"##########", "##########", "##......##", "##......##", "##......##", "##########", "##########"});
    PropTemplate source("", "", "", false, false, false, 1, 1, {}, {}, 0.0f, 0.0f);
    source.rayHeight = 5.0f;
    source.placementRay = {2.0f, 0.0f, 0.0f};
    const PropPlacement placement(&source, 3, 3, {});
    const Vec3 centre = level->CellCentre(3, 3);
    // Nothing within three lengths east of the cell centre.
    level->AddPlacedProp(placement, centre);
    ASSERT_EQ(level->geometry.props.size(), 1u);
    EXPECT_EQ(level->geometry.props[0]->position, (centre + Vec3{2.0f, 0.0f, 0.0f}));

    // Toward a wall at x = 12 (a drawn maze has no wall pieces, so the test puts one up); the stairs object
    // stands where the prop does.
    CollisionMesh& mesh = *level->geometry.collision->mesh;
    const auto first = static_cast<uint32_t>(mesh.GetVertexCount());
    for (const Vec3& corner : {Vec3{12, 0, 0}, Vec3{12, 0, -56}, Vec3{12, 20, -56}, Vec3{12, 20, 0}})
        mesh.SetVertex(corner, -1);
    const uint32_t corners[4][3] = {{0, 1, 2}, {0, 2, 3}, {2, 1, 0}, {3, 2, 0}};
    for (const auto& t : corners)
        mesh.AddTriangle(first + t[0], first + t[1], first + t[2], LevelCollision::kGroundSurface, -1);
    test_level::Rebuild(*level);
    source.placementRay = {-4.0f, 0.0f, 0.0f};
    source.stairsDown = true;
    const Vec3 west = level->CellCentre(2, 3);
    Vec3 hit, normal, colour;
    int32_t material = 0;
    Character* character = nullptr;
    ASSERT_TRUE(level->Raycast({west.x, 5.0f, west.z}, {west.x - 12.0f, 5.0f, west.z}, hit, normal, material,
                               colour, character, false));
    level->AddPlacedProp(placement, west);
    ASSERT_EQ(level->geometry.props.size(), 2u);
    EXPECT_EQ(level->geometry.props[1]->position, (Vec3{hit.x + 4.0f, west.y, west.z}));
    EXPECT_EQ(CountItems(*level, "Descend Stairs"), 1);
    EXPECT_EQ(level->contents.items.Head()->element->position, level->geometry.props[1]->position);
    EXPECT_EQ(CountItems(*level, "Ascend Stairs"), 0);
}

TEST_F(LevelGenerationTest, TheLevelOpensAPropForALivingCharacterNearItAndUpdatesItEveryFrame)
{
    content::ContentTree tree(world.folder.Path());
    content::BuildPropContent(tree);
    ASSERT_TRUE(tree.Ok());
    std::unique_ptr<Level> level = Dungeon({"######", "#....#", "#....#", "######"});
    const PropTemplate chest("", "PROPS/CHEST/chest.ams", "", false, false, false, 1, 1, {}, {}, 0.0f, 0.0f);
    const PropPlacement placement(&chest, 2, 1, {});
    const Vec3 at = level->CellCentre(2, 1);
    level->AddPlacedProp(placement, at);
    ASSERT_EQ(level->geometry.props.size(), 1u);
    ASSERT_TRUE(level->geometry.props[0]->hasOpen);

    // An inactive character is not counted.
    ScriptedCharacter* visitor = AddScripted(*level, at + Vec3{3.0f, 0.0f, 0.0f});
    visitor->ai.active = false;
    level->UpdateCharacters(at, 0.02f);
    level->Update(0.02f);
    EXPECT_FALSE(level->geometry.props[0]->open);
    visitor->ai.active = true;
    level->UpdateCharacters(at, 0.02f);
    level->Update(0.02f);
    EXPECT_TRUE(level->geometry.props[0]->open);
}

TEST_F(LevelGenerationTest, ArrivalPassesOverStairsWithoutAPassableNeighbour)
{
    std::unique_ptr<Level> level = Dungeon(
        {"########", "#>######", "########", "###...##", "###.>.##", "###...##", "########", "########"});
    EXPECT_EQ(level->ArrivalPosition(), level->CellCentre(3, 4));

    level = Dungeon(
        {"########", "#>######", "########", "###...##", "###...##", "###...##", "########", "########"});
    const Vec3 arrival = level->ArrivalPosition();
    EXPECT_TRUE(level->IsTileFree(arrival));
    EXPECT_EQ(level->CellKindAt(arrival), MazeCellKind::Room);
}

TEST_F(LevelGenerationTest, RemovingThePortalTakesItsObjectsAndEffectsAndLeavesTheRest)
{
    std::unique_ptr<Level> level = Dungeon({"######", "#....#", "#....#", "######"});
    const Vec3 at = level->CellCentre(2, 1);
    for (const ItemType type : {ItemType::TownPortal, ItemType::StairsDown, ItemType::DungeonPortal})
    {
        std::unique_ptr<Item> item = Item::CreatePortal(world.services, "object", at, {-1, 0, -1}, {1, 2, 1},
                                                        static_cast<int32_t>(type));
        item->SetInWorld(true);
        level->contents.itemsInView.AddToFront(level->contents.items.AddToFront(item.release()));
    }
    level->RemovePortal();
    EXPECT_EQ(CountItems(*level, "object"), 1);
    EXPECT_EQ(level->contents.items.Head()->element->type, static_cast<int32_t>(ItemType::StairsDown));
    EXPECT_EQ(level->contents.itemsInView.Head()->element, level->contents.items.Head()->element);
    EXPECT_EQ(level->contents.itemsInView.Head()->next, nullptr);

    // The effects go even without a portal object.
    const SpellSfx portal(static_cast<int32_t>(SfxMotion::StationaryPortal), "", -1.0f, true, 0, 0, false,
                          false);
    const SpellSfx other(static_cast<int32_t>(SfxMotion::StationaryOwner), "", -1.0f, true, 0, 0, false,
                         false);
    level->AddSpellInstance(portal, nullptr, nullptr, at, at, 0.0f);
    level->AddSpellInstance(other, nullptr, nullptr, at, at, 0.0f);
    level->RemovePortal();
    ASSERT_EQ(test_level::Instances(*level).size(), 1u);
    EXPECT_EQ(test_level::Instances(*level)[0]->motionKind, static_cast<int32_t>(SfxMotion::StationaryOwner));
    EXPECT_EQ(CountItems(*level, "object"), 1);
}
} // namespace
