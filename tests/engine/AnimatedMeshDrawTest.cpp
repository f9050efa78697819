/*
 * Draws small animated meshes on a device that logs its calls, then checks which segments were
 * drawn, in what order, and which states were set and left behind. DrawWorld gives every material
 * a quad of its own, so each start index in the log leads back to one segment and its render
 * class. A test changes settings, loads through Mesh, which clears the log, calls a render method
 * and reads the log. The log grows until it is cleared, so a second draw in the same world needs
 * ClearLog first.
 */
#include "MorphFixtures.h"

#include "app/CubeTexture.h"
#include "app/Material.h"
#include "app/Settings.h"
#include "platform/image/SurfaceCodec.h"
#include "support/TextureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace
{
using formats::AnimatedMeshFile;
using formats::MaterialRecord;
using Version = AnimatedMeshFile::Version;
// Marks an empty texture slot. The seven slots are base, alpha, reflection, added layer, normal
// map, environment and multiply layer, so {0, n, n, n, 5, n, n} means texture 0 as base and
// texture 5 as normal map.
constexpr int n = -1;

// A strip of one quad per material, material m on quad m, textures from the folder.
struct DrawWorld : MorphWorld
{
    // The pictures must exist before Mesh loads a file that names them. Only alpha.png is
    // translucent, which is why materials with texture 2 as their base come out blended.
    DrawWorld()
    {
        s.folder.Write("M/base.png", PngBytes(4, 4, 0xFF804020u));
        s.folder.Write("M/other.png", PngBytes(4, 4, 0xFF204080u));
        s.folder.Write("M/alpha.png",
                       PngFileBytes(MakeImage(4, 4, true, [](uint32_t, uint32_t) { return 0x80FFFFFFu; })));
        s.folder.Write("M/layer.png", PngBytes(4, 4, 0xFF202020u));
        s.folder.Write("M/refl.png", PngBytes(4, 4, 0xFF808080u));
        s.folder.Write("M/normal.png", PngBytes(4, 4, 0xFF8080FFu));
    }

    AnimatedMesh* Mesh(std::vector<MaterialRecord> materials)
    {
        AnimatedMeshFile file = QuadStrip(Version::V4, static_cast<int>(materials.size()), 2);
        file.textures = {{"base.png", 0},  {"other.png", 1}, {"alpha.png", 2},
                         {"layer.png", 3}, {"refl.png", 4},  {"normal.png", 5}};
        for (size_t m = 0; m < materials.size(); ++m)
        {
            // Material m takes slot m and triangles 2m and 2m + 1, the two halves of quad m;
            // material 2 gets triangles 4 and 5. Any slot set by the caller is overwritten.
            materials[m].slot = static_cast<std::int32_t>(m);
            file.surfaces[0].triangles[2 * m].material = static_cast<std::int32_t>(m);
            file.surfaces[0].triangles[2 * m + 1].material = static_cast<std::int32_t>(m);
        }
        file.materials = materials;
        AnimatedMesh* mesh = Load("M/m.ams", file);
        // Drops the calls made while loading, so that the log starts with the draw under test.
        device->ClearLog();
        return mesh;
    }

    // The render class of each indexed draw, in draw order.
    std::vector<int> DrawnClasses(const AnimatedMesh& mesh) const
    {
        std::vector<int> classes;
        for (const std::string& line : device->GetLog())
        {
            if (line.rfind("DrawIndexedPrimitive ", 0) != 0)
                continue;
            // The prefix with its space is 21 characters long; the numbers follow the primitive
            // type.
            std::istringstream in(line.substr(21));
            std::string type;
            std::uint32_t minIndex = 0, count = 0, start = 0;
            in >> type >> minIndex >> count >> start;
            // The start index identifies the segment. A segment drawn in two passes is listed
            // twice, and a start index that fits no segment adds nothing, which shows as a list
            // that is too short.
            for (const auto& segment : mesh.GetGeometry()->Segments())
                if (segment->startIndex == start)
                    classes.push_back(segment->renderClass);
        }
        return classes;
    }

    std::uint32_t RenderStateNow(RenderState state) const
    {
        std::uint32_t value = 0;
        device->GetRenderState(state, value);
        return value;
    }
    std::uint32_t StageNow(std::uint32_t stage, TextureStageState state) const
    {
        std::uint32_t value = 0;
        device->GetTextureStageState(stage, state, value);
        return value;
    }
    bool Logged(const std::string& line) const
    {
        const auto& log = device->GetLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Gives the index of the first matching line, or the size of the log when there is none.
    // Callers must therefore compare with the size before they trust an order.
    size_t Position(const std::string& line) const
    {
        const auto& log = device->GetLog();
        return static_cast<size_t>(std::find(log.begin(), log.end(), line) - log.begin());
    }

    // These states have to hold after every lit draw, whatever passes it ran, since device states
    // persist into the next draw.
    void ExpectFinalStates() const
    {
        EXPECT_EQ(StageNow(0, TextureStageState::ColorOp), static_cast<std::uint32_t>(TextureOp::Modulate));
        EXPECT_EQ(RenderStateNow(RenderState::ZWriteEnable), 1u);
        EXPECT_EQ(RenderStateNow(RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(RenderStateNow(RenderState::SrcBlend), static_cast<std::uint32_t>(Blend::One));
        EXPECT_EQ(RenderStateNow(RenderState::DestBlend), static_cast<std::uint32_t>(Blend::Zero));
    }
};

// Both frames are the same, so the pose is stored frame 1 with nothing to interpolate. Mesh stores
// two frames, which makes 1 the last valid one.
const AnimatedChannelQueue kFrameOne = []
{
    AnimatedMeshChannel c;
    c.currentFrame = c.nextFrame = 1;
    return AnimatedChannelQueue{c};
}();
} // namespace

TEST(AnimatedMeshDraw, ClassesAreDrawnInTheFixedPassOrder)
{
    DrawWorld world;
    // Declared in an order unlike the passes: added layer (6), blended (2), opaque (0),
    // no-depth blended (3), multiply layer (7), early blended (1), normal-mapped (8).
    MaterialRecord noDepth = MaterialWith("ND", {2, n, n, n, n, n, n});
    // The same translucent texture gives class 2 by itself, class 3 with flagL and class 1 with
    // flagM, so these three materials differ only in their flags.
    noDepth.flagL = 1;
    MaterialRecord early = MaterialWith("EARLY", {2, n, n, n, n, n, n});
    early.flagM = 1;
    AnimatedMesh* mesh = world.Mesh(
        {MaterialWith("ADD", {n, n, n, 3, n, n, n}), MaterialWith("BLEND", {2, n, n, n, n, n, n}),
         MaterialWith("OPAQUE", {0, n, n, n, n, n, n}), noDepth, MaterialWith("MUL", {n, n, n, n, n, n, 3}),
         early, MaterialWith("NORMAL", {0, n, n, n, 5, n, n})});
    mesh->Render(world.device, MatrixIdentity(), kFrameOne, Vec3{0, 0, 1}, true);
    // The normal-mapped segment draws twice: its specular pass adds the highlight.
    EXPECT_EQ(world.DrawnClasses(*mesh), (std::vector<int>{0, 8, 8, 1, 2, 3, 7, 6}));
    world.ExpectFinalStates();
    // The view transform and the vertex format open the log, ahead of any state change or draw.
    const auto& log = world.device->GetLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].rfind("SetTransform View", 0), 0u);
    EXPECT_EQ(log[1], "SetVertexFormat 0x00000112");
}

TEST(AnimatedMeshDraw, OneBeginAndEndPerMaterialRunAndDisabledSegmentsOnlyInTheSimpleDraw)
{
    DrawWorld world;
    MaterialRecord hidden = MaterialWith("HIDDEN", {1, n, n, n, n, n, n});
    // An invisible material still gets its segment, but the passes of Render skip it.
    hidden.visible = 0;
    AnimatedMesh* mesh = world.Mesh(
        {MaterialWith("A", {0, n, n, n, n, n, n}), MaterialWith("B", {1, n, n, n, n, n, n}), hidden});
    mesh->Render(world.device, MatrixIdentity(), kFrameOne, Vec3{0, 0, 1}, true);
    EXPECT_EQ(world.DrawnClasses(*mesh), (std::vector<int>{0, 0}));
    // Each run sets its material and texture once.
    EXPECT_EQ(std::count_if(world.device->GetLog().begin(), world.device->GetLog().end(),
                            [](const std::string& l) { return l.rfind("SetTexture 0 ", 0) == 0; }),
              2);
    world.ExpectFinalStates();

    world.device->ClearLog();
    mesh->RenderSimple(world.device, MatrixIdentity(), kFrameOne, false);
    EXPECT_EQ(world.DrawnClasses(*mesh), (std::vector<int>{0, 0, 0}));
    // The simple draw leaves states and textures to its caller. Calling rfind with position 0
    // tests for a prefix, and the space after SetTexture keeps that test apart from
    // SetTextureStageState.
    for (const std::string& line : world.device->GetLog())
        EXPECT_TRUE(line.rfind("SetRenderState", 0) != 0 && line.rfind("SetTextureStageState", 0) != 0 &&
                    line.rfind("SetTexture ", 0) != 0)
            << line;
}

TEST(AnimatedMeshDraw, AlphaWriteTestsTheBlendedClassesAtFiftyAndTheNoDepthClassAtOne)
{
    DrawWorld world;
    world.s.settings.SetInt(IntSetting::AlphaWrite, 1);
    MaterialRecord noDepth = MaterialWith("ND", {2, n, n, n, n, n, n});
    noDepth.flagL = 1;
    AnimatedMesh* mesh = world.Mesh({MaterialWith("BLEND", {2, n, n, n, n, n, n}), noDepth});
    mesh->Render(world.device, MatrixIdentity(), kFrameOne, Vec3{0, 0, 1}, true);
    // Class 2 is drawn before class 3, so reference value 50 must be logged before 1. The two size
    // checks below rule out a missing line, which would otherwise pass as a late position.
    const size_t fifty = world.Position("SetRenderState AlphaRef 50");
    const size_t one = world.Position("SetRenderState AlphaRef 1");
    ASSERT_LT(fifty, world.device->GetLog().size());
    ASSERT_LT(one, world.device->GetLog().size());
    EXPECT_LT(fifty, one);
    EXPECT_EQ(world.DrawnClasses(*mesh), (std::vector<int>{2, 3}));
    // The alpha test is not among the states of ExpectFinalStates, so its being switched off again
    // is checked here.
    EXPECT_EQ(world.RenderStateNow(RenderState::AlphaTestEnable), 0u);
    world.ExpectFinalStates();
}

TEST(AnimatedMeshDraw, EnvironmentPassesFollowTheSettings)
{
    struct Case
    {
        const char* what;
        int cubeMapping, specularMapping;
        bool cube;
        // What the draw is expected to do on stage 1: generate reflection coordinates for the
        // cube, or add the specular colour.
        bool reflectionCoordinates, specularAdd;
    };
    // The cube is used only when the setting is on and a cube is passed in. In the third case the
    // setting is on but the cube is null, so specular mapping takes over.
    const Case cases[] = {
        {"nothing on", 0, 0, false, false, false},
        {"cube mapping with a cube", 1, 0, true, true, false},
        {"cube mapping without a cube falls back to specular", 1, 1, false, false, true},
        {"specular only", 0, 1, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps settings and device states from carrying over.
        DrawWorld world;
        world.s.settings.SetInt(IntSetting::CubeMapping, c.cubeMapping);
        world.s.settings.SetInt(IntSetting::SpecularMapping, c.specularMapping);
        world.s.settings.SetInt(IntSetting::Specular, 1);
        world.s.folder.Write("CUBEMAPS/envmap.dds",
                             DdsFileBytes(surface::kA8R8G8B8, 4, 4, {0xFF102030u}, true));
        AnimatedMesh* mesh = world.Mesh({MaterialWith("SHINY", {0, n, 4, n, n, n, n})});
        ASSERT_TRUE(mesh->UsesEnvironmentMap());
        CubeTexture* cube =
            c.cube ? FromId<CubeTexture>(world.cache.AddCubeTexture(world.device, "CUBEMAPS/envmap.dds"))
                   : nullptr;
        // The cube is loaded after Mesh cleared the log, so the log is cleared again.
        world.device->ClearLog();
        mesh->RenderWithCubeMap(world.device, MatrixIdentity(), kFrameOne, cube, Vec3{0, 0, 1}, false);
        // The class comes from the reflection texture alone and stays 4 in every case; the
        // settings change only how it is drawn.
        EXPECT_EQ(world.DrawnClasses(*mesh), (std::vector<int>{4}));
        EXPECT_EQ(world.Logged("SetTextureStageState 1 TexCoordIndex 196608"), c.reflectionCoordinates);
        EXPECT_EQ(world.Logged("SetTextureStageState 1 ColorArg2 4"), c.specularAdd);
        if (!c.reflectionCoordinates && !c.specularAdd)
        {
            EXPECT_FALSE(world.Logged("SetTextureStageState 1 ColorOp 18"));
        }
        world.ExpectFinalStates();
        // Stage 1 has to be switched off again, and its generated coordinates set back to 0, or
        // the next draw would inherit them.
        EXPECT_EQ(world.StageNow(1, TextureStageState::ColorOp),
                  static_cast<std::uint32_t>(TextureOp::Disable));
        if (c.reflectionCoordinates)
        {
            EXPECT_EQ(world.StageNow(1, TextureStageState::TexCoordIndex), 0u);
        }
    }
}

TEST(AnimatedMeshDraw, NormalMappingOffDrawsTheNormalClassLikeTheOpaqueOne)
{
    for (const int normalMapping : {0, 1})
    {
        SCOPED_TRACE(normalMapping);
        DrawWorld world;
        world.s.settings.SetInt(IntSetting::NormalMapping, normalMapping);
        // Both specular settings are on in both runs, so normal mapping is the only difference
        // between them.
        world.s.settings.SetInt(IntSetting::Specular, 1);
        world.s.settings.SetInt(IntSetting::SpecularMapping, 1);
        AnimatedMesh* mesh = world.Mesh({MaterialWith("NORMAL", {0, n, n, n, 5, n, n})});
        mesh->Render(world.device, MatrixIdentity(), kFrameOne, Vec3{0, 0, 2}, false);
        // With normal mapping the specular pass draws the segment a second time.
        EXPECT_EQ(world.DrawnClasses(*mesh).size(), normalMapping == 1 ? 2u : 1u);
        EXPECT_EQ(world.Logged("SetTextureStageState 0 ColorOp 24"), normalMapping == 1);
        // The light lies along z with length 2. The expected factor has x and y at the middle
        // value 0x80 and z at the full 0xFF, so the length must not push a component out of its
        // byte. The log prints the number in decimal.
        EXPECT_EQ(world.Logged("SetRenderState TextureFactor " + std::to_string(0xFF8080FFu)),
                  normalMapping == 1);
        world.ExpectFinalStates();
    }
}

TEST(AnimatedMeshDraw, HighlightSkipsMultiplyLayersAndRestoresTheFinalStates)
{
    DrawWorld world;
    // With nothing but a multiply layer the highlight draws no segment, yet the final states must
    // still hold afterwards.
    AnimatedMesh* onlyMultiply = world.Mesh({MaterialWith("MUL", {n, n, n, n, n, n, 3})});
    onlyMultiply->RenderAdditive(world.device, MatrixIdentity(), kFrameOne, Vec3{0, 0, 1}, true);
    EXPECT_TRUE(world.DrawnClasses(*onlyMultiply).empty());
    world.ExpectFinalStates();

    DrawWorld other;
    AnimatedMesh* mixed =
        other.Mesh({MaterialWith("ADD", {n, n, n, 3, n, n, n}), MaterialWith("OPAQUE", {0, n, n, n, n, n, n}),
                    MaterialWith("MUL", {n, n, n, n, n, n, 3})});
    mixed->RenderAdditive(other.device, MatrixIdentity(), kFrameOne, Vec3{0, 0, 1}, true);
    // The added layer is declared first but drawn after the opaque segment, as in the full draw;
    // the multiply layer is left out.
    EXPECT_EQ(other.DrawnClasses(*mixed), (std::vector<int>{0, 6}));
    other.ExpectFinalStates();
    // The pose is written before the view transform in this draw.
    const auto& log = other.device->GetLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].rfind("SetTransform View", 0), 0u);
}
