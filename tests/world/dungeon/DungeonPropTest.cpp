// Dungeon props from the sample crate and chest, and from the chest's mesh with a door's animations: opening
// and closing as characters come near, the box, the light, the torch's reach, collision and teardown.
#include "world/dungeon/DungeonProp.h"

#include "engine/model/ModelInstance.h"
#include "engine/scene/BoundingBox.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/content/Modules.h"
#include "tools/formats/AnimationList.h"
#include "world/style/PropTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// Runs props through the steps a level would: CheckProximity marks a prop when a character is
// near, and UpdateState then acts on the mark, clears it and moves the light on. The mark lasts
// for one update, so a door stays open only while it is marked again before each one. SetUp writes
// the models that the tests share, and Template and Make turn a model path into a prop. The
// cache's reference counts serve to check that a prop gives back what it loaded.
class DungeonPropTest : public LevelTest
{
  protected:
    void SetUp() override
    {
        content::ContentTree tree(world.folder.Path());
        content::BuildPropContent(tree);
        // A fatal failure here makes the test framework skip the test body, so no test runs on
        // half-written content.
        ASSERT_TRUE(tree.Ok());
        // The chest's mesh twice more: as a door that idles, opens, stays open and closes, and as a chest
        // that only idles.
        std::ifstream file(world.folder.Path() + "PROPS/CHEST/chest.ams", std::ios::binary);
        // Binary mode matters: text mode would alter line-end bytes of the mesh on Windows.
        std::ostringstream bytes;
        bytes << file.rdbuf();
        const std::string mesh = bytes.str();
        world.folder.Write("PROPS/DOOR/door.ams", mesh);
        world.folder.Write("PROPS/DOOR/chest.png", "");
        formats::AnimationListWriter door;
        // The animation names decide how a prop behaves: OPEN and CLOSE in the list make a door
        // that reacts, while the PLAIN model below, with the same mesh and IDLE alone, never does.
        door.Animated("IDLE", 0, 0, 30).Animated("OPEN", 0, 10, 20).Animated("OPENED", 10, 10, 30);
        door.Animated("CLOSE", 10, 0, 20);
        world.folder.Write("PROPS/DOOR/animation.dat", door.Str());
        world.folder.Write("PROPS/PLAIN/plain.ams", mesh);
        formats::AnimationListWriter plain;
        plain.Animated("IDLE", 0, 0, 30);
        world.folder.Write("PROPS/PLAIN/animation.dat", plain.Str());
    }

    // The radii of 10 to open and 20 to stay open leave a wide band between them where the result
    // depends on whether the door is already open.
    static PropTemplate Template(const std::string& model, bool collideable = true)
    {
        PropTemplate source("", model, "", collideable, false, false, 1, 1, {}, {}, 0.0f, 0.0f);
        source.activateRadius = 10.0f;
        source.deactivateRadius = 20.0f;
        return source;
    }
    std::unique_ptr<DungeonProp> Make(const PropTemplate& source, const Vec3& at = {})
    {
        return std::make_unique<DungeonProp>(world.services, source, at, 1.0f, 0.0f);
    }

    // Every reference the cache holds, over the kinds a prop loads.
    int32_t References()
    {
        int32_t total = 0;
        // The parameter is generic because each kind of resource has its own entry type; they need
        // no more in common here than a count.
        const auto add = [&](auto& entry) { total += entry.count; };
        world.cache.StaticMeshes().ForEach(add);
        world.cache.Materials().ForEach(add);
        world.cache.AnimatedMeshes().ForEach(add);
        world.cache.AnimatedModels().ForEach(add);
        world.cache.Samples().ForEach(add);
        return total;
    }
};

TEST_F(DungeonPropTest, ADoorOpensInsideItsRadiusStaysOpenInsideTheWiderOneAndClosesAfter)
{
    std::unique_ptr<DungeonProp> door = Make(Template("PROPS/DOOR/door.ams"));
    ASSERT_TRUE(door->hasOpen);
    ASSERT_TRUE(door->hasClose);
    // The opening radius includes its edge, so 10.5 leaves the door shut and 10.0 opens it. At 15
    // and 19.9 it stays open because the wider radius now applies. With nobody near it closes, and
    // 20.5 is too far to open it again.
    const struct
    {
        float distance; // of the character near it, or < 0 for none
        bool open;
    } steps[] = {
        {10.5f, false}, {10.0f, true}, {15.0f, true}, {19.9f, true}, {-1.0f, false}, {20.5f, false},
    };
    int step = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(step++);
        if (s.distance >= 0.0f)
            door->CheckProximity({s.distance, 0.0f, 0.0f});
        door->UpdateState(0.01f);
        EXPECT_EQ(door->open, s.open);
        // The mark is gone after each update, whether or not it changed anything; one left
        // standing would hold the door open after the character had gone.
        EXPECT_FALSE(door->triggered);
    }
    EXPECT_TRUE(door->model->IsAnimationQueued("CLOSE"));
}

TEST_F(DungeonPropTest, ADoorDoesNotOpenAgainWhileItsOpeningIsStillQueued)
{
    std::unique_ptr<DungeonProp> door = Make(Template("PROPS/DOOR/door.ams"));
    // An opening waits behind a closing that plays first (as a door shut mid-swing has it).
    door->model->QueueAnimationByName("CLOSE", false, 0.0f, 1.0f);
    door->model->QueueAnimationByName("OPEN", false, 0.0f, 1.0f);
    door->CheckProximity({});
    door->UpdateState(0.01f);
    // Makes sure the opening is still waiting after the update. Had it left the queue, the door
    // staying shut would say nothing about the queue check.
    ASSERT_TRUE(door->model->IsAnimationQueued("OPEN"));
    EXPECT_FALSE(door->open);
    EXPECT_FALSE(door->triggered);
}

TEST_F(DungeonPropTest, WithoutOpenOrCloseNothingReactsAndOnlyAnOpeningModelDoublesItsBox)
{
    std::unique_ptr<DungeonProp> crate = Make(Template("PROPS/crate.mdl"));
    std::unique_ptr<DungeonProp> plain = Make(Template("PROPS/PLAIN/plain.ams"));
    std::unique_ptr<DungeonProp> door = Make(Template("PROPS/DOOR/door.ams"));
    // A static model without animations and an animated one with IDLE alone are both approached at
    // distance zero, the strongest case for a reaction.
    for (DungeonProp* prop : {crate.get(), plain.get()})
    {
        prop->CheckProximity({});
        EXPECT_FALSE(prop->triggered);
        prop->UpdateState(0.01f);
        EXPECT_FALSE(prop->open);
    }
    // Door and plain prop use the same mesh, so their boxes differ by the doubling alone and can
    // be compared exactly.
    EXPECT_EQ(door->box->localMinimum, plain->box->localMinimum * 2.0f);
    EXPECT_EQ(door->box->localMaximum, plain->box->localMaximum * 2.0f);
    EXPECT_GT(plain->box->localMaximum.y, 1.0f);
    // The sample chest opens, and reaches down to the ground.
    std::unique_ptr<DungeonProp> chest = Make(Template("PROPS/CHEST/chest.ams"), {5, 2, 5});
    EXPECT_TRUE(chest->hasOpen);
    EXPECT_FALSE(chest->hasClose);
    EXPECT_EQ(chest->box->localMinimum.y, 0.0f);
}

TEST_F(DungeonPropTest, AnAnimatedModelWithoutACollisionModelDoesNotCollide)
{
    std::unique_ptr<DungeonProp> door = Make(Template("PROPS/DOOR/door.ams"));
    // The template asks for collision, but an animated model does not fall back on its visible
    // mesh as the static crate does; it needs a collision model named in the template.
    EXPECT_FALSE(door->collideable);
    EXPECT_EQ(door->GetCollisionMesh(), nullptr);
    PropTemplate withCollision = Template("PROPS/DOOR/door.ams");
    withCollision.collision = "PROPS/crate.mdl";
    EXPECT_NE(Make(withCollision)->GetCollisionMesh(), nullptr);
    EXPECT_NE(Make(Template("PROPS/crate.mdl"))->GetCollisionMesh(), nullptr);
    EXPECT_EQ(Make(Template("PROPS/crate.mdl", false))->GetCollisionMesh(), nullptr);
}

TEST_F(DungeonPropTest, AFlickeringLightStaysWithinTenOfItsSizeAndAPulseReachesFifteen)
{
    PropTemplate flicker = Template("PROPS/crate.mdl");
    flicker.hasLight = true;
    flicker.lightName = "PROPS/crate.png";
    flicker.lightRadius = 6.0f;
    std::unique_ptr<DungeonProp> torch = Make(flicker);
    ASSERT_TRUE(torch->hasLight);
    // The resting size is twice the light's radius, 2 * 6 = 12, and the flicker adds between 0 and
    // 10 to it.
    EXPECT_EQ(torch->lightSize, 12.0f);
    for (int k = 0; k < 500; ++k)
    {
        torch->UpdateState(0.05f);
        ASSERT_GE(torch->lightSize, 12.0f);
        ASSERT_LE(torch->lightSize, 22.0f);
        // The phase wraps at a full turn, about 6.28319, so it does not grow over a long game and
        // lose precision.
        ASSERT_LT(torch->lightPhase, 6.2832f);
    }

    flicker.lightPulse = 1;
    std::unique_ptr<DungeonProp> pulse = Make(flicker);
    // Half a radian a second: a quarter turn after pi seconds.
    pulse->UpdateState(3.14159265f);
    // At a quarter turn the sine is 1, so the whole swing of 15 is added: 12 + 15 = 27. The angle
    // stays at 0 for a pulsing light.
    EXPECT_NEAR(pulse->lightSize, 12.0f + 15.0f, 1e-4f);
    EXPECT_EQ(pulse->lightAngle, 0.0f);
}

TEST_F(DungeonPropTest, TheTorchTintFallsWithTheSquareOfTheDistance)
{
    std::unique_ptr<DungeonProp> crate = Make(Template("PROPS/crate.mdl"), {10, 0, 0});
    const struct
    {
        bool torchLit;
        float distance;
        float tint;
    } cases[] = {{true, 0.0f, 1.0f},
                 {true, 4.0f, 0.84f},
                 {true, 10.0f, 0.0f},
                 {true, 30.0f, 0.0f},
                 {false, 30.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        // The torch is held 3 above the crate, yet at distance 0 the tint is a full 1, so height
        // does not count. At 4 it is 1 - (4 / 10)^2 = 0.84, and beyond the reach it stops at 0 and
        // does not go negative.
        crate->DistanceFalloff(c.torchLit, {10.0f, 3.0f, c.distance}, 10.0f);
        EXPECT_NEAR(crate->tint.x, c.tint, 1e-5f);
        EXPECT_EQ(crate->tint.x, crate->tint.z);
    }
    PropTemplate structural = Template("PROPS/crate.mdl");
    // A structural prop ignores the torch: at distance 10 the formula would give 0, but the tint
    // stays white.
    structural.structural = true;
    std::unique_ptr<DungeonProp> pillar = Make(structural);
    pillar->DistanceFalloff(true, {10, 0, 0}, 10.0f);
    EXPECT_EQ(pillar->tint, (Vec3{1, 1, 1}));
}

TEST_F(DungeonPropTest, TeardownGivesEveryReferenceBackAndEndsTheAmbientSound)
{
    world.WriteSound("SOUNDS/open.wav");
    world.WriteSound("SOUNDS/hum.wav");
    // Counted after SetUp and before the door exists, so the difference is what the door alone
    // holds.
    const int32_t before = References();
    PropTemplate source = Template("PROPS/DOOR/door.ams");
    source.collision = "PROPS/crate.mdl";
    source.hasLight = true;
    source.lightName = "PROPS/crate.png";
    source.lightRadius = 4.0f;
    source.activateSound = "SOUNDS/open.wav";
    // Opening and closing use the same sound on purpose: the door then holds that sample twice and
    // has to release it twice.
    source.deactivateSound = "SOUNDS/open.wav";
    source.ambientSound = "SOUNDS/hum.wav";
    std::unique_ptr<DungeonProp> door = Make(source);
    EXPECT_NE(door->ambientEmitter, nullptr);
    EXPECT_NE(door->activateSample, 0u);
    EXPECT_NE(door->lightTexture, 0u);
    EXPECT_GT(References(), before);
    door.reset();
    // A model given back holds its mesh until the cache purges what nothing holds.
    world.cache.PurgeAll();
    EXPECT_EQ(References(), before);
}
} // namespace
