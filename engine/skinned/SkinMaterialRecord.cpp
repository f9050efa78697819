/*
 * Turns a material's stored fields into a cached material and the number of its render group.
 * ReadSkinMaterialRecord consumes the fields in stream order, with optional blocks present when
 * their flag is non-zero. ResolveSkinMaterial then picks texture paths and a provisional kind,
 * asks the cache for the material, and adjusts the kind by what the loaded material turned out to
 * hold. The settings are written straight into the object the cache returned, not into a copy.
 */
#include "engine/skinned/SkinMaterialRecord.h"

#include "app/BinaryReader.h"
#include "app/Material.h"
#include "app/RefManager.h"

namespace
{
constexpr float kColourScale = 0.00392157f; // 1 / 255

enum Kind : int
{
    kPlain = 0,
    kBlendedEarly = 1,
    kBlended = 2,
    kBlendedNoDepth = 3,
    kReflective = 4,
    kReflectsCube = 5,
    kAdditive = 6,
    kMultiply = 7,
    kNormalMapped = 8,
    kReflectsMap = 9,
};
// Kinds 4, 5 and 9 with flag L move up by this much (to 10, 11, 12).
constexpr int kLateReflectionShift = 6;
} // namespace

void ReadSkinMaterialRecord(ByteReader& in, std::int32_t textureNameCount, SkinMaterialRecord& out)
{
    out.name = in.ReadCString();
    out.slot = in.ReadInt();
    out.doubleSided = in.ReadInt();
    out.ignored = in.ReadInt();
    out.visible = in.ReadInt();
    out.materialValue = in.ReadInt();
    out.colourKeyFlag = in.ReadInt();
    // The three colour shorts exist in the stream just when the flag is non-zero; reading them at
    // any other time would misalign everything after.
    if (out.colourKeyFlag != 0)
    {
        // Each channel takes a short but keeps its low byte. Separate statements fix the read
        // order; 255, 0, 255 gives 0xFFFF00FF.
        const auto r = static_cast<std::uint8_t>(in.ReadShort());
        const auto g = static_cast<std::uint8_t>(in.ReadShort());
        const auto b = static_cast<std::uint8_t>(in.ReadShort());
        out.keyColour = 0xFF000000u | (Color(r) << 16) | (Color(g) << 8) | Color(b);
    }
    for (int stage = 0; stage < 2; ++stage)
    {
        out.stageScroll[stage] = in.ReadInt() != 0;
        if (out.stageScroll[stage])
        {
            out.scrollSpeed[stage].x = in.ReadFloat();
            out.scrollSpeed[stage].y = in.ReadFloat();
        }
        out.stageFlipbook[stage] = in.ReadInt() != 0;
        if (out.stageFlipbook[stage])
        {
            out.flipColumns[stage] = in.ReadShort();
            out.flipRows[stage] = in.ReadShort();
            out.flipFrameTime[stage] = in.ReadFloat();
        }
    }
    out.flagL = in.ReadInt();
    out.flagM = in.ReadInt();
    // A stored 255 becomes about 1.0 and 128 about 0.502; values outside 0 to 255 are not clamped.
    for (float& c : out.colours)
        c = static_cast<float>(in.ReadShort()) * kColourScale;
    out.power = in.ReadFloat();
    out.specularLevel = in.ReadFloat();
    for (std::int32_t& t : out.textures)
    {
        // -1 stands for no texture. Any other index must lie inside the name table, because
        // ResolveSkinMaterial uses it there unchecked.
        t = in.ReadInt();
        if (t != -1 && (t < 0 || t >= textureNameCount))
            in.Fail();
    }
}

ResolvedSkinMaterial ResolveSkinMaterial(RefManager& cache, GraphicsDevice* device,
                                         const SkinMaterialRecord& record,
                                         const std::vector<std::string>& textureNames,
                                         const std::string& textureFolder)
{
    using Slot = SkinMaterialRecord;
    // Call path only for a slot that passes this test, since -1 would index before the start of
    // the name table.
    const auto given = [&](int slot) { return record.textures[slot] != -1; };
    const auto path = [&](int slot) { return textureFolder + textureNames[record.textures[slot]]; };

    // The order of the tests below is their priority, as a later one overwrites the kind. Colour
    // plus opacity plus an additive layer ends as kPlain; adding a normal map makes it
    // kNormalMapped.
    int kind = kPlain;
    std::string colour, alpha, second, normal, environment;
    if (given(Slot::kColour))
        colour = path(Slot::kColour);
    if (given(Slot::kOpacity))
    {
        alpha = path(Slot::kOpacity);
        kind = kBlended;
    }
    const bool colourKeyed = record.colourKeyFlag > 0;
    if (colourKeyed)
        kind = kBlended;
    if (given(Slot::kAdditiveLayer))
    {
        second = path(Slot::kAdditiveLayer);
        kind = given(Slot::kColour) ? kPlain : kAdditive;
    }
    if (given(Slot::kMultiplyLayer) && !given(Slot::kAdditiveLayer))
    {
        second = path(Slot::kMultiplyLayer);
        kind = given(Slot::kColour) ? kPlain : kMultiply;
    }
    // The mask takes over the alpha path, so an opacity map given as well is not loaded from here.
    if (given(Slot::kReflectionMask))
    {
        alpha = path(Slot::kReflectionMask);
        kind = kReflective;
    }
    if (given(Slot::kEnvironmentMap) && given(Slot::kReflectionMask))
    {
        environment = path(Slot::kEnvironmentMap);
        kind = kReflectsMap;
    }
    if (given(Slot::kNormalMap))
    {
        normal = path(Slot::kNormalMap);
        kind = kNormalMapped;
    }

    // The colour-keyed branch passes the colour path alone; the other paths collected above go
    // unused, though they have already shaped the kind.
    const ResourceId id =
        colourKeyed ? cache.AddColorKeyedTexture(device, colour, true, record.keyColour, false, true)
                    : cache.AddMaterial(device, colour, alpha, second, normal, environment, false, true);
    Material* material = FromId<Material>(id);
    if (!material)
        return {nullptr, kind};

    // These tests need the loaded material, so they cannot move above the cache call. A cube map
    // with a mask overrides even kNormalMapped.
    if (material->hasCubeMap && given(Slot::kReflectionMask))
        kind = kReflectsCube;
    if (kind == kPlain && material->mainHasAlpha)
        kind = kBlended;
    // flagL is tested first and wins: with both flags set the kind becomes 3 and the flagM test no
    // longer matches.
    if (kind == kBlended && record.flagL != 0)
        kind = kBlendedNoDepth;
    if (kind == kBlended && record.flagM != 0)
        kind = kBlendedEarly;
    if (given(Slot::kMultiplyLayer))
        material->secondLayerKind = kMultiply;

    material->sceneValue = record.materialValue;
    DeviceMaterial& d = material->deviceMaterial;
    d.diffuse.r = record.colours[0];
    d.diffuse.g = record.colours[1];
    d.diffuse.b = record.colours[2];
    d.ambient.r = record.colours[3];
    d.ambient.g = record.colours[4];
    d.ambient.b = record.colours[5];
    d.specular.r = record.colours[6] * record.specularLevel;
    d.specular.g = record.colours[7] * record.specularLevel;
    d.specular.b = record.colours[8] * record.specularLevel;
    d.emissive.r = record.colours[9];
    d.emissive.g = record.colours[10];
    d.emissive.b = record.colours[11];
    // A stored power of 0.2 becomes 20.
    d.power = record.power * 100.0f;

    for (int stage = 0; stage < 2; ++stage)
    {
        if (record.stageFlipbook[stage])
            material->SetStageFlipbook(stage, static_cast<std::uint32_t>(record.flipColumns[stage]),
                                       static_cast<std::uint32_t>(record.flipRows[stage]),
                                       record.flipFrameTime[stage]);
        if (record.stageScroll[stage])
            material->SetStageScroll(stage, record.scrollSpeed[stage].x, record.scrollSpeed[stage].y);
    }

    // Has to come before the shift below, after which a reflective material with flagL is kind 10
    // and would fail this test.
    if (kind == kReflective)
        material->SetReflective(true);
    if (kind == kNormalMapped)
        material->AllowNormalMap(true);
    if (kind == kReflective || kind == kReflectsCube || kind == kReflectsMap)
    {
        if (record.flagL != 0)
        {
            material->depthWriteWhenBlended = false;
            kind += kLateReflectionShift;
        }
        // A placeholder main texture takes precedence: the material is then marked additive even
        // if an opacity map is given.
        if (material->mainIsPlaceholder)
            material->additive = true;
        else if (given(Slot::kOpacity))
            material->alphaBlended = true;
    }
    return {material, kind};
}
