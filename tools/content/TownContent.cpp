// The sample town: a grass square with a few stone houses, its collision file, the "START"
// marker where the hero begins, the dungeon entrance, a fishing hole with the sound of its
// water, a turned crate and a second one (collideable) and a chest that opens, smoke from a
// chimney, a glow at the lamp, the markers where its merchants, its quest giver and the elder with the
// master quest stand, and a "CAMERAPATH" circling the square.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"
#include "tools/content/SceneArt.h"

#include "tools/formats/CollisionFile.h"
#include "tools/formats/SceneFile.h"

#include <cmath>

using namespace formats;

namespace content
{
namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kHalfSize = 100;
constexpr int kGroundCells = 10;

enum Material : std::int16_t
{
    Grass,
    Stone
};

SceneGeometry MakeTown()
{
    SceneGeometry town(2);
    const float cell = 2 * kHalfSize / kGroundCells;
    for (int j = 0; j < kGroundCells; ++j)
        for (int i = 0; i < kGroundCells; ++i)
        {
            const float x0 = -kHalfSize + i * cell, z0 = -kHalfSize + j * cell;
            const Vec3f corners[4] = {
                {x0, 0, z0}, {x0, 0, z0 + cell}, {x0 + cell, 0, z0 + cell}, {x0 + cell, 0, z0}};
            const Vec2f uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
            town.AddQuad(corners, {0, 1, 0}, uv, Grass);
        }
    const Vec3f houses[][2] = {{{-60, 0, -60}, {-35, 18, -40}},
                               {{35, 0, -65}, {65, 22, -40}},
                               {{-65, 0, 35}, {-40, 16, 60}},
                               {{40, 0, 40}, {62, 20, 66}}};
    for (const auto& house : houses)
        for (const Quad& quad : BoxQuads(house[0], house[1]))
        {
            if (quad.normal.y < 0)
                continue; // the floor is never seen
            const Vec2f uv[4] = {{0, 2}, {0, 0}, {2, 0}, {2, 2}};
            town.AddQuad(quad.corners, quad.normal, uv, Stone);
        }
    return town;
}

PlacedRecords TownRecords()
{
    PlacedRecords records;
    LightRecord sun;
    sun.name = "SUN";
    sun.kind = 2;
    sun.direction = {-0.4f, -1, 0.3f};
    sun.colour = {1, 0.95f, 0.85f};
    sun.range = 1000;
    LightRecord lamp;
    lamp.name = "LAMP";
    lamp.kind = 0;
    lamp.position = {0, 8, 0};
    lamp.colour = {1, 0.7f, 0.4f};
    lamp.range = 30;
    records.lights = {sun, lamp};

    // The crate stands turned a twelfth of a circle, so its marker's orientation shows.
    MarkerRecord crate =
        MarkerAt("PROPCRATE", {12, 0, -22},
                 "PATH=PROPS/crate.mdl\nCOLLISIONPATH=PROPS/crate.mdl\nCOLLIDEABLE=1\nSHADOW=1");
    const float c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    crate.rotation = {c, 0, -s, 0, 1, 0, s, 0, c};
    records.markers = {
        MarkerAt("START", {0, 0, -10}, nullptr),
        MarkerAt("CAMERA", {0, 40, -90}, nullptr),
        MarkerAt("DUNGEONENTRANCE", {0, 0, 70}, nullptr),
        MarkerAt("FISHINGHOLE", {-80, 0, 0}, nullptr),
        crate,
        MarkerAt("PROPCRATE2", {15, 0, -25}, "PATH\tPROPS/crate.mdl\nCOLLIDEABLE\t1\nSHADOW\t1"),
        MarkerAt("PROPCHEST", {-12, 0, -22},
                 "# the chest opens as the hero comes near\nPATH=PROPS/CHEST/chest.ams\nSHADOW=1"),
        MarkerAt("PARTICLESMOKE", {-47, 19, -50}, "SMOKE"),
        MarkerAt("GLOWLAMP", {0, 8, 0}, "TORCH"),
        MarkerAt("SOUNDPOND", {-80, 0, 0}, "PATH=SOUNDS/AMBIENT/water.wav\nRADIUS=40\nVOLUME=200"),
        MarkerAt("MERCHANTSMITH", {20, 0, 10}, "NAME=Smith Harl\nTYPE=WEAPONSARMOR"),
        MarkerAt("MERCHANTGOODS", {-20, 0, 10}, "NAME=Getts the Traveler\nTYPE=GOODS"),
        MarkerAt("MERCHANTFISH", {-70, 0, 10}, "NAME=Pikko the Fisherman\nTYPE=FISH"),
        MarkerAt("MERCHANTHEALER", {30, 0, -30}, "NAME=Mother Ansa\nTYPE=HEALER"),
        MarkerAt("MERCHANTMINSTREL", {-30, 0, -30}, "NAME=Wenna the Singer\nTYPE=MINSTREL"),
        MarkerAt("MERCHANTENCHANTER", {40, 0, 30}, "NAME=Orlo the Enchanter\nTYPE=ENCHANTER"),
        MarkerAt("MERCHANTGAMBLER", {-40, 0, 30}, "NAME=Dice Marrick\nTYPE=GAMBLER"),
        MarkerAt("MERCHANTSTASH", {5, 0, -40}, "NAME=Keeper Jod\r\nTYPE=STASH\r\n# the hero's own chest"),
        MarkerAt("QUESTGIVERWIDOW", {25, 0, 45}, "NAME=Ilsa the Widow"),
        MarkerAt("MASTERQUESTGIVER", {-10, 0, 45}, "NAME=Bremen"),
    };

    PathRecord path;
    path.name = "CAMERAPATH";
    path.origin = {0, 30, 0};
    PathRecord::SubPath circle;
    circle.closed = true;
    for (int k = 0; k < 12; ++k)
    {
        const float a = 2 * kPi * static_cast<float>(k) / 12;
        circle.points.push_back({80 * std::cos(a), 5 * std::sin(2 * a), 80 * std::sin(a)});
    }
    path.subPaths.push_back(circle);
    records.paths = {path};
    return records;
}

SceneFile TownScene(const SceneGeometry& town)
{
    SceneFile scene;
    scene.firstColour = {0.55f, 0.65f, 0.8f};
    scene.secondColour = {0.3f, 0.3f, 0.35f};
    scene.textures = {{"grass.png", 0}, {"stone.png", 1}};
    MaterialRecord grass;
    grass.name = "GRASS";
    grass.slot = Grass;
    grass.textures[MaterialRecord::Colour] = 0;
    MaterialRecord stone;
    stone.name = "STONE";
    stone.slot = Stone;
    stone.textures[MaterialRecord::Colour] = 1;
    scene.materials = {grass, stone};

    scene.meshes.push_back(town.Mesh());
    scene.records = TownRecords();
    return scene;
}

CollisionFile TownCollision(const SceneGeometry& town)
{
    CollisionFile collision;
    collision.firstColour = {0.55f, 0.65f, 0.8f};
    collision.secondColour = {0.3f, 0.3f, 0.35f};
    collision.surfaceNames = {"GRASS", "STONE"};
    CollisionFile::Block block;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(town.points.size()); ++i)
        block.vertexPoints.push_back(i);
    block.points = town.points;
    for (const std::int16_t surface : {Grass, Stone})
        block.groups.push_back({surface, town.triangles[surface], {}});
    collision.blocks.push_back(block);
    collision.records = TownRecords();
    return collision;
}

RgbaImage GrassPicture(int size)
{
    RgbaImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = static_cast<float>(x) / size * 8, v = static_cast<float>(y) / size * 8;
            const float n = TileFractal(u, v, 8, 4, 5);
            SetPixel(image, x, y, 0.2f + 0.15f * n, 0.4f + 0.3f * n, 0.12f + 0.1f * n);
        }
    return image;
}

RgbaImage StonePicture(int size)
{
    RgbaImage image(size, size);
    const int rows = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            const int row = static_cast<int>(v * rows);
            const float shifted = u * 2 + (row % 2 ? 0.5f : 0.0f);
            const bool mortar = std::fmod(v * rows, 1.0f) < 0.08f || std::fmod(shifted, 1.0f) < 0.04f;
            const float n = TileFractal(u * 8, v * 8, 8, 3, 17);
            const float g = mortar ? 0.35f : 0.55f + 0.25f * n;
            SetPixel(image, x, y, g, g * 0.97f, g * 0.92f);
        }
    return image;
}
} // namespace

void BuildTownContent(ContentTree& tree)
{
    const SceneGeometry town = MakeTown();
    tree.Write("TOWN/town.scn", WriteScene(TownScene(town)));
    tree.Write("TOWN/town.col", WriteCollision(TownCollision(town)));
    tree.Write("TOWN/grass.png", WritePng(GrassPicture(128), false));
    tree.Write("TOWN/stone.png", WritePng(StonePicture(128), false));
}
} // namespace content
