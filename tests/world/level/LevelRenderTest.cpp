/*
 * Checks what a level draws by running its passes against a recording device and comparing the
 * logged calls: textures bound, states set, primitives drawn. A base fixture fills the level with
 * props and creatures, and the fixtures derived from it prepare a dungeon seen from above, a town
 * with its scene, or the map icons. The tests steer the passes through state shared with the
 * level: settings, hardware capabilities, render fields and the camera. The log is shared too and
 * keeps growing until it is taken or cleared, so lines from preparatory calls have to be dropped
 * before the pass under test runs. Creatures and objects join the front of their lists, so
 * expected sequences read newest first.
 */
#include "app/RefManager.h"
#include "characters/CharacterTables.h"
#include "characters/Quest.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/SpellSfx.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/support/DeviceLog.h"
#include "tests/world/dungeon/DrawFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/dungeon/DungeonProp.h"
#include "world/level/VisitedLevel.h"
#include "world/maze/Maze.h"
#include "world/style/PropTemplate.h"

#include <algorithm>

namespace
{
// An 8 by 8 grid with rock all round and a 6 by 6 room inside. A cell is 8 units wide and rows run
// towards negative z, so the level covers x 0 to 64 and z 0 to -64, and the point (12, -12) falls
// in cell (1, 1).
const std::vector<std::string> kRooms = {"########", "#......#", "#......#", "#......#",
                                         "#......#", "#......#", "#......#", "########"};

class LevelRenderTest : public DrawTest
{
  protected:
    // Notes the texture's id in held, so the material stays valid until the fixture is destroyed
    // and the test does not release it itself.
    Material* Picture(const char* name)
    {
        const ResourceId id = cache.AddTexture(world.device, name, "", false, false);
        held.push_back(id);
        return FromId<Material>(id);
    }
    ~LevelRenderTest() override
    {
        // The level goes before the pictures, because a prop in it may still carry the id of one,
        // as the light pass test arranges through lightTexture.
        level.reset();
        for (const ResourceId id : held)
            cache.ReleaseTexture(id);
    }

    // The texture the first projected pass of the log bound, "" when none ran.
    static std::string ProjectedTexture(const std::vector<std::string>& log)
    {
        // In Direct3D 0x20001 makes the stage take the camera space position as its texture
        // coordinate, which is the mark of a projected pass here. The texture is bound earlier
        // than that, so the search goes back to the first AddressU 3 (clamp) and from there to the
        // nearest SetTexture 0 before it.
        const auto at = std::find(log.begin(), log.end(), Ts("TexCoordIndex", 0x20001));
        if (at == log.end())
            return "";
        for (auto line = std::find(log.begin(), at, Ts("AddressU", 3)); line != log.begin();)
            if ((--line)->rfind("SetTexture 0", 0) == 0)
                return *line;
        // A projected pass ran but no texture was bound ahead of it. The odd value matches neither
        // a tag nor the empty string, so the comparison fails instead of passing as "nothing
        // projected".
        return "?";
    }

    // Puts the eye above the middle of the 64 unit level. The target lies one unit off in z, so
    // the view direction is not exactly vertical, which would leave no sideways axis if the
    // camera's up direction is vertical too.
    void LookDownOnTheLevel(Camera& camera)
    {
        camera.eye = {32.0f, 150.0f, -32.0f};
        camera.target = {32.0f, 0.0f, -31.0f};
        camera.Update();
    }

    // A prop of the box model at the point, filed in the level's tree.
    DungeonProp* AddProp(const Vec3& at, bool structural)
    {
        // The model file is written once per test, on the first prop; GoogleTest makes a new
        // fixture for each test, which starts the flag at false again.
        if (!boxWritten)
        {
            world.WriteBox("TESTS/box.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 4.0f, 1.0f});
            boxWritten = true;
        }
        PropTemplate source("BOX", "TESTS/box.mdl", "", false, true, false, 1, 1, {}, {}, 0.0f, 0.0f);
        source.structural = structural;
        std::unique_ptr<DungeonProp, DungeonPropDeleter> prop(
            new DungeonProp(world.services, source, at, 1.0f, 0.0f));
        // The tree stores the prop's index in the list, so this has to run before the push_back:
        // the size at this moment is the index the prop is about to get. A prop with no box, or a
        // level with no tree, is left with the list entry alone.
        if (level->geometry.propTree && prop->box)
            level->geometry.propTree->Root()->Insert(static_cast<uint32_t>(level->geometry.props.size()),
                                                     prop->box->worldMinimum, prop->box->worldMaximum,
                                                     level->geometry.propTree->MinimumSize());
        level->geometry.props.push_back(std::move(prop));
        // The level owns the prop. The list holds pointers, so the returned address stays good
        // when later props make the list grow.
        return level->geometry.props.back().get();
    }

    // A creature at the point in the level's list; with a body model it stands there to be drawn.
    Character* AddCreature(const Vec3& at, Alignment alignment, const std::string& name = "UNKNOWN",
                           const std::string& bodyPath = "")
    {
        auto* c = new Character(world.services);
        if (!bodyPath.empty())
            c->BuildVisuals(bodyPath, "", "", "", "", bodyPath, "");
        c->placement.position = at;
        c->placement.groundPoint = at;
        c->party.alignment = c->party.baseAlignment = alignment;
        c->identity.name = name;
        // The list takes the creature over from here. Adding at the front decides the order in
        // which the passes meet the creatures, and the expected texture and icon sequences depend
        // on it.
        level->contents.characters.AddToFront(c);
        return c;
    }

    std::vector<ResourceId> held;
    bool boxWritten = false;
};

// Pins down which texture a dungeon render projects first. The shadow target needs target support,
// a shadow detail above 0, ProjectedShadows on and a target passed in. The torch steps in when
// target support or shadow detail is lacking, not when usable targets merely have projection
// switched off: the second and third rows are torch capable and still expect nothing.
TEST_F(LevelRenderTest, DungeonProjectsTheTargetsTheTorchOrNothing)
{
    Build(kRooms);
    Camera camera(&world.settings);
    LookDownOnTheLevel(camera);
    Material* shadow = Picture("TARGETS/shadow.png");
    Material* light = Picture("TARGETS/light.png");
    const std::string torch = Tag(FromId<Material>(level->render.torchLightMaterial));
    struct Case
    {
        const char* name;
        bool targetCap;
        int shadowDetail;
        int projectedShadows;
        bool torchCap;
        bool withTarget;
        std::string expected;
    };
    const Case cases[] = {
        {"targets usable, shadows projected", true, 1, 1, true, true, Tag(shadow)},
        {"targets usable, projection off", true, 1, 0, true, true, ""},
        {"targets usable, no shadow target", true, 1, 1, true, false, ""},
        {"no target support, torch capable", false, 1, 1, true, true, torch},
        {"shadow detail 0, torch capable", true, 0, 1, true, true, torch},
        {"no target support, no torch", false, 1, 1, false, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hardware.Set(Cap::RenderTargetTextures, c.targetCap);
        hardware.Set(Cap::ShadowsWithoutProjection, c.torchCap);
        world.settings.SetInt(IntSetting::ShadowDetail, c.shadowDetail);
        world.settings.SetInt(IntSetting::ProjectedShadows, c.projectedShadows);
        // Each case starts with an empty log, or the search for the first projected pass would
        // find the one of an earlier case.
        world.device->ClearLog();
        level->Render({20.0f, 0.0f, -20.0f}, nullptr, camera.view, &camera, MatrixIdentity(),
                      c.withTarget ? shadow : nullptr, light);
        EXPECT_EQ(ProjectedTexture(world.device->TakeLog()), c.expected);
    }
}

// With ShowFps at 0 the text stays empty; with 1 it gives the seed, the counts, the walls around
// the hero's cell and the cache sizes. The hero at (12, -12) stands in cell (1, 1), hence N and W
// at 1, S and E at 0.
TEST_F(LevelRenderTest, DungeonStatisticsNameTheHeroCellAndTheCache)
{
    Build(kRooms);
    level->geometry.maze->seed = 4321;
    Camera camera(&world.settings);
    LookDownOnTheLevel(camera);
    world.settings.SetInt(IntSetting::ShowFps, 0);
    level->Render({12.0f, 0.0f, -12.0f}, nullptr, camera.view, &camera, MatrixIdentity(), nullptr, nullptr);
    EXPECT_EQ(level->counters.statisticsText, "");
    // The text shows the counts of the frame before, which the passes left.
    level->counters.itemsDrawn = 3;
    level->counters.charactersDrawn = 5;

    world.settings.SetInt(IntSetting::ShowFps, 1);
    // Cell (1, 1): rock to the north and the west.
    level->Render({12.0f, 0.0f, -12.0f}, nullptr, camera.view, &camera, MatrixIdentity(), nullptr, nullptr);
    const auto n = [](size_t count) { return std::to_string(count); };
    // The cache sizes are read at the moment of the check because they depend on what the fixture
    // has loaded. What is fixed here is the wording, the order and the line breaks.
    EXPECT_EQ(level->counters.statisticsText,
              "\nSeed: 4321\nROOM\n0\nItems - 3\nCharacters - 5\nN - 1\nS - 0\nE - 0\nW - 1\nModels - " +
                  n(cache.StaticMeshes().Size()) + "\nAnimated Models - " + n(cache.AnimatedModels().Size()) +
                  "\nAnimated Geometries - " + n(cache.AnimatedMeshes().Size()) + "\nSkinned Models - " +
                  n(cache.SkinnedModels().Size()) + "\nSkinned Geometries - " +
                  n(cache.SkinnedMeshes().Size()) + "\nSkinned Animations - " +
                  n(cache.AnimationClips().Size()) + "\nScenes - " + n(cache.Scenes().Size()) +
                  "\nSamples - " + n(cache.Samples().Size()) + "\nMovies - " +
                  n(cache.VideoTextures().Size()));
}

TEST_F(LevelRenderTest, PropsOutOfViewKeepTheirTintAndStructuralOnesStayLit)
{
    Build(kRooms);
    Camera camera(&world.settings);
    LookDownOnTheLevel(camera);
    DungeonProp* near = AddProp({20.0f, 0.0f, -20.0f}, false);
    DungeonProp* structural = AddProp({30.0f, 0.0f, -30.0f}, true);
    DungeonProp* away = AddProp({600.0f, 0.0f, -600.0f}, false);
    // A starting tint of 0.3 differs from both results a drawn prop can get here, 1 and about
    // 0.89, so a prop that still has it was not touched by the pass.
    for (DungeonProp* prop : {near, structural, away})
        prop->tint = {0.3f, 0.3f, 0.3f};
    level->DrawProps({20.0f, 0.0f, -26.0f}, nullptr, camera.view, &camera);
    EXPECT_EQ(level->counters.propsDrawn, 2);
    EXPECT_TRUE(near->visible);
    EXPECT_FALSE(away->visible);
    EXPECT_EQ(away->tint.x, 0.3f);
    // The structural prop is about 10.8 units from the hero at (20, -26). The falloff used for the
    // near prop would give it 1 - 116/324, about 0.64, so a value of 1 shows that structural props
    // are exempt.
    EXPECT_EQ(structural->tint.x, 1.0f);
    // 6 units from the hero with a reach of 9 explored cells of 2.
    EXPECT_FLOAT_EQ(near->tint.x, 1.0f - (6.0f / 18.0f) * (6.0f / 18.0f));

    // Without the torch every drawn prop is fully lit.
    level->render.torchLit = false;
    level->DrawProps({20.0f, 0.0f, -26.0f}, nullptr, camera.view, &camera);
    EXPECT_EQ(near->tint.x, 1.0f);
}

TEST_F(LevelRenderTest, ShadowAndLightPassesTakeOnlyTheirProps)
{
    Build(kRooms);
    Camera camera(&world.settings);
    LookDownOnTheLevel(camera);
    DungeonProp* caster = AddProp({20.0f, 0.0f, -20.0f}, false);
    DungeonProp* plain = AddProp({30.0f, 0.0f, -30.0f}, false);
    // Splits the roles: one prop casts a shadow and has no light set, the other has a light and
    // casts no shadow. Each pass can then be seen to pick its own.
    plain->castsShadow = false;
    plain->hasLight = true;
    plain->lightSize = 6.0f;
    plain->lightTexture = IdOf(Picture("TARGETS/light.png"));
    world.device->ClearLog();
    level->DrawPropShadows(camera.view, camera.frustum);
    const size_t shadowDraws = CountLogLines(world.device->TakeLog(), "Draw");
    EXPECT_GT(shadowDraws, 0u);
    // With the only caster switched off the same call has to draw nothing, which proves that the
    // draws counted before came from it. No ClearLog is needed in between, since TakeLog has
    // already emptied the log.
    caster->castsShadow = false;
    level->DrawPropShadows(camera.view, camera.frustum);
    EXPECT_EQ(CountLogLines(world.device->TakeLog(), "Draw"), 0u);

    // The light map's view centred on the lit prop.
    world.device->SetTransform(TransformType::Projection, MatrixIdentity());
    // With the projection at identity, view units are clip units and the visible span runs from -1
    // to 1. The prop at x 30 lands on 0 with the first view, on -10 with the second and on -3.5
    // with the third. A card of size 6 lies wholly beyond -1 at -10, but reaches back across it at
    // -3.5.
    world.device->ClearLog();
    level->DrawPropLights(MatrixTranslation(-30.0f, 0.0f, 30.0f), &camera);
    const std::vector<std::string> lights = Decisions();
    EXPECT_EQ(lights, (std::vector<std::string>{Tag(FromId<Material>(plain->lightTexture)),
                                                "DrawPrimitive TriangleFan 0 2"}));

    // Beyond the side of the light map the card would clip it all away: nothing is drawn, the texture
    // is still bound as it was.
    level->DrawPropLights(MatrixTranslation(-40.0f, 0.0f, 30.0f), &camera);
    EXPECT_EQ(Decisions(), (std::vector<std::string>{Tag(FromId<Material>(plain->lightTexture))}));
    // Its far edge just inside: drawn.
    level->DrawPropLights(MatrixTranslation(-33.5f, 0.0f, 30.0f), &camera);
    EXPECT_EQ(CountLogLines(world.device->TakeLog(), "DrawPrimitive"), 1u);
}

// Gives each test a built dungeon, the camera above it and the models that creatures, rings and
// trails need, so that a test can call a single pass directly.
class LevelDrawTest : public LevelRenderTest
{
  protected:
    void SetUp() override
    {
        world.WriteBox("EFFECTS/arrowtrail.mdl", {-0.1f, -0.1f, 0.0f}, {0.1f, 0.1f, 1.0f});
        Build(kRooms);
        LookDownOnTheLevel(camera);
        world.WriteBox("TESTS/body.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 4.0f, 1.0f});
        world.WriteBox("UI/neutralring.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 0.1f, 1.0f});
    }

    // A creature of a box body standing at the point.
    Character* AddCreature(const Vec3& at)
    {
        // This AddCreature hides the inherited one of the same name, so the base class has to be
        // spelled out; without it the four arguments would be matched against the one-argument
        // version and fail to compile.
        return LevelRenderTest::AddCreature(at, Alignment::Neutral, "UNKNOWN", "TESTS/body.mdl");
    }

    // Takes the log, so it can be asked once per pass. Texture stage states and draws are dropped;
    // the render states keep their order.
    std::vector<std::string> States()
    {
        std::vector<std::string> kept;
        for (const std::string& line : world.device->TakeLog())
            if (line.rfind("SetRenderState", 0) == 0)
                kept.push_back(line);
        return kept;
    }

    // The world belongs to a base fixture and is therefore constructed before this member, which
    // makes its settings available to the initialiser.
    Camera camera{&world.settings};
};

TEST_F(LevelDrawTest, TheRingPassAddsBehindGeometryAndRestoresTheDepthTest)
{
    Character* seen = AddCreature({20.0f, 0.0f, -20.0f});
    level->DrawCharacters(nullptr, camera.view, &camera);
    EXPECT_EQ(level->counters.charactersDrawn, 1);
    EXPECT_TRUE(seen->visuals.drawnThisFrame);
    world.device->ClearLog();
    level->DrawAlignmentRings(nullptr, camera.view, &camera);
    // GetLog leaves the log in place, because States() still has to take the same lines below.
    const std::vector<std::string> log = world.device->GetLog();
    EXPECT_GT(CountLogLines(log, "DrawIndexedPrimitive"), 0u);
    // ZFunc 5 is Direct3D's "greater": a ring pixel passes where something nearer has already been
    // drawn, which is how the ring shows through geometry. Source and destination blend 2 (ONE,
    // ONE) add it to the picture. Depth writing stays off meanwhile, and the pass has to end with
    // it on and ZFunc back at 4, "less or equal", or later geometry would be tested the wrong way
    // round.
    EXPECT_TRUE(
        LogsEqual(States(), {Rs("AlphaBlendEnable", 1), Rs("Lighting", 1), Rs("ZWriteEnable", 0),
                             Rs("ZEnable", 1), Rs("ZFunc", 5), Rs("SrcBlend", 2), Rs("DestBlend", 2),
                             Rs("SrcBlend", 1), Rs("DestBlend", 2), Rs("AlphaBlendEnable", 0),
                             Rs("Lighting", 1), Rs("ZWriteEnable", 1), Rs("ZEnable", 1), Rs("ZFunc", 4)}));
}

TEST_F(LevelDrawTest, RenderModeOneDrawsNoCreaturesAndNoRings)
{
    AddCreature({20.0f, 0.0f, -20.0f});
    world.device->ClearLog();
    // The 7 is a leftover from an imagined earlier frame. Finding 0 afterwards shows that the
    // count is reset even when the mode skips the drawing.
    level->counters.charactersDrawn = 7;
    level->render.renderMode = 1;
    level->DrawCharacters(nullptr, camera.view, &camera);
    level->DrawAlignmentRings(nullptr, camera.view, &camera);
    EXPECT_EQ(level->counters.charactersDrawn, 0);
    EXPECT_TRUE(world.device->TakeLog().empty());

    level->render.renderMode = 0;
    AddCreature({900.0f, 0.0f, -900.0f});
    level->DrawCharacters(nullptr, camera.view, &camera);
    EXPECT_EQ(level->counters.charactersDrawn, 1) << "the one out of view is not counted";
}

// Follows the exact state sequence of the projected light pass. The two props give a single draw,
// since the one that is not structural is left out.
TEST_F(LevelDrawTest, ProjectedPropsTakeTheLightMapOnlyOnTheStructuralOnes)
{
    DungeonProp* wall = AddProp({20.0f, 0.0f, -20.0f}, true);
    AddProp({30.0f, 0.0f, -30.0f}, false);
    Material* light = Picture("TARGETS/light.png");
    struct Case
    {
        const char* name;
        bool projectionCap;
        bool orthographic;
        uint32_t transformFlags;
    };
    // 3 passes on three texture coordinates, and 256 is Direct3D's projected flag, which has the
    // card divide by the last of them. That division is wanted for a perspective view alone, so
    // the flag is gone when an orthographic one is asked for or the card cannot project.
    const Case cases[] = {
        {"perspective", true, false, 3 | 256},
        {"asked orthographic", true, true, 3},
        {"card cannot project", false, false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hardware.Set(Cap::ProjectedShadows, c.projectionCap);
        // DrawProps settles which props are visible, as it would have done earlier in a frame. Its
        // own lines are then cleared away so that the comparison covers the projected pass alone.
        level->DrawProps({}, nullptr, camera.view, &camera);
        world.device->ClearLog();
        level->DrawPropsProjected(camera.view, MatrixIdentity(), light, &camera, c.orthographic);
        const std::vector<std::string> log = Decisions();
        // Source blend 9 (destination colour) with destination blend 3 (source colour) gives twice
        // the product of light and picture: a light value of 0.5 leaves a pixel of 0.4 at 0.4, and
        // 1.0 raises it to 0.8. Everything after the draw undoes the set-up, and a state missing
        // there would leak into whatever is drawn next.
        const std::vector<std::string> expected = {
            Tag(light),
            Ts("AddressU", 3),
            Ts("AddressV", 3),
            Ts("TextureTransformFlags", c.transformFlags),
            Ts("TexCoordIndex", 0x20001),
            Rs("AlphaBlendEnable", 1),
            Rs("ZWriteEnable", 0),
            Rs("ZBias", 0),
            Rs("Lighting", 0),
            Rs("DestBlend", 3),
            Rs("SrcBlend", 9),
            Ts("ColorOp", 5),
            "Draw",
            Rs("ZBias", 0),
            Rs("Lighting", 1),
            Rs("ZWriteEnable", 1),
            Rs("AlphaBlendEnable", 0),
            Rs("SrcBlend", 2),
            Rs("DestBlend", 1),
            Ts("ColorOp", 4),
            Ts("TexCoordIndex", 0),
            Ts("TextureTransformFlags", 0),
            Ts("AddressU", 1),
            Ts("AddressV", 1),
        };
        EXPECT_TRUE(LogsEqual(log, expected));
    }
    // Once the wall is no longer structural no candidate is left, so the pass may not draw at all.
    wall->structural = false;
    level->DrawPropsProjected(camera.view, MatrixIdentity(), light, &camera, false);
    EXPECT_EQ(CountLogLines(world.device->TakeLog(), "DrawIndexedPrimitive"), 0u);
}

TEST_F(LevelDrawTest, TrailsFadeByTheirAlphaOnlyWithAlphaFade)
{
    ArrowTrail* trail = level->AddArrowTrail({20.0f, 2.0f, -20.0f}, {30.0f, 2.0f, -20.0f});
    // The fraction shows the rounding: 127.6 has to become 128 in the top byte of TextureFactor,
    // where cutting it off would give 127.
    trail->alpha = 127.6f;
    level->AddArrowTrail({900.0f, 2.0f, -900.0f}, {910.0f, 2.0f, -900.0f});
    for (const bool fade : {true, false})
    {
        SCOPED_TRACE(fade);
        world.settings.SetInt(IntSetting::AlphaFade, fade ? 1 : 0);
        world.device->ClearLog();
        level->DrawTrails(camera.view, &camera);
        const std::vector<std::string> log = world.device->TakeLog();
        EXPECT_EQ(CountLogLines(log, Rs("TextureFactor", 128u << 24)), fade ? 1u : 0u);
        // ColorOp 14 is Direct3D's blend by the alpha of the texture factor, so it has to come and
        // go together with that factor.
        EXPECT_EQ(CountLogLines(log, Ts("ColorOp", 14)), fade ? 1u : 0u);
        EXPECT_EQ(CountLogLines(log, "DrawIndexedPrimitive"), 1u) << "the far trail is out of view";
        EXPECT_EQ(CountLogLines(log, Rs("SrcBlend", 2)), 2u) << "additive, then put back to ONE, ZERO";
        EXPECT_EQ(log.back(), Rs("ZWriteEnable", 1));
    }
    level->DrawTrails(camera.view, nullptr);
    EXPECT_EQ(CountLogLines(world.device->TakeLog(), "DrawIndexedPrimitive"), 2u)
        << "no frustum culls nothing";
}

TEST_F(LevelDrawTest, DaylightCoversTheShadowTargetOnlyInTheTown)
{
    level->DrawDaylight();
    EXPECT_TRUE(world.device->TakeLog().empty()) << "a dungeon burns the torch";
    // The level's own texture is released before its field is overwritten, or that reference would
    // be lost. The replacement goes straight to the cache and not through Picture, so it is not in
    // held and the fixture will not release it.
    cache.ReleaseTexture(level->render.shadowFadeTexture);
    level->render.shadowFadeTexture = cache.AddTexture(world.device, "TARGETS/shadow.png", "", false, false);
    level->render.torchLit = false;
    level->DrawDaylight();
    EXPECT_TRUE(LogsEqual(Decisions(), {Tag(FromId<Material>(level->render.shadowFadeTexture)),
                                        "DrawPrimitive TriangleFan 0 2"}));
}

// The five creatures each stand for one rule. All are called UNKNOWN, so it is isBoss and not the
// name text that brings the red light and the red shadow; a dead boss and an inactive one get
// neither, and a plain creature has no light. Going from the newest back, the live boss comes
// before the torch bearer.
TEST_F(LevelDrawTest, LightsAndShadowsOfCreaturesFollowTheirLightAndTheirName)
{
    Character* torchBearer = AddCreature({20.0f, 0.0f, -20.0f});
    torchBearer->light.hasLight = true;
    torchBearer->light.lightTexture = cache.AddTexture(world.device, "TARGETS/light.png", "", false, false);
    Character* named = AddCreature({24.0f, 0.0f, -20.0f});
    named->identity.isBoss = true;
    Character* fallen = AddCreature({28.0f, 0.0f, -20.0f});
    fallen->identity.isBoss = true;
    fallen->ai.aiState = AiStates::kDead;
    Character* asleep = AddCreature({32.0f, 0.0f, -20.0f});
    asleep->identity.isBoss = true;
    asleep->ai.active = false;
    AddCreature({36.0f, 0.0f, -20.0f});

    const auto textures = [&](const std::vector<std::string>& log)
    {
        std::vector<std::string> bound;
        for (const std::string& line : log)
            if (line.rfind("SetTexture 0", 0) == 0)
                bound.push_back(line);
        return bound;
    };
    const auto tag = [&](ResourceId id) { return Tag(FromId<Material>(id)); };
    level->DrawCharacterLights(MatrixIdentity());
    // The newest creature comes first.
    EXPECT_EQ(
        textures(world.device->TakeLog()),
        (std::vector<std::string>{tag(level->render.redLightTexture), tag(torchBearer->light.lightTexture)}));
    level->DrawNamedShadows(MatrixIdentity());
    EXPECT_EQ(textures(world.device->TakeLog()),
              (std::vector<std::string>{tag(level->render.redShadowTexture)}));
    cache.ReleaseTexture(torchBearer->light.lightTexture);
    // Cleared after the release so that the creature, which outlives the test body, does not keep
    // the id of a texture already given back.
    torchBearer->light.lightTexture = 0;
}

TEST_F(LevelDrawTest, TheFogOverlayIsSkippedInRenderModeSix)
{
    // The patches in view are collected by hand, because this test does not go through
    // UpdateVisibility and the overlay needs patches to draw.
    Mesh().CollectVisiblePatches(&camera);
    level->DrawMeshOverlay(camera.view);
    const size_t fog = CountLogLines(world.device->TakeLog(), "Draw");
    EXPECT_GT(fog, 0u);
    level->render.renderMode = 6;
    level->DrawMeshOverlay(camera.view);
    EXPECT_TRUE(world.device->TakeLog().empty());
}

TEST_F(LevelDrawTest, SpellEffectsInViewAddTheirModelsAndPutTheBlendBack)
{
    world.WriteBox("SPELLS/flash.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
    const SpellSfx flash(static_cast<int32_t>(SfxMotion::Stationary), "SPELLS/flash.mdl", 5.0f, true, 0.0f,
                         0.0f, false, false);
    level->AddSpellInstance(flash, nullptr, nullptr, {20.0f, 0.0f, -20.0f}, {20.0f, 0.0f, -20.0f}, 0.0f,
                            nullptr);
    // This second effect stands far outside the view: it makes the difference between one draw
    // with a camera and two when a null camera switches culling off.
    level->AddSpellInstance(flash, nullptr, nullptr, {900.0f, 0.0f, -900.0f}, {900.0f, 0.0f, -900.0f}, 0.0f,
                            nullptr);
    for (const bool culled : {true, false})
    {
        SCOPED_TRACE(culled);
        world.device->ClearLog();
        level->DrawSpellInstances(culled ? &camera : nullptr, camera.view);
        const std::vector<std::string> log = Decisions();
        EXPECT_EQ(CountLogLines(log, "Draw"), culled ? 1u : 2u);
        EXPECT_EQ(CountLogLines(log, Rs("TextureFactor", 0)), 0u) << "no fade";
        // Stops the test here on an empty log, since front() and back() on an empty vector are
        // undefined.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), Rs("AlphaBlendEnable", 1));
        EXPECT_EQ(log.back(), Rs("ZWriteEnable", 1));
    }
}

TEST_F(LevelDrawTest, TheOffscreenWorldIsTheMeshsDepthPassAndVisibilityItsPatches)
{
    level->UpdateVisibility(&camera);
    EXPECT_FALSE(Mesh().visiblePatches.empty());
    world.device->ClearLog();
    level->DrawOffscreenWorld(camera.view);
    const std::vector<std::string> log = Decisions();
    // Source factor ZERO with destination factor ONE gives 0 * source + 1 * destination, so the
    // geometry fills the depth buffer and leaves the colours as they were.
    EXPECT_EQ(CountLogLines(log, Rs("SrcBlend", 1)), 1u) << "ZERO, ONE keeps the colour";
    EXPECT_GT(CountLogLines(log, "Draw"), 0u);
    level->DrawTownScene(camera.view, &camera);
    EXPECT_TRUE(world.device->TakeLog().empty()) << "a dungeon has no town scene";
}

class LevelTownRenderTest : public LevelRenderTest
{
  protected:
    void SetUp() override
    {
        content::ContentTree tree(world.folder.Path());
        content::BuildTownContent(tree);
        // A fatal failure in SetUp keeps the test body from running, so a test does not go on to
        // use a level or a scene that was never made. The content is written first because the
        // level and the scene are made from the same folder.
        ASSERT_TRUE(tree.Ok());
        level = test_level::Town(world.services, world.folder.Path(), {-12.0f, 0.0f, -12.0f},
                                 {12.0f, 0.0f, 12.0f});
        level->town.townScene = cache.AddScene(world.device, "TOWN/town.scn", "", true, false, 1, false);
        ASSERT_NE(FromId<Scene>(level->town.townScene), nullptr);
        camera.eye = {0.0f, 80.0f, -40.0f};
        camera.target = {0.0f, 0.0f, 0.0f};
        camera.Update();
        world.device->ClearLog();
    }
    Camera camera{&world.settings};
};

TEST_F(LevelTownRenderTest, TheScenesOpaqueHalfThenItsShadowWhenProjected)
{
    Material* shadow = Picture("TARGETS/shadow.png");
    struct Case
    {
        const char* name;
        int shadowDetail;
        int projectedShadows;
        bool withTarget;
        bool projected;
    };
    const Case cases[] = {
        {"projected", 1, 1, true, true},
        {"projection off", 1, 0, true, false},
        {"shadow detail 0", 0, 1, true, false},
        {"no target", 1, 1, false, false},
    };
    Scene* scene = FromId<Scene>(level->town.townScene);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        world.settings.SetInt(IntSetting::ShadowDetail, c.shadowDetail);
        world.settings.SetInt(IntSetting::ProjectedShadows, c.projectedShadows);
        world.settings.SetInt(IntSetting::ShowFps, 1);
        world.device->ClearLog();
        level->Render({}, nullptr, camera.view, &camera, MatrixIdentity(), c.withTarget ? shadow : nullptr,
                      nullptr);
        const std::vector<std::string> log = world.device->TakeLog();
        EXPECT_EQ(log.front(), Rs("Lighting", 0));
        // A depth bias of 16 marks the projected shadow pass. It is expected once when shadow
        // detail, projection and target are all there, and not at all when one of the three is
        // missing.
        EXPECT_EQ(CountLogLines(log, Rs("ZBias", 16)), c.projected ? 1u : 0u);
        EXPECT_GT(CountLogLines(log, "DrawIndexedPrimitive"), 0u);
        // Both halves are drawn from one Scene object. The flag of the half left out has to be on
        // again afterwards, or that half would be missing from the next draw.
        EXPECT_TRUE(scene->drawBlended);
        EXPECT_EQ(level->counters.statisticsText, "");
    }
}

// The blended half runs with lighting off and has to switch it on again as its last step. Here
// drawOpaque is the flag that must be restored, the counterpart of drawBlended after the opaque
// half.
TEST_F(LevelTownRenderTest, TheBlendedHalfComesAfterTheCharactersUnlitAndAlone)
{
    Scene* scene = FromId<Scene>(level->town.townScene);
    level->DrawTownScene(camera.view, &camera);
    const std::vector<std::string> log = world.device->TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), Rs("Lighting", 0));
    EXPECT_EQ(log.back(), Rs("Lighting", 1));
    EXPECT_TRUE(scene->drawOpaque);
    level->DrawMeshOverlay(camera.view);
    EXPECT_TRUE(world.device->TakeLog().empty()) << "no fog in the town";
}

class LevelMapTest : public LevelRenderTest
{
  protected:
    Item* AddObject(ItemType type, const Vec3& at)
    {
        std::unique_ptr<Item> object = Item::CreatePortal(world.services, "OBJECT", at, {-1.0f, 0.0f, -1.0f},
                                                          {1.0f, 2.0f, 1.0f}, static_cast<int32_t>(type));
        // The list takes ownership through release(), and the object comes back as a plain pointer
        // for the test to use.
        return level->contents.items.AddToFront(object.release());
    }
    // The icon index each drawn icon bound, in drawing order.
    std::vector<int> Icons()
    {
        std::vector<int> icons;
        const std::vector<std::string> log = Decisions();
        // Writing the bound as i + 1 keeps an empty log from wrapping size() - 1 round to a huge
        // number.
        for (size_t i = 0; i + 1 < log.size(); ++i)
        {
            if (log[i + 1] != "DrawPrimitive TriangleFan 0 2")
                continue;
            // Stays -1 when the line just before the fan does not bind a map icon, so any other
            // quad of this shape shows up in the result and fails the comparison.
            int found = -1;
            for (int k = 0; k < Level::kMapIconCount; ++k)
                if (log[i] == Tag(FromId<Material>(level->render.mapIcons[static_cast<size_t>(k)])))
                    found = k;
            icons.push_back(found);
        }
        return icons;
    }
};

TEST_F(LevelMapTest, DungeonIconsShowWhatTheHeroHasSeen)
{
    Build(kRooms);
    Character hero(world.services);
    hero.identity.headIndex = 0;
    level->grids.exploredMap->Clear();
    // Explored cells are 2 units: (5, 5) is explored and (7, 7), beside (8, 7); (8, 8) and its neighbours
    // not.
    level->grids.exploredMap->Set(5, 5, 1);
    level->grids.exploredMap->Set(7, 7, 1);
    // With cells of 2 units, 11 / 2 gives cell 5 and 17 / 2 gives cell 8, while 15 / 2 gives 7.
    // The three points therefore fall in (5, 5), (8, 8) and (8, 7), of which only the first is
    // explored itself.
    const Vec3 seen{11.0f, 0.0f, -11.0f};
    const Vec3 unseen{17.0f, 0.0f, -17.0f};
    const Vec3 besideSeen{17.0f, 0.0f, -15.0f};

    AddCreature(seen, Alignment::Evil);
    AddCreature(unseen, Alignment::Good);
    AddCreature(seen, Alignment::Good);
    Character* giver = AddCreature(seen, Alignment::Neutral, "MARA");
    giver->party.isQuestGiver = true;
    giver->journey.quests.push_back(std::make_unique<Quest>());
    Character* spent = AddCreature(seen, Alignment::Neutral, "OSRIC");
    spent->party.isQuestGiver = true;
    Character* owed = AddCreature(seen, Alignment::Neutral, "TEVA");
    owed->party.isQuestGiver = true;
    // TEVA has no quest left to give, but the hero carries a finished one from her. That alone
    // turns her icon into 6, while OSRIC, with nothing either way, gets the ordinary neutral 1.
    auto fulfilled = std::make_unique<Quest>();
    fulfilled->giverName = "TEVA";
    fulfilled->objectiveMet = true;
    hero.journey.quests.push_back(std::move(fulfilled));
    Character* away = AddCreature(seen, Alignment::Good);
    away->ai.aiState = AiStates::kInTown;
    // Added last, so the hero is the head of the list when it is unlinked below. It is a local
    // object that ends with the test body, before the fixture destroys the level, so the list must
    // not keep it.
    level->contents.characters.AddToFront(&hero);

    AddObject(ItemType::StairsDown, besideSeen);
    AddObject(ItemType::StairsUp, besideSeen);
    AddObject(ItemType::DungeonPortal, unseen);
    AddObject(ItemType::StairsDown, seen);

    world.device->ClearLog();
    level->DrawMap(MatrixIdentity(), &hero);
    // The hero is the test's own.
    level->contents.characters.Unlink(level->contents.characters.Head());
    // The map quads leave the depth test off for the icons.
    EXPECT_EQ(CountLogLines(world.device->GetLog(), "SetRenderState ZEnable 0"), 1u);
    // Newest first: the owed giver, the spent one, the one with quests, the friend; then stairs down on a
    // seen cell, stairs up beside one.
    EXPECT_EQ(Icons(), (std::vector<int>{6, 1, 5, 0, 4, 3}));
}

TEST_F(LevelMapTest, InTownEveryFriendNeutralPortalAndStairShows)
{
    level =
        test_level::Town(world.services, world.folder.Path(), {-50.0f, 0.0f, -50.0f}, {50.0f, 0.0f, 50.0f});
    AddCreature({40.0f, 0.0f, 40.0f}, Alignment::Good);
    AddCreature({-40.0f, 0.0f, 40.0f}, Alignment::Neutral);
    AddCreature({0.0f, 0.0f, 0.0f}, Alignment::Evil);
    AddObject(ItemType::TownPortal, {30.0f, 0.0f, -30.0f});
    AddObject(ItemType::StairsDown, {-30.0f, 0.0f, -30.0f});
    AddObject(ItemType::Gold, {-10.0f, 0.0f, -30.0f});
    world.device->ClearLog();
    // There is no hero and no explored map to satisfy in town. Newest first, the evil creature is
    // passed over, then come the neutral (1) and the friend (0); among the objects the gold is
    // passed over, then come the stairs (4) and the portal (2).
    level->DrawMap(MatrixIdentity(), nullptr);
    EXPECT_EQ(Icons(), (std::vector<int>{1, 0, 4, 2}));
}
} // namespace
