/*
 * Runs the dungeon mesh's drawing passes on a recording device and compares the states, textures
 * and draws it logs with lists written out in order. The fixtures build a level with its mesh and
 * put the patches to draw into visiblePatches by hand, because the main pass without a camera
 * leaves that list as it stands. Taking the log empties it, so a comparison sees just the calls
 * made since the last take. The fog and map tests change what the level has seen, carry that into
 * the patches with RefreshOverlays or UpdateFog, and then read the patch arrays.
 */
#include "engine/render/Camera.h"
#include "tests/support/DeviceLog.h"
#include "tests/world/dungeon/DrawFixtures.h"
#include "world/level/VisitedLevel.h"
#include "world/maze/Maze.h"

#include <cmath>

namespace
{
// Open floor in a ring of rock, 12 x 12 cells: 3 x 3 patches, the middle one away from every border.
const std::vector<std::string> kRooms = {"############", "#..........#", "#..........#", "#..........#",
                                         "#..........#", "#..........#", "#..........#", "#..........#",
                                         "#..........#", "#..........#", "#..........#", "############"};

// Gives the first patch both ground tiles, by putting tile 1 at cell (2, 2), and both wall sets,
// then makes it the one visible patch, so a single patch goes through the layers of a pass.
class DungeonMeshDrawTest : public DrawTest
{
  protected:
    void SetUp() override
    {
        Build(kRooms, {{2, 2}});
        patch = Mesh().Patch(0, 0);
        // A failed ASSERT in SetUp also skips the test body. Without these checks a layer missing
        // from the patch would show up as a wrong log and point at the pass instead of the level.
        ASSERT_NE(patch, nullptr);
        ASSERT_GT(patch->groundIndexCounts[0], 0u);
        ASSERT_GT(patch->groundIndexCounts[1], 0u);
        ASSERT_GT(patch->wallIndexCounts[0], 0u);
        ASSERT_GT(patch->wallIndexCounts[1], 0u);
        Mesh().visiblePatches = {patch};
    }

    // Every fog point of the patch.
    template <class Check> void ForEachFogPoint(Check check) const
    {
        // Both bounds are inclusive because points outnumber quads by one in each direction: 16
        // quads in a row have 17 points.
        for (uint32_t i = 0; i <= patch->fogColumns; ++i)
            for (uint32_t j = 0; j <= patch->fogRows; ++j)
                check(i, j);
    }

    MeshPatch* patch = nullptr;
};

TEST_F(DungeonMeshDrawTest, WaveClockWrapsPastOneTurnOnly)
{
    DungeonMesh& mesh = Mesh();
    mesh.Update(4.0f);
    // The phase moves by twice the step: 4 gives 8, which is past one turn and loses 6.2831855,
    // leaving about 1.717.
    EXPECT_FLOAT_EQ(mesh.wavePhase, 8.0f - 6.2831855f);
    EXPECT_FLOAT_EQ(mesh.frameTime, 4.0f);
    mesh.wavePhase = 0.0f;
    mesh.Update(3.14159275f);
    // Twice this step is exactly one turn, and the phase may rest there, since it wraps only when
    // it is above a turn.
    EXPECT_EQ(mesh.wavePhase, 6.2831855f);
    // A step no float turn can bring back still ends, inside one turn.
    mesh.Update(1.0e30f);
    // Taking one turn off 2e30 leaves the float unchanged, so a loop that subtracted turns until
    // the phase fitted would never end.
    EXPECT_GE(mesh.wavePhase, 0.0f);
    EXPECT_LE(mesh.wavePhase, 6.2831855f);
    // Infinity has no remainder to keep, so the phase starts again at 0 instead of becoming NaN.
    mesh.Update(INFINITY);
    EXPECT_EQ(mesh.wavePhase, 0.0f);
}

// The order is the point of this test: a ground tile is followed by the walls that stand on it
// before the next tile starts. Tile 1 goes down with depth writes off, so its wall set has to turn
// them on again.
TEST_F(DungeonMeshDrawTest, MainPassDrawsEachGroundTileWithItsWallSets)
{
    world.settings.SetInt(IntSetting::AlphaWrite, 1);
    Mesh().Render(level->MeshInput(), world.device, nullptr, MatrixIdentity(), nullptr);
    const std::string ground0 = Tag(meshStyle->groundMaterials[0]);
    const std::string ground1 = Tag(meshStyle->groundMaterials[1]);
    const std::string wall0 = Tag(meshStyle->wallTextures[0]);
    const std::string wall1 = Tag(meshStyle->wallTextures[1]);
    std::vector<std::string> expected = {Rs("AlphaTestEnable", 0),
                                         // Ground tile 0, the tops, wall set 0.
                                         Rs("ZBias", 0), Rs("ZWriteEnable", 1), Rs("ZEnable", 1),
                                         Rs("AlphaBlendEnable", 0), Ts("AlphaArg1", 0), Rs("SrcBlend", 2),
                                         Rs("DestBlend", 1), ground0, "Draw", ground0};
    // The texture of tile 0 is bound for the tops in either case; just the draw depends on their
    // having indices.
    if (patch->raisedIndexCount > 0)
        expected.push_back("Draw");
    // The log keeps a set that changes nothing, such as the two ZBias 5 in a row between wall set
    // 0 and ground tile 1, so the list has to name each call and not just each change.
    for (const std::string& line :
         {Rs("ZBias", 4), Rs("AlphaBlendEnable", 0), Ts("AlphaArg1", 0), Rs("SrcBlend", 2),
          Rs("DestBlend", 1), Rs("ZWriteEnable", 1), Rs("ZEnable", 1), wall0, std::string("Draw"),
          Rs("ZBias", 5), Rs("ZBias", 4), Rs("ZBias", 5),
          // Ground tile 1 blended over it, then wall set 1.
          Rs("ZBias", 5), Rs("ZWriteEnable", 0), Rs("AlphaBlendEnable", 1), Ts("AlphaArg1", 2),
          Rs("SrcBlend", 5), Rs("DestBlend", 6), ground1, std::string("Draw"), Rs("ZBias", 4), Rs("ZBias", 5),
          Rs("ZBias", 4), Rs("AlphaBlendEnable", 0), Ts("AlphaArg1", 0), Rs("SrcBlend", 2),
          Rs("DestBlend", 1), Rs("ZWriteEnable", 1), Rs("ZEnable", 1), wall1, std::string("Draw"),
          Rs("ZBias", 5),
          // Restores.
          Rs("ZWriteEnable", 1), Rs("AlphaBlendEnable", 0), Ts("AlphaArg1", 0), Rs("SrcBlend", 2),
          Rs("DestBlend", 1), Rs("ZBias", 0)})
        expected.push_back(line);
    EXPECT_TRUE(LogsEqual(Decisions(), expected));

    // With AlphaWrite at 0 the pass has to leave the alpha test alone, so not even a line that
    // turns it off may appear.
    world.settings.SetInt(IntSetting::AlphaWrite, 0);
    Mesh().Render(level->MeshInput(), world.device, nullptr, MatrixIdentity(), nullptr);
    EXPECT_EQ(CountLogLines(world.device->TakeLog(), "SetRenderState AlphaTestEnable"), 0u);
}

// With the fog pass to follow, the main pass first lays the quads the fog will draw opaque into the depth
// buffer, at the nearest depth and with nothing else written, and puts back what it changed: the whole sheet
// while it is dark as built, then only the quads dark at all four corners.
TEST_F(DungeonMeshDrawTest, WithTheFogToFollowTheMainPassFirstLaysItsOpaqueQuadsAtTheNearestDepth)
{
    MeshPatch* inner = Mesh().Patch(1, 1);
    ASSERT_NE(inner, nullptr);
    // Read before the pass runs, because the depth prefix has to end by setting these same values
    // again, whatever they are.
    uint32_t depthFunc = 0;
    uint32_t colourWrites = 0;
    uint32_t lighting = 0;
    world.device->GetRenderState(RenderState::ZFunc, depthFunc);
    world.device->GetRenderState(RenderState::ColorWriteEnable, colourWrites);
    world.device->GetRenderState(RenderState::Lighting, lighting);
    // The prefix of the main pass up to its first layer, with the triangles of each draw.
    const auto laidAhead = [&]
    {
        // The patch is chosen again and the log emptied on each call. LogsEqual's arguments may be
        // evaluated in either order, and this keeps the lines logged by the other helper out of
        // the result.
        Mesh().visiblePatches = {inner};
        world.device->TakeLog();
        Mesh().Render(level->MeshInput(), world.device, nullptr, MatrixIdentity(), nullptr, true);
        std::vector<std::string> kept;
        for (const std::string& line : world.device->TakeLog())
        {
            // The first ZBias 0 opens the ground layer, so what comes before it is the prefix.
            if (line == Rs("ZBias", 0))
                break;
            // The last word of the line is the triangle count. It is kept because the number of
            // quads laid is what differs between the two comparisons.
            if (line.rfind("DrawIndexedPrimitive", 0) == 0)
                kept.push_back("Draw " + line.substr(line.find_last_of(' ') + 1));
            else if (line.rfind("SetRenderState", 0) == 0 || line.rfind("SetTexture ", 0) == 0 ||
                     line.rfind("SetViewport", 0) == 0)
                kept.push_back(line);
        }
        return kept;
    };
    const auto expected = [&](uint32_t quads)
    {
        DeviceViewport viewport;
        world.device->GetViewport(viewport);
        std::vector<std::string> lines = {Rs("AlphaTestEnable", 0)};
        const std::string whole = "SetViewport " + std::to_string(viewport.x) + " " +
                                  std::to_string(viewport.y) + " " + std::to_string(viewport.width) + " " +
                                  std::to_string(viewport.height);
        // The device prints the two viewport lines itself, so the test does not depend on how it
        // writes depths. The depth range 0 to 0 presses the sheet onto the nearest depth, and
        // setting the old viewport afterwards leaves the device as it was for the next render.
        world.device->TakeLog();
        world.device->SetViewport({viewport.x, viewport.y, viewport.width, viewport.height, 0.0f, 0.0f});
        const std::string nearest = world.device->TakeLog().back();
        world.device->SetViewport(viewport);
        const std::string back = world.device->TakeLog().back();
        // Two triangles make a quad, so 256 quads would read "Draw 512". The restores run
        // backwards through the sets: lighting, colour writes, depth function, viewport. ZEnable,
        // ZWriteEnable and AlphaBlendEnable are not put back here, as the first ground layer sets
        // all three itself.
        for (const std::string& line :
             {nearest, Rs("ZEnable", 1), Rs("ZWriteEnable", 1), Rs("ZFunc", 8), Rs("ColorWriteEnable", 0),
              Rs("AlphaBlendEnable", 0), Rs("Lighting", 0), Tag(nullptr), "Draw " + std::to_string(2 * quads),
              Rs("Lighting", lighting), Rs("ColorWriteEnable", colourWrites), Rs("ZFunc", depthFunc), back})
            lines.push_back(line);
        // Compares just position and size, since the depth range follows them on the line.
        EXPECT_EQ(back.rfind(whole, 0), 0u) << back;
        return lines;
    };
    world.settings.SetInt(IntSetting::AlphaWrite, 1);
    EXPECT_TRUE(LogsEqual(laidAhead(), expected(inner->fogColumns * inner->fogRows)));

    // The west part in sight: the opaque quads alone.
    for (int32_t x = 0; x < 24; ++x)
        for (int32_t z = 0; z < 48; ++z)
            level->SetVisibility(x, z, 1);
    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    uint32_t opaque = 0;
    for (uint32_t y = 0; y < inner->fogRows; ++y)
        for (uint32_t x = 0; x < inner->fogColumns; ++x)
        {
            // A corner has to be exactly 255 to count. At 254 the quad still lets a little of the
            // ground through, and laying it into the depth buffer would keep that ground from
            // being drawn.
            const auto& a = inner->fogAlpha;
            opaque += a[x][y] == 255 && a[x + 1][y] == 255 && a[x][y + 1] == 255 && a[x + 1][y + 1] == 255;
        }
    // With no quad opaque, or all of them, the comparison below could not tell a draw of selected
    // quads from an empty or a whole sheet.
    ASSERT_GT(opaque, 0u);
    ASSERT_LT(opaque, inner->fogColumns * inner->fogRows);
    EXPECT_TRUE(LogsEqual(laidAhead(), expected(opaque)));
}

TEST_F(DungeonMeshDrawTest, MainPassRefreshesTheVisiblePatchesForItsCamera)
{
    Camera camera(&world.settings);
    // High above the level and looking almost straight down. The target is one unit off in z, so
    // the view direction is not quite vertical, and all 3 x 3 patches come into sight.
    camera.eye = {32.0f, 200.0f, -32.0f};
    camera.target = {32.0f, 0.0f, -31.0f};
    camera.Update();
    // Emptied first, so the nine patches can only come from the camera handed to Render.
    Mesh().visiblePatches.clear();
    Mesh().Render(level->MeshInput(), world.device, nullptr, camera.view, &camera);
    EXPECT_EQ(Mesh().visiblePatches.size(), 9u);

    // Looking away from the level finds nothing; without a camera the list stays.
    camera.eye = {32.0f, 10.0f, 500.0f};
    // The level lies towards negative z, while this camera stands at z 500 and looks on towards
    // 1000.
    camera.target = {32.0f, 10.0f, 1000.0f};
    camera.Update();
    Mesh().CollectVisiblePatches(&camera);
    EXPECT_TRUE(Mesh().visiblePatches.empty());
    Mesh().visiblePatches = {patch};
    Mesh().CollectVisiblePatches(nullptr);
    EXPECT_EQ(Mesh().visiblePatches.size(), 1u);
}

TEST_F(DungeonMeshDrawTest, ProjectedPassPicksItsProjectorAndRestores)
{
    Material* first = FromId<Material>(cache.AddTexture(world.device, "GROUND/a.png", "", false, false));
    Material* second = FromId<Material>(cache.AddTexture(world.device, "WALLS/b.png", "", false, false));
    const Matrix view = MatrixTranslation(1.0f, 2.0f, 3.0f);
    const Matrix projector = MatrixTranslation(0.0f, -50.0f, 0.0f);
    struct Case
    {
        bool projectedCap;
        int shadowDetail;
        bool orthographic;
        Matrix projection;
    };
    // Shadow detail 0 takes the wider projection and detail 1 the narrower: 120 against 90 degrees
    // in perspective, 125 against 50 units when orthographic. The last case asks for perspective
    // and still has to get the 125 units.
    const Case cases[] = {
        {true, 0, false, MatrixPerspectiveFovLH(2.0943952f, 1.0f, 0.01f, 2000.0f)},
        {true, 1, false, MatrixPerspectiveFovLH(1.5707964f, 1.0f, 0.01f, 2000.0f)},
        {true, 0, true, MatrixOrthoLH(125.0f, 125.0f, 0.01f, 2000.0f)},
        {true, 1, true, MatrixOrthoLH(50.0f, 50.0f, 0.01f, 2000.0f)},
        // A card that cannot project draws orthographically whatever it is asked.
        {false, 0, false, MatrixOrthoLH(125.0f, 125.0f, 0.01f, 2000.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.projectedCap << " " << c.shadowDetail << " " << c.orthographic);
        hardware.Set(Cap::ProjectedShadows, c.projectedCap);
        world.settings.SetInt(IntSetting::ShadowDetail, c.shadowDetail);
        world.device->ClearLog();
        Mesh().RenderProjected(world.device, view, projector, first, second, c.orthographic);
        // GetLog leaves the lines in place, which TakeLog would not, and Decisions below needs the
        // same lines.
        const std::vector<std::string> log = world.device->GetLog();
        // A second recorder prints the expected matrix, so text is compared with text in the same
        // format. Read from left to right, the product takes a point from camera space back to the
        // world, through the projector and its projection, and then to texture coordinates.
        RecordingDevice* reference = RecordingDevice::CreateStandalone();
        reference->SetTransform(TransformType::Texture0,
                                MatrixInverse(view) * projector * c.projection * Mesh().clipToTexture);
        ASSERT_EQ(log[1], reference->GetLog()[0]);
        reference->Release();
        const bool ortho = c.orthographic || !c.projectedCap;
        const std::vector<std::string> expected = {
            Tag(first), Ts("AddressU", 3), Ts("AddressV", 3), Ts("TextureTransformFlags", ortho ? 3u : 259u),
            Ts("TexCoordIndex", 0x20001), Rs("AlphaBlendEnable", 1), Rs("ZWriteEnable", 0), Rs("ZBias", 0),
            Rs("Lighting", 0), Rs("DestBlend", 3), Rs("SrcBlend", 9), Ts("ColorOp", 5), "Draw", Tag(second),
            Rs("ZBias", 5), "Draw", "Draw",
            // Restores.
            Rs("ZBias", 0), Rs("Lighting", 1), Rs("ZWriteEnable", 1), Rs("AlphaBlendEnable", 0),
            Rs("SrcBlend", 2), Rs("DestBlend", 1), Ts("ColorOp", 4), Ts("TexCoordIndex", 0),
            Ts("TextureTransformFlags", 0), Ts("AddressU", 1), Ts("AddressV", 1)};
        // The expected list leaves out the draw of the raised layer. It comes right after the
        // second texture is bound, as entry 14 counted from 0, so removing that entry lets one
        // list serve patches with and without tops.
        std::vector<std::string> decisions = Decisions();
        // Without tops the raised layer draws nothing.
        if (patch->raisedIndexCount > 0)
            decisions.erase(decisions.begin() + 14);
        EXPECT_TRUE(LogsEqual(decisions, expected));
    }
    // Pairs the two AddTexture calls above, so the test keeps no hold on either texture.
    cache.ReleaseTexture(IdOf(first));
    cache.ReleaseTexture(IdOf(second));
}

// The three draws follow each other with no texture bound between them. Blending, depth writes and
// the colour stage are put back afterwards but Lighting stays at 0, so a pass that follows and
// needs light has to turn it on itself.
TEST_F(DungeonMeshDrawTest, DepthPassWritesDepthOnlyAndLeavesLightingOff)
{
    Mesh().RenderDepth(world.device, MatrixIdentity());
    EXPECT_TRUE(LogsEqual(Decisions(),
                          {Rs("AlphaBlendEnable", 1), Rs("ZWriteEnable", 1), Rs("ZBias", 0),
                           Rs("Lighting", 0), Rs("SrcBlend", 1), Rs("DestBlend", 2), Ts("ColorArg1", 0),
                           Ts("ColorArg2", 1), Ts("ColorOp", 2), "Draw", "Draw", "Draw", Ts("ColorOp", 4),
                           Ts("ColorArg1", 2), Ts("ColorArg2", 1), Rs("ZWriteEnable", 1),
                           Rs("AlphaBlendEnable", 0), Rs("SrcBlend", 2), Rs("DestBlend", 1)}));
}

TEST_F(DungeonMeshDrawTest, FogPassSkipsClearPatchesAndDrawsOpaqueOnesUnblended)
{
    struct Case
    {
        const char* name;
        bool clear;
        bool opaque;
        std::vector<std::string> draw;
    };
    // For an opaque patch blending goes off just around its draw and comes back on at once,
    // because the next patch in the list may be a mixed one that needs it.
    const Case cases[] = {
        {"clear", true, false, {}},
        {"opaque", false, true, {Rs("AlphaBlendEnable", 0), "Draw", Rs("AlphaBlendEnable", 1)}},
        {"mixed", false, false, {"Draw"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The flags are written by hand with no refresh in between, which would work them out
        // again. That way one patch can take all three branches.
        patch->fogClear = c.clear;
        patch->fogOpaque = c.opaque;
        Mesh().RenderFog(world.device, MatrixIdentity());
        // The skip is per patch, so the settings and restores of the pass appear even when the one
        // visible patch is clear.
        std::vector<std::string> expected = {
            Rs("ZEnable", 0),  Rs("ZWriteEnable", 0), Rs("AlphaBlendEnable", 1), Ts("AlphaArg1", 0),
            Rs("SrcBlend", 5), Rs("DestBlend", 6),    Rs("Lighting", 0)};
        const Material* fog = FromId<Material>(Mesh().fogMaterial);
        // The texture line is expected only when the fog material holds a texture.
        if (fog && fog->hasTexture)
            expected.push_back(Tag(fog));
        expected.insert(expected.end(), c.draw.begin(), c.draw.end());
        for (const std::string& line :
             {Rs("Lighting", 1), Rs("AlphaBlendEnable", 0), Ts("AlphaArg1", 0), Rs("SrcBlend", 2),
              Rs("DestBlend", 1), Rs("ZWriteEnable", 1), Rs("ZEnable", 1)})
            expected.push_back(line);
        EXPECT_TRUE(LogsEqual(Decisions(), expected));
    }
}

// The list ends at the draw: unlike the fog pass this one restores nothing, so blending stays on
// and lighting off as well, and the next pass has to set what it needs.
TEST_F(DungeonMeshDrawTest, MapPassLeavesTheDepthTestAndWritesOff)
{
    Mesh().RenderMap(world.device, MatrixIdentity());
    const Material* map = FromId<Material>(Mesh().mapMaterial);
    EXPECT_TRUE(LogsEqual(Decisions(), {Rs("ZEnable", 0), Rs("ZWriteEnable", 0), Rs("AlphaBlendEnable", 1),
                                        Ts("AlphaArg1", 2), Rs("SrcBlend", 5), Rs("DestBlend", 6),
                                        Rs("Lighting", 0), Tag(map), "Draw"}));
}

// The mesh reads the fog it is handed, not a level's: a source of the test's own darkens every point alike.
TEST_F(DungeonMeshDrawTest, FogComesFromTheSourceTheMeshIsHanded)
{
    // Half fog gives 255 * 0.5 = 127.5, and the patch holds 127 because the fraction is cut off,
    // not rounded.
    struct EvenFog : DungeonFogSource
    {
        bool IsExplored(int32_t, int32_t) const override { return true; }
        float FogAt(int32_t, int32_t) const override { return 0.5f; }
    } even;
    // A copy of the level's input with the fog source alone replaced. The input holds just a
    // pointer to it, so the source has to outlive the refresh.
    DungeonMeshInput input = level->MeshInput();
    input.fog = &even;
    Mesh().RefreshOverlays(input, world.device);
    ForEachFogPoint([&](uint32_t i, uint32_t j) { EXPECT_EQ(patch->fogAlpha[i][j], 127) << i << " " << j; });
}

TEST_F(DungeonMeshDrawTest, FogFadesAtItsRateAndJumpsOnRefresh)
{
    // Everything around the first patch in sight.
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t z = 0; z < 20; ++z)
            level->SetVisibility(x, z, 1);
    // The target has already moved, yet a step of 0 must change nothing: the fade follows the time
    // passed and not the number of calls.
    const auto before = patch->fogAlpha;
    patch->UpdateFog(level->MeshInput(), world.device, 0.0f);
    EXPECT_EQ(patch->fogAlpha, before);

    // After t seconds 0.01 to the power t of the darkness is left. The point starts at 255, so
    // half a second leaves 255 * 0.1 = 25.5, cut to 25.
    patch->UpdateFog(level->MeshInput(), world.device, 0.5f);
    // Fully seen points fade by a factor of 0.1 in half a second.
    EXPECT_EQ(patch->fogAlpha[8][8], static_cast<int32_t>(255.0f * std::pow(0.01f, 0.5f)));

    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    ForEachFogPoint(
        [&](uint32_t i, uint32_t j)
        {
            const int32_t target =
                static_cast<int32_t>(255.0f * level->FogAt(static_cast<int32_t>(i), static_cast<int32_t>(j)));
            EXPECT_EQ(patch->fogAlpha[i][j], target) << i << " " << j;
        });
    // A point at 0 with both flags false shows that one clear point does not make the patch clear;
    // it is mixed and has to be drawn blended.
    EXPECT_EQ(patch->fogAlpha[8][8], 0);
    EXPECT_FALSE(patch->fogClear);
    EXPECT_FALSE(patch->fogOpaque);
}

TEST_F(DungeonMeshDrawTest, AFullySeenPatchIsClearAndAnUnseenOneOpaque)
{
    MeshPatch* inner = Mesh().Patch(1, 1);
    ASSERT_NE(inner, nullptr);
    Mesh().visiblePatches = {inner};
    for (int32_t x = 0; x < 48; ++x)
        for (int32_t z = 0; z < 48; ++z)
            level->SetVisibility(x, z, 1);
    // Changing visibility does not reach the patch by itself. The refresh works out the alphas and
    // both flags, so it has to come between the change and the draw.
    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    EXPECT_TRUE(inner->fogClear);
    Mesh().RenderFog(world.device, MatrixIdentity());
    EXPECT_EQ(CountLogLines(world.device->TakeLog(), "DrawIndexedPrimitive"), 0u);

    level->ClearVisibility();
    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    EXPECT_TRUE(inner->fogOpaque);
    EXPECT_FALSE(inner->fogClear);
}

TEST_F(DungeonMeshDrawTest, FogQuadsClearAtEveryCornerAreLeftOutOfTheDraw)
{
    MeshPatch* inner = Mesh().Patch(1, 1);
    ASSERT_NE(inner, nullptr);
    Mesh().visiblePatches = {inner};
    const uint32_t quads = inner->fogColumns * inner->fogRows;
    // Gives the triangle count of the first indexed draw, or 0 if the pass draws nothing. The log
    // is emptied first so that calls made by a refresh are not counted. The 0ul has to match the
    // type std::stoul returns, as a lambda with two different return types does not compile.
    const auto drawnTriangles = [&]
    {
        world.device->TakeLog();
        Mesh().RenderFog(world.device, MatrixIdentity());
        for (const std::string& line : world.device->TakeLog())
            if (line.rfind("DrawIndexedPrimitive", 0) == 0)
                return std::stoul(line.substr(line.find_last_of(' ') + 1));
        return 0ul;
    };
    // Nothing seen yet: the whole sheet.
    EXPECT_EQ(drawnTriangles(), 2ul * quads);

    // The west part of the patch in sight: its quads clear at all four corners are not drawn, every other
    // one is, each once.
    for (int32_t x = 0; x < 24; ++x)
        for (int32_t z = 0; z < 48; ++z)
            level->SetVisibility(x, z, 1);
    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    ASSERT_FALSE(inner->fogClear);
    ASSERT_FALSE(inner->fogOpaque);
    std::vector<int> wanted(static_cast<size_t>(quads), 0);
    uint32_t shaded = 0;
    for (uint32_t y = 0; y < inner->fogRows; ++y)
        for (uint32_t x = 0; x < inner->fogColumns; ++x)
        {
            const auto& a = inner->fogAlpha;
            // One dark corner is enough to need the quad, since the shade runs across it towards
            // the corners at 0. This is the looser counterpart of the opaque test, which wants all
            // four corners at 255.
            const bool dark = a[x][y] != 0 || a[x + 1][y] != 0 || a[x][y + 1] != 0 || a[x + 1][y + 1] != 0;
            wanted[y * inner->fogColumns + x] = dark ? 1 : 0;
            shaded += dark ? 1 : 0;
        }
    ASSERT_GT(shaded, 0u);
    ASSERT_LT(shaded, quads);
    EXPECT_EQ(drawnTriangles(), 2ul * shaded);
    uint8_t* data = nullptr;
    // The pointer is good only until Unlock, so the indices are read in between.
    ASSERT_EQ(inner->fogIndices->Lock(0, 0, &data, LockFlag::kReadOnly), kResultOk);
    const auto* indices = reinterpret_cast<const uint16_t*>(data);
    std::vector<int> drawn(static_cast<size_t>(quads), 0);
    for (uint32_t q = 0; q < shaded; ++q)
    {
        // A quad takes six indices, and the first names its corner with the lowest x and y. Points
        // are numbered row by row with one more in a row than there are quads: with 16 columns,
        // index 20 gives x = 20 % 17 = 3 and y = 20 / 17 = 1.
        const uint32_t x = indices[6 * q] % (inner->fogColumns + 1);
        const uint32_t y = indices[6 * q] / (inner->fogColumns + 1);
        ++drawn[y * inner->fogColumns + x];
    }
    inner->fogIndices->Unlock();
    // Counts are compared, not just presence, so a quad listed twice fails too; it would be
    // blended over itself and come out darker.
    EXPECT_EQ(drawn, wanted);

    // Dark again: the whole sheet comes back.
    level->ClearVisibility();
    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    EXPECT_EQ(drawnTriangles(), 2ul * quads);

    // Faded back a frame at a time, the quads drawn end as they did after the jump.
    for (int32_t x = 0; x < 24; ++x)
        for (int32_t z = 0; z < 48; ++z)
            level->SetVisibility(x, z, 1);
    // 200 frames of 1/30 second make about 6.7 seconds, and 0.01 to that power leaves far less
    // than one step of alpha. The fade starts from the dark sheet brought back above, so the index
    // list is rebuilt by UpdateFog alone.
    for (int frame = 0; frame < 200; ++frame)
        inner->UpdateFog(level->MeshInput(), world.device, 1.0f / 30.0f);
    EXPECT_EQ(drawnTriangles(), 2ul * shaded);
}

TEST_F(DungeonMeshDrawTest, WithoutAnExploredMapTheFogIsClearAndTheMapSeen)
{
    // From here the map pointer is null, and the refresh has to take that as everything seen
    // instead of reading through it.
    level->grids.exploredMap.reset();
    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
        {
            const MeshPatch* p = Mesh().Patch(i, j);
            EXPECT_TRUE(p->fogClear);
            // Floor inside the rock ring shows the open tile.
            EXPECT_EQ(p->mapTiles[3][3], 15) << i << " " << j;
        }
}

TEST_F(DungeonMeshDrawTest, MapTilesFollowTheCornerMasksOfSeenCells)
{
    // Nothing explored: every corner shows tile 0.
    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    // Each entry is looked at, so a tile left over from an earlier refresh would show.
    for (const auto& column : patch->mapTiles)
        for (const int32_t tile : column)
            EXPECT_EQ(tile, 0);

    level->grids.exploredMap->Fill();
    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    // The corner between rock (0, 0) and floor (1, 1) takes the mask of the rock, met first.
    const int32_t corner = patch->mapTiles[2][2];
    // Corner [2][2] lies between cells (0, 0) and (1, 1), so [3][3] lies between (1, 1) and (2,
    // 2). The cells around [3][3] are floor and give 15, while the rock at the first corner gives
    // a mask strictly between 0 and 15.
    EXPECT_EQ(corner, level->CornerMask3(0, 0));
    EXPECT_NE(corner, 0);
    EXPECT_NE(corner, 15);
    EXPECT_EQ(patch->mapTiles[3][3], 15);

    // Inner rock (level 2) gives tile 0 at the corners it touches.
    level->geometry.maze->SetLevel(2, 2, 2);
    Mesh().RefreshOverlays(level->MeshInput(), world.device);
    EXPECT_EQ(patch->mapTiles[3][3], 0);
}

TEST_F(DungeonMeshDrawTest, WaterVerticesRideTheWave)
{
    // A patch with water only through its own build: lay two points by hand.
    patch->waterBase = {{1.0f, -4.0f, -2.0f}, {3.5f, -4.0f, -7.25f}};
    std::vector<Vertex36> vertices(2);
    // The old buffer is let go before a new one is received in its place. Base points, buffer size
    // and waterVertexCount all have to agree on two vertices.
    patch->waterVertices.Drop();
    ASSERT_TRUE(
        Succeeded(world.device->CreateVertexBuffer(2 * sizeof(Vertex36), Usage::kWriteOnly, kVertex36Format,
                                                   MemoryPool::Managed, patch->waterVertices.Receive())));
    patch->waterVertexCount = 2;
    const float phase = 0.75f;
    patch->AnimateWater(world.device, phase);
    uint8_t* data = nullptr;
    ASSERT_TRUE(Succeeded(patch->waterVertices->Lock(0, 0, &data, LockFlag::kNone)));
    const auto* written = reinterpret_cast<const Vertex36*>(data);
    for (size_t k = 0; k < 2; ++k)
    {
        const Vec3& b = patch->waterBase[k];
        // The height is worked out from the base point, and x stays where it was. For the first
        // point sx = 1.5 * 1 + 0.75 = 2.25 and sz = 1.5 * -2 + 0.75 = -2.25, so y = -4 + 0.778 -
        // 0.628, about -3.85.
        const float sx = 1.5f * b.x + phase;
        const float sz = 1.5f * b.z + phase;
        EXPECT_FLOAT_EQ(written[k].position.y, b.y + std::sin(sx) + std::cos(sz));
        EXPECT_FLOAT_EQ(written[k].position.x, b.x);
        // The slope comes from the wave on both sides of the point: 1.5 in phase is one unit in x
        // or z. Where the two sides are equally high the difference is 0 and the normal points
        // straight up.
        const Vec3 n = Vec3Normalize(
            {std::sin(sx - 1.5f) - std::sin(sx + 1.5f), 4.0f, std::cos(sz + 1.5f) - std::cos(sz - 1.5f)});
        EXPECT_FLOAT_EQ(written[k].normal.x, n.x);
        EXPECT_FLOAT_EQ(written[k].normal.z, n.z);
    }
    patch->waterVertices->Unlock();
}
} // namespace

namespace
{
// Builds the same rooms with the water pictures named and no second ground tile. The counts are
// set by hand because the recorded calls matter here and not the water's shape; with no indices
// there might be no draw to record.
class DungeonWaterDrawTest : public DrawTest
{
  protected:
    void SetUp() override
    {
        Build(kRooms, {}, true);
        ASSERT_TRUE(meshStyle->hasWater);
        patch = Mesh().Patch(0, 0);
        // The state sequence needs one water draw, whatever the buffers hold.
        patch->waterIndexCount = 6;
        patch->waterVertexCount = 4;
        Mesh().visiblePatches = {patch};
    }
    MeshPatch* patch = nullptr;
};

// Both layers bind the water material's second texture, and the second layer changes the blend
// pair from 5 and 6 to 2 and 2. The texture transform is turned on for each draw and off after it,
// and the closing ColorOp 4 undoes the 5 that a card with Modulate2x gets.
TEST_F(DungeonWaterDrawTest, TwoLayersOfOneTextureTheSecondAddedByTheCard)
{
    const Material* water = FromId<Material>(Mesh().waterMaterial);
    ASSERT_NE(water, nullptr);
    const std::string texture = "SetTexture 0 " + world.device->ResourceTag(water->GetSecondTexture());
    for (const bool modulate2x : {false, true})
    {
        SCOPED_TRACE(modulate2x);
        hardware.Set(Cap::Modulate2x, modulate2x);
        Mesh().RenderWater(world.device, nullptr, MatrixIdentity());
        EXPECT_TRUE(LogsEqual(Decisions(), {Rs("ZWriteEnable", 0),
                                            Rs("AlphaBlendEnable", 1),
                                            Ts("AlphaArg1", 2),
                                            Ts("ColorArg1", 2),
                                            Ts("ColorArg2", 1),
                                            Rs("SrcBlend", 5),
                                            Rs("DestBlend", 6),
                                            Rs("ZEnable", 1),
                                            texture,
                                            Ts("TextureTransformFlags", 2),
                                            "Draw",
                                            Ts("TextureTransformFlags", 0),
                                            Rs("SrcBlend", 2),
                                            Rs("DestBlend", 2),
                                            Ts("AlphaArg1", 0),
                                            Ts("ColorOp", modulate2x ? 5u : 4u),
                                            Ts("TextureTransformFlags", 2),
                                            texture,
                                            "Draw",
                                            Ts("TextureTransformFlags", 0),
                                            Rs("ZWriteEnable", 1),
                                            Rs("AlphaBlendEnable", 0),
                                            Rs("SrcBlend", 2),
                                            Rs("DestBlend", 1),
                                            Ts("ColorOp", 4)}));
    }
}

} // namespace
