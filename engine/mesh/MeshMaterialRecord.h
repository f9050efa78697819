#pragma once

// The material record the static, skinned and animated mesh files share, and the kind rules
// those three loaders agree on. The record is read whole before anything is resolved; each
// loader keeps its own checks of what it will accept (slot range, flipbook grid) and its own
// texture paths, and hands the resolver the path of every texture slot.

#include "platform/device/GraphicsTypes.h"

#include <array>
#include <cstdint>
#include <string>

class ByteReader;
class Material;

struct MeshMaterialRecord
{
    enum TextureSlot
    {
        kColour,
        kOpacity,
        kReflectionMask,
        kAdditiveLayer,
        kNormalMap,
        kEnvironmentMap,
        kMultiplyLayer,
        kTextureSlotCount
    };
    struct Stage
    {
        bool scroll = false;
        float scrollU = 0.0f, scrollV = 0.0f;
        bool flipbook = false;
        std::int16_t columns = 0, rows = 0;
        float frameTime = 0.0f;
    };

    std::string name;
    std::int32_t slot = 0;
    std::int32_t doubleSided = 0;
    std::int32_t collide = 0;
    std::int32_t visible = 0;
    std::int32_t value = 0;
    std::int32_t colourKeyFlag = 0;
    Color keyColour = 0; // 0xFFRRGGBB, read only with the flag set
    std::array<Stage, 2> stages;
    std::int32_t flagL = 0;                 // no depth writes
    std::int32_t flagM = 0;                 // blended early
    std::array<std::int16_t, 12> colours{}; // diffuse, ambient, specular, emissive; 0..255
    float power = 0.0f;
    float specularLevel = 0.0f;
    std::array<std::int32_t, kTextureSlotCount> textures{-1, -1, -1, -1, -1, -1, -1};

    bool Given(int textureSlot) const { return textures[static_cast<std::size_t>(textureSlot)] >= 0; }
    bool ColourKeyed() const { return colourKeyFlag > 0; }
};

// The fewest bytes a record takes: an empty name, no colour key, no stage animation.
inline constexpr std::size_t kMeshMaterialRecordMin = 1 + 12 * 4 + 12 * 2 + 4 + 4 + 7 * 4;

// Reads one record. The reader fails on a short record and on a texture index that is
// neither -1 nor inside a table of textureNameCount names.
void ReadMeshMaterialRecord(ByteReader& in, std::int32_t textureNameCount, MeshMaterialRecord& out);

// A name of a mesh's texture table as the game looks it up: upper case, and only the part after
// the last backslash (the art tools wrote the folders of the artist's disk with backslashes; a
// forward slash is a folder the game keeps).
std::string MeshTextureTableName(const std::string& stored);

// Render groups of the mesh kinds that share these rules; the numbers are the draw order.
namespace MeshMaterialKind
{
inline constexpr std::uint32_t kPlain = 0;
inline constexpr std::uint32_t kAlphaEarly = 1;
inline constexpr std::uint32_t kAlpha = 2;
inline constexpr std::uint32_t kAlphaNoDepthWrite = 3;
inline constexpr std::uint32_t kReflectCube = 4;
inline constexpr std::uint32_t kReflectOwnCube = 5;
inline constexpr std::uint32_t kAdditive = 6;
inline constexpr std::uint32_t kMultiply = 7;
inline constexpr std::uint32_t kNormalMapped = 8;
inline constexpr std::uint32_t kReflectEnvironment = 9;
inline constexpr std::uint32_t kReflectCubeLate = 10;
inline constexpr std::uint32_t kReflectOwnCubeLate = 11;
inline constexpr std::uint32_t kReflectEnvironmentLate = 12;
inline constexpr std::uint32_t kCount = 13;
} // namespace MeshMaterialKind

// What the cache is asked for, and the kind the texture indices alone give.
struct MeshMaterialTextures
{
    std::string colour, alpha, second, normal, environment;
    std::uint32_t kind = MeshMaterialKind::kPlain;
};

// paths[k] is the path of the record's texture slot k (only read for a slot the record gives).
MeshMaterialTextures
ChooseMeshMaterialTextures(const MeshMaterialRecord& record,
                           const std::array<std::string, MeshMaterialRecord::kTextureSlotCount>& paths);

// The kind from the textures alone, for a loader that asks no cache.
std::uint32_t MeshMaterialKindFromTextures(const MeshMaterialRecord& record);

// Lets the loaded material refine the kind from the textures (its own cube map, an alpha in
// the main image, the blend flags) and marks a multiply layer.
std::uint32_t RefineMeshMaterialKind(const MeshMaterialRecord& record, std::uint32_t kind,
                                     Material& material);

// Colours (scaled from 0..255), scene value and stage animation from the record.
void ApplyMeshMaterialSettings(const MeshMaterialRecord& record, Material& material);

// The kind's own material switches and blending; gives the final kind (a reflection drawn
// without depth writes moves to its late group).
std::uint32_t FinishMeshMaterialKind(const MeshMaterialRecord& record, std::uint32_t kind,
                                     Material& material);
