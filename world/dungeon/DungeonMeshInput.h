#pragma once

// What the dungeon's mesh is built and drawn from, instead of the whole level: the maze and its style, the
// width of a maze cell in the world, and the fog and explored map that change as the hero walks about. The
// level hands it in; a test can build and draw a mesh from a maze and a style of its own.

#include <cstdint>

class LevelStyle;
class Maze;

// The explored map's cells (four to a maze cell) as the mesh's fog and map quads read them.
class DungeonFogSource
{
  public:
    virtual ~DungeonFogSource() = default;
    // Whether the hero has seen the cell; a level without an explored map has seen every one.
    virtual bool IsExplored(int32_t ex, int32_t ez) const = 0;
    // How dark the fog stands over the cell, from 0 where it and its neighbours are in sight to 1.
    virtual float FogAt(int32_t ex, int32_t ez) const = 0;
};

struct DungeonMeshInput
{
    const Maze* maze = nullptr;
    const LevelStyle* style = nullptr;
    float tileWidth = 0.0f;
    // None reads as a level without an explored map: every cell seen, no fog.
    const DungeonFogSource* fog = nullptr;
};
