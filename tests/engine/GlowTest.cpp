/*
 * Checks glows at two levels. GlowManager reads the definitions from a file, finds them by name
 * and spawns glows with random starting values; GlowEmitter then moves its glows on with each
 * Update, pulsing opacity and scale, stepping the flipbook and dropping ended glows. The pulse
 * tests build emitters directly, so that speeds and limits are exact and no random draw takes
 * part.
 */
#include "engine/effects/GlowManager.h"

#include "EffectsFixture.h"
#include "app/Material.h"
#include "app/RandomUtils.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using formats::EffectDescription;

// Used as the fade speed below, so an Update of 1.0 moves the fade phase by one quarter turn.
constexpr float kHalfPi = math::kPi / 2.0f;

TEST(GlowDefinitions, ParseAndLookUp)
{
    EffectsFixture fx;
    fx.Texture("PARTICLES/flare.png");
    EffectDescription a;
    a.name = "flare";
    // The word none marks an empty texture slot in whatever case it is written, so the second
    // texture comes out as an empty string.
    a.texture = {"PARTICLES\\flare.png", "None", "none", "PARTICLES\\ignored.png"};
    a.Set("FADE_SPEED", 2.0f).Set("BLUR", 1).Set("MIN_FADE_MAGNITUDE", 10.0f);
    EffectDescription b;
    b.name = "Dark";
    b.texture = {"NONE", "none", "NoNe"};
    const std::string path = fx.WriteGlows({a, b});
    GlowManager manager(fx.device, fx.cache.get(), &fx.s.settings, path);
    ASSERT_EQ(manager.TypeCount(), 2u);
    EXPECT_EQ(manager.Type(0).secondTexture, "");
    EXPECT_TRUE(manager.Type(0).blur);
    EXPECT_EQ(manager.Type(0).minFadeMagnitude, 10.0f);
    // The second definition sets no FADE_SPEED, so this is the value a missing key leaves.
    EXPECT_EQ(manager.Type(1).fadeSpeed, 0.0f);
    EXPECT_NE(manager.TypeMaterial(0), nullptr);
    EXPECT_EQ(manager.TypeMaterial(1), nullptr);
    EXPECT_EQ(manager.FindByName("FLARE"), 0);
    EXPECT_EQ(manager.FindByName("dark"), 1);
    // Lookup ignores case but not a trailing space.
    EXPECT_EQ(manager.FindByName("dark "), -1);

    // A glow with no texture still lives and pulses; it is just never drawn.
    Glow* unseen = manager.Spawn(1, Vec3{}, 1.0f);
    ASSERT_NE(unseen, nullptr);
    manager.Update(0.1f);
    EXPECT_EQ(manager.Emitter(1)->liveCount, 1u);
    // The two definitions have indices 0 and 1; the nearest index on either side gives null.
    EXPECT_EQ(manager.Spawn(-1, Vec3{}, 1.0f), nullptr);
    EXPECT_EQ(manager.Spawn(2, Vec3{}, 1.0f), nullptr);
}

TEST(GlowSpawn, SeededDrawsInOrder)
{
    EffectsFixture fx;
    EffectDescription d;
    d.name = "G";
    d.Set("MIN_STARTING_OPACITY", 0.0f).Set("MAX_STARTING_OPACITY", 6.0f);
    d.Set("MIN_STARTING_FRAME", 0).Set("MAX_STARTING_FRAME", 3).Set("FRAMES", 2);
    d.Set("MIN_STARTING_SCALE", 0.5f).Set("MAX_STARTING_SCALE", 2.0f);
    d.Set("MIN_ROTATION_SPEED", -10.0f).Set("MAX_ROTATION_SPEED", 10.0f);
    d.Set("MIN_STARTING_ZORIENTATION", 0.0f).Set("MAX_STARTING_ZORIENTATION", 90.0f);
    GlowManager manager(fx.device, fx.cache.get(), &fx.s.settings, fx.WriteGlows({d}));
    for (unsigned seed : {3u, 99u})
    {
        SCOPED_TRACE(seed);
        GameSrand(seed);
        const Glow* g = manager.Spawn(0, Vec3{1, 2, 3}, 3.0f);
        ASSERT_NE(g, nullptr);
        // The draw after the spawn is kept as a marker. Reseeding and repeating the six
        // RandomFloat calls must reach the same marker, which shows that Spawn drew neither more
        // nor fewer numbers.
        const int after = GameRand();
        GameSrand(seed);
        // These checks make the draws themselves, so their order is the order under test and must
        // not be changed.
        EXPECT_EQ(g->fadePhase, RandomFloat(0, 6));
        EXPECT_EQ(g->frame, std::trunc(RandomFloat(0, 3)));
        EXPECT_EQ(g->scalePhase, RandomFloat(0.5f, 2.0f));
        EXPECT_EQ(g->rotationSpeed, RandomFloat(-10, 10));
        EXPECT_EQ(g->rotation, RandomFloat(0, 90));
        // The scale has its own draw from the range already used for the scale phase, times the
        // size given to Spawn: 0.5 to 2 becomes 1.5 to 6.
        EXPECT_EQ(g->scale, RandomFloat(0.5f, 2.0f) * 3.0f);
        EXPECT_EQ(GameRand(), after);
        EXPECT_EQ(g->opacity, 255.0f);
        EXPECT_EQ(g->position, (Vec3{1, 2, 3}));
    }
}

class GlowPulse : public ::testing::Test
{
  protected:
    EffectsFixture fx;
};

TEST_F(GlowPulse, OpacityAndScaleFollowTheirSinesAndClamp)
{
    struct Case
    {
        const char* what;
        float minFade, maxFade, phaseSteps; // quarter turns of the fade phase
        float opacity;
    };
    // Opacity is the middle of the two limits plus half their distance times the sine of the
    // phase. For 0 and 200 that is 100 + 100 = 200 at the crest; for -100 and 400 it is 150 + 250
    // = 400, held at 255, and 150 - 250 = -100, held at 0.
    const Case cases[] = {
        {"crest", 0.0f, 200.0f, 1.0f, 200.0f},
        {"middle", 0.0f, 200.0f, 2.0f, 100.0f},
        {"trough", 0.0f, 200.0f, 3.0f, 0.0f},
        {"above 255 clamps", -100.0f, 400.0f, 1.0f, 255.0f},
        {"below 0 clamps", -100.0f, 400.0f, 3.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GlowEmitter e(fx.device, &fx.s.settings, 1.0f, 0.0f, kHalfPi, 1.0f, 1.0f, c.minFade, c.maxFade, 0,
                      0.1f);
        Glow* g = e.Add(new Glow{});
        ASSERT_NE(g, nullptr);
        g->scale = 4.0f;
        e.Update(c.phaseSteps);
        EXPECT_NEAR(g->opacity, c.opacity, 1e-3f);
        EXPECT_EQ(g->scale, 4.0f); // no scale pulse: the birth scale stays
    }
    GlowEmitter scaled(fx.device, &fx.s.settings, 1.0f, math::kPi, 0.0f, 1.0f, 3.0f, 1.0f, 1.0f, 0, 0.1f);
    Glow* g = scaled.Add(new Glow{});
    g->scale = 9.0f;
    scaled.Update(0.5f);
    // Half a unit at speed pi is a quarter turn: 2 + 1 = 3, between limits 1 and 3. The birth
    // scale of 9 is replaced. The next full unit reaches three quarters, 2 - 1 = 1.
    EXPECT_NEAR(g->scale, 3.0f, 1e-5f);
    scaled.Update(1.0f);
    EXPECT_NEAR(g->scale, 1.0f, 1e-5f);
}

TEST_F(GlowPulse, EndedGlowIsGoneAfterOneUpdateAndFramesWrap)
{
    GlowEmitter e(fx.device, &fx.s.settings, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2, 0.1f);
    Glow* keep = e.Add(new Glow{});
    Glow* end = e.Add(new Glow{});
    keep->frame = 3.0f;
    end->ended = true;
    // Add puts the newest glow at the head, so the removal below has to move the head on to the
    // older one.
    EXPECT_EQ(e.glows.Head()->element, end); // not deleted at once
    e.Update(0.1f);
    // The count still includes the glow dropped during this same update, though the list already
    // holds one. The pointer to the ended glow is not used again.
    EXPECT_EQ(e.liveCount, 2u);
    ASSERT_NE(e.glows.Head(), nullptr);
    EXPECT_EQ(e.glows.Head()->element, keep);
    EXPECT_EQ(e.glows.Head()->next, nullptr);
    // The update lasts exactly one frame time of 0.1, which takes frame 3 round to frame 0.
    EXPECT_NEAR(keep->frame, 0.0f, 1e-5f);
    GlowEmitter still(fx.device, &fx.s.settings, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2, 0.0f);
    Glow* held = still.Add(new Glow{});
    held->frame = 1.0f;
    still.Update(0.1f);
    EXPECT_EQ(held->frame, 1.0f); // a frame speed of 0 holds the flipbook
}
} // namespace
