#pragma once

#include "platform/core/Math.h"
#include "platform/device/GraphicsTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ByteReader;
class GraphicsDevice;
class Material;
class RefManager;

// The material record a skinned mesh file carries (the layout the mesh files share), read
// whole before anything is resolved.
struct SkinMaterialRecord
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

    std::string name;
    std::int32_t slot = 0;
    std::int32_t doubleSided = 0;
    std::int32_t ignored = 0; // the static mesh's collide flag
    std::int32_t visible = 0;
    std::int32_t materialValue = 0;
    std::int32_t colourKeyFlag = 0;
    Color keyColour = 0;
    bool stageScroll[2] = {false, false};
    Vec2 scrollSpeed[2];
    bool stageFlipbook[2] = {false, false};
    std::int16_t flipColumns[2] = {1, 1};
    std::int16_t flipRows[2] = {1, 1};
    float flipFrameTime[2] = {0.0f, 0.0f};
    std::int32_t flagL = 0;
    std::int32_t flagM = 0;
    std::array<float, 12> colours{}; // diffuse, ambient, specular, emissive; 0..1
    float power = 0.0f;
    float specularLevel = 0.0f;
    std::array<std::int32_t, kTextureSlotCount> textures{-1, -1, -1, -1, -1, -1, -1};
};

// Reads one record; the reader fails on a short record, and also on a texture index that is
// neither -1 nor inside a table of textureNameCount names.
void ReadSkinMaterialRecord(ByteReader& in, std::int32_t textureNameCount, SkinMaterialRecord& out);

// The slot's material with one reference the caller gives back, and its render group.
struct ResolvedSkinMaterial
{
    Material* material = nullptr;
    int kind = 0;
};

// Picks the kind from the textures and flags, obtains the material from the cache (loading
// its textures from textureFolder followed by the table name) and sets its colours, stage
// animation and blend marks from the record.
ResolvedSkinMaterial ResolveSkinMaterial(RefManager& cache, GraphicsDevice* device,
                                         const SkinMaterialRecord& record,
                                         const std::vector<std::string>& textureNames,
                                         const std::string& textureFolder);
