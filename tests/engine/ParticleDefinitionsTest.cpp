/*
 * Checks how ParticleManager turns a file of particle blocks into numbered types, and what becomes
 * of their materials. Descriptions are built in memory, written to a file by the fixture and read
 * back by the manager's constructor, so textures and table have to be in place first. The results
 * are then read through the type, its emitter and its material, which share one number. Other
 * cases cover a file without usable blocks and the references that the manager holds in the cache.
 */
#include "engine/effects/ParticleManager.h"

#include "EffectsFixture.h"
#include "app/Material.h"

#include <gtest/gtest.h>

namespace
{
using formats::EffectDescription;

EffectDescription Named(const std::string& name, std::vector<std::string> texture = {})
{
    EffectDescription d;
    d.name = name;
    d.texture = std::move(texture);
    return d;
}

TEST(ParticleDefinitions, ParseTable)
{
    EffectsFixture fx;
    fx.Texture("PARTICLES/spark.png");
    fx.Texture("PARTICLES/add.png");
    fx.Texture("PARTICLES/mul.png");
    std::vector<EffectDescription> types;
    // The texture list is colour, alpha, then a second layer that is added; NONE leaves a slot
    // empty, however its letters are cased. In these rows the number 1 switches a flag on: 1 and
    // 01 set BLUR, while 2 and yes leave the others off.
    types.push_back(Named("spark", {"PARTICLES\\spark.png", "none", "PARTICLES\\add.png"}).Set("BLUR", 1));
    types.push_back(
        Named("Smoke", {"PARTICLES\\spark.png", "NoNe", "PARTICLES\\add.png", "PARTICLES\\mul.png"})
            .Set("DOUBLESIDED", 2)
            .Set("DIRECTED", "yes")
            .Set("SIZE", 3.0f)
            .Set("SIZE", 9.0f)); // the first line counts
    // A fourth name decides the second layer. A real one replaces the third name and makes the
    // layer multiplicative, as in Smoke; NONE leaves no second layer at all, so add.png is dropped
    // here.
    types.push_back(Named("FourthNone", {"PARTICLES\\spark.png", "NONE", "PARTICLES\\add.png", "nOnE"})
                        .Set("BLUR", "01")
                        .Set("GRAVITY", 1.0f, 2.0f)); // too few values: the default stays
    // A type without a name or a colour texture still takes its number, 3, but gets no material.
    types.push_back(Named("", {"NONE", "PARTICLES\\spark.png", "none"}).Set("FREQUENCY", 0.5f));
    // Names are stored in capitals, so this repeats type 0. Lookup by name finds the first of the
    // two; this one is reached by its number.
    types.push_back(Named("SPARK", {"PARTICLES\\add.png", "none", "none"}).Set("MAXIMUM_PARTICLES", 7));
    const std::string path = fx.WriteParticles(types);
    ParticleManager manager(fx.device, fx.cache.get(), &fx.s.settings, path);
    ASSERT_EQ(manager.TypeCount(), 5u);

    struct Expect
    {
        const char* name;
        const char* colour;
        const char* alpha;
        const char* second;
        bool multiplicative, blur, doubleSided, directed;
        float size;
        bool material;
    };
    const Expect expected[] = {
        {"SPARK", "PARTICLES\\spark.png", "", "PARTICLES\\add.png", false, true, false, false, 1.0f, true},
        {"SMOKE", "PARTICLES\\spark.png", "", "PARTICLES\\mul.png", true, false, false, false, 3.0f, true},
        {"FOURTHNONE", "PARTICLES\\spark.png", "", "", false, true, false, false, 1.0f, true},
        {"", "", "PARTICLES\\spark.png", "", false, false, false, false, 1.0f, false},
        {"SPARK", "PARTICLES\\add.png", "", "", false, false, false, false, 1.0f, true},
    };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const ParticleType& t = manager.Type(i);
        const Expect& e = expected[i];
        EXPECT_EQ(t.name, e.name);
        EXPECT_EQ(t.colourTexture, e.colour);
        EXPECT_EQ(t.alphaTexture, e.alpha);
        EXPECT_EQ(t.secondTexture, e.second);
        EXPECT_EQ(t.multiplicative, e.multiplicative);
        EXPECT_EQ(t.blur, e.blur);
        EXPECT_EQ(t.doubleSided, e.doubleSided);
        EXPECT_EQ(t.directed, e.directed);
        EXPECT_EQ(t.size, e.size);
        EXPECT_EQ(manager.TypeMaterial(i) != nullptr, e.material);
        EXPECT_EQ(t.gravity, (Vec3{0.0f, -10.0f, 0.0f}));
    }
    EXPECT_EQ(manager.Type(3).frequency, 0.5f);
    EXPECT_EQ(manager.Type(4).frequency, 0.25f); // every block starts from the defaults
    EXPECT_EQ(manager.Emitter(4)->maximum, 7u);
    EXPECT_EQ(manager.TypeMaterial(1)->secondLayerKind, 7);
    EXPECT_EQ(manager.TypeMaterial(0)->secondLayerKind, 6);
    EXPECT_TRUE(manager.TypeMaterial(0)->hasTexture);
    EXPECT_TRUE(manager.TypeMaterial(0)->hasSecondLayer);

    struct Lookup
    {
        const char* name;
        int32_t number;
    };
    // Letter case is ignored, but blanks are not trimmed and a part of a name does not match.
    for (const Lookup& l : {Lookup{"spark", 0}, Lookup{"SPARK", 0}, Lookup{"smoke", 1}, Lookup{"spark ", -1},
                            Lookup{"", 3}, Lookup{"SPAR", -1}})
    {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(manager.FindByName(l.name), l.number);
    }
}

TEST(ParticleDefinitions, OtherBlocksAndMissingFilesGiveNoTypes)
{
    EffectsFixture fx;
    const std::string path =
        fx.s.folder.Write("PARTICLES/particles.dat", "[GLOW]\r\n<NAME>:x\r\n[/GLOW]\r\n");
    ParticleManager onlyOthers(fx.device, fx.cache.get(), &fx.s.settings, path);
    EXPECT_EQ(onlyOthers.TypeCount(), 0u);
    ParticleManager missing(fx.device, fx.cache.get(), &fx.s.settings, fx.Folder() + "PARTICLES/none.dat");
    EXPECT_EQ(missing.TypeCount(), 0u);
    EXPECT_EQ(missing.FindByName("SPARK"), -1);
    // Calls on an empty table must pass quietly: -1 is what the failed lookup above returns, so a
    // caller can hand it straight on.
    missing.Emit(-1, Vec3{}, Vec3{}, 1.0f);
    missing.Update(0.1f);
    fx.device->ClearLog();
    missing.Render(fx.device, MatrixIdentity(), nullptr);
    EXPECT_EQ(fx.CountLog("Draw"), 0u);
}

TEST(ParticleDefinitions, ReleaseGivesEveryMaterialBack)
{
    EffectsFixture fx;
    fx.Texture("PARTICLES/spark.png");
    const std::string path = fx.WriteParticles({Named("A", {"PARTICLES\\spark.png", "none", "none"}),
                                                Named("B", {"PARTICLES\\spark.png", "none", "none"})});
    {
        ParticleManager manager(fx.device, fx.cache.get(), &fx.s.settings, path);
        const auto* entry = fx.cache->Materials().FindId(IdOf(manager.TypeMaterial(0)));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->count, 2); // shared by both types
    }
    // The inner scope ends the manager before the purge, which is what gives back the two
    // references counted above.
    fx.cache->PurgeAll();
    EXPECT_EQ(fx.cache->Materials().Size(), 0u);
}
} // namespace
