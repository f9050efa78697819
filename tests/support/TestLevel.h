#pragma once

// Levels for the world and character tests, built by hand the way generation builds them: a dungeon over a
// maze drawn as text, with its collision world, tile grids, explored map and prop tree, or a town over a
// flat square ground. Both end with the blocked grid rebuilt, ready for queries. The programs that use this
// link the format writers (the test-support library does).

#include "world/level/Level.h"
#include "world/level/SpellInstance.h"

#include <memory>
#include <string>
#include <vector>

namespace test_level
{
struct Options
{
    float tileWidth = 8.0f;
    float tileHeight = 10.0f;
    int32_t depth = 1;
    int32_t difficulty = 1;
};

// A cell of the drawn maze: its level and kind.
//   '#' rock (1, SOLID)      'w' room wall (1, ROOMWALL)   '2' high rock (2, SOLID)
//   '.' room floor (0, ROOM) '*' room floor holding a prop  ',' hall floor (0, HALL)
//   'o' pit (-1, PIT)        '-' door crossed north-south   '|' door crossed east-west
//   '<' stairs up            '>' stairs down (both floor)
// Rows run north to south (maze y = 0 first), every row as long as the first.
std::unique_ptr<Level> Dungeon(const GameServices& services, const std::string& folder,
                               const std::vector<std::string>& rows, const Options& options = {});
// The two halves of Dungeon, for a level of a class of the test's own: the style file of the options (its
// path for the level's constructor), then the drawn maze laid into the level made with it.
std::string WriteDungeonStyle(const std::string& folder, const Options& options);
void LayDungeon(Level& level, const std::vector<std::string>& rows, int32_t depth);

// A dungeon over the maze that the style file at stylePath generates for the seed and the depth (the maze
// seeds the game's generator itself).
std::unique_ptr<Level> Generated(const GameServices& services, const std::string& stylePath, int32_t seed,
                                 int32_t depth, int32_t difficulty = 1);

// A town whose ground is the square from minimum to maximum in x and z at height 0, with one surface (id 0).
// Its collision file goes into `folder`, which must be the program folder of the services' cache, and the
// cache (with the engine's loaders) loads it as the town's collision model.
std::unique_ptr<Level> Town(const GameServices& services, const std::string& folder, const Vec3& minimum,
                            const Vec3& maximum, int32_t difficulty = 1);

// After a test added meshes to the collision world: the tree again, then the blocked grid.
void Rebuild(Level& level);
// The level's spell instances, the newest first.
inline std::vector<const SpellInstance*> Instances(const Level& level)
{
    std::vector<const SpellInstance*> found;
    for (auto* node = level.contents.spellInstances.Head(); node; node = node->next)
        found.push_back(node->element);
    return found;
}

} // namespace test_level
