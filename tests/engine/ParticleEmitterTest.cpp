/*
 * Checks the birth of particles through ParticleManager and their ageing in ParticleEmitter. The
 * emission tests lean on the game's shared random stream: seeding it twice with the same number
 * lets a test replay the draws by hand, and comparing the next value shows that neither side drew
 * more. The update tests skip manager and file; they build an emitter, add a particle with chosen
 * values, run a step and look at what is left in the list.
 */
#include "engine/effects/ParticleManager.h"

#include "EffectsFixture.h"
#include "app/RandomUtils.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using formats::EffectDescription;

// The ranges have to agree with the numbers in Replay. The maximum lies above the largest run
// here, 20000 calls, so it does not limit the counts of births.
EffectDescription Spread(const std::string& name, float frequency)
{
    EffectDescription d;
    d.name = name;
    d.Set("FREQUENCY", frequency)
        .Set("MIN_STARTING_OFFSET", -1.0f, -2.0f, -3.0f)
        .Set("MAX_STARTING_OFFSET", 1.0f, 2.0f, 3.0f)
        .Set("MIN_STARTING_VELOCITY", -4.0f, 5.0f, -6.0f)
        .Set("MAX_STARTING_VELOCITY", 4.0f, 10.0f, 6.0f)
        .Set("MIN_STARTING_OPACITY", 100.0f)
        .Set("MAX_STARTING_OPACITY", 250.0f)
        .Set("MIN_ANIMATION_LIFETIME", 1)
        .Set("MAX_ANIMATION_LIFETIME", 5)
        .Set("MIN_STARTING_FRAME", 0)
        .Set("MAX_STARTING_FRAME", 3)
        .Set("MIN_ROTATION_SPEED", -90.0f)
        .Set("MAX_ROTATION_SPEED", 90.0f)
        .Set("MIN_STARTING_ZORIENTATION", 0.0f)
        .Set("MAX_STARTING_ZORIENTATION", 360.0f)
        .Set("MIN_LIFETIME", 0.5f)
        .Set("MAX_LIFETIME", 2.0f)
        .Set("MIN_STARTING_SCALE", 0.5f)
        .Set("MAX_STARTING_SCALE", 1.5f)
        .Set("MAXIMUM_PARTICLES", 100000);
    return d;
}

struct Expected
{
    Vec3 position, velocity;
    float opacity, animationLifetime, frame, rotationSpeed, rotation, lifetime, scale;
};

// The draws of one emission replayed by hand, in their documented order.
Expected Replay(const Vec3& at, const Vec3& base, float factor)
{
    Expected e;
    // Braces fix the order: the values in a braced list are evaluated from left to right, so x is
    // drawn before y and z. Arguments in parentheses would have no such order.
    const Vec3 offset{RandomFloat(-1, 1), RandomFloat(-2, 2), RandomFloat(-3, 3)};
    const Vec3 velocity{RandomFloat(-4, 4), RandomFloat(5, 10), RandomFloat(-6, 6)};
    // Opacity, animation lifetime and starting frame are cut to whole numbers after the draw, so
    // 173.6 becomes 173.
    e.opacity = std::trunc(RandomFloat(100, 250));
    e.animationLifetime = std::trunc(RandomFloat(1, 5));
    e.frame = std::trunc(RandomFloat(0, 3));
    e.rotationSpeed = RandomFloat(-90, 90);
    e.rotation = RandomFloat(0, 360);
    e.lifetime = RandomFloat(0.5f, 2.0f);
    // The factor scales the drawn size alone: 1.25 with factor 2 gives 2.5, while offset and
    // velocity stay as drawn.
    e.scale = RandomFloat(0.5f, 1.5f) * factor;
    e.position = at + offset;
    e.velocity = velocity + base;
    return e;
}

TEST(ParticleEmission, SeededEmitDrawsInOrderAndNoMore)
{
    EffectsFixture fx;
    ParticleManager manager(fx.device, fx.cache.get(), &fx.s.settings,
                            fx.WriteParticles({Spread("A", 1.0f)}));
    const Vec3 at{10, 20, 30};
    const Vec3 base{0, 1, 0};
    for (unsigned seed : {1u, 77u, 31337u})
    {
        SCOPED_TRACE(seed);
        manager.ClearAll();
        GameSrand(seed);
        manager.Emit(0, at, base, 2.0f);
        const int after = GameRand();

        GameSrand(seed);
        // Emit rolls against the frequency before it draws anything else. This takes that roll, so
        // that Replay starts at the offset.
        EXPECT_LE(GameRand() % 1000, 1000);
        const Expected e = Replay(at, base, 2.0f);
        EXPECT_EQ(GameRand(), after); // exactly one roll and fifteen draws were taken

        ASSERT_NE(manager.Emitter(0)->particles.Head(), nullptr);
        const Particle& p = *manager.Emitter(0)->particles.Head()->element;
        EXPECT_EQ(p.position, e.position);
        EXPECT_EQ(p.velocity, e.velocity);
        EXPECT_EQ(p.opacity, e.opacity);
        EXPECT_EQ(static_cast<float>(p.animationLifetime), e.animationLifetime);
        EXPECT_EQ(p.frame, e.frame);
        EXPECT_EQ(p.rotationSpeed, e.rotationSpeed);
        EXPECT_EQ(p.rotation, e.rotation);
        EXPECT_EQ(p.lifetime, e.lifetime);
        EXPECT_EQ(p.scale, e.scale);
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_TRUE(p.moving);
    }
}

TEST(ParticleEmission, FailedRollTakesOneDrawOnly)
{
    EffectsFixture fx;
    ParticleManager manager(fx.device, fx.cache.get(), &fx.s.settings,
                            fx.WriteParticles({Spread("A", -1.0f)}));
    GameSrand(5);
    manager.Emit(0, Vec3{}, Vec3{}, 1.0f);
    const int after = GameRand();
    GameSrand(5);
    // A frequency of -1 lets no roll pass, so the roll is the one value taken.
    GameRand();
    EXPECT_EQ(GameRand(), after);
    EXPECT_EQ(manager.Emitter(0)->particles.Head(), nullptr);
}

TEST(ParticleEmission, TypesOutsideTheTableDoNothing)
{
    EffectsFixture fx;
    ParticleManager manager(fx.device, fx.cache.get(), &fx.s.settings,
                            fx.WriteParticles({Spread("A", 1.0f)}));
    // The table holds type 0 alone, so 1 is the first number past its end. Such types are turned
    // away before the roll.
    for (int32_t type : {-1, 1, 1000})
    {
        SCOPED_TRACE(type);
        GameSrand(9);
        manager.Emit(type, Vec3{}, Vec3{}, 1.0f);
        manager.EmitAtTransform(type, MatrixIdentity(), Vec3{}, 1.0f);
        const int after = GameRand();
        GameSrand(9);
        EXPECT_EQ(GameRand(), after);
    }
    EXPECT_EQ(manager.Emitter(0)->particles.Head(), nullptr);
    // Number 0 still passes a range check after this, so Emit and Update have to cope with an
    // emitter that is gone.
    manager.ReleaseAll();
    manager.Emit(0, Vec3{}, Vec3{}, 1.0f); // the table outlives the emitters
    manager.Update(0.1f);
    EXPECT_EQ(manager.Emitter(0), nullptr);
}

TEST(ParticleEmission, ALifetimeDrawnAsNoNumberOrBelowZeroEndsAtTheFirstUpdate)
{
    const char* lives[][2] = {{"nan", "nan"}, {"-3", "-1"}, {"0", "0"}};
    for (const auto& life : lives)
    {
        SCOPED_TRACE(life[0]);
        EffectsFixture fx;
        EffectDescription d;
        d.name = "A";
        d.Set("FREQUENCY", 1.0f).Set("MIN_LIFETIME", life[0]).Set("MAX_LIFETIME", life[1]);
        ParticleManager manager(fx.device, fx.cache.get(), &fx.s.settings, fx.WriteParticles({d}));
        manager.Emit(0, Vec3{}, Vec3{}, 1.0f);
        ASSERT_NE(manager.Emitter(0)->particles.Head(), nullptr);
        // The three ranges must all end up as 0. No age compares as greater than or equal to a
        // lifetime that is no number, so such a particle would not end by age.
        EXPECT_EQ(manager.Emitter(0)->particles.Head()->element->lifetime, 0.0f);
        manager.Update(0.01f);
        EXPECT_EQ(manager.Emitter(0)->particles.Head(), nullptr);
    }
}

// Counts by walking the list, because liveCount is renewed by Update. With no Update between the
// calls nothing dies, so the length of the list is the number of births.
int CountBirths(ParticleManager& manager, bool atTransform, int calls)
{
    manager.ClearAll();
    for (int i = 0; i < calls; ++i)
        if (atTransform)
            manager.EmitAtTransform(0, MatrixIdentity(), Vec3{}, 1.0f);
        else
            manager.Emit(0, Vec3{}, Vec3{}, 1.0f);
    int n = 0;
    for (auto* node = manager.Emitter(0)->particles.Head(); node; node = node->next)
        ++n;
    return n;
}

TEST(ParticleEmission, DetailScalesOnlyTheTransformEmissionAndOutOfRangeValuesClamp)
{
    EffectsFixture fx;
    ParticleManager manager(fx.device, fx.cache.get(), &fx.s.settings,
                            fx.WriteParticles({Spread("A", 1.0f)}));
    struct Case
    {
        int detail;
        int low, high; // births of 4000 calls at the transform
    };
    // About a quarter of the births pass at detail 0, three quarters at 1 and all at 2, so 4000
    // calls give about 1000, 3000 and 4000; -3 acts as 0 and 9 as 2.
    for (const Case& c : {Case{0, 850, 1150}, Case{1, 2850, 3150}, Case{2, 4000, 4000}, Case{-3, 850, 1150},
                          Case{9, 4000, 4000}})
    {
        SCOPED_TRACE(c.detail);
        fx.s.settings.SetInt(IntSetting::ParticleDetail, c.detail);
        GameSrand(123);
        const int births = CountBirths(manager, true, 4000);
        EXPECT_GE(births, c.low);
        EXPECT_LE(births, c.high);
        EXPECT_EQ(CountBirths(manager, false, 500), 500);
    }
}

TEST(ParticleEmission, FrequencyZeroStillBearsAboutOneInAThousand)
{
    EffectsFixture fx;
    ParticleManager manager(fx.device, fx.cache.get(), &fx.s.settings,
                            fx.WriteParticles({Spread("A", 0.0f)}));
    GameSrand(2024);
    // The roll has a thousand values and one of them still passes at frequency 0: 20000 calls give
    // about 20 births, and the limits leave room around that.
    const int births = CountBirths(manager, false, 20000);
    EXPECT_GE(births, 5);
    EXPECT_LE(births, 40);
}

TEST(ParticleEmission, TransformTurnsOffsetAndVelocityAndPlacesAtItsTranslation)
{
    EffectsFixture fx;
    EffectDescription d;
    d.name = "FIXED";
    // Equal minimum and maximum make the outcome independent of the random stream.
    d.Set("FREQUENCY", 1.0f)
        .Set("MIN_STARTING_OFFSET", 1.0f, 0.0f, 0.0f)
        .Set("MAX_STARTING_OFFSET", 1.0f, 0.0f, 0.0f);
    d.Set("MIN_STARTING_VELOCITY", 2.0f, 0.0f, 0.0f).Set("MAX_STARTING_VELOCITY", 2.0f, 0.0f, 0.0f);
    ParticleManager manager(fx.device, fx.cache.get(), &fx.s.settings, fx.WriteParticles({d}));
    Matrix m = MatrixRotationY(math::kPi / 2.0f);
    m.m[3][0] = 5.0f;
    m.m[3][1] = 6.0f;
    m.m[3][2] = 7.0f;
    manager.EmitAtTransform(0, m, Vec3{1.0f, 0.0f, 0.0f}, 1.0f);
    const Particle& p = *manager.Emitter(0)->particles.Head()->element;
    EXPECT_NEAR(p.position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.position.z, 6.0f, 1e-5f); // (1, 0, 0) turned a quarter about y is (0, 0, -1)
    // The base velocity is turned together with the drawn one: (2, 0, 0) + (1, 0, 0) = (3, 0, 0)
    // becomes (0, 0, -3). Without turning the base, z would be -2.
    EXPECT_NEAR(p.velocity.z, -3.0f, 1e-5f);
}

class EmitterUpdate : public ::testing::Test
{
  protected:
    ParticleEmitter Make(float fadeSpeed, uint32_t frames = 0, float frameSpeed = 0.1f,
                         float scaleSpeed = 0.0f, uint32_t maximum = 200)
    {
        return ParticleEmitter(fx.device, &fx.s.settings, maximum, 1.0f, Vec3{0.0f, -10.0f, 0.0f}, scaleSpeed,
                               fadeSpeed, frames, frameSpeed, false, false);
    }
    // A particle that AddParticle accepts belongs to the emitter; one it refuses stays with the
    // caller. The default life of ten seconds keeps age from ending it in the short steps used
    // here.
    static Particle* Born(uint32_t opacity, uint32_t frame = 0, uint32_t animationLifetime = 0,
                          float lifetime = 10.0f)
    {
        return new Particle(Vec3{}, Vec3{}, 1.0f, lifetime, 0.0f, 0.0f, frame, animationLifetime, opacity);
    }
    static const Particle* Only(const ParticleEmitter& e)
    {
        return e.particles.Head() ? e.particles.Head()->element : nullptr;
    }

    EffectsFixture fx;
};

TEST_F(EmitterUpdate, OpacityTable)
{
    struct Case
    {
        const char* what;
        float fadeSpeed;
        int alphaFade;
        uint32_t opacity;
        bool alive;
        float after;
    };
    // A step of 0.1 s adds a tenth of the fade speed: 250 + 10 stops at 255, 80 - 10 gives 70.
    // Under 75 a particle ends, unless it is fading out with alpha fade on; then it lives until it
    // falls below 0.
    const Case cases[] = {
        {"faint without fade dies", 0.0f, 1, 74, false, 0.0f},
        {"75 without fade lives", 0.0f, 1, 75, true, 75.0f},
        {"positive fade stops at 255", 100.0f, 1, 250, true, 255.0f},
        {"alpha fade keeps a faint fading one", -100.0f, 1, 80, true, 70.0f},
        {"without alpha fade it vanishes under 75", -100.0f, 0, 80, false, 0.0f},
        {"below 0 dies even with alpha fade", -100.0f, 1, 5, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fx.s.settings.SetInt(IntSetting::AlphaFade, c.alphaFade);
        ParticleEmitter e = Make(c.fadeSpeed);
        ASSERT_TRUE(e.AddParticle(Born(c.opacity)));
        e.Update(0.1f);
        // The count takes in a particle that ends in this same update, so it is 1 even where the
        // list is left empty.
        EXPECT_EQ(e.liveCount, 1u);
        ASSERT_EQ(Only(e) != nullptr, c.alive);
        if (c.alive)
        {
            EXPECT_NEAR(Only(e)->opacity, c.after, 1e-3f);
        }
    }
}

TEST_F(EmitterUpdate, FramesWrapAndCountCycles)
{
    struct Case
    {
        const char* what;
        uint32_t frames;
        float frameSpeed;
        uint32_t frame, animationLifetime;
        bool alive;
        float frameAfter;
        uint32_t cycles;
    };
    // Two frames a side make a grid of four pictures, 0 to 3, and 0.1 s at speed 0.1 moves on by
    // one: 3 + 1 wraps to 0 and counts a cycle. A particle ends when its cycles reach the
    // animation lifetime; a single picture counts none.
    const Case cases[] = {
        {"step inside the grid", 2, 0.1f, 1, 0, true, 2.0f, 0},
        {"last frame wraps", 2, 0.1f, 3, 0, true, 0.0f, 1},
        {"one cycle of one ends it", 2, 0.1f, 3, 1, false, 0.0f, 0},
        {"one cycle of two does not", 2, 0.1f, 3, 2, true, 0.0f, 1},
        {"zero frame speed holds the frame", 2, 0.0f, 1, 0, true, 1.0f, 0},
        {"one picture never cycles", 1, 0.1f, 0, 1, true, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleEmitter e = Make(0.0f, c.frames, c.frameSpeed);
        // A short life in seconds shows that a particle with animation cycles ignores it.
        e.AddParticle(Born(255, c.frame, c.animationLifetime, c.animationLifetime ? 0.05f : 10.0f));
        e.Update(0.1f);
        ASSERT_EQ(Only(e) != nullptr, c.alive);
        if (!c.alive)
            continue;
        EXPECT_NEAR(Only(e)->frame, c.frameAfter, 1e-4f);
        EXPECT_EQ(Only(e)->cycles, c.cycles);
    }
}

TEST_F(EmitterUpdate, AgeGravityAndTheScaleFloor)
{
    ParticleEmitter e = Make(0.0f, 0, 0.1f, -100.0f);
    e.AddParticle(Born(255, 0, 0, 1.0f));
    e.Update(0.5f);
    const Particle* p = Only(e);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->velocity, (Vec3{0.0f, -5.0f, 0.0f})); // every particle in an emitter moves
    EXPECT_EQ(p->position, (Vec3{0.0f, -2.5f, 0.0f})); // with the new velocity
    // 1 - 100 * 0.5 would be -49, so the scale stops at its floor.
    EXPECT_EQ(p->scale, 0.001f);
    EXPECT_EQ(p->age, 0.5f);
    e.Update(0.5f);
    EXPECT_EQ(Only(e), nullptr); // age reached the lifetime
}

TEST_F(EmitterUpdate, AdditionsBetweenUpdatesPassTheMaximumUntilTheNextCount)
{
    ParticleEmitter e = Make(0.0f, 0, 0.1f, 0.0f, 3);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(e.AddParticle(Born(255)));
    // The maximum of 3 is compared with the count from the last Update. That is still 0 during the
    // ten additions and becomes 10 here, so the next one is refused.
    e.Update(0.01f);
    EXPECT_EQ(e.liveCount, 10u);
    Particle* refused = Born(255);
    EXPECT_FALSE(e.AddParticle(refused));
    delete refused;
}

TEST_F(EmitterUpdate, DoubleSidedQuadHoldsBothWindings)
{
    ParticleEmitter e(fx.device, &fx.s.settings, 10, 2.0f, Vec3{}, 0.0f, 0.0f, 2, 0.1f, false, true);
    ASSERT_TRUE(e.enabled);
    ASSERT_EQ(e.vertexBuffer->GetSize(), 6u * 24u);
    const float* v = reinterpret_cast<const float*>(e.vertexBuffer->GetData());
    // Vertex 4 repeats vertex 2 and vertex 5 repeats vertex 1 (6 floats a vertex).
    EXPECT_EQ(v[4 * 6 + 0], v[2 * 6 + 0]);
    EXPECT_EQ(v[5 * 6 + 1], v[1 * 6 + 1]);
    EXPECT_EQ(v[1 * 6 + 4], 0.5f); // u of the right edge: one cell of a 2 x 2 grid
}
} // namespace
