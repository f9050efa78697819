/*
 * Checks how a Character is built from a monster template and how a creature takes another
 * template's form and returns. The fixture writes sounds, models and spells into a temporary
 * world, and each test adds a monster file, loads it as a template set and makes characters from
 * it with scripted random draws. Going through real files means that the parsing of the keys is
 * tested together with InitFromTemplate. The transformation tests build on the same fixture with a
 * pet and several forms, and follow its strength, body, spells and timer from form to form.
 */
#include "characters/Character.h"

#include "app/Material.h"
#include "characters/CharacterTemplate.h"
#include "characters/Monster.h"
#include "data/Attack.h"
#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "data/MonsterTemplate.h"
#include "data/MonsterTemplateSet.h"
#include "data/SoundSet.h"
#include "data/SpellDatabase.h"
#include "data/SpellTemplate.h"
#include "support/RandScript.h"
#include "support/TextureFixtures.h"
#include "tests/characters/BodyFixtures.h"
#include "tools/formats/BlockTextWriter.h"
#include "world/level/Level.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using formats::BlockTextWriter;

// Monsters made from templates of a written monster file, and creatures taking other templates' forms.
namespace
{
using Keys = std::function<void(BlockTextWriter&)>;

// Owns the world and both databases, while world.services only points at them. Loading a new
// monster file replaces the set the services refer to.
class CharacterTemplateTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world.WriteStandardSounds();
        world.WriteSound("SOUNDS/bite.wav");
        world.WriteBox("MONSTERS/RAT/collision.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        // This body carries the clips IDLE, WALK and RUN, and a check that looks for other names,
        // such as BITE, relies on there being no more.
        body::WriteTaggedBody(world, "MONSTERS/RAT/ANIMS/rat.sms", {}, body::Clips({"IDLE", "WALK", "RUN"}));
        // The body's clips lie in a folder of their own, which ANIMATION_PATH names.
        formats::SkinnedMeshFile mesh;
        // MODEL names this mesh, which is given a bone but no clips. Animations found on a
        // finished body must therefore have come from the ANIMS folder.
        mesh.bones = {{"ROOT", -1, {0, 0, 0}, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}}};
        world.Write("MONSTERS/RAT/rat.sms", formats::WriteSkinnedMesh(mesh));
        BlockTextWriter spells;
        // Seven attack spells are one more than a row of slots holds, so a template can overfill
        // its row.
        for (const char* name : {"S1", "S2", "S3", "S4", "S5", "S6", "S7"})
            spells.Open("SPELL").Line("NAME", name).Line("SPHERE", "ATTACK").Close();
        spells.Open("SPELL").Line("NAME", "Ward").Line("SPHERE", "DEFENSE").Close();
        EXPECT_TRUE(spells.Save(world.folder.Path() + "SPELLS/spells.dat"));
        // The spell file has to be saved before this, because the database is built from it. The
        // path is relative to the world's folder and uses backslashes, though the file was written
        // with a slash.
        spellDatabase =
            std::make_unique<SpellDatabase>(world.device, &world.cache, &world.settings, &world.particles,
                                            &world.emitters, "SPELLS\\spells.dat");
        world.services.spellTemplates = spellDatabase.get();
    }
    // Runs before the members are destroyed. The template set goes before the world does, so the
    // services must let go of it first.
    void TearDown() override { world.services.monsterTemplates = nullptr; }

    // A monster block with the rat's body, then the keys given.
    static void Monster(BlockTextWriter& w, const std::string& name, const Keys& keys,
                        const std::string& model = "MONSTERS/RAT/rat.sms")
    {
        w.Open("MONSTER")
            .Line("NAME", name)
            .Line("MODEL", model)
            .Line("COLLISION_MODEL", "MONSTERS/RAT/collision.mdl")
            .Line("ANIMATION_PATH", "MONSTERS/RAT/ANIMS");
        // The caller's keys go inside the still open block, so they may also open nested ones such
        // as EFFECT.
        keys(w);
        w.Close();
    }

    // Saves the text, parses it and hands the set to the services. The previous set is destroyed
    // here, so a template reference from an earlier Load or One must not be used afterwards.
    const MonsterTemplateSet& Load(const BlockTextWriter& writer)
    {
        EXPECT_TRUE(writer.Ok()) << writer.Str();
        EXPECT_TRUE(writer.Save(world.folder.Path() + "MONSTERS/monsters.dat"));
        templates = std::make_unique<MonsterTemplateSet>(&world.particles, "MONSTERS\\monsters.dat");
        world.services.monsterTemplates = templates.get();
        return *templates;
    }

    // Writes a file with this single monster. The reference stays valid until the next Load, which
    // is why the tests make their character from it straight away.
    const MonsterTemplate& One(const Keys& keys, const std::string& name = "Rat",
                               const std::string& model = "MONSTERS/RAT/rat.sms")
    {
        BlockTextWriter w;
        Monster(w, name, keys, model);
        const MonsterTemplate* found = Load(w).FindByName(name);
        EXPECT_NE(nullptr, found);
        return *found;
    }

    // A fresh character made from the template, with these draws first.
    std::unique_ptr<Character> Make(const MonsterTemplate& source, std::initializer_list<int> draws = {})
    {
        auto c = std::make_unique<Character>(world.services);
        // The script starts after the constructor has run, so the given draws go to
        // InitFromTemplate alone, and it ends when the character is returned.
        ScopedRandScript script(draws);
        c->InitFromTemplate(source);
        return c;
    }

    // Declared first and so destroyed last: the two databases below were given pointers to its
    // cache, particles and emitters.
    CharacterWorld world;
    std::unique_ptr<SpellDatabase> spellDatabase;
    std::unique_ptr<MonsterTemplateSet> templates;
};

TEST_F(CharacterTemplateTest, LifeAndSizeFollowTheRoll)
{
    struct Case
    {
        const char* what;
        int low, high;
        int draw;
        int life;
        float scale;
    };
    // The size follows the place of the roll in the life range. With 10 to 20 a draw of 5 gives 15
    // life, half way, and so 1.5 between 1.0 and 2.0. When both ends are 15 there is no range to
    // divide by: the draw of 7 has no effect and the least size is used.
    const Case cases[] = {
        {"one life", 15, 15, 7, 15, 1.0f},
        {"the most life", 10, 20, 10, 20, 2.0f},
        {"the least life", 10, 20, 0, 10, 1.0f},
        {"half way", 10, 20, 5, 15, 1.5f},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.what);
        const MonsterTemplate& rat =
            One([&](BlockTextWriter& w) { w.Line("HP", t.low, t.high).Line("SCALE", 1.0f, 2.0f); });
        const auto c = Make(rat, {t.draw});
        EXPECT_EQ(t.life, c->stats.maxLife);
        EXPECT_EQ(static_cast<float>(t.life), c->stats.life);
        // The lower end of the range is kept as it was written, whatever was rolled.
        EXPECT_EQ(t.low, c->stats.minLife);
        EXPECT_FLOAT_EQ(t.scale, c->visuals.scale);
    }
}

TEST_F(CharacterTemplateTest, RarityComesFromTheNamesPrefix)
{
    BlockTextWriter w;
    Monster(w, "Rat", [](BlockTextWriter&) {});
    // The file holds only Rat, yet all three names are found below: loading itself adds the elite
    // and legendary variants.
    const MonsterTemplateSet& set = Load(w);
    for (const auto& [name, rarity] :
         std::vector<std::pair<std::string, int>>{{"Rat", 0}, {"Elite Rat", 1}, {"Legendary Rat", 2}})
    {
        SCOPED_TRACE(name);
        const MonsterTemplate* source = set.FindByName(name);
        ASSERT_NE(nullptr, source);
        EXPECT_EQ(rarity, Make(*source)->identity.rarity);
    }
    // Built directly instead of from a file, to get a name that is the prefix and nothing more. It
    // must not count as elite.
    const MonsterTemplate bare("", "", "Elite ", "", 2, 15.0f, 20.0f, 10.0f, 40.0f, 10.0f, 50.0f, 72.0f, 10,
                               10, 10, 5, 0, 16, 16, 16, 16);
    EXPECT_EQ(0, Make(bare)->identity.rarity) << "nothing after the prefix";
}

TEST_F(CharacterTemplateTest, TheRulesOfTheTemplatesKeys)
{
    // Undead alone take undead damage.
    for (const auto& [family, resistance] :
         std::vector<std::pair<std::string, int>>{{"UNDEAD", 0}, {"RODENT", 100}})
    {
        SCOPED_TRACE(family);
        // The key asks for 7 in both cases and neither result shows it: the family alone decides,
        // 0 for undead and 100 for others.
        const auto c = Make(One([&](BlockTextWriter& w)
                                { w.Line("FAMILY", family).Line("DAMAGE_RESISTANCE", "UNDEAD", 7); }));
        EXPECT_EQ(resistance, c->stats.resistances[DamageTypes::kUndead]);
    }

    // A run no faster than the walk is no run, though the body has RUN.
    const auto slow =
        Make(One([](BlockTextWriter& w) { w.Line("WALKING_SPEED", 15).Line("RUNNING_SPEED", 10); }));
    // The written 10 is raised to the walking speed, so running is never slower than walking.
    EXPECT_FLOAT_EQ(15.0f, slow->placement.runSpeed);
    EXPECT_FALSE(slow->placement.canRun);
    const auto quick =
        Make(One([](BlockTextWriter& w) { w.Line("WALKING_SPEED", 15).Line("RUNNING_SPEED", 25); }));
    EXPECT_TRUE(quick->placement.canRun) << "the clips came from the folder ANIMATION_PATH names";
    EXPECT_TRUE(quick->visuals.bodyModel->HasAnimation("RUN"));

    // Equipment rights, and a sound pair naming a missing animation adds nothing.
    const auto armed = Make(One(
        [](BlockTextWriter& w)
        {
            w.Line("CAN_EQUIP", "SWORD")
                .Line("ATTACK_SOUND", "BITE", "SOUNDS/bite.wav")
                .Line("STRIKE_SOUND", "WALK", "SOUNDS/bite.wav");
        }));
    EXPECT_TRUE(armed->inventory->IsTypeAllowed(static_cast<int32_t>(ItemType::Sword)));
    EXPECT_FALSE(armed->inventory->IsTypeAllowed(static_cast<int32_t>(ItemType::Shield)));
    // The body has no clip called BITE. Looking under several numbers, -1 included, would reveal a
    // sound that had been filed under a wrong one.
    for (int event = -1; event < 4; ++event)
        EXPECT_TRUE(armed->combat.attackSounds->Samples(event).empty()) << event;
    // The clip's number is looked up on the body, because sounds are filed by animation number and
    // not by name.
    EXPECT_EQ(1u,
              armed->combat.strikeSounds->Samples(armed->visuals.bodyModel->FindAnimation("WALK")).size());
}

// ANIMATION_PATH names the clips' folder or their list itself.
TEST_F(CharacterTemplateTest, TheAnimationPathNamesAFolderOrAList)
{
    world.folder.Write("MONSTERS/RAT/own.dat", "");
    // A path ending in .dat is taken as the list itself, even when no such file exists. Otherwise
    // animation.dat is added, with a slash only if the path does not already end in a slash or
    // backslash. Letter case and separators stay as given, and an empty path stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"MONSTERS/RAT/ANIMS", "MONSTERS/RAT/ANIMS/animation.dat"},
        {"monsters\\rat\\anims", "monsters\\rat\\anims/animation.dat"},
        {"MONSTERS/RAT/ANIMS/", "MONSTERS/RAT/ANIMS/animation.dat"},
        {"MONSTERS\\RAT\\", "MONSTERS\\RAT\\animation.dat"},
        {"MONSTERS/RAT/own.dat", "MONSTERS/RAT/own.dat"},
        {"MONSTERS/RAT/missing.dat", "MONSTERS/RAT/missing.dat"},
        {"", ""},
    };
    for (const auto& [given, list] : cases)
    {
        SCOPED_TRACE(given);
        EXPECT_EQ(list, character_template::AnimationListPath(given));
    }
}

TEST_F(CharacterTemplateTest, SpellsFillTheirSpheresRowOnce)
{
    const auto c = Make(One(
        [](BlockTextWriter& w)
        {
            // S1 comes twice, NOSUCH is in no database and S7 finds the row full; all three are
            // passed over without leaving a gap. Ward still gets in, since its sphere has a row of
            // its own.
            for (const char* name : {"S1", "S1", "NOSUCH", "S2", "S3", "S4", "S5", "S6", "S7", "Ward"})
                w.Line("SPELL", name);
        }));
    std::vector<std::string> attack;
    // An empty slot becomes an empty string, so a gap in the row would show in the comparison.
    for (const SpellTemplate* spell : c->spells.spellSlots[0])
        attack.push_back(spell ? spell->name : "");
    EXPECT_EQ((std::vector<std::string>{"S1", "S2", "S3", "S4", "S5", "S6"}), attack);
    ASSERT_NE(nullptr, c->spells.spellSlots[1][0]);
    EXPECT_EQ("Ward", c->spells.spellSlots[1][0]->name);
    // The first spell that was learnt stays active, although eight more names follow it.
    ASSERT_NE(nullptr, c->spells.activeSpell);
    EXPECT_EQ("S1", c->spells.activeSpell->name);
}

TEST_F(CharacterTemplateTest, TheLightAndTheMaterialOverride)
{
    world.folder.Write("MONSTERS/RAT/glow.png", PngBytes(4, 4, 0xFFFFFFFFu));
    world.folder.Write("MONSTERS/RAT/skin.png", PngBytes(4, 4, 0xFF808080u));
    world.folder.Write("MONSTERS/RAT/fur.png", PngBytes(4, 4, 0xFF804020u));
    // Counted before any monster is made, so the check below can tell that a plain template adds
    // no material to the cache.
    const size_t materials = world.cache.Materials().Size();
    const auto dark = Make(One([](BlockTextWriter&) {}));
    EXPECT_FALSE(dark->light.hasLight);
    EXPECT_EQ(0u, dark->light.lightTexture);
    EXPECT_EQ(0u, dark->visuals.materialOverride);
    EXPECT_EQ(materials, world.cache.Materials().Size()) << "no light, no override: nothing loaded";

    const auto lit =
        Make(One([](BlockTextWriter& w) { w.Line("LIGHT", "MONSTERS/RAT/glow.png", 12.0f, "PULSE"); }));
    EXPECT_TRUE(lit->light.hasLight);
    EXPECT_NE(0u, lit->light.lightTexture);
    EXPECT_FLOAT_EQ(12.0f, lit->light.lightRadius);
    EXPECT_EQ(1, lit->light.lightPulse);

    // The override is drawn in the first segment's place, the way that segment's material is.
    formats::StaticMeshFile file;
    file.objects.push_back(QuadObject(content::BoxQuads({-1, 0, -1}, {1, 1, 1})));
    file.textures = {{"MONSTERS/RAT/fur.png", 0}};
    formats::MaterialRecord fur = MaterialWith("FUR", 0, {{formats::MaterialRecord::Colour, 0}});
    // The three colours differ at each position, so a copy that mixed up diffuse, ambient or
    // specular would not match the original.
    fur.colours = {200, 100, 50, 255, 10, 20, 30, 255, 40, 50, 60, 255};
    fur.power = 9.0f;
    file.materials = {fur};
    world.Write("MONSTERS/RAT/statue.mdl", formats::WriteStaticMesh(file));
    const auto statue =
        Make(One([](BlockTextWriter& w)
                 { w.Line("MATERIAL_OVERRIDE", "MONSTERS/RAT/skin.png", "NONE", "NONE", "NONE", "NONE"); },
                 "Statue", "MONSTERS/RAT/statue.mdl"));
    // The override is kept as a number, 0 meaning none, and has to be turned back into a pointer
    // before it can be read.
    const Material* replacement = FromId<Material>(statue->visuals.materialOverride);
    ASSERT_NE(nullptr, replacement);
    const Material* original = statue->visuals.bodyModel->GetSegmentTexture(0);
    ASSERT_NE(nullptr, original);
    // A separate material is expected: it takes over the colours, power and flags, while the body
    // keeps its own one untouched.
    EXPECT_NE(replacement, original);
    EXPECT_EQ(original->deviceMaterial.diffuse.r, replacement->deviceMaterial.diffuse.r);
    EXPECT_EQ(original->deviceMaterial.specular.g, replacement->deviceMaterial.specular.g);
    EXPECT_EQ(original->deviceMaterial.power, replacement->deviceMaterial.power);
    EXPECT_EQ(original->reflective, replacement->reflective);
    EXPECT_EQ(original->alphaBlended, replacement->alphaBlended);
}

TEST_F(CharacterTemplateTest, AnExclusiveTemplateEffectEndsThoseOfItsName)
{
    const auto c = Make(One(
        [](BlockTextWriter& w)
        {
            // The value identifies an effect in the result. The exclusive "rage" removes "Rage"
            // despite the other letter case and the other TYPE, and Calm stays, which leaves 3 and
            // then 2.
            const auto effect = [&](const char* type, const char* name, int value, bool exclusive)
            {
                w.Open("EFFECT")
                    .Line("TYPE", type)
                    .Line("ACTIVATION", "USAGE")
                    .Line("NAME", name)
                    .Line("VALUE", value);
                if (exclusive)
                    w.Line("EXCLUSIVE", 1);
                w.Close();
            };
            effect("STRENGTH", "Rage", 1, false);
            effect("MAGIC", "Calm", 3, false);
            effect("DEXTERITY", "rage", 2, true);
        }));
    std::vector<float> values;
    for (const std::unique_ptr<ItemEffect>& effect : c->effectState.templateEffects[Activations::kUsage])
        values.push_back(effect->value);
    EXPECT_EQ((std::vector<float>{3.0f, 2.0f}), values);
}

// Strengths are chosen so that the differences are easy to follow: Dog 20, Bear 50, Boar 30. The
// undead forms match the Dog's 20, so only their family sets them apart.
class TransformTest : public CharacterTemplateTest
{
  protected:
    // The pet's own template, two forms of other strengths and an undead one.
    void SetUp() override
    {
        // The base class must go first, because the monster blocks name the models and spells that
        // it writes.
        CharacterTemplateTest::SetUp();
        BlockTextWriter w;
        Monster(w, "Dog", [](BlockTextWriter& k) { k.Line("STRENGTH", 20).Line("SPELL", "Ward"); });
        Monster(w, "Bear",
                [](BlockTextWriter& k)
                { k.Line("STRENGTH", 50).Line("SPELL", "S1").Line("SCALE", 2.0f, 3.0f); });
        Monster(w, "Boar", [](BlockTextWriter& k) { k.Line("STRENGTH", 30); });
        Monster(w, "Ghoul", [](BlockTextWriter& k) { k.Line("STRENGTH", 20).Line("FAMILY", "UNDEAD"); });
        Monster(w, "Wight", [](BlockTextWriter& k) { k.Line("STRENGTH", 20).Line("FAMILY", "UNDEAD"); });
        set = &Load(w);
        // The leading :: is needed, since the fixture's own Monster function hides the class of
        // that name.
        pet = std::make_unique<::Monster>(world.services, *set->FindByName("Dog"));
        // Strength the pet has gained itself, 25 in all. It must survive the changes of form,
        // which setting the template's number outright would lose.
        pet->stats.strength += 5;
        pet->identity.name = "Rex";
    }

    const MonsterTemplateSet* set = nullptr;
    std::unique_ptr<::Monster> pet;
};

TEST_F(TransformTest, StatisticsMoveByTheTemplatesDifferenceAndBack)
{
    // 25 plus the difference 50 - 20 gives 55. The saved value is what has to be added to get
    // back, hence -30.
    pet->TransformIfDifferent(nullptr, *set, "Bear", 30.0f, true);
    EXPECT_EQ(55, pet->stats.strength);
    EXPECT_EQ(-30, pet->stats.strengthSaved);
    EXPECT_EQ("Bear", pet->identity.templateName);
    EXPECT_FLOAT_EQ(30.0f, pet->identity.transformTimer);
    EXPECT_FLOAT_EQ(2.0f, pet->visuals.scale) << "the form's least size";

    // From one form straight into another: the first one's difference is undone first.
    pet->TransformIfDifferent(nullptr, *set, "Boar", 30.0f, true);
    // First 55 - 30 = 25, then the Boar's 30 - 20 = 10 on top. Without the first step the Bear's
    // 30 would stay with the pet for good.
    EXPECT_EQ(35, pet->stats.strength);
    EXPECT_EQ(-10, pet->stats.strengthSaved);

    // The form worn again only renews the timer, whatever the letter case.
    const ModelInstance* model = pet->visuals.bodyModel.get();
    pet->TransformIfDifferent(nullptr, *set, "BOAR", 60.0f, true);
    EXPECT_FLOAT_EQ(60.0f, pet->identity.transformTimer);
    EXPECT_EQ(35, pet->stats.strength);
    // The same pointer means that the body was not built again.
    EXPECT_EQ(model, pet->visuals.bodyModel.get());

    pet->RevertTransformation(world.TestLevel());
    EXPECT_EQ(25, pet->stats.strength);
    EXPECT_EQ("Dog", pet->identity.templateName);
    EXPECT_EQ(0.0f, pet->identity.transformTimer);
}

TEST_F(TransformTest, TheOwnTemplateAsAFormAndTheFlashOfTheReturn)
{
    Level& level = world.TestLevel();
    pet->TransformIfDifferent(nullptr, *set, "Bear", 30.0f, true);
    // The pet's own template may serve as a form as well. The difference is then zero and strength
    // is back at 25, but the timer still runs until the revert.
    pet->TransformIfDifferent(nullptr, *set, "Dog", 20.0f, true);
    EXPECT_EQ(25, pet->stats.strength) << "its own statistics at once";
    EXPECT_FLOAT_EQ(20.0f, pet->identity.transformTimer);
    EXPECT_TRUE(level.contents.spellInstances.IsEmpty());

    // Earlier sounds are dropped, so the single one counted below belongs to the return.
    world.sound.ClearCalls();
    pet->RevertTransformation(level);
    EXPECT_EQ(25, pet->stats.strength);
    ASSERT_EQ(1u, test_level::Instances(level).size());
    const SpellInstance& flash = *test_level::Instances(level)[0];
    EXPECT_EQ(6, flash.motionKind);
    EXPECT_EQ("SPELLS\\EFFECTS\\DISPEL\\dispel.mdl", flash.modelPath);
    // The creature is both caster and target, so the flash is tied to it alone.
    EXPECT_EQ(pet.get(), flash.caster);
    EXPECT_EQ(pet.get(), flash.target);
    EXPECT_EQ(1, world.sound.CountCalls("PlaySample")) << "the sound of event 6";
}

TEST_F(TransformTest, TheCreatureKeepsWhoItIs)
{
    Character master(world.services);
    master.AddMinion(pet.get());
    pet->stats.life = 7.0f;
    RecordingLevel level;
    auto bone = std::make_unique<Item>(world.services);
    bone->type = static_cast<int32_t>(ItemType::Generic);
    // The type has to be allowed before the item is offered, so that the pet really carries
    // something into the change of form.
    pet->inventory->SetTypeAllowed(bone->type, true);
    ASSERT_TRUE(pet->inventory->AddItemAuto(bone, level));
    const SpellTemplate* ward = pet->spells.spellSlots[1][0];
    ASSERT_NE(nullptr, ward);
    pet->spells.activeSpell = ward;

    pet->TransformIfDifferent(nullptr, *set, "Bear", 30.0f, true);
    EXPECT_EQ("Rex", pet->identity.name);
    EXPECT_EQ(7.0f, pet->stats.life);
    EXPECT_EQ(1u, pet->inventory->Entries().size());
    EXPECT_EQ(&master, pet->party.master);
    EXPECT_EQ(nullptr, pet->spells.spellSlots[1][0]) << "only the form's spells";
    ASSERT_NE(nullptr, pet->spells.spellSlots[0][0]);
    EXPECT_EQ("S1", pet->spells.spellSlots[0][0]->name);
    // The active spell outlives its slot: Ward is in no row any more, yet the pointer stays as it
    // was.
    EXPECT_EQ(ward, pet->spells.activeSpell);
    EXPECT_EQ(100, pet->stats.resistances[DamageTypes::kUndead]);
    pet->TransformIfDifferent(nullptr, *set, "Ghoul", 30.0f, true);
    EXPECT_EQ(100, pet->stats.resistances[DamageTypes::kUndead]) << "a living pet in an undead form";

    // An undead pet stays undead in every form.
    ::Monster ghoul(world.services, *set->FindByName("Wight"));
    // The creature's own family counts, not the form's. A Bear made from its template would have
    // 100, but this one began as undead and keeps 0.
    EXPECT_EQ(0, ghoul.stats.resistances[DamageTypes::kUndead]);
    ghoul.TransformIfDifferent(nullptr, *set, "Bear", 30.0f, true);
    EXPECT_EQ(0, ghoul.stats.resistances[DamageTypes::kUndead]);
    // The pet belongs to the fixture and outlives the local master, so both sides of the link are
    // cut before the master is destroyed.
    master.ClearMinions();
    pet->party.master = nullptr;
}

TEST_F(TransformTest, ARestoredFormNameInCapitalsIsNotPutOnAgain)
{
    pet->TransformIfDifferent(nullptr, *set, "Bear", 30.0f, true);
    // Puts the name in the state of a restored creature. If the comparison minded letter case, the
    // Bear would be put on again, with a new body and its difference applied anew.
    pet->identity.templateName = "BEAR";
    const ModelInstance* model = pet->visuals.bodyModel.get();
    pet->TransformIfDifferent(nullptr, *set, "Bear", 12.0f, false);
    EXPECT_EQ(model, pet->visuals.bodyModel.get());
    EXPECT_EQ(55, pet->stats.strength);
    EXPECT_FLOAT_EQ(12.0f, pet->identity.transformTimer);

    // A name the set does not know changes nothing.
    pet->TransformIfDifferent(nullptr, *set, "Dragon", 99.0f, true);
    // The timer keeps 12 instead of taking 99, so an unknown name is turned away before anything
    // is written.
    EXPECT_FLOAT_EQ(12.0f, pet->identity.transformTimer);
}
} // namespace
