#pragma once

// The drawing tests' world: the character world's services on a cache that knows the card's capabilities,
// a drawn dungeon with its mesh over a style of two ground tiles and two wall sets (set 0 on tile 0, set 1 on
// tile 1), one wall piece of each set in the first patch, and the recording device's log cut down to what
// the passes decide: states, textures and draws.

#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "engine/EngineLoaders.h"
#include "tests/characters/CharacterFixtures.h"
#include "tests/support/TestLevel.h"
#include "tests/support/TextureFixtures.h"
#include "tools/formats/LevelStyleFile.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/level/Level.h"
#include "world/style/LevelStyle.h"
#include "world/style/TileModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CapHardware : public HardwareInfo
{
  public:
    CapHardware() { detected = true; }
    void Set(int cap, bool on) { caps[static_cast<size_t>(cap)] = on; }
};

class DrawTest : public ::testing::Test
{
  protected:
    DrawTest()
    {
        cache.SetEngineResources(&GetEngineLoaders());
        world.services.cache = &cache;
        // Every picture a level and the mesh style load, so each binds a texture of its own.
        for (const char* name :
             {"GROUND/a.png", "GROUND/b.png", "WALLS/a.png", "WALLS/b.png", "IMAGES/torchlight.png",
              "IMAGES/charactericon.png", "IMAGES/charactericona.png", "IMAGES/neutralicon.png",
              "IMAGES/portalicon.png", "IMAGES/portalicona.png", "IMAGES/ascendicon.png",
              "IMAGES/ascendicona.png", "IMAGES/descendicon.png", "IMAGES/descendicona.png",
              "IMAGES/questgivericon.png", "IMAGES/questgiverdoneicon.png", "TARGETS/shadow.png",
              "TARGETS/light.png"})
            world.folder.Write(name, PngBytes(4, 4, 0xFF808080u));
    }
    ~DrawTest() override
    {
        level.reset();
        meshStyle.reset();
        cache.ClearAll();
    }

    // The drawn dungeon (sides of 4 n make n x n patches) with its mesh; the cells listed get ground tile 1.
    // With water the style names the three water pictures.
    void Build(const std::vector<std::string>& rows, const std::vector<std::pair<int, int>>& secondTile = {},
               bool water = false)
    {
        level = test_level::Dungeon(world.services, world.folder.Path(), rows);
        formats::LevelStyleFile file;
        file.keys.Set("TILEWIDTH", 8.0f).Set("TILEHEIGHT", 10.0f);
        if (water)
            file.keys.Set("WATER", "GROUND/a.png", "GROUND/b.png", "WALLS/a.png");
        formats::LevelStyleFile::WallSet first;
        first.tileLevel = 0;
        first.texture = "WALLS/a.png";
        formats::LevelStyleFile::WallSet second;
        second.tileLevel = 1;
        second.texture = "WALLS/b.png";
        file.walls = {first, second};
        file.ground = std::vector<formats::LevelStyleFile::GroundTile>{{0, 1, 0, "GROUND/a.png", ""},
                                                                       {1, 1, 0, "GROUND/b.png", ""}};
        const std::string path =
            world.folder.Write("TEMPLATES/drawn.dat", formats::WriteLevelStyle(file).Str());
        meshStyle = std::make_unique<LevelStyle>(world.device, &cache, path);
        for (const auto& [x, y] : secondTile)
            level->geometry.maze->SetGroundTileCross(x, y, 1);
        Maze& maze = *level->geometry.maze;
        level->geometry.dungeonMesh.reset(new DungeonMesh(world.device, &cache, &world.settings, *meshStyle,
                                                          maze.width, maze.height, level->geometry.tileWidth,
                                                          level->geometry.tileHeight));
        piece = std::make_unique<TileModel>(&cache);
        piece->positions = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}};
        piece->cornerVertices = {0, 1, 2};
        piece->triangles = {StaticTriangle{0, 1, 2, 0}};
        piece->uvs = {{0.0f, 0.0f, 0.0f}};
        piece->cornerUVs = {0, 0, 0};
        piece->normals = {{0.0f, 0.0f, -1.0f}};
        piece->cornerNormals = {0, 0, 0};
        level->geometry.dungeonMesh->AddCellPiece(level->MeshInput(), 0, {4.0f, 0.0f, -4.0f}, *piece,
                                                  nullptr);
        level->geometry.dungeonMesh->AddCellPiece(level->MeshInput(), 1, {12.0f, 0.0f, -12.0f}, *piece,
                                                  nullptr);
        level->geometry.dungeonMesh->BuildPatchGrid(level->MeshInput(), world.device);
        world.device->ClearLog();
    }

    DungeonMesh& Mesh() { return *level->geometry.dungeonMesh; }

    std::string Tag(const Material* material) const
    {
        return "SetTexture 0 " + world.device->ResourceTag(material ? material->GetTexture() : nullptr);
    }

    // The log without transforms, formats, streams, lights and materials; each indexed draw is "Draw".
    std::vector<std::string> Decisions()
    {
        std::vector<std::string> kept;
        for (const std::string& line : world.device->TakeLog())
        {
            if (line.rfind("DrawIndexedPrimitive", 0) == 0)
                kept.push_back("Draw");
            else if (line.rfind("SetRenderState", 0) == 0 || line.rfind("SetTextureStageState", 0) == 0 ||
                     line.rfind("SetTexture ", 0) == 0 || line.rfind("DrawPrimitive", 0) == 0)
                kept.push_back(line);
        }
        return kept;
    }

    CharacterWorld world;
    CapHardware hardware;
    RefManager cache{&world.settings, &hardware, world.folder.Path()};
    std::unique_ptr<LevelStyle> meshStyle;
    std::unique_ptr<TileModel> piece;
    std::unique_ptr<Level> level;
};

inline std::string Rs(const char* state, uint32_t value)
{
    return std::string("SetRenderState ") + state + " " + std::to_string(value);
}

inline std::string Ts(const char* state, uint32_t value)
{
    return std::string("SetTextureStageState 0 ") + state + " " + std::to_string(value);
}
