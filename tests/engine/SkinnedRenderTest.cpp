/*
 * Draws one small skinned mesh into a recording device and judges the result by the calls that
 * reach it. SetUp writes two textures and a four-segment model, loads them, brings the device to
 * its resting states and snapshots these into defaults. A test then calls one of the mesh's Render
 * methods and reads the log, either whole or cut down to draw calls by Drawn. ChangedStates
 * compares the device with the snapshot, so a pass that leaves a state behind shows up by name.
 */
#include "engine/skinned/SkinnedMesh.h"

#include "app/Material.h"
#include "engine/mesh/DrawSegment.h"
#include "support/FrameStates.h"
#include "support/TextureFixtures.h"
#include "tests/engine/SkinnedFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using formats::MaterialRecord;
using formats::SkinnedMeshFile;

namespace
{
// Four slots, one triangle each: plain, blended (an opacity texture), plain but hidden, and
// reflective (a reflection mask).
class SkinnedRenderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const Image picture =
            MakeImage(4, 4, false, [](std::uint32_t x, std::uint32_t) { return 0xFF204080u + x; });
        world.files.Write("M/fur.png", PngFileBytes(picture));
        world.files.Write("M/mask.png", PngFileBytes(picture));
        SkinnedMeshFile file;
        file.textures = {{"fur.png", 0}, {"mask.png", 1}};
        for (int slot = 0; slot < 4; ++slot)
        {
            // Slot, material and segment triangle share one number, so material 2 belongs to the
            // triangle of slot 2.
            MaterialRecord m;
            m.name = "M" + std::to_string(slot);
            m.slot = slot;
            m.textures[MaterialRecord::Colour] = 0;
            file.materials.push_back(m);
        }
        file.materials[1].textures[MaterialRecord::Opacity] = 1;
        file.materials[2].visible = 0;
        file.materials[3].textures[MaterialRecord::ReflectionMask] = 1;
        SkinnedMeshFile::Segment segment;
        for (int slot = 0; slot < 4; ++slot)
        {
            // Each triangle has its own three vertices: slot 2 uses 6, 7 and 8. They lie on one
            // line, y = slot with x 0, 1, 2, which is enough here because calls are counted and no
            // pixels are looked at.
            const int base = slot * 3;
            segment.triangles.push_back({base, base + 1, base + 2, slot});
            for (int k = 0; k < 3; ++k)
            {
                segment.vertices.push_back({Influence(0, {float(k), float(slot), 0}, 1)});
                segment.texCoords.push_back({float(k), 0});
            }
        }
        file.segments = {segment};
        file.bones = {{"ROOT", -1, {0, 0, 0}, IdentityRotation()}};
        // A fatal failure in SetUp keeps the test body from running, so no test draws a mesh that
        // did not load.
        ASSERT_TRUE(mesh.Load(world.device, world.Write("M/four.sms", formats::WriteSkinnedMesh(file)),
                              world.files.Path() + "M/"));
        ApplyFrameDefaults(world.device);
        // The rest of what the application sets after a reset and these draws touch.
        for (std::uint32_t stage = 0; stage < 3; ++stage)
        {
            world.device->SetTextureStageState(
                stage, TextureStageState::MipFilter,
                static_cast<std::uint32_t>(world.settings.GetInt(IntSetting::MipFilter)));
            world.device->SetTextureStageState(stage, TextureStageState::TexCoordIndex, 0);
        }
        world.device->SetRenderState(RenderState::SpecularEnable,
                                     world.settings.GetInt(IntSetting::Specular) != 0);
        // The snapshot has to come after the stage and specular states above, or they would count
        // as changes made by a draw. The log is cleared last, so it starts with the test's own
        // calls.
        defaults = TakeStates(world.device);
        world.device->ClearLog();
    }

    std::vector<std::string> Drawn()
    {
        // Taking the log empties it, so each count covers just the draws since the call before.
        std::vector<std::string> log = world.device->TakeLog();
        // Searching backwards from position 0 can match only at the start of the call, which makes
        // this a prefix test.
        std::erase_if(log,
                      [](const std::string& call) { return call.rfind("DrawIndexedPrimitive", 0) != 0; });
        return log;
    }

    // The alpha reference and function are no frame default: they only count while the alpha
    // test is on, and every pass that turns it on sets them first.
    std::vector<std::string> ChangedStates()
    {
        std::vector<std::string> changed = StateDifferences(defaults, TakeStates(world.device));
        std::erase_if(changed, [](const std::string& s) { return s == "AlphaRef" || s == "AlphaFunc"; });
        return changed;
    }

    static bool Has(const std::vector<std::string>& log, const std::string& call)
    {
        return std::find(log.begin(), log.end(), call) != log.end();
    }

    // The mesh is built on the cache and settings in world, so world must stay declared before it;
    // members are destroyed in reverse order and the mesh goes first.
    SkinnedWorld world;
    SkinnedMesh mesh{world.cache, &world.settings};
    SkeletonPose pose{1};
    StateSnapshot defaults;
};
} // namespace

TEST_F(SkinnedRenderTest, MaterialKindsFileTheSegmentsIntoTheirGroups)
{
    // Slots 0 and 2 are both plain and share group 0. Being hidden does not remove slot 2 from its
    // group; it is the second entry there, with enabled off.
    EXPECT_EQ(2u, mesh.renderGroups[0].size());
    EXPECT_EQ(1u, mesh.renderGroups[2].size());
    EXPECT_EQ(1u, mesh.renderGroups[4].size());
    EXPECT_TRUE(mesh.UsesEnvironmentMap());
    EXPECT_FALSE(mesh.renderGroups[0][1]->enabled);
    for (int slot = 0; slot < 4; ++slot)
    {
        SCOPED_TRACE(slot);
        const Material* material = mesh.GetMaterialTexture(slot);
        ASSERT_NE(nullptr, material);
        EXPECT_TRUE(material->hasTexture);
    }
    // The loader gave its own references back: the materials are held by the four segments
    // alone (slots of the same textures share one material).
    int references = 0;
    // Slots 0 and 2 share a material counted twice, the other two count once each: 2 + 1 + 1 = 4.
    // A reference kept by the loader would raise the sum.
    world.cache.Materials().ForEach([&](auto& entry) { references += entry.count; });
    EXPECT_EQ(4, references);
}

TEST_F(SkinnedRenderTest, HiddenSegmentsAreLeftOutByTheMainAndHighlightDrawsOnly)
{
    mesh.RenderPlain(world.device, MatrixIdentity(), pose, true, {0, -1, 0});
    EXPECT_EQ(3u, Drawn().size());
    mesh.RenderAdditive(world.device, MatrixIdentity(), pose, true, {0, -1, 0});
    EXPECT_EQ(3u, Drawn().size());
    // The simple draw takes the hidden segment too, hence four calls instead of three.
    mesh.RenderSimple(world.device, MatrixIdentity(), pose, true);
    EXPECT_EQ(4u, Drawn().size());
    EXPECT_EQ(ChangedStates(), std::vector<std::string>{});
}

TEST_F(SkinnedRenderTest, PassStatesFollowTheSettings)
{
    // The mesh is already loaded, so these settings have to take effect at the next draw.
    world.settings.SetInt(IntSetting::AlphaWrite, 1);
    world.settings.SetInt(IntSetting::CubeMapping, 1);
    mesh.RenderPlain(world.device, MatrixIdentity(), pose, false, {0, -1, 0});
    std::vector<std::string> log = world.device->TakeLog();
    const auto alphaRef50 = std::find(log.begin(), log.end(), "SetRenderState AlphaRef 50");
    const auto alphaRef1 = std::find(log.begin(), log.end(), "SetRenderState AlphaRef 1");
    EXPECT_NE(log.end(), alphaRef50);
    EXPECT_TRUE(alphaRef50 < alphaRef1);
    // The plain draw hands the reflective group no cube.
    EXPECT_TRUE(Has(log, "SetTexture 1 null"));
    EXPECT_EQ(ChangedStates(), std::vector<std::string>{});

    world.settings.SetInt(IntSetting::AlphaWrite, 0);
    world.settings.SetInt(IntSetting::CubeMapping, 0);
    world.settings.SetInt(IntSetting::SpecularMapping, 0);
    mesh.RenderPlain(world.device, MatrixIdentity(), pose, false, {0, -1, 0});
    log = world.device->TakeLog();
    EXPECT_FALSE(Has(log, "SetRenderState AlphaTestEnable 1"));
    // No normal-mapped segment: the dot-product set-up never runs.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                             [](const std::string& call) {
                                 // TextureFactor does not contain the text TFactor, so both
                                 // spellings have to be searched for.
                                 return call.find("TFactor") != std::string::npos ||
                                        call.find("TextureFactor") != std::string::npos;
                             }));
}
