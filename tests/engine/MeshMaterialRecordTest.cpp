/*
 * Checks how a mesh's material record becomes a draw kind and a set of material settings. The
 * filled texture slots and the colour key pick a first kind, and the finishing step may then move
 * a reflection to its late group and change the material with it. Flipbook settings are copied
 * separately, with bad grid sizes corrected on the way.
 */
#include "engine/mesh/MeshMaterialRecord.h"

#include "app/Material.h"

#include <gtest/gtest.h>

namespace
{
namespace Kind = MeshMaterialKind;
using Slot = MeshMaterialRecord;
} // namespace

// Every reflection kind drawn without depth writes has its own late group; the skinned loader
// once shifted all three by six, which sent the environment-mapped one past the last group.
TEST(MeshMaterialRecord, ReflectionsWithoutDepthWritesMoveToTheirOwnLateGroup)
{
    struct Case
    {
        std::uint32_t kind;
        std::uint32_t late;
    };
    const Case cases[] = {{Kind::kReflectCube, Kind::kReflectCubeLate},
                          {Kind::kReflectOwnCube, Kind::kReflectOwnCubeLate},
                          {Kind::kReflectEnvironment, Kind::kReflectEnvironmentLate}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        MeshMaterialRecord record;
        record.textures[Slot::kReflectionMask] = 0;
        record.flagL = 1;
        Material material(nullptr, false);
        EXPECT_EQ(FinishMeshMaterialKind(record, c.kind, material), c.late);
        EXPECT_FALSE(material.depthWriteWhenBlended);
        // Matching the named constant would not show that it lies within the range of kinds, so
        // the bound is checked as well.
        EXPECT_LT(c.late, Kind::kCount);

        record.flagL = 0;
        // A fresh material, because the first call has already turned depth writes off in the
        // other one.
        Material depthWriting(nullptr, false);
        EXPECT_EQ(FinishMeshMaterialKind(record, c.kind, depthWriting), c.kind);
    }
}

TEST(MeshMaterialRecord, TexturesAloneGiveTheKind)
{
    struct Case
    {
        const char* what;
        std::vector<int> given;
        std::int32_t colourKey;
        std::uint32_t kind;
    };
    // The rows fix which slot wins. A colour key acts like an opacity texture, an additive or
    // multiply layer gives its own kind when it stands alone, an environment map needs the
    // reflection mask to count, and a normal map outranks that mask.
    const Case cases[] = {
        {"colour only", {Slot::kColour}, 0, Kind::kPlain},
        {"opacity", {Slot::kColour, Slot::kOpacity}, 0, Kind::kAlpha},
        {"colour key", {Slot::kColour}, 1, Kind::kAlpha},
        {"additive layer alone", {Slot::kAdditiveLayer}, 0, Kind::kAdditive},
        {"additive layer over colour", {Slot::kColour, Slot::kAdditiveLayer}, 0, Kind::kPlain},
        {"multiply layer alone", {Slot::kMultiplyLayer}, 0, Kind::kMultiply},
        {"reflection", {Slot::kColour, Slot::kReflectionMask}, 0, Kind::kReflectCube},
        {"environment without mask", {Slot::kColour, Slot::kEnvironmentMap}, 0, Kind::kPlain},
        {"environment with mask",
         {Slot::kReflectionMask, Slot::kEnvironmentMap},
         0,
         Kind::kReflectEnvironment},
        {"normal map wins", {Slot::kReflectionMask, Slot::kNormalMap}, 0, Kind::kNormalMapped},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshMaterialRecord record;
        record.colourKeyFlag = c.colourKey;
        // Slots not listed keep the record's defaults, so each row tests just the textures it
        // names.
        for (const int slot : c.given)
            record.textures[static_cast<std::size_t>(slot)] = slot;
        EXPECT_EQ(MeshMaterialKindFromTextures(record), c.kind);
    }
}

// A damaged skinned or animated file can carry a negative flipbook grid: it plays as one cell.
TEST(MeshMaterialRecord, ANegativeFlipbookGridCountsAsOneCell)
{
    MeshMaterialRecord record;
    record.stages[0].flipbook = true;
    record.stages[0].columns = -3;
    // The lowest signed 16-bit value. Columns and rows are each raised to 1 on their own;
    // multiplied first, -3 and -32768 would give a positive 98304 and hide the damage.
    record.stages[0].rows = -32768;
    record.stages[0].frameTime = 0.1f;
    Material material(nullptr, false);
    ApplyMeshMaterialSettings(record, material);
    EXPECT_TRUE(material.stages[0].flipbookOn);
    EXPECT_EQ(material.stages[0].columns, 1u);
    EXPECT_EQ(material.stages[0].rows, 1u);
}
