/*
 * Checks the order and the side effects of drawing particles and glows by reading a recording
 * device's log. SetUp defines five particle types that differ in blend slot, blur and fading; each
 * test then emits, updates and renders, in that order unless the order itself is under test. The
 * texture bound for each draw tells which type was drawn, so a list of binds stands for the order
 * of the passes. State snapshots around the calls show that the frame defaults are restored.
 */
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"

#include "EffectsFixture.h"
#include "app/Material.h"
#include "engine/render/Camera.h"
#include "support/FrameStates.h"

#include <gtest/gtest.h>

namespace
{
using formats::EffectDescription;

// The position in the texture list chooses the pass: first alpha, third additive, fourth multiply,
// with "none" for an unused slot. Zero gravity keeps the particles from falling.
EffectDescription Type(const std::string& name, std::vector<std::string> texture)
{
    EffectDescription d;
    d.name = name;
    d.texture = std::move(texture);
    d.Set("FREQUENCY", 1.0f).Set("GRAVITY", 0.0f, 0.0f, 0.0f);
    return d;
}

class EffectsRender : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* name : {"PARTICLES/a.png", "PARTICLES/m.png", "PARTICLES/b.png", "PARTICLES/c.png"})
            fx.Texture(name);
        // The list order gives the type numbers 0 to 4 used throughout the tests. It differs from
        // the pass order on purpose of the checks below: drawing by type number would give 0, 1,
        // 2, 3.
        const std::string path = fx.WriteParticles({
            Type("ADD", {"none", "none", "PARTICLES\\b.png"}).Set("BLUR", 1),
            Type("ALPHA", {"PARTICLES\\a.png", "none", "none"}).Set("FADE_SPEED", -10.0f),
            Type("MUL", {"none", "none", "none", "PARTICLES\\m.png"}),
            Type("ADDQUIET", {"none", "none", "PARTICLES\\c.png"}),
            Type("UNTEXTURED", {"none", "none", "none"}),
        });
        particles = std::make_unique<ParticleManager>(fx.device, fx.cache.get(), &fx.s.settings, path);
        ApplyFrameDefaults(fx.device);
    }

    // Builds the log line expected when a type's texture is bound. Alpha types keep theirs as the
    // first texture; additive and multiply types keep it as the second.
    std::string TextureTag(int32_t type, bool second) const
    {
        Material* m = particles->TypeMaterial(type);
        return "SetTexture 0 " + fx.device->ResourceTag(second ? m->GetSecondTexture() : m->GetTexture());
    }
    std::vector<std::string> TextureBinds() const
    {
        std::vector<std::string> binds;
        for (const std::string& line : fx.device->GetLog())
            if (line.rfind("SetTexture 0", 0) == 0)
                binds.push_back(line);
        return binds;
    }

    // Declared before the manager, so the manager is destroyed while its device and cache still
    // exist.
    EffectsFixture fx;
    std::unique_ptr<ParticleManager> particles;
};

TEST_F(EffectsRender, PassesDrawAlphaThenMultiplyThenAddAndHandBackTheDefaults)
{
    for (int32_t t = 0; t < 5; ++t)
        particles->Emit(t, Vec3{}, Vec3{}, 1.0f);
    particles->Update(0.01f);
    const StateSnapshot before = TakeStates(fx.device);
    fx.device->ClearLog();
    particles->Render(fx.device, MatrixIdentity(), nullptr);
    // Alpha (1), multiply (2), then both additive types (0 and 3) in type order. Type 4 has no
    // texture and is not drawn, hence four draws for five emitted particles.
    EXPECT_EQ(TextureBinds(), (std::vector<std::string>{TextureTag(1, false), TextureTag(2, true),
                                                        TextureTag(0, true), TextureTag(3, true)}));
    EXPECT_EQ(fx.CountLog("DrawPrimitive TriangleFan 0 2"), 4u);
    EXPECT_EQ(fx.CountLog("SetRenderState TextureFactor"), 1u); // only the fading type
    EXPECT_EQ(StateDifferences(before, TakeStates(fx.device)), std::vector<std::string>{});
    uint32_t lighting = 0;
    fx.device->GetRenderState(RenderState::Lighting, lighting);
    EXPECT_EQ(lighting, 1u);

    fx.device->ClearLog();
    particles->RenderBlurred(fx.device, MatrixIdentity(), nullptr);
    // Only type 0 sets BLUR, so the blurred pass draws that one alone. The normal pass above drew
    // it too.
    EXPECT_EQ(TextureBinds(), (std::vector<std::string>{TextureTag(0, true)}));
    EXPECT_EQ(StateDifferences(before, TakeStates(fx.device)), std::vector<std::string>{});
}

// Update does the counting that Render relies on, so without one the emitted particle exists but
// produces no draw.
TEST_F(EffectsRender, ParticlesAddedAfterAnUpdateThatCountedNoneWaitAFrame)
{
    particles->Emit(1, Vec3{}, Vec3{}, 1.0f);
    fx.device->ClearLog();
    particles->Render(fx.device, MatrixIdentity(), nullptr);
    EXPECT_EQ(fx.CountLog("DrawPrimitive"), 0u);
}

TEST_F(EffectsRender, ParticlesOutsideTheCameraBoxAreSkippedAndDropped)
{
    Camera camera(&fx.s.settings);
    camera.Update();
    // A point 50 units along the line of sight, so it is in view wherever the default camera
    // stands.
    const Vec3 ahead = camera.eye + Vec3Normalize(camera.target - camera.eye) * 50.0f;
    particles->Emit(1, ahead, Vec3{}, 1.0f);
    particles->Emit(1, Vec3{0, 0, -500}, Vec3{}, 1.0f); // far behind the camera
    particles->Update(0.01f);
    fx.device->ClearLog();
    particles->Render(fx.device, camera.view, &camera);
    // Passing the camera turns on the box test; the other tests pass null and draw without it.
    EXPECT_EQ(fx.CountLog("DrawPrimitive"), 1u);
    particles->Update(0.01f);
    // The skipped particle is not removed at once: it survives the first update after the render
    // and is gone after the second.
    EXPECT_EQ(particles->Emitter(1)->liveCount, 2u);
    particles->Update(0.01f);
    EXPECT_EQ(particles->Emitter(1)->liveCount, 1u);
}

TEST_F(EffectsRender, GlowPassesAlphaThenAddAndHandBackTheDefaults)
{
    EffectDescription blurred;
    blurred.name = "BRIGHT";
    blurred.texture = {"none", "none", "PARTICLES\\b.png"};
    blurred.Set("BLUR", 1);
    EffectDescription soft;
    soft.name = "SOFT";
    soft.texture = {"PARTICLES\\a.png", "none", "none"};
    soft.Set("FADE_SPEED", 1.0f);
    // BRIGHT is type 0 and SOFT type 1, yet SOFT must be drawn first because the alpha pass
    // precedes the additive one.
    GlowManager glows(fx.device, fx.cache.get(), &fx.s.settings, fx.WriteGlows({blurred, soft}));
    ASSERT_NE(glows.Spawn(0, Vec3{}, 1.0f), nullptr);
    ASSERT_NE(glows.Spawn(1, Vec3{}, 1.0f), nullptr);
    glows.Update(0.01f);
    const StateSnapshot before = TakeStates(fx.device);
    fx.device->ClearLog();
    glows.Render(fx.device, MatrixIdentity(), nullptr);
    const std::string soft0 = "SetTexture 0 " + fx.device->ResourceTag(glows.TypeMaterial(1)->GetTexture());
    const std::string bright0 =
        "SetTexture 0 " + fx.device->ResourceTag(glows.TypeMaterial(0)->GetSecondTexture());
    EXPECT_EQ(TextureBinds(), (std::vector<std::string>{soft0, bright0}));
    EXPECT_EQ(fx.CountLog("DrawPrimitive TriangleFan 0 2"), 2u);
    EXPECT_EQ(StateDifferences(before, TakeStates(fx.device)), std::vector<std::string>{});
    fx.device->ClearLog();
    glows.RenderBlurred(fx.device, MatrixIdentity(), nullptr);
    // Only BRIGHT sets BLUR, so SOFT is absent from this pass.
    EXPECT_EQ(TextureBinds(), (std::vector<std::string>{bright0}));
    EXPECT_EQ(StateDifferences(before, TakeStates(fx.device)), std::vector<std::string>{});
}
} // namespace
