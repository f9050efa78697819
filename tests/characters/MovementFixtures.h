#pragma once

// Characters walking in test levels: the character services, a flat town or a drawn dungeon, and characters
// the fixture keeps (the level never owns them, so a test may place, link and move them freely).

#include "characters/Character.h"
#include "tests/characters/CharacterFixtures.h"
#include "tests/support/TestLevel.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/Level.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Two triangles over the four corners (in order round the quad), turned so that their front faces `front`.
inline void AddQuad(Level& level, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                    const Vec3& front)
{
    CollisionMesh& mesh = *level.geometry.collision->mesh;
    const auto base = static_cast<uint32_t>(mesh.GetVertexCount());
    for (const Vec3& corner : {a, b, c, d})
        mesh.SetVertex(corner, -1);
    const bool facing = Vec3Dot(Vec3Cross(c - b, b - a), front) > 0.0f;
    if (facing)
    {
        mesh.AddTriangle(base, base + 1, base + 2, 0, -1);
        mesh.AddTriangle(base, base + 2, base + 3, 0, -1);
    }
    else
    {
        mesh.AddTriangle(base + 2, base + 1, base, 0, -1);
        mesh.AddTriangle(base + 3, base + 2, base, 0, -1);
    }
}

class MovementTest : public ::testing::Test
{
  protected:
    // A flat ground from (-half, -half) to (half, half) at height 0.
    Level& Town(float half = 12.0f)
    {
        level =
            test_level::Town(world.services, world.folder.Path(), {-half, 0.0f, -half}, {half, 0.0f, half});
        return *level;
    }
    Level& Dungeon(const std::vector<std::string>& rows)
    {
        level = test_level::Dungeon(world.services, world.folder.Path(), rows);
        return *level;
    }

    // A character with the box "TESTS/box.mdl" (x and z from -1 to 1, y from 0 to 4) as its collision mesh,
    // standing on the ground at (x, z) and facing the heading, with a path finder over the level.
    Character& Add(float x, float z, float heading = 0.0f)
    {
        if (!boxWritten)
        {
            world.WriteBox("TESTS/box.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 4.0f, 1.0f});
            boxWritten = true;
        }
        characters.push_back(std::make_unique<Character>(world.services));
        Character& c = *characters.back();
        c.visuals.collisionMeshId =
            world.cache.AddStaticMesh(world.device, "TESTS/box.mdl", "", true, false, false);
        c.placement.collidable = true;
        Face(c, heading);
        c.SetPosition({x, c.placement.collisionRadius, z});
        if (level)
            c.CreatePathGrid(*level);
        return c;
    }

    // CharacterPhysicsTest.cpp.
    Level& WalledTown();
    Character& WalkerBeforeAWall(float goalX, float goalZ);
    Character& FoeOfAWalker(Character& walker, float x, float z, float reach);

    static void Face(Character& c, float heading)
    {
        c.placement.world = MatrixRotationY(heading * 0.017453292f);
        c.UpdateAxes();
    }

    static float Speed(const Character& c)
    {
        return std::hypot(c.placement.velocity.x, c.placement.velocity.z);
    }

    // The tiles whose occupancy count is not 0, as (x, y, count).
    std::vector<std::array<int32_t, 3>> Occupied() const
    {
        std::vector<std::array<int32_t, 3>> tiles;
        for (uint32_t x = 0; x < level->grids.gridWidth; ++x)
            for (uint32_t y = 0; y < level->grids.gridHeight; ++y)
                if (const int16_t n = level->grids.occupancyGrid[x * level->grids.gridHeight + y])
                    tiles.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), n});
        return tiles;
    }

    CharacterWorld world;
    std::unique_ptr<Level> level;
    std::vector<std::unique_ptr<Character>> characters;
    bool boxWritten = false;
};
