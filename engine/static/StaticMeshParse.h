#pragma once

// The parsed-file step of an ".mdl" file, shared by the static mesh and the dungeon's tile
// models (the two read the same bytes): every count and index is checked against the bytes
// left and its table before anything is made, and a file that fails anywhere is refused
// whole. The records land in plain tables; what a reader makes of them (buffers, materials,
// collision) is its own business.

#include "engine/mesh/MeshMaterialRecord.h"
#include "engine/static/StaticMesh.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace StaticMeshParse
{

struct SlotInfo
{
    Material* material = nullptr;
    uint32_t kind = MaterialKind::kPlain;
    bool doubleSided = false;
    bool colourKeyed = false;
    Color keyColour = 0;
    int32_t collide = 0;
    int32_t visible = 0;
    bool used = false;
    int record = -1; // the material record that names the slot
};

struct LightRecord
{
    std::string name;
    int32_t kind = 0;
    Vec3 position, direction, colour;
    float range = 0.0f;
    std::optional<std::string> data;
};

struct MarkerRecord
{
    std::string name;
    Vec3 position;
    Matrix transform;
    std::optional<std::string> data;
};

struct PathRecord
{
    std::string name;
    Vec3 origin;
    bool hasSubPath = false;
    bool closed = false;
    std::vector<Vec3> points;
    std::optional<std::string> data;
};

// Everything a valid file holds, in the loader's own tables.
struct ParsedFile
{
    float scale = 1.0f;
    uint32_t slotCount = 0;
    std::vector<std::string> textureNames;
    std::vector<MeshMaterialRecord> materials;
    std::vector<SlotInfo> slots;
    std::vector<Vec3> positions;
    std::vector<float> texCoords; // u, v pairs
    std::vector<Vec3> normals;
    std::vector<uint32_t> cornerPositions, cornerTexCoords, cornerNormals;
    std::vector<Vec3> cornerColours; // red, green, blue 0..1; white where the file gives none
    std::vector<StaticTriangle> triangles;
    std::vector<std::array<uint32_t, 3>> collisionTriangles; // position indices, reversed
    Vec3 boxMin, boxMax;
    uint32_t triangleCount = 0;
    uint32_t faceGroupCount = 0;
    std::vector<LightRecord> lights;
    std::vector<MarkerRecord> markers;
    std::vector<PathRecord> paths;
};

// False when the bytes break the layout anywhere; the tables are then half filled and must
// be dropped.
bool ParseFile(const std::vector<uint8_t>& bytes, bool ignoreObjectOrigins, ParsedFile& file);
} // namespace StaticMeshParse
