#pragma once

// A scene file (".scn") parsed into plain records and checked through, before anything of
// the scene is made: every count against the bytes left, every texture slot against the
// texture name table, every material record's index against the material count, every
// corner, texture-coordinate and normal index against its list. A file that fails any of
// these (or ends early) is rejected whole. Group material indices are clamped, as the
// format says, never rejected.

#include "engine/scene/PlacedRecords.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SceneMaterialData
{
    struct StageAnimation
    {
        bool scroll = false;
        float uSpeed = 0.0f;
        float vSpeed = 0.0f;
        bool flipbook = false;
        std::int32_t columns = 0;
        std::int32_t rows = 0;
        float frameTime = 0.0f;
    };
    enum TextureSlot
    {
        Base,
        Alpha,
        Reflection,
        AddedLayer,
        NormalMap,
        EnvironmentMap,
        MultipliedLayer,
        SlotCount
    };

    std::string name;
    std::int32_t index = 0;
    bool twoSided = false;
    bool collidable = false;
    bool visible = false;
    std::int32_t opacity = 0;
    std::int32_t colourKeyFlag = 0;
    std::uint32_t colourKey = 0; // 0xFFRRGGBB
    std::array<StageAnimation, 2> stages;
    bool noDepthWrite = false;
    bool earlyAlpha = false;
    std::array<std::int16_t, 12> colours{}; // diffuse, ambient, specular, emissive
    float glossiness = 0.0f;
    float specularLevel = 0.0f;
    std::array<std::int32_t, SlotCount> textures{}; // -1 for none, else a checked table slot
};

struct SceneGroupData
{
    std::int32_t material = 0;                           // clamped to the material count
    std::int32_t secondMaterial = 0;                     // clamped; only meaningful in two-channel meshes
    std::vector<std::array<std::uint32_t, 3>> triangles; // checked corner indices
};

struct SceneMeshData
{
    Vec3 origin; // scaled
    bool twoChannel = false;
    std::vector<std::uint32_t> cornerPoints; // checked against the points
    std::vector<Vec3> points;                // scaled, plus the origin
    // Per corner (zeros when the file has none) and the coordinates they index; a mesh
    // without coordinates has the one coordinate (0, 0).
    std::vector<std::uint32_t> channel0;
    std::vector<std::uint32_t> channel1;
    std::vector<Vec2> texCoords; // v negated
    bool hasNormals = false;
    std::vector<std::uint32_t> normalIndices;
    std::vector<Vec3> normals;
    // The raw colour shorts of the first corners (at most the corner count).
    std::vector<std::array<std::int16_t, 3>> colours;
    std::int32_t totalTriangles = 0; // as the file says; the buffers are sized from the groups
    std::vector<SceneGroupData> groups;
};

struct SceneFileData
{
    Vec3 firstColour;
    Vec3 secondColour;
    float scale = 1.0f;
    std::int32_t materialCount = 1;        // 0 in the file becomes 1
    std::int32_t materialRecords = 0;      // records actually in the file
    std::vector<std::string> textureNames; // upper-cased, folders dropped, by slot
    std::vector<SceneMaterialData> materials;
    std::vector<SceneMeshData> meshes;
    PlacedRecordData records;
};

// False when the file is to be rejected; out is then in no particular state.
bool ParseSceneFile(const std::vector<std::uint8_t>& bytes, SceneFileData& out);
