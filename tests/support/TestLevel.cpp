/*
 * Builds playable levels without running full generation. A dungeon gets its maze either from
 * drawn text or from the maze generator, and both ways meet in FinishDungeon, which derives the
 * collision world, grids and prop tree from that maze. A town instead writes a flat collision file
 * and loads it back through the cache. Every path ends in Rebuild, which must come after the last
 * mesh is added and the grids are allocated.
 */
#include "tests/support/TestLevel.h"

#include "app/RefManager.h"
#include "engine/scene/CollisionModel.h"
#include "tools/formats/CollisionFile.h"
#include "tools/formats/FileOutput.h"
#include "tools/formats/LevelStyleFile.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/VisitedLevel.h"

#include <cmath>

namespace test_level
{
namespace
{
struct CellSpec
{
    int16_t level;
    MazeCellKind kind;
    bool prop;
};

// Any character without a case of its own, '#' included, becomes solid rock at level 1, so a
// typing slip in a drawing yields rock and no error.
CellSpec Cell(char c)
{
    switch (c)
    {
    case 'w':
        return {1, MazeCellKind::RoomWall, false};
    case '2':
        return {2, MazeCellKind::Solid, false};
    case '.':
        return {0, MazeCellKind::Room, false};
    case '*':
        return {0, MazeCellKind::Room, true};
    case ',':
        return {0, MazeCellKind::Hall, false};
    case 'o':
        return {-1, MazeCellKind::Pit, false};
    case '-':
        return {0, MazeCellKind::NsDoor, false};
    case '|':
        return {0, MazeCellKind::EwDoor, false};
    case '<':
        return {0, MazeCellKind::StairUp, false};
    case '>':
        return {0, MazeCellKind::StairDown, false};
    default:
        return {1, MazeCellKind::Solid, false};
    }
}
// What generation does after the maze: the collision world, the grids and the explored map, the prop tree.
void FinishDungeon(Level& level)
{
    // The maze must already be in place, since every size below is taken from it.
    const Maze& maze = *level.geometry.maze;
    const float t = level.geometry.tileWidth;
    const auto width = static_cast<uint32_t>(maze.width);
    const auto height = static_cast<uint32_t>(maze.height);
    level.geometry.collision = std::make_unique<LevelCollision>();
    level.geometry.collision->Build(maze, t, level.geometry.tileHeight);
    // The tile grids are sized by the level's own cells per tile, while the explored map has a
    // fixed 4 cells along each side of a tile: a maze of 10 by 6 gives a map of 40 by 24.
    level.AllocateTileGrids(width * level.grids.cellsPerTile, height * level.grids.cellsPerTile);
    level.AllocateExploredMap(width * 4, height * 4);
    // Maze rows run towards negative z, so the height goes into the minimum corner. With 8-unit
    // tiles, a 10 by 6 maze gets a box from x -8 to 96 and z -64 to 8, which leaves a margin
    // around the tiles.
    level.geometry.propTree =
        std::make_unique<Quadtree>(Vec3{-t, 0.0f, -(static_cast<float>(height) + 2.0f) * t},
                                   Vec3{(static_cast<float>(width) + 2.0f) * t, 100.0f, t}, 1.0f);
    Rebuild(level);
}
} // namespace

// The file has to exist before the level is constructed, because the constructor takes its path;
// Dungeon does this by calling it in the constructor's arguments.
std::string WriteDungeonStyle(const std::string& folder, const Options& options)
{
    formats::LevelStyleFile styleFile;
    styleFile.keys.Set("TILEWIDTH", options.tileWidth).Set("TILEHEIGHT", options.tileHeight);
    const std::string stylePath = folder + "TEMPLATES/testlevel.dat";
    formats::SaveText(stylePath, formats::WriteLevelStyle(styleFile).Str());
    return stylePath;
}

void LayDungeon(Level& level, const std::vector<std::string>& rows, int32_t depth)
{
    level.depth = level.travel.targetDepth = depth;
    const auto height = static_cast<int32_t>(rows.size());
    // The first row sets the width for all: longer rows are cut off there, and no rows at all give
    // a width of 0.
    const auto width = static_cast<int32_t>(rows.empty() ? 0 : rows[0].size());
    level.geometry.maze = Maze::Blank(*level.geometry.style, width, height);
    Maze& maze = *level.geometry.maze;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // A row shorter than the first is filled up with rock instead of being read past its
            // end.
            const char c = static_cast<size_t>(x) < rows[static_cast<size_t>(y)].size()
                               ? rows[static_cast<size_t>(y)][static_cast<size_t>(x)]
                               : '#';
            const CellSpec spec = Cell(c);
            maze.SetLevel(x, y, spec.level);
            maze.SetCellKind(x, y, spec.kind);
            // Cells are stored row by row: in a maze 10 wide, x = 3, y = 2 is entry 23.
            maze.propCells[static_cast<size_t>(y * width + x)] = spec.prop ? 1 : 0;
        }

    FinishDungeon(level);
}

std::unique_ptr<Level> Dungeon(const GameServices& services, const std::string& folder,
                               const std::vector<std::string>& rows, const Options& options)
{
    auto level = std::make_unique<Level>(services, options.difficulty, WriteDungeonStyle(folder, options));
    LayDungeon(*level, rows, options.depth);
    return level;
}

std::unique_ptr<Level> Generated(const GameServices& services, const std::string& stylePath, int32_t seed,
                                 int32_t depth, int32_t difficulty)
{
    auto level = std::make_unique<Level>(services, difficulty, stylePath);
    level->depth = level->travel.targetDepth = depth;
    // The maze is generated from the style the level's constructor loaded, so the level has to
    // come first. From here on the level is finished exactly as a drawn one is.
    level->geometry.maze = std::make_unique<Maze>(*level->geometry.style, seed, depth);
    FinishDungeon(*level);
    return level;
}

std::unique_ptr<Level> Town(const GameServices& services, const std::string& folder, const Vec3& minimum,
                            const Vec3& maximum, int32_t difficulty)
{
    formats::CollisionFile file;
    file.surfaceNames = {"GROUND"};
    formats::CollisionFile::Block block;
    // Four corners at height 0, whatever y the arguments carry. The triangles 0-1-2 and 0-2-3
    // share the diagonal and wind the same way, so that (second - first) x (third - first) points
    // up for both when maximum exceeds minimum. Reordering the points would turn the ground over.
    block.points = {{minimum.x, 0.0f, minimum.z},
                    {minimum.x, 0.0f, maximum.z},
                    {maximum.x, 0.0f, maximum.z},
                    {maximum.x, 0.0f, minimum.z}};
    block.vertexPoints = {0, 1, 2, 3};
    block.groups.push_back({0, {{0, 1, 2}, {0, 2, 3}}, {}});
    file.blocks.push_back(block);
    const std::string name = "TOWN/testtown.col";
    // Saved before the cache is asked for it, since the cache is given only the name below its
    // program folder.
    formats::SaveBytes(folder + name, formats::WriteCollision(file));

    auto level = std::make_unique<Level>(services, difficulty, "");
    level->depth = level->travel.targetDepth = 0;
    level->render.torchLit = false;
    level->grids.cellSize = Level::kNoStyleCellSize;
    level->grids.mapCellSize = 16.0f;
    level->geometry.collision = std::make_unique<LevelCollision>();
    level->geometry.collision->CreateMesh();
    level->grids.exploredMap = std::make_unique<VisitedLevel>(0, 0, 0);
    // With no cache, or when no model comes back, the level gets no ground mesh, and the bounds
    // below fall back to the minimum and maximum passed in.
    if (services.cache)
        level->town.townCollision = FromId<CollisionModel>(services.cache->AddCollisionModel(name, 1, false));
    if (level->town.townCollision && level->town.townCollision->mesh)
        level->geometry.collision->AddMesh(*level->town.townCollision->mesh, MatrixIdentity(), -1);
    const Vec3 low = level->town.townCollision ? level->town.townCollision->boundsMinimum : minimum;
    const Vec3 high = level->town.townCollision ? level->town.townCollision->boundsMaximum : maximum;
    // A ground 100 units wide gets 83 cells, the fraction being dropped. The clamp to 0 keeps a
    // reversed range from turning negative before the cast to unsigned, where the result would be
    // undefined.
    level->AllocateTileGrids(static_cast<uint32_t>(std::max(0.0f, (high.x - low.x) * 0.8333333f)),
                             static_cast<uint32_t>(std::max(0.0f, (high.z - low.z) * 0.8333333f)));
    level->geometry.propTree = std::make_unique<Quadtree>(low, high, 1.0f);
    Rebuild(*level);
    return level;
}

void Rebuild(Level& level)
{
    // The tree comes first so that the blocked grid is worked out against the current meshes. A
    // level without a collision world skips the tree but still has its grid rebuilt.
    if (level.geometry.collision)
        level.geometry.collision->BuildTree();
    level.RebuildBlockedGrid();
}
} // namespace test_level
