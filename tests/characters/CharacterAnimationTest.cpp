/*
 * Drives a character's animation step by step and checks what follows from it: the clip and pace
 * chosen, the places of held items, footsteps, greetings, and the particles and glows carried by
 * the body. A test first writes its body files into the temporary world, then builds a character
 * from them, sets state fields directly and calls Animate or UpdateAttachedEffects. Results are
 * read from the character itself and from the recording sound and particle services of the world.
 * The body file has to exist before the character is built, and the recorders are cleared before
 * the step under test.
 */
#include "characters/Character.h"

#include "app/Settings.h"
#include "data/SoundSet.h"
#include "data/SpellTemplate.h"
#include "engine/effects/GlowManager.h"
#include "platform/core/Random.h"
#include "tests/characters/BodyFixtures.h"
#include "tools/formats/ParticleWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
using body::Clip;
using body::Clips;

// The particle table in SetUp maps names to these ids. They differ from each other, so an emitted
// type tells which name was looked up.
constexpr int kFire = 1;
constexpr int kSpark = 2;
constexpr int kSmoke = 3;

// Matrices here multiply row vectors, so the translation sits in the fourth row.
Vec3 Where(const Matrix& m)
{
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

class CharacterAnimationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fixed seed makes the random draws repeat from run to run, so the shares measured in
        // the prefix test do not vary.
        GameSrand(7);
        world.WriteStandardSounds();
        world.WriteSound("SOUNDS/step.wav");
        world.WriteSound("SOUNDS/hello.wav");
        world.WriteBox("BODY/collision.mdl", {-2.5f, 0.0f, -2.5f}, {2.5f, 6.0f, 2.5f});
        world.particles.types = {{"FIRE", kFire}, {"BIGFIRESPARK", kSpark}, {"SMOKE", kSmoke}};
    }

    // The extension of the body path decides what kind of body results: the tests pass a .sms for
    // an animated body with tags and a .mdl for a static one with markers. The sound calls are
    // cleared last, so that Plays() starts from zero in each test.
    std::unique_ptr<Character> Make(const std::string& bodyPath)
    {
        auto c = std::make_unique<Character>(world.services);
        c->BuildVisuals(bodyPath, "", "", "", "", "BODY/collision.mdl", "");
        c->soundBank->Add(SoundEvents::kStep, "SOUNDS/step.wav", false);
        c->soundBank->Add(SoundEvents::kGreeting, "SOUNDS/hello.wav", false);
        world.sound.ClearCalls();
        return c;
    }

    int Plays() const { return world.sound.CountCalls("PlaySample"); }

    CharacterWorld world;
};

TEST_F(CharacterAnimationTest, TheLocomotionFollowsTheStateTheBonusAndTheMaster)
{
    body::WriteTaggedBody(world, "WALKER/body.sms", {}, Clips({"IDLE", "WALK"}));
    body::WriteTaggedBody(world, "RUNNER/body.sms", {}, Clips({"IDLE", "WALK", "RUN"}));
    body::WriteTaggedBody(world, "STILL/body.sms", {}, Clips({"IDLE"}));
    struct Case
    {
        const char* what;
        const char* body;
        float dt;
        bool moving, running, turning;
        float bonus;
        bool follower;
        const char* playing;
        float speed; // the chosen pace; negative for none chosen
    };
    // Without a follower the pace is 1 plus the bonus in per cent, held between 0.1 and 2: a bonus
    // of 150 would give 2.5 and becomes 2, a loss of 150 would give -0.5 and becomes 0.1. A
    // follower that matches its master gets 1.7 here, but once slowed by 10 per cent it falls back
    // to the plain 0.9. A missing RUN falls back to WALK, a missing WALK to IDLE.
    const Case cases[] = {
        {"the first frame", "WALKER/body.sms", 0.0f, true, false, false, 0.0f, false, "IDLE", -1.0f},
        {"turning in place", "WALKER/body.sms", 0.01f, false, false, true, 0.0f, false, "WALK", 1.0f},
        {"turning without a walk", "STILL/body.sms", 0.01f, false, false, true, 0.0f, false, "IDLE", 1.0f},
        {"running without a run", "WALKER/body.sms", 0.01f, true, true, false, 0.0f, false, "WALK", 1.0f},
        {"running", "RUNNER/body.sms", 0.01f, true, true, false, 0.0f, false, "RUN", 1.0f},
        {"a bonus past the limit", "WALKER/body.sms", 0.01f, true, false, false, 150.0f, false, "WALK", 2.0f},
        {"a loss past the limit", "WALKER/body.sms", 0.01f, true, false, false, -150.0f, false, "WALK", 0.1f},
        {"keeping pace", "WALKER/body.sms", 0.01f, true, false, false, 0.0f, true, "WALK", 1.7f},
        {"slowed, no pace", "WALKER/body.sms", 0.01f, true, false, false, -10.0f, true, "WALK", 0.9f},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.what);
        // Declared before the follower, so the follower is destroyed first and the master it was
        // added to is still there at that moment.
        Character master(world.services);
        master.placement.walkSpeed = 15.0f;
        auto c = Make(t.body);
        if (t.follower)
        {
            master.AddMinion(c.get());
            c->visuals.matchSpeed = true;
            c->placement.walkSpeed = 10.0f;
        }
        // No pace can be negative, so a value still at -1 after Animate shows that none was
        // chosen, as on a frame of zero length.
        c->visuals.animationSpeed = -1.0f;
        c->placement.moving = t.moving;
        c->placement.running = t.running;
        c->placement.turning = t.turning;
        c->effectState.effectTotals[EffectTypes::kPercentSpeed] = t.bonus;
        c->Animate(t.dt);
        EXPECT_TRUE(c->visuals.bodyModel->IsAnimationPlaying(t.playing));
        EXPECT_NEAR(t.speed, c->visuals.animationSpeed, 1e-5f);
        if (t.dt == 0.0f)
        {
            EXPECT_EQ(0, Plays()) << "the first frame plays nothing";
        }
    }
}

TEST_F(CharacterAnimationTest, TheFirstFramePlacesThePointsAndTheHeldItems)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {"RIGHTHAND"}, Clips({"IDLE", "WALK"}));
    world.WriteBox("ITEMS/sword.mdl", {-0.1f, 0.0f, -0.1f}, {0.1f, 2.0f, 0.1f});
    auto c = Make("BODY/body.sms");
    Item* sword = body::Hold(world, *c, Slots::kRightHand, ItemType::Sword, "ITEMS/sword.mdl");
    // Hold returns null when the inventory refuses the item; going on would dereference it.
    ASSERT_NE(nullptr, sword);
    c->placement.world = MatrixIdentity();
    c->placement.groundPoint = {10.0f, 0.0f, 20.0f};
    c->visuals.scale = 2.0f;
    c->Animate(0.0f);
    // The tag stands at (0, 1, 0) on the body: twice that, at the ground point.
    EXPECT_EQ((Vec3{10.0f, 2.0f, 20.0f}), sword->position);

    // Put away while fishing: it stays where it was.
    c->ai.aiState = AiStates::kFishWait;
    // The ground point moves so that a skipped update can be seen: an item still being placed
    // would now stand at (30, 2, 20).
    c->placement.groundPoint = {30.0f, 0.0f, 20.0f};
    c->Animate(0.0f);
    EXPECT_EQ((Vec3{10.0f, 2.0f, 20.0f}), sword->position);
}

TEST_F(CharacterAnimationTest, FootstepsOfTheFrameCountForTheHeroAndSound)
{
    // WALK runs at 30 frames a second with keys on frames 1 and 2, at about 0.033 and 0.067
    // seconds. One step of 0.09 seconds covers 2.7 frames and passes both, so a single Animate
    // must yield two steps and two sounds.
    body::WriteTaggedBody(world, "BODY/body.sms", {},
                          {{"IDLE", {}, 2}, {"WALK", {{1.0f, "FOOTSTEP"}, {2.0f, "FOOTSTEP"}}, 10}});
    auto c = Make("BODY/body.sms");
    c->identity.headIndex = 0;
    c->placement.moving = true;
    c->PlayAnimation("WALK", true, 1.0f);
    // At a pace of 1 the clip time equals the time passed to Animate, which the key times rely on.
    c->visuals.animationSpeed = 1.0f;
    const int32_t before = c->stats.statistics[kStatisticStepsTaken];
    c->Animate(0.09f);
    EXPECT_EQ(before + 2, c->stats.statistics[kStatisticStepsTaken]);
    EXPECT_EQ(2, Plays());
}

TEST_F(CharacterAnimationTest, APrefixChoosesAmongItsMatchesTheLaterOftener)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {}, Clips({"IDLE", "DIE1", "DI", "DIE2", "DIE3"}));
    auto c = Make("BODY/body.sms");
    std::array<int, 5> counts{};
    constexpr int kDraws = 10000;
    for (int i = 0; i < kDraws; ++i)
    {
        // The matches are DIE1, DIE3 and DIE2 at indices 1, 4 and 3; "DI" is shorter than the
        // prefix and never chosen. The expected shares are those of an even toss at each further
        // match: the first survives two tosses (1/4), the second wins one and survives one (1/4),
        // the last wins one (1/2).
        const int32_t index = c->FindAnimationByPrefix("DIE");
        ASSERT_TRUE(index == 1 || index == 3 || index == 4) << index;
        ++counts[static_cast<size_t>(index)];
    }
    // With 10000 draws the standard deviation of a share is at most 0.005, so 0.02 allows for four
    // of them.
    EXPECT_NEAR(0.25, counts[1] / static_cast<double>(kDraws), 0.02);
    EXPECT_NEAR(0.25, counts[3] / static_cast<double>(kDraws), 0.02);
    EXPECT_NEAR(0.5, counts[4] / static_cast<double>(kDraws), 0.02);
    EXPECT_EQ(-1, c->FindAnimationByPrefix("RUN"));
    // A prefix longer than the names it resembles matches nothing, and no match is reported as -1.
    EXPECT_EQ(-1, c->FindAnimationByPrefix("DIE1X"));
}

TEST_F(CharacterAnimationTest, AGreetingWaitsThreeSecondsAndPlaysLouder)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {}, Clips({"IDLE"}));
    world.settings.SetInt(IntSetting::SfxVolume, 120);
    auto c = Make("BODY/body.sms");
    c->ai.sinceGreeting = 2.0f;
    c->PlayGreeting({0, 0, 0});
    EXPECT_EQ(0, Plays());
    // Exactly three seconds is enough. A greeting that plays sets the timer back to zero; the
    // refused one above played nothing.
    c->ai.sinceGreeting = 3.0f;
    c->PlayGreeting({0, 0, 0});
    EXPECT_EQ(1, Plays());
    EXPECT_EQ(0.0f, c->ai.sinceGreeting);
    // Every volume call overwrites the flag, so the last one decides. The 195 expected lies above
    // the effects volume of 120 set at the start.
    bool loud = false;
    for (const FakeSoundLibrary::Call& call : world.sound.Calls())
        if (call.name == "SetChannelVolumeAbsolute")
            loud = call.args.size() == 2 && call.args[1] == 195;
    EXPECT_TRUE(loud);
}

// Adds a glow manager that knows one glow, TORCH, to the character fixture. The fixture owns the
// manager and the services hold a plain pointer to it, which TearDown takes away: members of this
// class are destroyed before the world of the base class, which would otherwise be left with a
// dangling pointer.
class AttachedEffectsTest : public CharacterAnimationTest
{
  protected:
    void SetUp() override
    {
        // GoogleTest calls just the most derived SetUp, so the sounds, the collision box and the
        // particle table of the base have to be asked for here.
        CharacterAnimationTest::SetUp();
        formats::EffectDescription torch;
        torch.name = "TORCH";
        torch.texture = {"NONE", "NONE", "NONE"};
        const std::string path =
            world.folder.Write("PARTICLES/glows.dat", formats::WriteGlowDefinitions({torch}).Str());
        glows = std::make_unique<GlowManager>(world.device, &world.cache, &world.settings, path);
        world.services.glows = glows.get();
    }
    void TearDown() override { world.services.glows = nullptr; }

    std::unique_ptr<GlowManager> glows;
};

TEST_F(AttachedEffectsTest, MarkersOfAStaticBodyCarryParticlesAndGlows)
{
    // The start of a marker's name selects particle or glow whatever its case, and its text names
    // the type, also in any case: "torch" finds TORCH. The two markers with the text NOSUCH find
    // no type and are dropped, which leaves one of each sort.
    formats::MarkerRecord fire{"particle_flame", {1, 2, 3}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, std::string("FIRE")};
    formats::MarkerRecord glow{"Glow1", {0, 4, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, std::string("torch")};
    formats::MarkerRecord unknown{"GLOW2", {}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, std::string("NOSUCH")};
    formats::MarkerRecord other{"PARTICLE9", {}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, std::string("NOSUCH")};
    body::WriteMaterialBox(world, "BODY/brazier.mdl", {-1, 0, -1}, {1, 2, 1}, {fire, glow, unknown, other});
    auto c = Make("BODY/brazier.mdl");
    const AttachedEffects& attached = c->visuals.attached;
    ASSERT_EQ(1u, attached.markerParticles.size());
    EXPECT_EQ(kFire, attached.markerParticles[0].type);
    ASSERT_EQ(1u, attached.markerGlows.size());
    EXPECT_TRUE(attached.tagGlows.empty());

    c->placement.world = MatrixIdentity();
    // The effects follow the render matrix, not the placement, which stays at identity: the fire
    // at (1, 2, 3) comes out at (11, 2, 23) and the glow at (0, 4, 0) at (10, 4, 20).
    c->visuals.renderWorld = MatrixTranslation(10, 0, 20);
    world.particles.emitted.clear();
    c->UpdateAttachedEffects();
    ASSERT_EQ(1u, world.particles.emitted.size());
    EXPECT_EQ(kFire, world.particles.emitted[0].type);
    EXPECT_EQ((Vec3{11, 2, 23}), Where(world.particles.emitted[0].transform));
    EXPECT_EQ((Vec3{10, 4, 20}), attached.markerGlows[0].glow->position);

    // The pointer is taken before the lists are emptied; the glow itself is still readable
    // afterwards, marked as ended.
    Glow* held = attached.markerGlows[0].glow;
    c->ClearParticlesAndGlows();
    EXPECT_TRUE(held->ended);
    EXPECT_TRUE(attached.markerGlows.empty());
    EXPECT_TRUE(attached.markerParticles.empty());
}

TEST_F(AttachedEffectsTest, TagsOfAnAnimatedBodyCarryParticlesAndGlows)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {"ParticleTail", "glowEye", "GLOWX"}, Clips({"IDLE"}));
    auto c = Make("BODY/body.sms");
    // The tags' data texts are all "DATA": name the types after it.
    const AttachedEffects& attached = c->visuals.attached;
    EXPECT_TRUE(attached.tagParticles.empty());
    EXPECT_TRUE(attached.tagGlows.empty());

    world.particles.types["DATA"] = kSmoke;
    formats::EffectDescription data;
    data.name = "DATA";
    data.texture = {"NONE", "NONE", "NONE"};
    const std::string path =
        world.folder.Write("PARTICLES/glows2.dat", formats::WriteGlowDefinitions({data}).Str());
    GlowManager named(world.device, &world.cache, &world.settings, path);
    world.services.glows = &named;
    // The first attempt, made while the character was built, found no type called DATA. Now that
    // both tables know it, attaching again finds tag 0 as a particle and tags 1 and 2 as glows.
    c->AttachModelEffects();
    EXPECT_EQ((std::vector<AttachedEffects::TagParticle>{{0, kSmoke}}), attached.tagParticles);
    ASSERT_EQ(2u, attached.tagGlows.size());
    EXPECT_EQ(1, attached.tagGlows[0].tag);
    EXPECT_EQ(2, attached.tagGlows[1].tag);
    EXPECT_EQ((Vec3{0, -10000, 0}), attached.tagGlows[0].glow->position) << "out of sight until placed";

    c->visuals.renderWorld = MatrixTranslation(10, 0, 20);
    c->UpdateAttachedEffects();
    // Tag 1 stands at (1, 1, 0) and tag 2 at (2, 1, 0) in the first frame; the render matrix adds
    // (10, 0, 20).
    EXPECT_EQ((Vec3{11, 1, 20}), attached.tagGlows[0].glow->position);
    EXPECT_EQ((Vec3{12, 1, 20}), attached.tagGlows[1].glow->position);
    Glow* held = attached.tagGlows[0].glow;
    c->ClearParticlesAndGlows();
    EXPECT_TRUE(held->ended);
    EXPECT_TRUE(attached.tagGlows.empty());
    // The local manager is destroyed before the character, so the services go back to the
    // fixture's manager first.
    world.services.glows = glows.get();
}

TEST_F(AttachedEffectsTest, HandsShedTheSpellAndTheirWeaponsButNotWhileFishing)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {"LEFTHAND", "RIGHTHAND"}, Clips({"IDLE"}));
    world.WriteBox("ITEMS/sword.mdl", {-0.1f, 0.5f, -0.1f}, {0.1f, 2.5f, 0.1f});
    auto c = Make("BODY/body.sms");
    Item* sword = body::Hold(world, *c, Slots::kRightHand, ItemType::Sword, "ITEMS/sword.mdl");
    ASSERT_NE(nullptr, sword);
    // Fire damage sheds two types at once, the flame and its spark, in this order.
    sword->damageKinds = {DamageTypes::kFire};
    c->visuals.renderWorld = MatrixIdentity();

    world.particles.emitted.clear();
    c->UpdateAttachedEffects();
    std::vector<int32_t> types;
    for (const TableParticles::Emitted& e : world.particles.emitted)
    {
        types.push_back(e.type);
        // Anywhere along the blade above the right hand's tag at (1, 1, 0).
        const Vec3 at = Where(e.transform);
        EXPECT_FLOAT_EQ(1.0f, at.x);
        // The blade spans 0.5 to 2.5 above its origin and the hand stands at height 1, which gives
        // 1.5 to 3.5. The point along it varies, so a range is checked.
        EXPECT_GE(at.y, 1.5f);
        EXPECT_LE(at.y, 3.5f);
    }
    EXPECT_EQ((std::vector<int32_t>{kFire, kSpark}), types);

    for (const int32_t state : {AiStates::kFishCast, AiStates::kFishWait})
    {
        SCOPED_TRACE(state);
        c->ai.aiState = state;
        world.particles.emitted.clear();
        c->UpdateAttachedEffects();
        EXPECT_TRUE(world.particles.emitted.empty());
    }

    c->ai.aiState = AiStates::kIdle;
    // Without damage kinds the sword sheds nothing, so what is emitted next comes from the spell
    // alone.
    sword->damageKinds.clear();
    SpellTemplate spell(&world.cache, &world.settings, &world.emitters, "Flare", 0, 0, 0, 0, 10.0f, 1, 1.0f);
    spell.castParticles = {kSmoke};
    spell.castParticleVectors = {{0, 1, 0}};
    c->spells.castSpell = &spell;
    c->spells.castTimer = 0.5f;
    world.particles.emitted.clear();
    c->UpdateAttachedEffects();
    ASSERT_EQ(2u, world.particles.emitted.size()) << "one at each hand";
    EXPECT_EQ((Vec3{0, 1, 0}), Where(world.particles.emitted[0].transform));
    EXPECT_EQ((Vec3{1, 1, 0}), Where(world.particles.emitted[1].transform));
    EXPECT_EQ((Vec3{0, 1, 0}), world.particles.emitted[1].velocity);
    // The spell is declared after the character and destroyed before it, so the character must not
    // keep pointing at it.
    c->spells.castSpell = nullptr;
}
} // namespace
