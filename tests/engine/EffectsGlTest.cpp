/*
 * Draws real particles and glows through a GL device and judges the result from the pixels read
 * back. It writes two small textures and their definitions, builds both managers over one cache,
 * emits the effects, advances them one step and renders a single frame. The frame is then sampled
 * in a few rectangles: where the effects should be, and where nothing should be. Render states are
 * compared before and after as well, since each Render has to leave the defaults in place for
 * whatever is drawn next.
 */
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"

#include "EngineTestSettings.h"
#include "app/RefManager.h"
#include "engine/render/Camera.h"
#include "platform/core/Random.h"
#include "support/FrameStates.h"
#include "support/GlTestDevice.h"
#include "support/TextureFixtures.h"
#include "tools/formats/ParticleWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace
{
using formats::EffectDescription;

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;
constexpr uint32_t kBackground = 0xFF000000u;

// A spot fading out toward the rim; an additive one fades in colour as well, since its
// alpha is never read.
Image RoundSpot(uint32_t argbCentre, bool additive)
{
    return MakeImage(
        16, 16, true,
        [argbCentre, additive](uint32_t x, uint32_t y)
        {
            const float dx = (static_cast<float>(x) - 7.5f) / 8.0f;
            const float dy = (static_cast<float>(y) - 7.5f) / 8.0f;
            // The clamp matters in the corners: pixel (0, 0) is about 1.33 radii out, and
            // converting a negative float to an unsigned integer is undefined.
            const float fall = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            const auto alpha = static_cast<uint32_t>(fall * 255.0f);
            if (!additive)
                return (alpha << 24) | (argbCentre & 0xFFFFFFu);
            const auto channel = [&](int shift) {
                return static_cast<uint32_t>(static_cast<float>((argbCentre >> shift) & 0xFFu) * fall)
                       << shift;
            };
            return (alpha << 24) | channel(16) | channel(8) | channel(0);
        });
}

// Counts the pixels in a rectangle that are not background. x1 and y1 are exclusive, and the
// tolerance of 8 keeps small rounding differences from counting as lit.
int Lit(const GlTestDevice& gl, const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1)
{
    int lit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!ColorsNear(gl.Pixel(pixels, static_cast<uint32_t>(x), static_cast<uint32_t>(y)), kBackground,
                            8))
                ++lit;
    return lit;
}

TEST(EffectsGl, FiveHundredSparksAndTwoGlowsShowWhereTheyAreAndLeaveTheDefaults)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    EngineTestSettings s;
    s.settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kWidth));
    s.settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kHeight));
    s.folder.Write("PARTICLES/spark.png", PngFileBytes(RoundSpot(0xFFFFE080u, false)));
    s.folder.Write("PARTICLES/flare.png", PngFileBytes(RoundSpot(0xFF40A0FFu, true)));

    EffectDescription spark;
    spark.name = "SPARK";
    // The slot decides how a texture is blended: the first is alpha, the third additive. That is
    // why the flare was made with fading colours and sits in the third slot.
    spark.texture = {"PARTICLES\\spark.png", "none", "none"};
    spark.Set("FREQUENCY", 1.0f)
        .Set("SIZE", 0.8f)
        .Set("MAXIMUM_PARTICLES", 1000)
        .Set("GRAVITY", 0.0f, 0.0f, 0.0f);
    // Spreads the sparks over a flat square 6 units wide, facing the camera.
    spark.Set("MIN_STARTING_OFFSET", -3.0f, -3.0f, 0.0f).Set("MAX_STARTING_OFFSET", 3.0f, 3.0f, 0.0f);
    // A fixed life of 5 against a step of 0.01 means no spark can expire before the count of 500
    // is checked.
    spark.Set("MIN_LIFETIME", 5.0f).Set("MAX_LIFETIME", 5.0f);
    EffectDescription flare;
    flare.name = "FLARE";
    flare.texture = {"none", "none", "PARTICLES\\flare.png"};
    flare.Set("SIZE", 4.0f);
    const std::string particlesPath =
        s.folder.Write("PARTICLES/particles.dat", formats::WriteParticleDefinitions({spark}).Str());
    const std::string glowsPath =
        s.folder.Write("PARTICLES/glows.dat", formats::WriteGlowDefinitions({flare}).Str());

    // Outlives the managers, which are confined to the inner block and hold its address.
    RefManager cache(&s.settings, nullptr, s.folder.Path());
    {
        ParticleManager particles(gl.device, &cache, &s.settings, particlesPath);
        GlowManager glows(gl.device, &cache, &s.settings, glowsPath);
        ASSERT_EQ(particles.TypeCount(), 1u);
        ASSERT_EQ(glows.TypeCount(), 1u);
        // A fixed seed gives the same random offsets on each run, so the pixel counts below are
        // repeatable.
        GameSrand(15);
        for (int i = 0; i < 500; ++i)
            particles.Emit(0, Vec3{}, Vec3{}, 1.0f);
        ASSERT_NE(glows.Spawn(0, Vec3{-10.0f, 0.0f, 0.0f}, 1.0f), nullptr);
        ASSERT_NE(glows.Spawn(0, Vec3{10.0f, 0.0f, 0.0f}, 1.0f), nullptr);
        // Needed before rendering, as particles are not drawn until an update has counted them.
        particles.Update(0.01f);
        glows.Update(0.01f);
        ASSERT_EQ(particles.Emitter(0)->liveCount, 500u);

        Camera camera(&s.settings);
        camera.eye = {0.0f, 0.0f, -30.0f};
        camera.Update();
        ApplyFrameDefaults(gl.device);
        const StateSnapshot before = TakeStates(gl.device);
        gl.device->SetTransform(TransformType::Projection, camera.projection);
        gl.device->BeginScene();
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kBackground, 1.0f, 0);
        particles.Render(gl.device, camera.view, &camera);
        glows.Render(gl.device, camera.view, &camera);
        gl.device->EndScene();
        EXPECT_EQ(StateDifferences(before, TakeStates(gl.device)), std::vector<std::string>{});

        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        // The picture is saved before the pixel checks, and the trace adds its path to any failure
        // among them.
        const std::string picture = TestPicturePath("effects_particles_and_glows.png");
        std::ofstream(picture, std::ios::binary) << PngFileBytes(MakeImage(
            kWidth, kHeight, false, [&](uint32_t x, uint32_t y) { return gl.Pixel(pixels, x, y); }));
        SCOPED_TRACE("picture: " + picture);

        // At 30 units with a 45-degree view the screen is about 33 units across: the
        // sparks fill the middle, each glow sits about 48 pixels to one side.
        const int cx = static_cast<int>(kWidth / 2);
        const int cy = static_cast<int>(kHeight / 2);
        // At about 4.8 pixels per unit the sparks reach 14 pixels or so from the centre, so this
        // 20 by 20 box lies inside them; 300 of its 400 pixels must be lit.
        EXPECT_GT(Lit(gl, pixels, cx - 10, cy - 10, cx + 10, cy + 10), 300);
        // An 8 by 8 box around the glow at x = -10, which lands 10 * 4.8 = 48 pixels from the
        // centre.
        EXPECT_GT(Lit(gl, pixels, cx - 52, cy - 4, cx - 44, cy + 4), 20);
        EXPECT_GT(Lit(gl, pixels, cx + 44, cy - 4, cx + 52, cy + 4), 20);
        // Two opposite corners must stay background, which catches effects drawn far too large or
        // over the whole screen.
        EXPECT_EQ(Lit(gl, pixels, 0, 0, 20, 20), 0);
        EXPECT_EQ(Lit(gl, pixels, static_cast<int>(kWidth) - 20, static_cast<int>(kHeight) - 20,
                      static_cast<int>(kWidth), static_cast<int>(kHeight)),
                  0);
    }
}
} // namespace
