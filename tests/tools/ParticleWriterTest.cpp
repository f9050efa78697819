/*
 * Checks the text blocks written for effect descriptions: the same description goes into a
 * [PARTICLE] or a [GLOW] block depending on the function called, and a name holding the field
 * separator makes the writer fail.
 */
#include "tools/formats/ParticleWriter.h"

#include <gtest/gtest.h>

using formats::EffectDescription;

TEST(ParticleWriterTest, WritesOneBlockPerTypeInOrder)
{
    EffectDescription a;
    a.name = "SPARK";
    a.texture = {"PARTICLES\\spark.png", "NONE", "NONE"};
    a.Set("SIZE", 0.5f).Set("GRAVITY", 0, -10, 0);
    // Without a name or textures set, the block has no NAME or TEXTURE line and holds only the
    // keys that were set.
    EffectDescription unnamed;
    unnamed.Set("BLUR", 1);
    const std::string expected = "[PARTICLE]\r\n"
                                 "\t<NAME>:SPARK\r\n"
                                 "\t<TEXTURE>:PARTICLES\\spark.png:NONE:NONE\r\n"
                                 "\t<SIZE>:0.5\r\n"
                                 "\t<GRAVITY>:0:-10:0\r\n"
                                 "[/PARTICLE]\r\n"
                                 "[PARTICLE]\r\n"
                                 "\t<BLUR>:1\r\n"
                                 "[/PARTICLE]\r\n";
    const auto particles = formats::WriteParticleDefinitions({a, unnamed});
    EXPECT_TRUE(particles.Ok());
    EXPECT_EQ(particles.Str(), expected);
    EXPECT_EQ(formats::WriteGlowDefinitions({unnamed}).Str(), "[GLOW]\r\n\t<BLUR>:1\r\n[/GLOW]\r\n");
}

TEST(ParticleWriterTest, RefusesANameTheReaderWouldCut)
{
    EffectDescription bad;
    // Written out, this would be <NAME>:FIRE:BALL, where the second colon starts a new field and
    // the name ends at FIRE.
    bad.name = "FIRE:BALL";
    EXPECT_FALSE(formats::WriteParticleDefinitions({bad}).Ok());
}
