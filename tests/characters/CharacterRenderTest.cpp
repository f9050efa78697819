/*
 * Renders one hero into a device that logs its calls, and reads from the log what the colour pass,
 * the shadow pass and the alignment ring drew. The fixture writes the models, builds the hero from
 * them and stands it in front of the camera; each log helper then clears the log, runs a single
 * pass and hands back its lines. A part counts as drawn when the stream source of its own vertex
 * buffer turns up in those lines. Some state carries over from one pass to the next, so the order
 * of the helper calls within a test matters.
 */
#include "characters/Character.h"

#include "app/Material.h"
#include "engine/render/Camera.h"
#include "engine/scene/BoundingBox.h"
#include "engine/static/StaticMesh.h"
#include "tests/characters/BodyFixtures.h"
#include "tests/support/DeviceLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using body::Clips;

class CharacterRenderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world.WriteStandardSounds();
        world.WriteBox("BODY/collision.mdl", {-2.5f, 0.0f, -2.5f}, {2.5f, 6.0f, 2.5f});
        body::WriteTaggedBody(world, "BODY/body.sms", {"HEAD", "RIGHTHAND", "LEFTHAND"}, Clips({"IDLE"}));
        // Boxes of one size will do, because drawn parts are told apart by vertex buffer and not
        // by shape.
        for (const char* path : {"BODY/head.mdl", "BODY/hair.mdl", "BODY/boots.mdl", "BODY/helmet.mdl",
                                 "ITEMS/sword.mdl", "ITEMS/pole.mdl"})
            body::WriteMaterialBox(world, path, {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f});
        body::WriteMaterialBox(world, "UI/neutralring.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 0.1f, 1.0f});
        hero.BuildVisuals("BODY/body.sms", "", "BODY/head.mdl", "BODY/hair.mdl", "", "BODY/collision.mdl",
                          "");
        hero.party.alignment = Alignment::Neutral;
        // The position and the ground point differ in height, and a test can move one without the
        // other.
        hero.placement.position = {0.0f, 1.5f, 10.0f};
        hero.placement.groundPoint = {0.0f, 0.0f, 10.0f};
        camera.eye = {0.0f, 5.0f, -10.0f};
        camera.target = {0.0f, 2.0f, 10.0f};
        camera.Update();
        world.device->ClearLog();
    }

    // The stream line of a static model's draw.
    std::string Stream(const ModelHandle* model) const
    {
        // The cast is unchecked, so callers may pass only handles that really are ModelInstance
        // objects, or null.
        const auto* instance = static_cast<const ModelInstance*>(model);
        const StaticMesh* mesh = instance ? instance->GetStaticMesh() : nullptr;
        // A null model or one without a static mesh gets a text that names no device call, so Drew
        // answers false for it instead of failing.
        if (!mesh || !mesh->geometry)
            return "no model";
        return "SetStreamSource 0 " + world.device->ResourceTag(mesh->geometry->vertexBuffer.Get());
    }

    bool Drew(const std::vector<std::string>& log, const ModelHandle* model) const
    {
        const std::string line = Stream(model);
        // Only the start of a line is compared; whatever the log writes after the buffer's tag
        // does not matter.
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.rfind(line, 0) == 0; });
    }

    // Returns null when the item could not be held, so callers assert the result before using it.
    Item* Wear(int32_t slot, ItemType type, const std::string& modelPath, const std::string& worn = "")
    {
        Item* item = body::Hold(world, hero, slot, type, modelPath);
        if (item)
            item->wornModel = worn;
        return item;
    }

    // The drawn flag is cleared first, so that afterwards it tells about this render alone. Tests
    // that are not about culling pass a null frustum.
    std::vector<std::string> RenderLog(const Frustum* frustum)
    {
        world.device->ClearLog();
        hero.visuals.drawnThisFrame = false;
        hero.Render(world.device, nullptr, camera.view, frustum);
        return world.device->TakeLog();
    }

    std::vector<std::string> ShadowLog()
    {
        world.device->ClearLog();
        hero.RenderShadow(world.device, MatrixIdentity(), nullptr);
        return world.device->TakeLog();
    }

    // The ring is given no frustum here, so tests render the hero first and then look at the ring.
    std::vector<std::string> RingLog()
    {
        world.device->ClearLog();
        hero.DrawAlignmentRing(world.device, nullptr, camera.view, nullptr);
        return world.device->TakeLog();
    }

    // The world comes first because the hero and the camera are built from parts of it and have to
    // be destroyed before it.
    CharacterWorld world;
    Character hero{world.services};
    Camera camera{&world.settings};
};

TEST_F(CharacterRenderTest, OutsideTheFrustumNothingIsDrawnRingedOrShadowed)
{
    // The camera looks from z = -10 towards z = 10, so z = -200 lies behind it. The position stays
    // in view at z = 10: culling has to follow the ground point.
    hero.placement.groundPoint = {0.0f, 0.0f, -200.0f};
    // A scale of 2 would switch normalisation on, so finding no such line shows that culling comes
    // before any state change.
    hero.visuals.scale = 2.0f;
    const std::vector<std::string> log = RenderLog(&camera.frustum);
    EXPECT_FALSE(hero.visuals.drawnThisFrame);
    EXPECT_EQ(0u, CountLogLines(log, "DrawIndexedPrimitive"));
    EXPECT_EQ(0u, CountLogLines(log, "SetRenderState NormalizeNormals"))
        << "the normalisation stays as it was";
    // Both passes run straight after the culled render, and neither helper resets drawnThisFrame,
    // so its false still stands for them.
    EXPECT_EQ(0u, CountLogLines(ShadowLog(), "DrawIndexedPrimitive"));
    EXPECT_EQ(0u, CountLogLines(RingLog(), "DrawIndexedPrimitive"));

    hero.placement.groundPoint = {0.0f, 0.0f, 10.0f};
    RenderLog(&camera.frustum);
    EXPECT_TRUE(hero.visuals.drawnThisFrame);
    EXPECT_GT(CountLogLines(RingLog(), "DrawIndexedPrimitive"), 0u);
}

TEST_F(CharacterRenderTest, BootsReplaceTheLegsWithoutHighlightWhileTheShadowKeepsTheLegs)
{
    // Legs of a static box, so their draw shows in the log.
    body::WriteMaterialBox(world, "BODY/legs.mdl", {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f});
    hero.BuildVisuals("BODY/legs.mdl", "", "", "", "", "BODY/collision.mdl", "");
    // Taken only after the second BuildVisuals, which puts another body model in place.
    const ModelInstance* legs = hero.visuals.bodyModel.get();
    const std::vector<std::string> bare = RenderLog(nullptr);
    EXPECT_TRUE(Drew(bare, legs));
    hero.visuals.highlighted = true;
    const std::vector<std::string> highlighted = RenderLog(nullptr);
    EXPECT_EQ(1u, CountLogLines(highlighted, "SetRenderState Lighting 0"));
    EXPECT_FALSE(hero.visuals.highlighted) << "the highlight is asked for again every frame";

    // The item has no model of its own, only a worn one, so what is drawn on the hero is the worn
    // model.
    ASSERT_NE(nullptr, Wear(Slots::kBoots, ItemType::Boots, "", "BODY/boots.mdl"));
    // The render before cleared the flag. Without raising it again, the missing highlight over the
    // boots would prove nothing.
    hero.visuals.highlighted = true;
    const std::vector<std::string> booted = RenderLog(nullptr);
    // Drew answers false for a null model, so without this check the shadow test below could pass
    // with no boots at all.
    ASSERT_NE(nullptr, hero.BootsModel());
    EXPECT_TRUE(Drew(booted, hero.BootsModel()));
    EXPECT_EQ(0u, CountLogLines(booted, "SetRenderState Lighting 0")) << "no highlight over the boots";
    EXPECT_FALSE(Drew(booted, legs)) << "the boots are drawn in place of the legs";

    const std::vector<std::string> shadow = ShadowLog();
    EXPECT_FALSE(Drew(shadow, hero.BootsModel()));
    EXPECT_TRUE(Drew(shadow, legs));
}

TEST_F(CharacterRenderTest, AHelmetHidesTheHairInBothPassesButNotTheHead)
{
    // Both rounds use the same hero, so the bare head has to come first. That round also proves
    // that the hair can be drawn, which gives its absence under the helmet a meaning.
    for (const bool helmet : {false, true})
    {
        SCOPED_TRACE(helmet);
        if (helmet)
        {
            ASSERT_NE(nullptr, Wear(Slots::kHelmet, ItemType::Helmet, "BODY/helmet.mdl"));
        }
        const std::vector<std::string> colour = RenderLog(nullptr);
        const std::vector<std::string> shadow = ShadowLog();
        for (const auto* log : {&colour, &shadow})
        {
            EXPECT_TRUE(Drew(*log, hero.HeadModel()));
            EXPECT_EQ(!helmet, Drew(*log, hero.HairModel()));
        }
    }
}

TEST_F(CharacterRenderTest, ScaleTwoNormalisesForTheDrawAndTheRingKeepsItsSize)
{
    hero.visuals.scale = 2.0f;
    const std::vector<std::string> log = RenderLog(nullptr);
    // Both searches start at the top, so an early switch-off would be found before the switch-on
    // and fail the order check.
    const auto on = std::find(log.begin(), log.end(), "SetRenderState NormalizeNormals 1");
    const auto off = std::find(log.begin(), log.end(), "SetRenderState NormalizeNormals 0");
    ASSERT_NE(on, log.end());
    ASSERT_NE(off, log.end());
    EXPECT_LT(on, off);
    EXPECT_EQ(0, std::count_if(off, log.end(), [](const std::string& l) { return l.rfind("Draw", 0) == 0; }))
        << "switched off after the last draw";
    EXPECT_FLOAT_EQ(2.0f, hero.visuals.renderWorld.m[1][1]);

    hero.visuals.scale = 1.0f;
    // Without a value at its end the text counts both on and off: at scale 1 the state is not
    // touched at all.
    EXPECT_EQ(0u, CountLogLines(RenderLog(nullptr), "SetRenderState NormalizeNormals"));
}

TEST_F(CharacterRenderTest, TheRingFadesOutAtTintPointThreeAndTakesTheTintLess)
{
    RenderLog(nullptr);
    // Green and blue are bright here, so the low red alone is enough to hide the ring.
    hero.visuals.tint = {0.3f, 0.9f, 0.9f};
    EXPECT_EQ(0u, CountLogLines(RingLog(), "DrawIndexedPrimitive"));
    hero.visuals.tint = {0.8f, 0.5f, 0.4f};
    EXPECT_GT(CountLogLines(RingLog(), "DrawIndexedPrimitive"), 0u);
    const StaticMesh* ring = FromId<StaticMesh>(hero.visuals.ringMeshId);
    ASSERT_NE(nullptr, ring);
    const Material* material = ring->geometry->segments.front()->material;
    ASSERT_NE(nullptr, material);
    // The tint is lowered by 0.3: red 0.8 becomes 0.5 and blue 0.4 becomes 0.1. The tolerance on
    // blue leaves room for rounding in the subtraction.
    EXPECT_FLOAT_EQ(0.5f, material->deviceMaterial.diffuse.r);
    EXPECT_NEAR(0.1f, material->deviceMaterial.diffuse.b, 1e-6f);

    // The tint that just showed the ring stays set, so only the state can be what hides it.
    for (const int32_t state : {AiStates::kDying, AiStates::kDead, AiStates::kInTown})
    {
        SCOPED_TRACE(state);
        hero.ai.aiState = state;
        EXPECT_EQ(0u, CountLogLines(RingLog(), "DrawIndexedPrimitive"));
    }
}

TEST_F(CharacterRenderTest, AFishingHeroNeitherDrawsNorShadowsItsWeapon)
{
    const Item* sword = Wear(Slots::kRightHand, ItemType::Sword, "ITEMS/sword.mdl");
    ASSERT_NE(nullptr, sword);
    EXPECT_TRUE(Drew(RenderLog(nullptr), sword->model.get()));
    EXPECT_TRUE(Drew(ShadowLog(), sword->model.get()));

    hero.visuals.poleModel =
        std::make_unique<ModelInstance>(world.device, world.cache, world.settings, "ITEMS/pole.mdl", "", "");
    // The state alone changes what is drawn; the sword stays in its slot throughout.
    hero.ai.aiState = AiStates::kFishWait;
    const std::vector<std::string> colour = RenderLog(nullptr);
    const std::vector<std::string> shadow = ShadowLog();
    EXPECT_FALSE(Drew(colour, sword->model.get()));
    EXPECT_FALSE(Drew(shadow, sword->model.get()));
    EXPECT_TRUE(Drew(colour, hero.visuals.poleModel.get()));
    EXPECT_TRUE(Drew(shadow, hero.visuals.poleModel.get()));
}

TEST_F(CharacterRenderTest, TheMaterialOverrideStandsInForOneDrawAndTheBodyKeepsItsOwn)
{
    body::WriteMaterialBox(world, "BODY/legs.mdl", {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f});
    hero.BuildVisuals("BODY/legs.mdl", "", "", "", "", "BODY/collision.mdl", "");
    ModelInstance* bodyModel = hero.visuals.bodyModel.get();
    ASSERT_NE(nullptr, bodyModel);
    const Material* own = bodyModel->GetMaterialTexture(0);
    ASSERT_NE(nullptr, own);
    // This reference belongs to the test, which gives it back at the end, after the hero's
    // override is cleared.
    const ResourceId glow =
        world.cache.AddMaterial(world.device, "", "", "BODY/hair.mdl.png", "", "", false, true);
    ASSERT_NE(0, glow);
    const auto count = [&](ResourceId id) { return world.cache.Materials().FindId(id)->count; };
    const int32_t ownCount = count(IdOf(own));
    const int32_t glowCount = count(glow);
    hero.visuals.materialOverride = glow;
    // The second frame would show a material left swapped, or a reference gained or lost, by the
    // first.
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        RenderLog(nullptr);
        EXPECT_EQ(own, bodyModel->GetMaterialTexture(0));
        EXPECT_EQ(ownCount, count(IdOf(own))) << "the swap leaves the references as they were";
        EXPECT_EQ(glowCount, count(glow));
    }
    hero.visuals.materialOverride = 0;
    world.cache.ReleaseTexture(glow);
}
} // namespace
