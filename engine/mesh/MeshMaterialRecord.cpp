/*
 * Reads a mesh file's material record and turns it into texture paths, a render group and material
 * settings. The group is worked out in steps, each taking the kind the step before gave: first
 * from the texture slots alone, then refined by what the loaded material turned out to hold, and
 * last finished with the switches and blending it needs. Refining has to come before finishing,
 * which acts on kinds that only refining can set. Colours and stage animation do not depend on the
 * kind.
 */
#include "engine/mesh/MeshMaterialRecord.h"

#include "app/BinaryReader.h"
#include "app/Material.h"
#include "app/StringUtils.h"

namespace
{
constexpr float kColourScale = 0.00392157f; // 1 / 255
using Slot = MeshMaterialRecord;
namespace Kind = MeshMaterialKind;
} // namespace

std::string MeshTextureTableName(const std::string& stored)
{
    // "art\walls\brick.tga" gives "BRICK.TGA", while "tiles/brick.tga" keeps its folder as
    // "TILES/BRICK.TGA". A name ending in a backslash gives an empty string.
    const std::size_t cut = stored.rfind('\\');
    return StringToUpper(cut == std::string::npos ? stored : stored.substr(cut + 1));
}

// Fields are read strictly in stored order, and a flag decides whether its optional fields follow,
// so a skipped or extra read would shift everything after it. Optional fields that are absent keep
// the value out had before, so pass a fresh record. Failure shows only on the reader.
void ReadMeshMaterialRecord(ByteReader& in, std::int32_t textureNameCount, MeshMaterialRecord& out)
{
    out.name = in.ReadCString();
    out.slot = in.ReadInt();
    out.doubleSided = in.ReadInt();
    out.collide = in.ReadInt();
    out.visible = in.ReadInt();
    out.value = in.ReadInt();
    out.colourKeyFlag = in.ReadInt();
    if (out.colourKeyFlag != 0)
    {
        // Each component is stored as a short, of which the low eight bits count. 255, 0, 128 give
        // 0xFFFF0080.
        const auto r = static_cast<std::uint32_t>(in.ReadShort()) & 0xFFu;
        const auto g = static_cast<std::uint32_t>(in.ReadShort()) & 0xFFu;
        const auto b = static_cast<std::uint32_t>(in.ReadShort()) & 0xFFu;
        out.keyColour = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    for (MeshMaterialRecord::Stage& stage : out.stages)
    {
        stage.scroll = in.ReadInt() != 0;
        if (stage.scroll)
        {
            stage.scrollU = in.ReadFloat();
            stage.scrollV = in.ReadFloat();
        }
        stage.flipbook = in.ReadInt() != 0;
        if (stage.flipbook)
        {
            stage.columns = in.ReadShort();
            stage.rows = in.ReadShort();
            stage.frameTime = in.ReadFloat();
        }
    }
    out.flagL = in.ReadInt();
    out.flagM = in.ReadInt();
    for (std::int16_t& c : out.colours)
        c = in.ReadShort();
    out.power = in.ReadFloat();
    out.specularLevel = in.ReadFloat();
    for (std::int32_t& t : out.textures)
    {
        t = in.ReadInt();
        // The index is kept as read and the loop goes on, so the caller must look at the reader
        // before using the record.
        if (t < -1 || t >= textureNameCount)
            in.Fail();
    }
}

// Later tests override earlier ones, so their order is the priority: a normal map wins over
// everything, a reflection mask over layers and opacity.
std::uint32_t MeshMaterialKindFromTextures(const MeshMaterialRecord& record)
{
    const auto given = [&record](int slot) { return record.Given(slot); };
    std::uint32_t kind = Kind::kPlain;
    if (given(Slot::kOpacity))
        kind = Kind::kAlpha;
    if (record.ColourKeyed())
        kind = Kind::kAlpha;
    // Over a colour image the extra layer is a second texture on a plain surface, and this also
    // undoes an alpha kind set above. Without a colour image the layer is the surface itself and
    // decides the blending.
    if (given(Slot::kAdditiveLayer))
        kind = given(Slot::kColour) ? Kind::kPlain : Kind::kAdditive;
    if (given(Slot::kMultiplyLayer) && !given(Slot::kAdditiveLayer))
        kind = given(Slot::kColour) ? Kind::kPlain : Kind::kMultiply;
    if (given(Slot::kReflectionMask))
        kind = Kind::kReflectCube;
    // An environment map counts only together with a reflection mask.
    if (given(Slot::kEnvironmentMap) && given(Slot::kReflectionMask))
        kind = Kind::kReflectEnvironment;
    if (given(Slot::kNormalMap))
        kind = Kind::kNormalMapped;
    return kind;
}

MeshMaterialTextures
ChooseMeshMaterialTextures(const MeshMaterialRecord& record,
                           const std::array<std::string, MeshMaterialRecord::kTextureSlotCount>& paths)
{
    const auto given = [&record](int slot) { return record.Given(slot); };
    MeshMaterialTextures out;
    out.kind = MeshMaterialKindFromTextures(record);
    if (given(Slot::kColour))
        out.colour = paths[Slot::kColour];
    if (given(Slot::kOpacity))
        out.alpha = paths[Slot::kOpacity];
    // There is room for one second layer, and the additive one wins, as in the kind rules.
    if (given(Slot::kAdditiveLayer))
        out.second = paths[Slot::kAdditiveLayer];
    else if (given(Slot::kMultiplyLayer))
        out.second = paths[Slot::kMultiplyLayer];
    // The reflection mask takes the alpha image's place.
    if (given(Slot::kReflectionMask))
        out.alpha = paths[Slot::kReflectionMask];
    if (given(Slot::kEnvironmentMap) && given(Slot::kReflectionMask))
        out.environment = paths[Slot::kEnvironmentMap];
    if (given(Slot::kNormalMap))
        out.normal = paths[Slot::kNormalMap];
    return out;
}

std::uint32_t RefineMeshMaterialKind(const MeshMaterialRecord& record, std::uint32_t kind, Material& material)
{
    // This looks at the slots, not at the kind so far, so a material with its own cube map and a
    // reflection mask moves here even from the normal-mapped kind.
    if (material.hasCubeMap && record.Given(Slot::kReflectionMask))
        kind = Kind::kReflectOwnCube;
    // Must come before the flag tests, so that a plain surface found to have alpha can move on:
    // with flagL set it goes from 0 to 2 to 3.
    if (kind == Kind::kPlain && material.mainHasAlpha)
        kind = Kind::kAlpha;
    // flagL is tested first and wins when both flags are set.
    if (kind == Kind::kAlpha && record.flagL != 0)
        kind = Kind::kAlphaNoDepthWrite;
    else if (kind == Kind::kAlpha && record.flagM != 0)
        kind = Kind::kAlphaEarly;
    if (record.Given(Slot::kMultiplyLayer))
        material.secondLayerKind = Kind::kMultiply;
    return kind;
}

void ApplyMeshMaterialSettings(const MeshMaterialRecord& record, Material& material)
{
    // Scales without clamping: 255 gives about 1 and 128 about 0.5. The twelve values are four
    // colours of three, and only r, g and b are set.
    const auto unit = [&record](std::size_t i)
    { return static_cast<float>(record.colours[i]) * kColourScale; };
    material.sceneValue = record.value;
    DeviceMaterial& d = material.deviceMaterial;
    d.diffuse.r = unit(0);
    d.diffuse.g = unit(1);
    d.diffuse.b = unit(2);
    d.ambient.r = unit(3);
    d.ambient.g = unit(4);
    d.ambient.b = unit(5);
    d.specular.r = unit(6) * record.specularLevel;
    d.specular.g = unit(7) * record.specularLevel;
    d.specular.b = unit(8) * record.specularLevel;
    d.emissive.r = unit(9);
    d.emissive.g = unit(10);
    d.emissive.b = unit(11);
    d.power = record.power * 100.0f;

    for (int stage = 0; stage < 2; ++stage)
    {
        const MeshMaterialRecord::Stage& s = record.stages[static_cast<std::size_t>(stage)];
        // A negative grid from a damaged file counts as none (the material takes 0 as 1 x 1),
        // never as a huge unsigned count.
        if (s.flipbook)
            material.SetStageFlipbook(stage, s.columns > 0 ? static_cast<std::uint32_t>(s.columns) : 0u,
                                      s.rows > 0 ? static_cast<std::uint32_t>(s.rows) : 0u, s.frameTime);
        if (s.scroll)
            material.SetStageScroll(stage, s.scrollU, s.scrollV);
    }
}

std::uint32_t FinishMeshMaterialKind(const MeshMaterialRecord& record, std::uint32_t kind, Material& material)
{
    // Has to run before the late groups are chosen below, since kReflectCubeLate would no longer
    // match.
    if (kind == Kind::kReflectCube)
        material.SetReflective(true);
    if (kind == Kind::kNormalMapped)
        material.AllowNormalMap(true);
    if (kind == Kind::kReflectCube || kind == Kind::kReflectOwnCube || kind == Kind::kReflectEnvironment)
    {
        if (record.flagL != 0)
        {
            material.depthWriteWhenBlended = false;
            // Moves kind 4 to 10, 5 to 11 and 9 to 12, so these reflections draw after all the
            // other groups.
            kind = kind == Kind::kReflectCube      ? Kind::kReflectCubeLate
                   : kind == Kind::kReflectOwnCube ? Kind::kReflectOwnCubeLate
                                                   : Kind::kReflectEnvironmentLate;
        }
        // A placeholder main image decides for additive drawing even when the record gives an
        // opacity texture; with neither, the blending stays as it was.
        if (material.mainIsPlaceholder)
            material.additive = true;
        else if (record.Given(Slot::kOpacity))
            material.alphaBlended = true;
    }
    return kind;
}
