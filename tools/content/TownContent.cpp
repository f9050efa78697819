// The sample town: a cobbled square among timber-framed houses inside a palisade, forest beyond it, the
// crypt at the square's north end where the way into the dungeon goes down, market stalls where the
// merchants stand, lamp posts, a well, a fish pond with the sound of its water, a turned crate and a second
// one (collideable), a chest that opens, smoke from a chimney, the "START" marker where the hero begins,
// the markers where its merchants, its quest giver and the elder with the master quest stand, and a
// "CAMERAPATH" circling the square. The scene is drawn unlit, so the sun's light is baked into its corners.
// Its collision file holds the ground inside the palisade, the houses, the trees and the palisade itself;
// the props bring their own.
#include "tools/content/Modules.h"
#include "tools/content/TownArt.h"

#include "tools/formats/CollisionFile.h"
#include "tools/formats/SceneFile.h"

#include <algorithm>
#include <cmath>

using namespace formats;

namespace content
{
namespace
{
using namespace town;

constexpr float kPi = 3.14159265f;
// The palisade runs round the walkable square of this half side; the scene's ground reaches further, to
// the forest's far edge.
constexpr float kInside = 100.0f;
constexpr float kFenceAt = 96.0f;
constexpr float kGroundReach = 260.0f;
constexpr float kCell = 10.0f;
constexpr float kOuterCell = 20.0f;

struct Rect
{
    float x0, z0, x1, z1;
    bool Holds(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
};
// The paved square and the ways off it, on whole cells.
const Rect kPaved[] = {{-40, -30, 40, 50}, {-10, 50, 10, 70}, {-10, -60, 10, -30}, {-70, 0, -40, 10}};

struct House
{
    Vec3f lo, hi;
    Facing door;
    bool chimney;
};
const House kHouses[] = {
    {{46, 0, 0}, {66, 10, 18}, Facing::West, true},      // the smithy
    {{-66, 0, 0}, {-46, 10, 18}, Facing::East, false},   // the traveller's goods
    {{46, 0, -36}, {64, 9, -16}, Facing::West, false},   // the healer
    {{-70, 0, -38}, {-46, 11, -14}, Facing::East, true}, // the inn, the singer at its door
    {{44, 0, 28}, {62, 10, 46}, Facing::West, false},    // the enchanter
    {{-62, 0, 28}, {-44, 10, 46}, Facing::East, false},  // the gambler
    {{-36, 0, 60}, {-16, 10, 78}, Facing::South, true},  // the elder's
    {{16, 0, 60}, {34, 9, 76}, Facing::South, false},    // the widow's
    {{-8, 0, -74}, {16, 9, -62}, Facing::North, false},  // the store where the hero's things are kept
    {{-92, 0, 22}, {-80, 8, 34}, Facing::South, false},  // the fisherman's hut
};
// Where the inn's chimney smokes: the chimney stands a quarter along its ridge.
const Vec3f kSmoke{-57.0f, 24.0f, -32.0f};

// Trees standing inside the palisade, collideable.
const Vec3f kTownTrees[] = {{-80, 0, -60}, {-84, 0, 62}, {78, 0, 66}, {80, 0, -70},
                            {-28, 0, -74}, {30, 0, -78}, {84, 0, 8},  {-84, 0, -30}};

// The ground: cells of 10 inside the palisade (paved where the square and its ways are), cells of 20 out to
// the forest's edge.
void AddGround(QuadMesh& mesh, bool insideOnly)
{
    const auto cell = [&mesh](float x0, float z0, float size, Material material)
    {
        const Vec3f corners[4] = {
            {x0, 0, z0}, {x0, 0, z0 + size}, {x0 + size, 0, z0 + size}, {x0 + size, 0, z0}};
        const float repeat = material == Cobble ? 2.0f : size / 10.0f;
        const Vec2f uv[4] = {{0, repeat}, {0, 0}, {repeat, 0}, {repeat, repeat}};
        mesh.Add(corners, {0, 1, 0}, uv, material);
    };
    for (float z = -kInside; z < kInside; z += kCell)
        for (float x = -kInside; x < kInside; x += kCell)
        {
            bool paved = false;
            for (const Rect& r : kPaved)
                paved = paved || r.Holds(x + kCell / 2, z + kCell / 2);
            cell(x, z, kCell, paved ? Cobble : Grass);
        }
    if (insideOnly)
        return;
    for (float z = -kGroundReach; z < kGroundReach; z += kOuterCell)
        for (float x = -kGroundReach; x < kGroundReach; x += kOuterCell)
            if (x < -kInside || x >= kInside || z < -kInside || z >= kInside)
                cell(x, z, kOuterCell, Grass);
}

// The palisade: pointed stakes all round, and for collision a wall behind them.
void AddPalisade(QuadMesh& mesh, bool forCollision)
{
    const float h = 7.0f, t = 0.6f;
    if (forCollision)
    {
        mesh.AddBox({-kFenceAt - t, 0, -kFenceAt - t}, {kFenceAt + t, h, -kFenceAt + t}, Timber, 4.0f);
        mesh.AddBox({-kFenceAt - t, 0, kFenceAt - t}, {kFenceAt + t, h, kFenceAt + t}, Timber, 4.0f);
        mesh.AddBox({-kFenceAt - t, 0, -kFenceAt - t}, {-kFenceAt + t, h, kFenceAt + t}, Timber, 4.0f);
        mesh.AddBox({kFenceAt - t, 0, -kFenceAt - t}, {kFenceAt + t, h, kFenceAt + t}, Timber, 4.0f);
        return;
    }
    const float step = 1.2f;
    for (float a = -kFenceAt; a < kFenceAt; a += step)
        for (int side = 0; side < 4; ++side)
        {
            const float x = side < 2 ? a : (side == 2 ? -kFenceAt : kFenceAt);
            const float z = side < 2 ? (side == 0 ? -kFenceAt : kFenceAt) : a;
            const float height = h - 0.8f * LatticeNoise(static_cast<int>(a * 10), side, 7);
            mesh.AddBox({x - t, 0, z - t}, {x + t, height, z + t}, Timber, 2.0f);
        }
}

// Forest all round outside the palisade, as far as the camera sees from inside it and thinning toward
// there; trees placed by a hash of their lattice cell, so every build plants the same wood.
void AddForest(QuadMesh& mesh)
{
    const float spacing = 10.0f, reach = kFenceAt + 75.0f;
    for (float z = -reach; z <= reach; z += spacing)
        for (float x = -reach; x <= reach; x += spacing)
        {
            const int ix = static_cast<int>(std::lround(x / spacing)),
                      iz = static_cast<int>(std::lround(z / spacing));
            const float edge = std::max(std::fabs(x), std::fabs(z));
            if (edge < kFenceAt + 8)
                continue;
            if (LatticeNoise(ix, iz, 201) < (edge - kFenceAt) / (reach - kFenceAt) * 0.4f)
                continue;
            const float jx = (LatticeNoise(ix, iz, 202) - 0.5f) * spacing * 0.8f;
            const float jz = (LatticeNoise(ix, iz, 203) - 0.5f) * spacing * 0.8f;
            AddTree(mesh, x + jx, z + jz, 14.0f + 10.0f * LatticeNoise(ix, iz, 204));
        }
}

// The houses and the trees inside the palisade, with the palisade and the ground: what the scene shows
// and, without the forest and the ground beyond, what the collision holds.
QuadMesh MakeTown(bool forCollision)
{
    QuadMesh mesh;
    AddGround(mesh, forCollision);
    for (const House& house : kHouses)
        AddHouse(mesh, house.lo, house.hi, house.door, house.chimney);
    for (const Vec3f& tree : kTownTrees)
        AddTree(mesh, tree.x, tree.z, 16.0f);
    AddPalisade(mesh, forCollision);
    if (!forCollision)
        AddForest(mesh);
    return mesh;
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
    lamp.position = {-7, 7.4f, -2};
    lamp.colour = {1, 0.7f, 0.4f};
    lamp.range = 30;
    records.lights = {sun, lamp};

    // The crate stands turned a twelfth of a circle, so its marker's orientation shows.
    const MarkerRecord crate =
        MarkerAt("PROPCRATE", {12, 0, -22},
                 "PATH=PROPS/crate.mdl\nCOLLISIONPATH=PROPS/crate.mdl\nCOLLIDEABLE=1\nSHADOW=1", 30);
    const char* const lampPost =
        "PATH=TOWN/PROPS/lamp.mdl\nCOLLISIONPATH=TOWN/PROPS/post.mdl\nCOLLIDEABLE=1\nSHADOW=1";
    records.markers = {
        MarkerAt("START", {0, 0, -10}, nullptr),
        MarkerAt("CAMERA", {0, 40, -90}, nullptr),
        // The way down: the crypt stands over it, its dark door toward the square.
        MarkerAt("DUNGEONENTRANCE", {0, 0, 70}, nullptr),
        MarkerAt("PROPCRYPT", {0, 0, 71}, "PATH=TOWN/PROPS/crypt.mdl\nCOLLIDEABLE=1\nSHADOW=1"),
        MarkerAt("FISHINGHOLE", {-80, 0, 0}, nullptr),
        MarkerAt("PROPPOND", {-80, 0, 0}, "PATH=TOWN/PROPS/pond.mdl\nCOLLIDEABLE=1"),
        crate,
        MarkerAt("PROPCRATE2", {15, 0, -25}, "PATH\tPROPS/crate.mdl\nCOLLIDEABLE\t1\nSHADOW\t1"),
        MarkerAt("PROPCHEST", {-12, 0, -22},
                 "PATH=PROPS/CHEST/chest.ams\nSHADOW=1\n# the chest opens as the hero comes near", 30),
        MarkerAt("PROPWELL", {-16, 0, 18}, "PATH=TOWN/PROPS/well.mdl\nCOLLIDEABLE=1\nSHADOW=1"),
        // The stalls turn their open sides (the model's -z) toward the square; their merchants stand in
        // front of them.
        MarkerAt("PROPSTALLSMITH", {40, 0, 9}, "PATH=TOWN/PROPS/stall0.mdl\nCOLLIDEABLE=1\nSHADOW=1", 90),
        MarkerAt("PROPSTALLGOODS", {-40, 0, 9}, "PATH=TOWN/PROPS/stall1.mdl\nCOLLIDEABLE=1\nSHADOW=1", -90),
        MarkerAt("PROPSTALLGAMBLER", {-38, 0, 37}, "PATH=TOWN/PROPS/stall3.mdl\nCOLLIDEABLE=1\nSHADOW=1",
                 -90),
        MarkerAt("PROPSTALLFISH", {-68, 0, 20}, "PATH=TOWN/PROPS/stall2.mdl\nCOLLIDEABLE=1\nSHADOW=1", 0),
        MarkerAt("PROPLAMPSTART", {-7, 0, -2}, lampPost),
        MarkerAt("PROPLAMPSQUARE", {7, 0, 30}, lampPost),
        MarkerAt("PROPLAMPCRYPTWEST", {-6, 0, 64}, lampPost),
        MarkerAt("PROPLAMPCRYPTEAST", {6, 0, 64}, lampPost),
        MarkerAt("PROPLAMPSOUTHWEST", {-37, 0, -27}, lampPost),
        MarkerAt("PROPLAMPSOUTHEAST", {37, 0, -27}, lampPost),
        MarkerAt("GLOWLAMPSTART", {-7, 7.4f, -2}, "TORCH"),
        MarkerAt("GLOWLAMPSQUARE", {7, 7.4f, 30}, "TORCH"),
        MarkerAt("GLOWLAMPCRYPTWEST", {-6, 7.4f, 64}, "TORCH"),
        MarkerAt("GLOWLAMPCRYPTEAST", {6, 7.4f, 64}, "TORCH"),
        MarkerAt("GLOWLAMPSOUTHWEST", {-37, 7.4f, -27}, "TORCH"),
        MarkerAt("GLOWLAMPSOUTHEAST", {37, 7.4f, -27}, "TORCH"),
        MarkerAt("PARTICLESMOKE", kSmoke, "SMOKE"),
        MarkerAt("SOUNDPOND", {-80, 0, 0}, "PATH=SOUNDS/AMBIENT/water.wav\nRADIUS=40\nVOLUME=200"),
        MarkerAt("MERCHANTSMITH", {36, 0, 9}, "NAME=Smith Harl\nTYPE=WEAPONSARMOR", -90),
        MarkerAt("MERCHANTGOODS", {-36, 0, 9}, "NAME=Getts the Traveler\nTYPE=GOODS", 90),
        MarkerAt("MERCHANTFISH", {-68, 0, 15}, "NAME=Pikko the Fisherman\nTYPE=FISH", 180),
        MarkerAt("MERCHANTHEALER", {41, 0, -26}, "NAME=Mother Ansa\nTYPE=HEALER", -90),
        MarkerAt("MERCHANTMINSTREL", {-41, 0, -26}, "NAME=Wenna the Singer\nTYPE=MINSTREL", 90),
        MarkerAt("MERCHANTENCHANTER", {39, 0, 37}, "NAME=Orlo the Enchanter\nTYPE=ENCHANTER", -90),
        MarkerAt("MERCHANTGAMBLER", {-34, 0, 37}, "NAME=Dice Marrick\nTYPE=GAMBLER", 90),
        MarkerAt("MERCHANTSTASH", {4, 0, -56}, "NAME=Keeper Jod\r\nTYPE=STASH\r\n# the hero's own chest", 0),
        // The two who give quests wait on the square, where a hero fresh from the start sees them.
        MarkerAt("QUESTGIVERWIDOW", {-14, 0, 8}, "NAME=Ilsa the Widow", 150),
        MarkerAt("MASTERQUESTGIVER", {12, 0, 15}, "NAME=Bremen", -150),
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

SceneFile TownScene(const QuadMesh& town)
{
    SceneFile scene;
    scene.firstColour = {0.55f, 0.65f, 0.8f};
    scene.secondColour = {0.3f, 0.3f, 0.35f};
    for (std::int16_t m = 0; m < MaterialCount; ++m)
    {
        scene.textures.push_back({kMaterialPictures[m], m});
        MaterialRecord material;
        material.name = kMaterialNames[m];
        material.slot = m;
        material.textures[MaterialRecord::Colour] = m;
        scene.materials.push_back(material);
    }

    scene.meshes.push_back(town.geometry.Mesh());
    scene.records = TownRecords();
    return scene;
}

CollisionFile TownCollision(const QuadMesh& town)
{
    CollisionFile collision;
    collision.firstColour = {0.55f, 0.65f, 0.8f};
    collision.secondColour = {0.3f, 0.3f, 0.35f};
    for (const char* name : kMaterialNames)
        collision.surfaceNames.push_back(name);
    const SceneGeometry& shape = town.geometry;
    CollisionFile::Block block;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(shape.points.size()); ++i)
        block.vertexPoints.push_back(i);
    block.points = shape.points;
    for (std::int16_t m = 0; m < MaterialCount; ++m)
        if (!shape.triangles[static_cast<size_t>(m)].empty())
            block.groups.push_back({m, shape.triangles[static_cast<size_t>(m)], {}});
    collision.blocks.push_back(block);
    collision.records = TownRecords();
    return collision;
}
} // namespace

void BuildTownContent(ContentTree& tree)
{
    QuadMesh town = MakeTown(false);
    town.Bake();
    tree.Write("TOWN/town.scn", WriteScene(TownScene(town)));
    tree.Write("TOWN/town.col", WriteCollision(TownCollision(MakeTown(true))));
    WriteTownPictures(tree);
    WriteTownProps(tree);
}
} // namespace content
