/*
 * Builds small scene and collision files in memory, which tests use as they are or change field by
 * field before writing them out. Square and MaterialWith supply the pieces of MinimalScene, and
 * both minimal files carry the same light, marker and path from MinimalRecords. The two header
 * colours are mirror images, so swapping them or reversing their channels shows.
 */
#include "SceneFixture.h"

using namespace formats;

namespace scenefixtures
{
// The index gives both the name and the slot; callers keep it equal to the material's place in the
// list.
MaterialRecord MaterialWith(std::int32_t index, std::int32_t texture)
{
    MaterialRecord m;
    m.name = "MATERIAL" + std::to_string(index);
    m.slot = index;
    m.textures[MaterialRecord::Colour] = texture;
    return m;
}

SceneFile::Mesh Square(float x, float z, float side, std::int16_t material, bool withNormals)
{
    SceneFile::Mesh mesh;
    // The corners run clockwise seen from above, so both triangles face up, in line with the (0,
    // 1, 0) normal. A square at x 20 with side 10 spans x 20 to 30.
    mesh.points = {{x, 0, z}, {x, 0, z + side}, {x + side, 0, z + side}, {x + side, 0, z}};
    mesh.cornerPoints = {0, 1, 2, 3};
    SceneFile::TexCoords tex;
    tex.channel0 = {0, 1, 2, 3};
    tex.coords = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    mesh.texCoords = tex;
    if (withNormals)
    {
        SceneFile::Normals normals;
        normals.indices = {0, 0, 0, 0};
        normals.normals = {EncodeAngleNormal({0, 1, 0})};
        mesh.normals = normals;
    }
    mesh.groups.push_back({material, 0, {{0, 1, 2}, {0, 2, 3}}, {}});
    return mesh;
}

namespace
{
PlacedRecords MinimalRecords()
{
    PlacedRecords records;
    LightRecord spot;
    spot.name = "TORCH";
    spot.kind = 1;
    spot.position = {1, 2, 3};
    // The length is 2, not 1, so normalising it visibly changes the value to (0, -1, 0).
    spot.direction = {0, -2, 0};
    spot.colour = {1, 0.5f, 0.25f};
    spot.range = 12;
    spot.data = "flicker";
    records.lights = {spot};
    MarkerRecord start;
    start.name = "START";
    start.position = {4, 0, 5};
    start.rotation = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    start.data = "facing east";
    records.markers = {start};
    PathRecord path;
    path.name = "CAMERA";
    path.origin = {0, 10, 0};
    PathRecord::SubPath loop;
    loop.closed = true;
    // The flag alone closes the loop: the first point is not repeated at the end.
    loop.points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    path.subPaths = {loop};
    path.data = "slow";
    records.paths = {path};
    return records;
}
} // namespace

SceneFile MinimalScene()
{
    SceneFile scene;
    scene.firstColour = {1, 0.5f, 0};
    scene.secondColour = {0, 0.5f, 1};
    scene.textures = {{"art\\ground\\grass.png", 0}};
    scene.materials = {MaterialWith(0, 0)};
    scene.meshes = {Square(0, 0, 10, 0, true)};
    scene.records = MinimalRecords();
    return scene;
}

CollisionFile MinimalCollision()
{
    CollisionFile file;
    file.firstColour = {1, 0.5f, 0};
    file.secondColour = {0, 0.5f, 1};
    file.surfaceNames = {"GRASS", "STONE"};
    CollisionFile::Block block;
    block.points = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    block.vertexPoints = {0, 1, 2, 3};
    block.colours = {{255, 0, 0}, {0, 255, 0}};
    block.groups = {{1, {{0, 1, 2}, {0, 2, 3}}, {}}};
    file.blocks = {block};
    file.records = MinimalRecords();
    return file;
}
} // namespace scenefixtures
