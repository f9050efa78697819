// The sample particle and glow types. Their pictures (spark, smoke, flare) come from the
// picture module; only their names are used here.
#include "tools/content/Modules.h"

#include "tools/formats/ParticleWriter.h"

namespace content
{
namespace
{
using formats::EffectDescription;

// The picture module writes these files with forward slashes, so a rename has to be made in both
// places. Smoke is plain white with its shape in alpha alone, so it cannot replace spark or flare
// in a layer that ignores alpha.
constexpr const char* kSpark = "PARTICLES\\spark.png";
constexpr const char* kSmoke = "PARTICLES\\smoke.png";
constexpr const char* kFlare = "PARTICLES\\flare.png";

// The list goes to the writer in the order returned. Set can be chained and takes one number or
// three, the three being x, y and z with y upward.
std::vector<EffectDescription> ParticleTypes()
{
    EffectDescription spark;
    spark.name = "SPARK";
    spark.texture = {"NONE", "NONE", kSpark};
    spark.Set("FREQUENCY", 0.6f).Set("SIZE", 0.3f).Set("BLUR", 1).Set("MAXIMUM_PARTICLES", 300);
    // The upward start of 4 to 9 works against a pull of -15, so the fastest spark turns after 9 /
    // 15 = 0.6, inside the longest life of 0.9.
    spark.Set("FADE_SPEED", -300.0f).Set("GRAVITY", 0.0f, -15.0f, 0.0f);
    spark.Set("MIN_STARTING_VELOCITY", -3.0f, 4.0f, -3.0f).Set("MAX_STARTING_VELOCITY", 3.0f, 9.0f, 3.0f);
    spark.Set("MIN_LIFETIME", 0.4f).Set("MAX_LIFETIME", 0.9f);

    EffectDescription smoke;
    smoke.name = "SMOKE";
    smoke.texture = {kSmoke, "NONE", "NONE"};
    smoke.Set("FREQUENCY", 0.3f).Set("SIZE", 1.5f).Set("MAXIMUM_PARTICLES", 120).Set("FADE_SPEED", -80.0f);
    smoke.Set("GRAVITY", 0.0f, 1.0f, 0.0f).Set("SCALE_SPEED", 0.8f);
    smoke.Set("MIN_STARTING_OFFSET", -0.3f, 0.0f, -0.3f).Set("MAX_STARTING_OFFSET", 0.3f, 0.5f, 0.3f);
    smoke.Set("MIN_STARTING_VELOCITY", -0.2f, 0.5f, -0.2f).Set("MAX_STARTING_VELOCITY", 0.2f, 1.5f, 0.2f);
    smoke.Set("MIN_ROTATION_SPEED", -40.0f).Set("MAX_ROTATION_SPEED", 40.0f);
    smoke.Set("MIN_STARTING_ZORIENTATION", 0.0f).Set("MAX_STARTING_ZORIENTATION", 360.0f);
    // At a fade of -80 an opacity of 160 is gone after 2 and one of 220 after 2.75, close to the
    // lifetimes of 2 to 3. Tune the three together, or puffs die while still visible.
    smoke.Set("MIN_STARTING_OPACITY", 160.0f).Set("MAX_STARTING_OPACITY", 220.0f);
    smoke.Set("MIN_LIFETIME", 2.0f).Set("MAX_LIFETIME", 3.0f);

    EffectDescription ember;
    ember.name = "EMBER";
    ember.texture = {"NONE", "NONE", kFlare};
    ember.Set("FREQUENCY", 0.2f).Set("SIZE", 0.5f).Set("DOUBLESIDED", 1).Set("FADE_SPEED", -120.0f);
    ember.Set("GRAVITY", 0.0f, 2.0f, 0.0f);
    ember.Set("MIN_STARTING_VELOCITY", -0.5f, 1.0f, -0.5f).Set("MAX_STARTING_VELOCITY", 0.5f, 2.0f, 0.5f);
    ember.Set("MIN_LIFETIME", 1.0f).Set("MAX_LIFETIME", 2.0f);
    // Pale mist curling up from Dorn's hands.
    EffectDescription mist;
    mist.name = "DORNMIST";
    mist.texture = {kSmoke, "NONE", "NONE"};
    mist.Set("FREQUENCY", 0.6f).Set("SIZE", 0.8f).Set("MAXIMUM_PARTICLES", 80).Set("FADE_SPEED", -110.0f);
    mist.Set("GRAVITY", 0.0f, 0.8f, 0.0f).Set("SCALE_SPEED", 0.6f);
    mist.Set("MIN_STARTING_VELOCITY", -0.3f, 0.3f, -0.3f).Set("MAX_STARTING_VELOCITY", 0.3f, 1.2f, 0.3f);
    mist.Set("MIN_ROTATION_SPEED", -60.0f).Set("MAX_ROTATION_SPEED", 60.0f);
    mist.Set("MIN_STARTING_OPACITY", 90.0f).Set("MAX_STARTING_OPACITY", 150.0f);
    mist.Set("MIN_LIFETIME", 1.0f).Set("MAX_LIFETIME", 1.8f);
    return {spark, smoke, ember, mist};
}

std::vector<EffectDescription> GlowTypes()
{
    EffectDescription torch;
    torch.name = "TORCH";
    torch.texture = {"NONE", "NONE", kFlare};
    torch.Set("SIZE", 2.5f).Set("BLUR", 1).Set("FADE_SPEED", 3.0f).Set("SCALE_SPEED", 2.0f);
    torch.Set("MIN_FADE_MAGNITUDE", 170.0f).Set("MAX_FADE_MAGNITUDE", 255.0f);
    torch.Set("MIN_SCALE_MAGNITUDE", 0.9f).Set("MAX_SCALE_MAGNITUDE", 1.1f);
    // Glow numbers are not on the particles' scales: this key spans 0 to 6.28 here but 160 to 220
    // for smoke, and the fade speeds are small and positive. Do not copy values between the two
    // lists.
    torch.Set("MIN_STARTING_OPACITY", 0.0f).Set("MAX_STARTING_OPACITY", 6.28f);

    EffectDescription marker;
    marker.name = "PICKUP";
    marker.texture = {kSpark, "NONE", "NONE"};
    marker.Set("SIZE", 1.0f).Set("MIN_ROTATION_SPEED", 30.0f).Set("MAX_ROTATION_SPEED", 60.0f);
    // Dorn's eyes: small, pale and flickering.
    EffectDescription eye;
    eye.name = "DORNEYE";
    eye.texture = {"NONE", "NONE", kFlare};
    eye.Set("SIZE", 1.4f).Set("BLUR", 1).Set("FADE_SPEED", 5.0f).Set("SCALE_SPEED", 3.0f);
    eye.Set("MIN_FADE_MAGNITUDE", 190.0f).Set("MAX_FADE_MAGNITUDE", 255.0f);
    // The size swings by 15 percent either way against the torch's 10, and both speeds are higher,
    // which makes the eyes more restless.
    eye.Set("MIN_SCALE_MAGNITUDE", 0.85f).Set("MAX_SCALE_MAGNITUDE", 1.15f);
    return {torch, marker, eye};
}
} // namespace

// Particles and glows share one description type but need their own writer and file, so a new type
// must join the right list.
void BuildParticleContent(ContentTree& tree)
{
    tree.WriteText("PARTICLES/particles.dat", formats::WriteParticleDefinitions(ParticleTypes()));
    tree.WriteText("PARTICLES/glows.dat", formats::WriteGlowDefinitions(GlowTypes()));
}
} // namespace content
