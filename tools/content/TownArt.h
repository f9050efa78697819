#pragma once

// The pieces the sample town is built of: its pictures, a mesh of quads sorted by material with the sun's
// light baked into the corners (the town scene is drawn unlit), and the models of the props its markers
// stand up (the dungeon's crypt, the market stalls, the lamp posts, the well and the fish pond).

#include "tools/content/ContentArt.h"
#include "tools/content/ContentTree.h"
#include "tools/content/SceneArt.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace content::town
{
// The materials of the town scene and its collision, by slot.
enum Material : std::int16_t
{
    Grass,
    Cobble,
    Plaster,
    Roof,
    Timber,
    Door,
    Window,
    Bark,
    Leaves,
    MaterialCount
};
inline constexpr const char* kMaterialNames[MaterialCount] = {"GRASS", "COBBLE", "PLASTER", "ROOF",  "TIMBER",
                                                              "DOOR",  "WINDOW", "BARK",    "LEAVES"};
inline constexpr const char* kMaterialPictures[MaterialCount] = {"grass.png",  "cobble.png", "plaster.png",
                                                                 "roof.png",   "timber.png", "door.png",
                                                                 "window.png", "bark.png",   "leaves.png"};

// The town's shapes over a scene mesh of its materials: quads, triangles, boxes and panels. Bake gives every
// corner the sun's shade of its face.
struct QuadMesh
{
    QuadMesh() : geometry(MaterialCount) {}
    SceneGeometry geometry;

    // Corners clockwise seen from the side the normal faces.
    void Add(const formats::Vec3f (&corners)[4], const formats::Vec3f& normal, const formats::Vec2f (&uv)[4],
             Material material);
    // Triangles: the fourth corner repeats the third.
    void AddTriangle(const formats::Vec3f& a, const formats::Vec3f& b, const formats::Vec3f& c,
                     Material material, float uvScale);
    // The faces of a box but its floor, the pictures repeating every uvScale units.
    void AddBox(const formats::Vec3f& minimum, const formats::Vec3f& maximum, Material material,
                float uvScale);
    // A quad seen from outside with the picture once across it.
    void AddPanel(const Quad& quad, Material material);
    void Bake();
};

// How bright the sun leaves a face of that normal, 0..1.
float SunShade(const formats::Vec3f& normal);

// A house: plastered walls in a timber frame under a gabled roof whose ridge runs along the longer side,
// with a door on the side toward the square and windows on the others.
enum class Facing
{
    North,
    South,
    East,
    West
};
void AddHouse(QuadMesh& mesh, const formats::Vec3f& minimum, const formats::Vec3f& maximum, Facing door,
              bool chimney);
// A tree: a trunk and three tiers of foliage.
void AddTree(QuadMesh& mesh, float x, float z, float height);

// The town's pictures beside its scene, and the prop models under "TOWN/PROPS/".
void WriteTownPictures(ContentTree& tree);
void WriteTownProps(ContentTree& tree);
} // namespace content::town
