#pragma once

// The services of a level under test (those of a character under test: a program folder, a cache with the
// engine's loaders, sound, particles and a recording device), the levels the test-level builder makes over
// them, and a character whose per-frame step a test writes.

#include "engine/mesh/CollisionMesh.h"
#include "tests/characters/CharacterFixtures.h"
#include "tests/support/TestLevel.h"
#include "world/level/Level.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A wall 20 high across a room of the drawn mazes at x = at, from z = 0 to -40, facing -x.
inline CollisionMesh WallAt(float at)
{
    CollisionMesh wall;
    for (const Vec3& p : {Vec3{at, 0, 0}, Vec3{at, 0, -40}, Vec3{at, 20, -40}, Vec3{at, 20, 0}})
        wall.SetVertex(p, -1);
    wall.AddTriangle(0, 1, 2, 3, -1);
    wall.AddTriangle(0, 2, 3, 3, -1);
    return wall;
}

class ScriptedCharacter : public Character
{
  public:
    using Character::Character;

    void Update(const Vec3&, float, Level& level) override
    {
        ++updates;
        if (onUpdate)
            onUpdate(level);
    }

    std::function<void(Level&)> onUpdate;
    int updates = 0;
};

class LevelTest : public ::testing::Test
{
  protected:
    std::unique_ptr<Level> Dungeon(const std::vector<std::string>& rows,
                                   const test_level::Options& options = {})
    {
        return test_level::Dungeon(world.services, world.folder.Path(), rows, options);
    }
    // A town ground from (-half, -half) to (half, half) in x and z.
    std::unique_ptr<Level> Town(float half = 12.0f)
    {
        return test_level::Town(world.services, world.folder.Path(), {-half, 0.0f, -half},
                                {half, 0.0f, half});
    }

    // A character at the point that the level owns from now on.
    ScriptedCharacter* AddScripted(Level& level, const Vec3& at = {})
    {
        auto* c = new ScriptedCharacter(world.services);
        c->placement.position = at;
        level.contents.characters.AddToFront(c);
        return c;
    }

    // Gives the character the box "TESTS/box.mdl" (x and z from -1 to 1, y from 0 to 4) as its collision
    // mesh, standing on the ground point, in the tests of what is in the way.
    void MakeSolid(Character& c, const Vec3& ground)
    {
        c.visuals.collisionMeshId =
            world.cache.AddStaticMesh(world.device, BoxModel(), "", true, false, false);
        c.placement.position = ground + Vec3{0.0f, c.placement.collisionRadius, 0.0f};
        c.placement.groundPoint = ground;
        c.placement.boxMin = ground + Vec3{-2.0f, 0.0f, -2.0f};
        c.placement.boxMax = ground + Vec3{2.0f, 8.0f, 2.0f};
        c.placement.collidable = true;
    }

    // The box model, written on first use.
    std::string BoxModel()
    {
        if (!boxWritten)
        {
            world.WriteBox("TESTS/box.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 4.0f, 1.0f});
            boxWritten = true;
        }
        return "TESTS/box.mdl";
    }

    CharacterWorld world;
    bool boxWritten = false;
};
