/*
 * Checks the device calls that a static mesh makes when drawn. The fixture loads small meshes of
 * floor quads into a recording device, applies the frame's defaults and clears the log, so that
 * what a test reads afterwards comes from the render passes alone. One test compares the whole log
 * with a list built by hand; the others look for left-over states, count lines by prefix, or
 * replay the log up to a chosen draw. The last test leaves drawing aside and follows the reference
 * counts in the material cache as slots change hands.
 */
#include "engine/static/StaticMesh.h"

#include "StaticMeshFixtures.h"
#include "app/Geometry.h"
#include "app/Material.h"
#include "app/Settings.h"
#include "support/FrameStates.h"

#include <gtest/gtest.h>

namespace
{
using formats::MaterialRecord;
using formats::StaticMeshFile;
using TSS = TextureStageState;

// The call list worked out by hand, written as the calls themselves: state calls go through a
// second recording device so their lines read exactly as the device writes them; calls that
// name a resource are written with the mesh device's tags.
class ExpectedCalls
{
  public:
    // Keeps the mesh's device only to look up resource tags and never draws on it. The scratch
    // device belongs to this object and is released in the destructor, which is why copying is
    // deleted: two copies would release the same device twice.
    explicit ExpectedCalls(RecordingDevice* meshDevice) : meshDevice(meshDevice)
    {
        scratch = RecordingDevice::CreateStandalone();
    }
    ~ExpectedCalls() { scratch->Release(); }
    ExpectedCalls(const ExpectedCalls&) = delete;
    ExpectedCalls& operator=(const ExpectedCalls&) = delete;

    ExpectedCalls& RS(RenderState state, uint32_t value)
    {
        scratch->SetRenderState(state, value);
        return Take();
    }
    // Lets blend factors be passed by name; the cast gives the plain number that the device call
    // takes.
    ExpectedCalls& RS(RenderState state, Blend blend) { return RS(state, static_cast<uint32_t>(blend)); }
    ExpectedCalls& TS(uint32_t stage, TSS state, uint32_t value)
    {
        scratch->SetTextureStageState(stage, state, value);
        return Take();
    }
    ExpectedCalls& Op(uint32_t stage, TextureOp op)
    {
        return TS(stage, TSS::ColorOp, static_cast<uint32_t>(op));
    }
    ExpectedCalls& Texture(uint32_t stage, const DeviceBaseTexture* texture)
    {
        lines.push_back("SetTexture " + std::to_string(stage) + " " + meshDevice->ResourceTag(texture));
        return *this;
    }
    // The method has the same name as the material type and hides it inside this class, so the
    // parameter has to be written ::Material.
    ExpectedCalls& Material(const ::Material* m)
    {
        scratch->SetMaterial(m->deviceMaterial);
        return Take();
    }
    // The first and last vertex are both inside the range, hence the + 1: a segment with vertices
    // 4 to 7 is written as starting at 4 with 4 vertices.
    ExpectedCalls& Draw(const MeshSegment& s)
    {
        lines.push_back("DrawIndexedPrimitive TriangleList " + std::to_string(s.firstVertex) + " " +
                        std::to_string(s.lastVertex - s.firstVertex + 1) + " " +
                        std::to_string(s.startIndex) + " " + std::to_string(s.primitiveCount));
        return *this;
    }
    // The calls expected once at the start of Render, before the first group. The scratch log has
    // to be taken before the two resource lines are added by hand; otherwise the transform and the
    // vertex format would turn up behind them and the order would be wrong.
    ExpectedCalls& CommonSetUp(const Matrix& matrix, const StaticGeometry& g)
    {
        scratch->SetTransform(TransformType::View, matrix);
        scratch->SetVertexFormat(0x112);
        Take();
        lines.push_back("SetStreamSource 0 " + meshDevice->ResourceTag(g.vertexBuffer.Get()) + " 32");
        lines.push_back("SetIndices " + meshDevice->ResourceTag(g.indexBuffer.Get()) + " 0");
        return *this;
    }

    std::vector<std::string> lines;

  private:
    // Moves what the scratch device has just logged to the end of the list. Every method that
    // calls the scratch device must finish with this, since lines written by hand go straight into
    // the list and would overtake any still waiting. Returning the object is what lets calls be
    // chained.
    ExpectedCalls& Take()
    {
        for (std::string& line : scratch->TakeLog())
            lines.push_back(std::move(line));
        return *this;
    }

    // Borrowed from the fixture; it has to outlive this object.
    RecordingDevice* meshDevice;
    RecordingDevice* scratch = nullptr;
};

// Shared set-up for the render tests: the textures and settings are in place before a test loads
// its mesh, and a test may still change a setting before or after loading.
class StaticMeshRender : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* name : {"MODELS/a.png", "MODELS/b.png", "MODELS/c.png", "MODELS/opacity.png",
                                 "MODELS/normal.png", "MODELS/mask.png", "MODELS/layer.png"})
            fx.Texture(name);
        // The hand-written call list relies on these values. The mip filter of 2, for example, is
        // both what ApplyGameDefaults gives the stages and what stage 0 must get back after the
        // alpha-tested segments.
        Settings& s = fx.s.settings;
        s.SetInt(IntSetting::NormalMapping, 1);
        s.SetInt(IntSetting::Specular, 1);
        s.SetInt(IntSetting::SpecularMapping, 1);
        s.SetInt(IntSetting::AlphaWrite, 1);
        s.SetInt(IntSetting::CubeMapping, 1);
        s.SetInt(IntSetting::ReflectionSpecularMapping, 1);
        s.SetInt(IntSetting::MipFilter, 2);
        s.SetInt(IntSetting::NormalModulate, 6);
        s.SetInt(IntSetting::NormalAdditive, 11);
    }

    // One floor quad per material, in its own slot.
    StaticMesh& LoadSlots(std::vector<MaterialRecord> materials)
    {
        // Texture numbers in the material records refer to this table, so {M::NormalMap, 4} means
        // normal.png.
        StaticMeshFile file;
        file.textures = {{"a.png", 0},      {"b.png", 1},    {"c.png", 2},    {"opacity.png", 3},
                         {"normal.png", 4}, {"mask.png", 5}, {"layer.png", 6}};
        for (size_t k = 0; k < materials.size(); ++k)
        {
            // Overwrites whatever slot the caller gave, so tests can pass 0 for each material. The
            // quads are placed 2 units apart: slot 3 starts at 6.
            materials[k].slot = static_cast<int32_t>(k);
            file.objects.push_back(
                QuadObject(FloorQuad(2.0f * static_cast<float>(k), 0), static_cast<int16_t>(k)));
        }
        file.materials = std::move(materials);
        StaticMesh& mesh = fx.Load(file);
        ApplyGameDefaults();
        return mesh;
    }

    // The frame's defaults as the application sets them for these settings: specular on,
    // every stage with the configured mip filter and texture coordinate set 0.
    void ApplyGameDefaults()
    {
        // The general defaults come first and the values that depend on the settings are laid over
        // them. Clearing the log at the end hides these calls, and those of the load, from the
        // test.
        ApplyFrameDefaults(fx.device);
        fx.device->SetRenderState(RenderState::SpecularEnable, 1);
        for (uint32_t stage = 0; stage < 3; ++stage)
            fx.device->SetTextureStageState(
                stage, TSS::MipFilter, static_cast<uint32_t>(fx.s.settings.GetInt(IntSetting::MipFilter)));
        for (uint32_t stage = 1; stage < 3; ++stage)
            fx.device->SetTextureStageState(stage, TSS::TexCoordIndex, 0);
        fx.device->ClearLog();
    }

    // What a pass left changed. The alpha reference and function are no defaults the frame
    // sets, and the alpha test they serve is off again.
    std::vector<std::string> ChangedStates(const StateSnapshot& before) const
    {
        std::vector<std::string> changed;
        for (const std::string& d : StateDifferences(before, TakeStates(fx.device)))
            if (d != "AlphaRef" && d != "AlphaFunc")
                changed.push_back(d);
        return changed;
    }

    // Finds the log lines that begin with the prefix, in log order. A trailing space matters:
    // "SetTexture " leaves out the SetTextureStageState lines, while "SetTexture" takes in both.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : fx.device->GetLog())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    StaticMeshFixture fx;
    // Deliberately not of unit length: the expected texture factor is packed from (0, -1, 0), so a
    // pass that forgot to normalise the direction would fail.
    const Vec3 light{0.0f, -2.0f, 0.0f};
};

TEST_F(StaticMeshRender, PlainAlphaAndNormalMappedGroupsMakeTheWorkedOutCallList)
{
    using M = MaterialRecord;
    StaticMesh& mesh = LoadSlots({MaterialWith("PLAIN", 0, {{M::Colour, 0}}),
                                  MaterialWith("GLASS", 0, {{M::Colour, 1}, {M::Opacity, 3}}),
                                  MaterialWith("BUMPY", 0, {{M::Colour, 2}, {M::NormalMap, 4}})});
    // The group numbers fix the drawing order: plain in 0, opacity in 2, normal-mapped in 8. The
    // expected list still draws group 8 before group 2, because blended segments come after the
    // opaque ones.
    ASSERT_EQ(mesh.renderGroups[0].size(), 1u);
    ASSERT_EQ(mesh.renderGroups[2].size(), 1u);
    ASSERT_EQ(mesh.renderGroups[8].size(), 1u);
    const MeshSegment& plain = *mesh.renderGroups[0][0];
    const MeshSegment& glass = *mesh.renderGroups[2][0];
    const MeshSegment& bumpy = *mesh.renderGroups[8][0];
    ASSERT_TRUE(bumpy.material->hasNormalMap);
    ASSERT_FALSE(bumpy.material->alphaMerged);

    Matrix view = MatrixIdentity();
    // Moves the view away from identity, so the SetTransform line shows that the caller's matrix
    // was used.
    view.m[3][2] = 5.0f;
    mesh.Render(fx.device, view, nullptr, light);

    ExpectedCalls e(fx.device);
    e.CommonSetUp(view, *mesh.geometry);
    // Group 0.
    e.Material(plain.material).Texture(0, plain.material->GetTexture()).Draw(plain);
    // Group 8: the normal stages, the segment with its specular pass, the normal undo.
    e.TS(0, TSS::ColorArg1, TextureArg::kTexture).TS(0, TSS::ColorArg2, TextureArg::kTFactor);
    // Stage 0 takes the dot product of the normal map and the light direction held in the texture
    // factor, stage 1 adds the diffuse light, and stage 2 multiplies by the colour texture. That
    // is why the colour texture is bound to stage 2 here and not to stage 0.
    e.Op(0, TextureOp::DotProduct3);
    e.TS(1, TSS::ColorArg1, TextureArg::kDiffuse).TS(1, TSS::ColorArg2, TextureArg::kCurrent);
    e.Op(1, TextureOp::AddSmooth);
    e.TS(2, TSS::ColorArg1, TextureArg::kTexture).TS(2, TSS::ColorArg2, TextureArg::kCurrent);
    e.Op(2, TextureOp::Modulate);
    e.RS(RenderState::TextureFactor, PackNormalColor(Vec3{0, -1, 0})).RS(RenderState::SpecularEnable, 0u);
    e.Material(bumpy.material)
        .Texture(0, bumpy.material->GetNormalMap())
        .Texture(2, bumpy.material->GetTexture())
        .Draw(bumpy);
    // The specular pass draws the same segment again and adds it to the first result. Only the
    // destination factor is set, since the source factor is still One from the frame's defaults.
    e.Texture(0, bumpy.material->GetNormalMap()).RS(RenderState::AlphaBlendEnable, 1u);
    e.RS(RenderState::DestBlend, Blend::One);
    e.Op(2, TextureOp::Disable).TS(1, TSS::ColorArg1, TextureArg::kCurrent);
    e.TS(1, TSS::ColorArg2, TextureArg::kSpecular).Op(1, TextureOp::Modulate4x);
    e.Draw(bumpy);
    // Puts back what the specular pass changed, so that another segment of the group would find
    // the normal stages intact. The destination factor stays at One, which has no effect while
    // blending is off.
    e.RS(RenderState::AlphaBlendEnable, 0u).Op(2, TextureOp::Modulate);
    e.TS(2, TSS::ColorArg1, TextureArg::kTexture).TS(2, TSS::ColorArg2, TextureArg::kCurrent);
    e.TS(1, TSS::ColorArg1, TextureArg::kDiffuse).TS(1, TSS::ColorArg2, TextureArg::kCurrent);
    e.Op(1, TextureOp::AddSmooth);
    // Ends the group: specular comes back on, stage 0 returns to plain modulation and the two
    // upper stages are switched off, or the groups that follow would be drawn through them.
    e.RS(RenderState::SpecularEnable, 1u).TS(0, TSS::ColorArg1, TextureArg::kTexture);
    e.TS(0, TSS::ColorArg2, TextureArg::kCurrent).Op(0, TextureOp::Modulate);
    e.TS(1, TSS::ColorArg2, TextureArg::kCurrent).TS(1, TSS::ColorArg1, TextureArg::kTexture);
    e.Op(1, TextureOp::Disable).Op(2, TextureOp::Disable);
    // The alpha groups.
    e.TS(0, TSS::AlphaArg1, TextureArg::kTexture).TS(0, TSS::MipFilter, 0);
    e.RS(RenderState::AlphaBlendEnable, 1u).RS(RenderState::SrcBlend, Blend::SrcAlpha);
    e.RS(RenderState::DestBlend, Blend::InvSrcAlpha).RS(RenderState::AlphaTestEnable, 1u);
    // With Greater and a reference of 50, an alpha of 50 is rejected and 51 passes. These segments
    // still write depth.
    e.RS(RenderState::AlphaRef, 50u).RS(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater));
    e.Material(glass.material).Texture(0, glass.material->GetTexture()).Draw(glass);
    // The reference drops to 1 and depth writing stops for the remaining blended segments. There
    // are none here, but the state calls are made all the same and so belong in the list.
    e.RS(RenderState::AlphaRef, 1u).RS(RenderState::ZWriteEnable, 0u).TS(0, TSS::MipFilter, 2);
    e.TS(0, TSS::AlphaArg1, TextureArg::kDiffuse);
    // Multiplied layers (none), added layers (none), second layers (none).
    e.RS(RenderState::AlphaBlendEnable, 1u).RS(RenderState::SrcBlend, Blend::Zero);
    e.RS(RenderState::DestBlend, Blend::SrcColor).Op(0, TextureOp::Modulate);
    e.TS(0, TSS::ColorArg1, TextureArg::kTexture).TS(0, TSS::ColorArg2, TextureArg::kTexture);
    e.TS(0, TSS::AlphaArg1, TextureArg::kDiffuse).TS(0, TSS::AlphaArg2, TextureArg::kCurrent);
    e.RS(RenderState::ZWriteEnable, 0u);
    // One and One add the layer to the screen. The same pair is set again for the second layers,
    // and the repeat must stay in the list.
    e.RS(RenderState::SrcBlend, Blend::One).RS(RenderState::DestBlend, Blend::One);
    e.TS(0, TSS::AlphaArg1, TextureArg::kTexture).TS(0, TSS::ColorArg1, TextureArg::kTexture);
    e.TS(0, TSS::ColorArg2, TextureArg::kCurrent);
    e.RS(RenderState::SrcBlend, Blend::One).RS(RenderState::DestBlend, Blend::One);
    e.TS(0, TSS::AlphaArg1, TextureArg::kDiffuse).TS(0, TSS::ColorArg1, TextureArg::kTexture);
    e.TS(0, TSS::ColorArg2, TextureArg::kCurrent).RS(RenderState::AlphaBlendEnable, 1u);
    // Back to the frame's defaults.
    e.Op(0, TextureOp::Modulate).RS(RenderState::ZWriteEnable, 1u).RS(RenderState::AlphaBlendEnable, 0u);
    e.RS(RenderState::SrcBlend, Blend::One).RS(RenderState::DestBlend, Blend::Zero);
    e.TS(0, TSS::ColorArg2, TextureArg::kCurrent).RS(RenderState::AlphaTestEnable, 0u);

    // Compares the full logs, so an extra, missing, repeated or reordered call fails even if the
    // picture would be the same.
    EXPECT_EQ(fx.device->GetLog(), e.lines);
}

TEST_F(StaticMeshRender, EveryPassHandsBackTheFrameDefaults)
{
    using M = MaterialRecord;
    // Together the eight materials reach the different kinds of group: plain, scrolling with a
    // layer, alpha, normal-mapped, reflecting, added, multiplied and late reflection.
    MaterialRecord late = MaterialWith("LATE", 0, {{M::Colour, 0}, {M::ReflectionMask, 5}, {M::Opacity, 3}});
    late.flagL = 1;
    MaterialRecord scrolling = MaterialWith("SCROLL", 0, {{M::Colour, 1}, {M::AdditiveLayer, 6}});
    scrolling.stage0Scroll = MaterialRecord::Scroll{0.5f, 0.0f};
    scrolling.stage1Scroll = MaterialRecord::Scroll{0.0f, 0.5f};
    StaticMesh& mesh = LoadSlots({MaterialWith("PLAIN", 0, {{M::Colour, 0}}), scrolling,
                                  MaterialWith("GLASS", 0, {{M::Colour, 1}, {M::Opacity, 3}}),
                                  MaterialWith("BUMPY", 0, {{M::Colour, 2}, {M::NormalMap, 4}}),
                                  MaterialWith("SHINY", 0, {{M::Colour, 0}, {M::ReflectionMask, 5}}),
                                  MaterialWith("GLOW", 0, {{M::AdditiveLayer, 6}}),
                                  MaterialWith("SHADE", 0, {{M::MultiplyLayer, 6}}), late});
    fx.cache->Update(0.5f);
    DeviceCubeTexture* cubeTexture = nullptr;
    ASSERT_TRUE(Succeeded(
        fx.device->CreateCubeTexture(4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &cubeTexture)));
    // Starts the loop from known defaults after the cache update and the texture creation.
    ApplyGameDefaults();
    for (const bool cube : {false, true})
        for (const int options : {0, 1})
        {
            SCOPED_TRACE(std::to_string(cube) + " " + std::to_string(options));
            fx.device->ClearLog();
            // The settings change after the mesh was loaded, so the passes have to read them when
            // drawing.
            for (const int id : {IntSetting::NormalMapping, IntSetting::CubeMapping, IntSetting::AlphaWrite})
                fx.s.settings.SetInt(id, options);
            // One snapshot serves all three passes of a round, and each pass starts from the
            // states the one before it left. It is taken anew each round, so a leak is reported
            // under the combination that caused it.
            const StateSnapshot before = TakeStates(fx.device);
            mesh.Render(fx.device, MatrixIdentity(), cube ? cubeTexture : nullptr, light);
            EXPECT_EQ(ChangedStates(before), std::vector<std::string>{});
            mesh.RenderSimple(fx.device, MatrixIdentity());
            EXPECT_EQ(ChangedStates(before), std::vector<std::string>{});
            // Leaves only the additive pass in the log for counting. Of eight segments the
            // multiplied one is skipped, which gives 7; the layer over the scrolling one makes 8,
            // and the second normal-mapped draw makes 9 when the options are on.
            fx.device->ClearLog();
            mesh.RenderAdditive(fx.device, MatrixIdentity(), light);
            EXPECT_EQ(ChangedStates(before), std::vector<std::string>{});
            // Every segment but the multiplied one draws in the additive pass, the normal-mapped
            // one twice with normal mapping on, the layer over the scrolling one once more.
            EXPECT_EQ(Lines("DrawIndexedPrimitive").size(), options ? 9u : 8u);
        }
    cubeTexture->Release();
}

TEST_F(StaticMeshRender, SegmentsOfOneMaterialShareOneSetUpAndHiddenOnesDrawOnlySimply)
{
    using M = MaterialRecord;
    StaticMeshFile file;
    file.textures = {{"a.png", 0}};
    // Slots 0 and 1 name the same textures, so they share one material; slot 2 is hidden.
    file.materials = {MaterialWith("ONE", 0, {{M::Colour, 0}}), MaterialWith("TWO", 1, {{M::Colour, 0}}),
                      MaterialWith("HIDDEN", 2, {{M::Colour, 0}})};
    file.materials[2].visible = 0;
    for (int16_t slot = 0; slot < 3; ++slot)
        file.objects.push_back(QuadObject(FloorQuad(2.0f * slot, 0), slot));
    StaticMesh& mesh = fx.Load(file);
    // The hidden segment is grouped like the others; it is left out at drawing time, not at
    // loading.
    ASSERT_EQ(mesh.renderGroups[0].size(), 3u);
    ASSERT_EQ(mesh.renderGroups[0][0]->material, mesh.renderGroups[0][1]->material);
    fx.device->ClearLog();
    mesh.Render(fx.device, MatrixIdentity(), nullptr, light);
    // Two segments are drawn, each with its own SetMaterial, but the texture is bound once because
    // the second segment uses the same material.
    EXPECT_EQ(Lines("SetTexture 0").size(), 1u);
    EXPECT_EQ(Lines("SetMaterial").size(), 2u);
    EXPECT_EQ(Lines("DrawIndexedPrimitive").size(), 2u);
    fx.device->ClearLog();
    mesh.RenderSimple(fx.device, MatrixIdentity());
    EXPECT_EQ(Lines("DrawIndexedPrimitive").size(), 3u);
    // Without a trailing space the prefix also covers SetTextureStageState, so the simple pass may
    // neither bind a texture nor touch a stage.
    EXPECT_TRUE(Lines("SetTexture").empty());
}

TEST_F(StaticMeshRender, ABlendedSegmentHandsTheGroupItsBlendBackForTheNextSegment)
{
    using M = MaterialRecord;
    // Two late reflections in group 10, the first alpha-blended (it has an opacity texture),
    // the second not: the second must still draw with the group's one-to-one blend.
    MaterialRecord blended =
        MaterialWith("BLENDED", 0, {{M::Colour, 0}, {M::ReflectionMask, 5}, {M::Opacity, 3}});
    blended.flagL = 1;
    MaterialRecord plain = MaterialWith("PLAIN", 0, {{M::Colour, 1}, {M::ReflectionMask, 5}});
    plain.flagL = 1;
    StaticMesh& mesh = LoadSlots({blended, plain});
    ASSERT_EQ(mesh.renderGroups[10].size(), 2u);
    ASSERT_TRUE(mesh.renderGroups[10][0]->material->alphaBlended);
    mesh.Render(fx.device, MatrixIdentity(), nullptr, light);

    // The states in force at the second draw of the group.
    const std::vector<std::string>& log = fx.device->GetLog();
    int draws = 0;
    std::string blend, src, dest, zwrite;
    // Replays the log, keeping the latest line for each state, and stops at the second draw before
    // later calls can overwrite them. The counter goes up only on draw lines, because && skips it
    // otherwise. If there is no second draw, the check on the count below fails.
    for (const std::string& line : log)
    {
        if (line.rfind("DrawIndexedPrimitive", 0) == 0 && ++draws == 2)
            break;
        if (line.rfind("SetRenderState AlphaBlendEnable", 0) == 0)
            blend = line;
        if (line.rfind("SetRenderState SrcBlend", 0) == 0)
            src = line;
        if (line.rfind("SetRenderState DestBlend", 0) == 0)
            dest = line;
        if (line.rfind("SetRenderState ZWriteEnable", 0) == 0)
            zwrite = line;
    }
    ASSERT_EQ(draws, 2);
    EXPECT_EQ(blend, "SetRenderState AlphaBlendEnable 1");
    // The log writes blend factors as numbers; 2 on both sides is the group's one-to-one blend. A
    // state that was never set would leave its string empty and fail here.
    EXPECT_EQ(src, "SetRenderState SrcBlend 2");
    EXPECT_EQ(dest, "SetRenderState DestBlend 2");
    EXPECT_EQ(zwrite, "SetRenderState ZWriteEnable 0");
}

TEST_F(StaticMeshRender, WithoutNormalMappingTheNormalGroupDrawsLikeThePlainOne)
{
    using M = MaterialRecord;
    fx.s.settings.SetInt(IntSetting::NormalMapping, 0);
    StaticMesh& mesh = LoadSlots({MaterialWith("BUMPY", 0, {{M::Colour, 2}, {M::NormalMap, 4}})});
    // The segment stays in group 8 with the setting off, so the grouping follows the material and
    // only the drawing changes.
    ASSERT_EQ(mesh.renderGroups[8].size(), 1u);
    const Material* m = mesh.renderGroups[8][0]->material;
    mesh.Render(fx.device, MatrixIdentity(), nullptr, light);
    // The colour texture on stage 0 must be the only texture bound; a bound normal map would add a
    // second line.
    EXPECT_EQ(Lines("SetTexture "),
              std::vector<std::string>{"SetTexture 0 " + fx.device->ResourceTag(m->GetTexture())});
    EXPECT_EQ(Lines("DrawIndexedPrimitive").size(), 1u);
    EXPECT_TRUE(Lines("SetTextureStageState 0 ColorOp 24").empty());
}

TEST_F(StaticMeshRender, SetMaterialTextureSwapsReferencesOnlyWhenTheMaterialChanges)
{
    using M = MaterialRecord;
    StaticMesh& mesh =
        LoadSlots({MaterialWith("A", 0, {{M::Colour, 0}}), MaterialWith("B", 0, {{M::Colour, 1}})});
    Material* a = mesh.GetMaterialTexture(0);
    Material* b = mesh.GetMaterialTexture(1);
    ASSERT_NE(a, b);
    // Looks the material up in the cache on each call and reads its count. The entry is still
    // found once the count has dropped to 0.
    const auto count = [this](Material* m) { return fx.cache->Materials().FindId(IdOf(m))->count; };
    // Setting the material a slot already holds must leave its count at 1, neither adding a
    // reference nor dropping the last one.
    mesh.SetMaterialTexture(0, a);
    EXPECT_EQ(count(a), 1);
    // Slot 0 gives up its reference to the first material, 1 to 0, and takes one on the second,
    // which slot 1 already holds, 1 to 2.
    mesh.SetMaterialTexture(0, b);
    EXPECT_EQ(count(a), 0);
    EXPECT_EQ(count(b), 2);
    // Segment 0 uses slot 0 and so reports the new material. The mesh has two segments, so index 2
    // is past the end and gives null.
    EXPECT_EQ(mesh.GetSegmentTexture(0), b);
    EXPECT_EQ(mesh.GetSegmentTexture(2), nullptr);
    // Null empties the slot and returns its reference; the one held by slot 1 remains.
    mesh.SetMaterialTexture(0, nullptr);
    EXPECT_EQ(count(b), 1);
    EXPECT_EQ(mesh.GetMaterialTexture(0), nullptr);
}
} // namespace
