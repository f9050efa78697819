/*
 * Checks the draw passes of a loaded scene through a device that records its calls. Each test
 * writes textures and a scene file into the fixture's folder, loads the scene, clears the log so
 * that loading is not counted, then runs a pass and counts matching log lines or reads device
 * state back. The counts are exact, so a repeated state change fails a test just as a lost one
 * does. The scene keeps its parts in partLists, indexed by material class and grouped by material
 * within a class, so a test can name a class by number and expect one set-up for several parts.
 */
#include "SceneFixture.h"
#include "support/FrameStates.h"

#include "engine/render/Camera.h"
#include "support/DeviceLog.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace formats;
using scenefixtures::MaterialWith;
using scenefixtures::MinimalScene;
using scenefixtures::Square;

namespace
{
using S = MaterialRecord;

// Both files go into TOWN, beside the scene file, since the scenes built here name their textures
// without a folder.
void WriteTextures(const SceneFixture& f)
{
    f.Texture("TOWN/opaque.png", 0xFF808080u);
    // Columns 0 to 3 are fully transparent and columns 4 to 7 fully opaque. Materials 1, 10 and 11
    // of EveryClassScene use this picture as their colour texture; material 1 has the same slots
    // and flags as material 0 and differs from it there by the texture.
    f.s.folder.Write("TOWN/alpha.png", PngFileBytes(MakeImage(8, 8, true,
                                                              [](uint32_t x, uint32_t) {
                                                                  return x < 4 ? 0x00FFFFFFu : 0xFFFFFFFFu;
                                                              })));
}

// One material of every class the loader makes, each on a square of its own; two squares
// carry a second material.
SceneFile EveryClassScene()
{
    SceneFile file = MinimalScene();
    file.textures = {{"opaque.png", 0}, {"alpha.png", 1}};
    // Starts from a record with no colour texture (-1) and fills just the listed slots, so
    // material 3 has an additive layer and no base. The two trailing numbers go straight into
    // flagL and flagM; materials 1, 10 and 11 have the same texture slots but different flags and
    // end up in different classes.
    const auto with = [](std::int32_t index, std::vector<std::pair<S::TextureSlot, std::int32_t>> slots,
                         std::int32_t noDepth = 0, std::int32_t early = 0)
    {
        S m = MaterialWith(index, -1);
        for (const auto& [slot, texture] : slots)
            m.textures[slot] = texture;
        m.flagL = noDepth;
        m.flagM = early;
        return m;
    };
    file.materials = {
        with(0, {{S::Colour, 0}}),
        with(1, {{S::Colour, 1}}),
        with(2, {{S::Colour, 0}, {S::ReflectionMask, 0}}),
        with(3, {{S::AdditiveLayer, 0}}),
        with(4, {{S::MultiplyLayer, 0}}),
        with(5, {{S::Colour, 0}, {S::NormalMap, 0}}),
        with(6, {{S::Colour, 0}, {S::ReflectionMask, 0}, {S::EnvironmentMap, 0}}),
        with(7, {{S::Colour, 0}, {S::ReflectionMask, 0}}, 1),
        with(8, {{S::Colour, 0}, {S::ReflectionMask, 0}, {S::EnvironmentMap, 0}}, 1),
        with(9, {{S::Colour, 0}, {S::AdditiveLayer, 0}}),
        with(10, {{S::Colour, 1}}, 0, 1),
        with(11, {{S::Colour, 1}}, 1),
    };
    file.materials[0].stage0Scroll = S::Scroll{0.1f, 0.2f};
    file.materials[9].stage1Scroll = S::Scroll{0.3f, 0.0f};
    file.materials[1].materialValue = 100;
    file.meshes.clear();
    for (std::int16_t i = 0; i < 12; ++i)
    {
        // Squares are 10 wide and start 20 apart, so square 11 covers x 220 to 230 and none of
        // them touch. Square i uses material i, which lets the draw counts in the tests be read as
        // material counts.
        SceneFile::Mesh mesh = Square(20.0f * i, 0, 10, i, true);
        if (i == 0 || i == 5)
        {
            // The second material is mapped through its own channel, so every corner needs an
            // index there too; these are the same four as in channel0. Square 5 has the
            // normal-mapped material, so a second material is covered both on a plain base and on
            // a normal-mapped one.
            mesh.twoChannel = true;
            mesh.texCoords->channel1 = {0, 1, 2, 3};
            mesh.groups[0].secondMaterial = 9;
        }
        file.meshes.push_back(mesh);
    }
    return file;
}

// The state each pass has to leave behind: depth writes on, blending off with factors One and
// Zero, stage 0 modulating, alpha test off.
struct Restored
{
    uint32_t zWrite, alphaBlend, src, dest, colorOp, alphaTest;
};

// Asks the device for its current values instead of searching the log, so a state the pass never
// touched counts as restored too.
Restored ReadRestored(GraphicsDevice* device)
{
    Restored r{};
    device->GetRenderState(RenderState::ZWriteEnable, r.zWrite);
    device->GetRenderState(RenderState::AlphaBlendEnable, r.alphaBlend);
    device->GetRenderState(RenderState::SrcBlend, r.src);
    device->GetRenderState(RenderState::DestBlend, r.dest);
    device->GetTextureStageState(0, TextureStageState::ColorOp, r.colorOp);
    device->GetRenderState(RenderState::AlphaTestEnable, r.alphaTest);
    return r;
}
} // namespace

TEST(SceneDraw, OpaqueOnlySceneSetsUpAndRestoresEachMaterialOncePerSlotList)
{
    SceneFixture f;
    WriteTextures(f);
    SceneFile file = MinimalScene();
    f.Texture("TOWN/other.png", 0xFF204060u);
    file.textures = {{"opaque.png", 0}, {"other.png", 1}};
    file.materials = {MaterialWith(0, 0), MaterialWith(1, 1)};
    file.materials[0].stage0Scroll = S::Scroll{0.5f, 0};
    file.materials[1].stage0Scroll = S::Scroll{0, 0.5f};
    file.meshes = {Square(0, 0, 10, 0), Square(20, 0, 10, 1), Square(40, 0, 10, 0), Square(60, 0, 10, 1)};
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    // Four squares that alternate between two materials in the file still give just two lists, one
    // for each material.
    ASSERT_EQ(scene->partLists[0].size(), 2u);
    f.device->ClearLog();
    // The whole of partLists is passed, not a visible selection. One set-up per list gives two
    // SetTexture calls for four draws; in file order, 0, 1, 0, 1, it would take four. Both
    // materials scroll, so the transform flags go to 2 and back to 0 once per list.
    scene->DrawMainPass(f.device, MatrixIdentity(), nullptr, nullptr, scene->partLists);
    const std::vector<std::string> log = f.device->TakeLog();
    EXPECT_EQ(CountLogLines(log, "SetTexture 0 "), 2u);
    EXPECT_EQ(CountLogLines(log, "SetTextureStageState 0 TextureTransformFlags 2"), 2u);
    EXPECT_EQ(CountLogLines(log, "SetTextureStageState 0 TextureTransformFlags 0"), 2u);
    EXPECT_EQ(CountLogLines(log, "DrawIndexedPrimitive TriangleList"), 4u);
    EXPECT_EQ(CountLogLines(log, "SetStreamSource"), 4u);
    // Every mesh is of the pass's starting format: the device is told once.
    EXPECT_EQ(CountLogLines(log, "SetVertexFormat"), 1u);
}

TEST(SceneDraw, EveryPassEndsInTheCommonRestoredStateWhateverTheSettings)
{
    struct Case
    {
        const char* name;
        int normalMapping, cubeMapping, sceneReflection, alphaWrite, clampUvs, mipFilter;
    };
    // Each row after the first two changes a single setting against "all on", so the trace of a
    // failure names the setting responsible.
    const std::vector<Case> cases = {
        {"all on", 1, 1, 1, 1, 3, 2},
        {"all off", 0, 0, 0, 0, 0, 0},
        {"normal mapping off", 0, 1, 1, 1, 3, 2},
        {"cube mapping off", 1, 0, 1, 1, 3, 2},
        {"reflection off", 1, 1, 0, 1, 3, 2},
        {"alpha writes off", 1, 1, 1, 0, 3, 2},
        {"border clamp", 1, 1, 1, 1, 4, 2},
        {"point mip filter", 1, 1, 1, 1, 3, 1},
    };
    SceneFixture f;
    WriteTextures(f);
    // The scene is loaded once, before any case changes the settings, so a switch has to take
    // effect while drawing, not while loading.
    const auto scene = f.Load(f.WriteScene(EveryClassScene()));
    ASSERT_TRUE(scene->IsLoaded());
    // Guards the checks that follow: an empty class would draw nothing and would pass them without
    // being exercised.
    for (const std::int32_t c : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 12})
        EXPECT_FALSE(scene->partLists[static_cast<std::size_t>(c)].empty()) << "class " << c;

    // The camera looks at x = 100, near the middle of a row that runs from 0 to 230. The first
    // pass collects the visible parts with this frustum before it calls Draw; the two DrawMainPass
    // entries take the complete partLists instead.
    const Matrix view = MatrixLookAtLH({100, 50, -50}, {100, 0, 5}, {0, 1, 0});
    Frustum frustum;
    Camera::UpdateFrustum(frustum, view, MatrixPerspectiveFovLH(1.2f, 1.3f, 1.0f, 1000.0f));
    const Matrix projection = MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f);
    struct Pass
    {
        const char* name;
        std::function<void()> run;
    };
    // The lambdas hold references to locals of this test, so they must not outlive it. Those that
    // turn a draw switch off turn it on again, because one scene serves all 64 runs of 8 cases and
    // 8 passes.
    const std::vector<Pass> passes = {
        {"main",
         [&]
         {
             scene->CollectVisibleParts(frustum);
             scene->Draw(f.device, view, nullptr);
         }},
        {"main, opaque off",
         [&]
         {
             scene->drawOpaque = false;
             scene->DrawMainPass(f.device, view, &projection, nullptr, scene->partLists);
             scene->drawOpaque = true;
         }},
        {"main, both off",
         [&]
         {
             scene->drawOpaque = scene->drawBlended = false;
             scene->DrawMainPass(f.device, view, &projection, nullptr, scene->partLists);
             scene->drawOpaque = scene->drawBlended = true;
         }},
        {"off-screen", [&] { scene->DrawOffscreenPass(f.device, view, false); }},
        {"off-screen, extra", [&] { scene->DrawOffscreenPass(f.device, view, true); }},
        {"projected", [&] { scene->DrawProjected(f.device, view, view, nullptr, false); }},
        {"projected, orthographic", [&] { scene->DrawProjected(f.device, view, view, nullptr, true); }},
        {"projected, given projection",
         [&] { scene->DrawProjected(f.device, view, view, &projection, false); }},
    };
    for (const Case& c : cases)
        for (const Pass& pass : passes)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + pass.name);
            Settings& settings = f.s.settings;
            settings.SetInt(IntSetting::NormalMapping, c.normalMapping);
            settings.SetInt(IntSetting::CubeMapping, c.cubeMapping);
            settings.SetInt(IntSetting::SceneReflection, c.sceneReflection);
            settings.SetInt(IntSetting::AlphaWrite, c.alphaWrite);
            settings.SetInt(IntSetting::ClampUvs, c.clampUvs);
            settings.SetInt(IntSetting::MipFilter, c.mipFilter);
            // The defaults come first, so that nothing left by the previous run can hide or cause
            // a failure. The log is cleared after them, or their calls would be counted with the
            // pass's own.
            ApplyFrameDefaults(f.device);
            f.device->ClearLog();
            pass.run();
            const Restored r = ReadRestored(f.device);
            EXPECT_EQ(r.zWrite, 1u);
            EXPECT_EQ(r.alphaBlend, 0u);
            EXPECT_EQ(r.src, static_cast<uint32_t>(Blend::One));
            EXPECT_EQ(r.dest, static_cast<uint32_t>(Blend::Zero));
            EXPECT_EQ(r.colorOp, static_cast<uint32_t>(TextureOp::Modulate));
            EXPECT_EQ(r.alphaTest, 0u);
            const std::vector<std::string> log = f.device->GetLog();
            // The end state cannot show that a feature stayed off, since a pass could turn it on
            // and then restore it. The log has to be free of the calls that belong to the feature.
            if (c.alphaWrite == 0)
            {
                EXPECT_EQ(CountLogLines(log, "SetRenderState AlphaTestEnable 1"), 0u);
            }
            if (c.cubeMapping == 0)
            {
                EXPECT_EQ(CountLogLines(log, "SetTextureStageState 1 TexCoordIndex 196608"), 0u);
            }
            if (c.sceneReflection == 0)
            {
                EXPECT_EQ(CountLogLines(log, "SetTransform Texture1"), 0u);
            }
            // Second materials and normal mapping use stage 1. Left enabled, it would go on
            // affecting later draws that set up stage 0 alone.
            uint32_t stage1 = 0;
            f.device->GetTextureStageState(1, TextureStageState::ColorOp, stage1);
            EXPECT_EQ(stage1, static_cast<uint32_t>(TextureOp::Disable));
        }
}

TEST(SceneDraw, SwitchesChooseOpaqueOrBlendedClasses)
{
    SceneFixture f;
    WriteTextures(f);
    const auto scene = f.Load(f.WriteScene(EveryClassScene()));
    ASSERT_TRUE(scene->IsLoaded());
    // Writes both switches on each call, so the order of the four checks does not matter, and
    // returns the number of draw calls.
    const auto draws = [&](bool opaque, bool blended)
    {
        scene->drawOpaque = opaque;
        scene->drawBlended = blended;
        f.device->ClearLog();
        scene->DrawMainPass(f.device, MatrixIdentity(), nullptr, nullptr, scene->partLists);
        return CountLogLines(f.device->TakeLog(), "DrawIndexedPrimitive");
    };
    // Opaque: classes 0 (two materials), 8, 4 and 9. Blended: 1, 2, 3, 7, 6, 10, 12 and the
    // one second layer of the class-0 material that has one.
    EXPECT_EQ(draws(true, false), 5u);
    EXPECT_EQ(draws(false, true), 8u);
    // 5 and 8 add up to the 13 of the full pass, so the two switches split the draws without
    // overlap. Material 9 appears on both sides: its base among the opaque draws, its additive
    // layer among the blended ones.
    EXPECT_EQ(draws(true, true), 13u);
    EXPECT_EQ(draws(false, false), 0u);
}

TEST(SceneDraw, ConsecutivePartsShareTheSecondMaterialStage)
{
    SceneFixture f;
    WriteTextures(f);
    SceneFile file = MinimalScene();
    file.textures = {{"opaque.png", 0}, {"alpha.png", 1}};
    file.materials = {MaterialWith(0, 0), MaterialWith(1, 1)};
    SceneFile::Mesh mesh = Square(0, 0, 10, 0);
    mesh.twoChannel = true;
    mesh.texCoords->channel1 = {0, 1, 2, 3};
    mesh.groups[0].secondMaterial = 1;
    // The order counts: the two parts with the same second material are neighbours and the plain
    // square follows them. Stage 1 is set up for the first, kept for the second and put back once,
    // which gives one call of each kind for three draws.
    file.meshes = {mesh, mesh, Square(20, 0, 10, 0)};
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    f.device->ClearLog();
    scene->DrawPartLists(f.device, scene->partLists[0]);
    const std::vector<std::string> log = f.device->TakeLog();
    EXPECT_EQ(CountLogLines(log, "SetTextureStageState 1 TexCoordIndex 1"), 1u);
    EXPECT_EQ(CountLogLines(log, "SetTextureStageState 1 ColorOp 5"), 1u);
    EXPECT_EQ(CountLogLines(log, "SetTextureStageState 1 TexCoordIndex 0"), 1u);
    EXPECT_EQ(CountLogLines(log, "DrawIndexedPrimitive"), 3u);
}

TEST(SceneDraw, ASlotListWithADisabledFirstPartIsSetUpByTheFirstEnabledOne)
{
    SceneFixture f;
    WriteTextures(f);
    SceneFile file = MinimalScene();
    file.textures = {{"opaque.png", 0}};
    file.materials = {MaterialWith(0, 0)};
    file.materials[0].stage0Scroll = S::Scroll{0.5f, 0};
    file.meshes = {Square(0, 0, 10, 0), Square(20, 0, 10, 0)};
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    // This is the part of the first square. If set-up were tied to the first entry of the list, it
    // would be skipped together with that part, and the second square would be drawn without its
    // texture or scroll.
    scene->meshes[0]->SetPartEnabled(0, false);
    f.device->ClearLog();
    scene->DrawPartLists(f.device, scene->partLists[0]);
    const std::vector<std::string> log = f.device->TakeLog();
    EXPECT_EQ(CountLogLines(log, "SetTexture 0"), 1u);
    EXPECT_EQ(CountLogLines(log, "DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(CountLogLines(log, "SetTextureStageState 0 TextureTransformFlags 0"), 1u);
}

TEST(SceneDraw, OffscreenPassAddsOnlyDepthWritingOpacityHundredMaterials)
{
    SceneFixture f;
    WriteTextures(f);
    f.Texture("TOWN/other.png", 0xFF204060u);
    SceneFile file = MinimalScene();
    file.textures = {{"opaque.png", 0}, {"other.png", 1}};
    file.materials = {MaterialWith(0, 0), MaterialWith(1, 1)};
    // Neither material sets flagL, so this value alone decides: material 0 is drawn again after
    // the depth draws, while material 1 appears in the depth draws only.
    file.materials[0].materialValue = 100;
    file.materials[1].materialValue = 50;
    file.meshes = {Square(0, 0, 10, 0), Square(20, 0, 10, 1), Square(40, 0, 10, 0)};
    const auto scene = f.Load(f.WriteScene(file));
    ASSERT_TRUE(scene->IsLoaded());
    f.device->ClearLog();
    scene->DrawOffscreenPass(f.device, MatrixIdentity(), false);
    const std::vector<std::string> log = f.device->TakeLog();
    // Depth of all three, then the two parts of the opacity-100 material, each with its
    // material set up.
    EXPECT_EQ(CountLogLines(log, "DrawIndexedPrimitive"), 5u);
    // Set-up is per part here, unlike the main pass, which sets a material up once for its list:
    // both squares use material 0 and still give two calls.
    EXPECT_EQ(CountLogLines(log, "SetTexture 0"), 2u);
}

TEST(SceneDraw, ProjectedPassDividesOnlyForPerspective)
{
    SceneFixture f;
    WriteTextures(f);
    const auto scene = f.Load(f.WriteScene(EveryClassScene()));
    ASSERT_TRUE(scene->IsLoaded());
    for (const bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        f.device->ClearLog();
        // The last argument picks the transform flags: 3 for orthographic, 259, which is 3 plus
        // 256, for perspective. One such call for five draws means the flags are set once for the
        // pass and not for each part.
        scene->DrawProjected(f.device, MatrixIdentity(), MatrixIdentity(), nullptr, orthographic);
        const std::vector<std::string> log = f.device->TakeLog();
        EXPECT_EQ(CountLogLines(log, "SetTextureStageState 0 TextureTransformFlags 3"),
                  orthographic ? 1u : 0u);
        EXPECT_EQ(CountLogLines(log, "SetTextureStageState 0 TextureTransformFlags 259"),
                  orthographic ? 0u : 1u);
        // Classes 0 (two materials), 4, 8 and 9, no material set.
        EXPECT_EQ(CountLogLines(log, "DrawIndexedPrimitive"), 5u);
        EXPECT_EQ(CountLogLines(log, "SetTexture "), 0u);
    }
}

TEST(SceneDraw, WithoutNormalMappingTheNormalMappedClassShowsItsBase)
{
    SceneFixture f;
    WriteTextures(f);
    const auto scene = f.Load(f.WriteScene(EveryClassScene()));
    ASSERT_TRUE(scene->IsLoaded());
    for (const int normalMapping : {0, 1})
    {
        SCOPED_TRACE("NORMALMAPPING " + std::to_string(normalMapping));
        f.s.settings.SetInt(IntSetting::NormalMapping, normalMapping);
        f.device->ClearLog();
        // Class 8 is material 5, a colour texture plus a normal map, on the square that also
        // carries material 9. That makes three textures with normal mapping on and two with it
        // off.
        scene->DrawPartLists(f.device, scene->partLists[8]);
        const std::vector<std::string> log = f.device->TakeLog();
        // With normal mapping the base moves to stage 1 and the part's second material to
        // stage 2; without, the second material takes stage 1.
        EXPECT_EQ(CountLogLines(log, "SetTexture 0"), 1u);
        EXPECT_EQ(CountLogLines(log, "SetTexture 1"), 1u);
        EXPECT_EQ(CountLogLines(log, "SetTexture 2"), normalMapping ? 1u : 0u);
        // Coordinate set 1 belongs to the second material, so stage 1 selects it only when that
        // material sits there.
        EXPECT_EQ(CountLogLines(log, "SetTextureStageState 1 TexCoordIndex 1"), normalMapping ? 0u : 1u);
    }
}
