/*
 * Tests what effects do to a character during UpdateEffects: healing and harm, poison, knockback,
 * summoning, fleeing, learning spells, reverting, dispelling and revealing the level. A test hands
 * a record to a character through ApplyEffect, may adjust it through the returned pointer, and
 * then runs UpdateEffects with a frame time, which acts on the records. ExpireEffects is a
 * separate step that removes the ended ones, and it is called where a test goes on with the same
 * character or counts what is left. Outcomes are read from the character's fields, the world's
 * texts and the narrator's queue.
 */
#include "characters/Character.h"

#include "data/Attack.h"
#include "data/MonsterTemplateSet.h"
#include "data/SpellDatabase.h"
#include "tests/characters/MagicFixtures.h"
#include "tests/support/RandScript.h"
#include "tools/formats/BlockTextWriter.h"
#include "world/level/VisitedLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kNarratorPoisoned = 25;
constexpr int32_t kNarratorWroteSpell = 33;

// Applies an effect that has no source character. The character takes over the record, and the
// returned pointer only borrows it, so tests may change its fields until the record is removed.
// Such changes must come before UpdateEffects to have an influence on that pass.
ItemEffect* Give(MagicWorld& m, Character& c, int32_t type, float value, int32_t duration = kDurationInstant,
                 const std::string& name = "")
{
    auto effect = MagicWorld::Effect(type, value, duration);
    effect->name = name;
    return c.ApplyEffect(*m.level, std::move(effect), 0, nullptr, false);
}

// Counts an event both where it waits in the queue and where it is the last one recorded, so the
// result does not depend on whether the narrator has already taken it up.
int32_t CountSaid(const Character& c, int32_t event)
{
    const auto& queue = c.narrator.narratorQueue;
    return static_cast<int32_t>(std::count(queue.begin(), queue.end(), event)) +
           (c.narrator.lastNarratorEvent == event ? 1 : 0);
}

// A heal shows "+" and the whole amount; a blow its negative; every instant action ends the attack under
// way, the hero's potion too.
TEST(CharacterInstantEffectsTest, LifeManaAndStamina)
{
    MagicWorld m;
    Provoked& hero = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
    hero.stats.maxStamina = 100;
    hero.stats.stamina = 10.0f;
    Attack punch("PUNCH", false, 6.0f, 8.0f, 1, 2, 0, 1.0f);

    struct Case
    {
        int32_t type;
        float value;
        float life;
        float mana;
        float stamina;
        const char* text;
    };
    // The rows share one hero and build on each other, so each expects the totals left by the rows
    // before it. Life goes from 50 to 80, then to 76: a blow of 4.7 takes only 4, while mana keeps
    // its fraction and goes from 10 to 17.5. The Strength row changes none of the three but must
    // still end the attack.
    const std::vector<Case> cases = {
        {EffectTypes::kHpRecharge, 30.0f, 80.0f, 10.0f, 10.0f, "+30 HP"},
        {EffectTypes::kHpRecharge, -4.7f, 76.0f, 10.0f, 10.0f, "-4 HP"},
        {EffectTypes::kManaRecharge, 7.5f, 76.0f, 17.5f, 10.0f, nullptr},
        {EffectTypes::kStaminaRecharge, 5.0f, 76.0f, 17.5f, 15.0f, nullptr},
        {EffectTypes::kStrength, 5.0f, 76.0f, 17.5f, 15.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        // Set again for every row, because the row before has cleared it.
        hero.combat.currentAttack = &punch;
        const int32_t textsBefore = m.TextCount();
        Give(m, hero, c.type, c.value);
        hero.UpdateEffects(*m.level, 0.1f);
        // Removes the spent record, so that the next row starts with its own effect alone.
        hero.ExpireEffects();
        EXPECT_EQ(nullptr, hero.combat.currentAttack);
        EXPECT_FLOAT_EQ(c.life, hero.stats.life);
        EXPECT_FLOAT_EQ(c.mana, hero.stats.mana);
        EXPECT_FLOAT_EQ(c.stamina, hero.stats.stamina);
        if (!c.text)
        {
            // Mana, stamina and attribute effects put up no text.
            EXPECT_EQ(textsBefore, m.TextCount());
            continue;
        }
        const WorldText* text = m.LastText();
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(c.text, text->text);
        EXPECT_EQ(hero.placement.position.y + 10.0f, text->position.y);
        EXPECT_EQ(0.75f, text->scale);
        EXPECT_EQ(&hero, text->subject);
        EXPECT_TRUE(text->highlighted) << "nobody's blow, the hero's own heal";
        EXPECT_EQ(c.value < 0.0f, text->largeFont) << "a blow on the hero is large";
    }

    // A blow fully resisted still shows what it took: nothing.
    ItemEffect* resisted = Give(m, hero, EffectTypes::kHpRecharge, -4.7f);
    ASSERT_NE(nullptr, resisted);
    // The test does not choose the blow's damage type, so it is taken from the record and checked
    // to be a valid index before it is used to set a resistance.
    const int32_t blowType = resisted->damageType;
    ASSERT_TRUE(blowType >= 0 && blowType < DamageTypes::kCount && blowType != DamageTypes::kUndead);
    hero.stats.resistances[blowType] = 100;
    hero.UpdateEffects(*m.level, 0.1f);
    hero.ExpireEffects();
    EXPECT_FLOAT_EQ(76.0f, hero.stats.life);
    ASSERT_NE(nullptr, m.LastText());
    EXPECT_EQ("0 HP", m.LastText()->text);
    hero.stats.resistances[blowType] = 0;

    // The hero's blow on a monster is plain and large; a monster's on another monster highlighted and small.
    Provoked& foe = m.Add(Alignment::Evil, {18, 0, -12});
    for (Character* source : {static_cast<Character*>(&hero), static_cast<Character*>(&foe)})
    {
        // A new victim for each source, so that the second blow does not meet records left by the
        // first.
        Provoked& victim = m.Add(Alignment::Evil, {20, 0, -20});
        // Built here rather than with Give, which passes no source: the look of the text depends
        // on who struck.
        auto blow = MagicWorld::Effect(EffectTypes::kHpRecharge, -3.0f, kDurationInstant);
        victim.ApplyEffect(*m.level, std::move(blow), 0, source, false);
        victim.UpdateEffects(*m.level, 0.1f);
        ASSERT_NE(nullptr, m.LastText());
        EXPECT_EQ("-3 HP", m.LastText()->text);
        EXPECT_EQ(source != &hero, m.LastText()->highlighted);
        EXPECT_EQ(source == &hero, m.LastText()->largeFont);
    }
}

// A value range draws the amount between its two ends, whichever is larger.
TEST(CharacterInstantEffectsTest, RangedAmount)
{
    MagicWorld m;
    Provoked& c = m.Add(Alignment::Evil, {12, 0, -12});
    c.stats.life = 10.0f;
    ItemEffect* heal = Give(m, c, EffectTypes::kHpRecharge, 20.0f);
    // The second end is below the first on purpose: the draw must work in either order.
    heal->value2 = 10.0f;
    heal->ranged = true;
    // 16384 of 32767 is a hair over one half, so the heal is about 15, midway between 10 and 20,
    // and life goes from 10 to 25. The tolerance covers that hair.
    ScopedRandScript half({16384});
    c.UpdateEffects(*m.level, 0.1f);
    EXPECT_NEAR(25.0f, c.stats.life, 0.01f);
}

// Poison is noticed every frame; the voice says it once, when the first begins.
TEST(CharacterInstantEffectsTest, PoisonIsSaidOnce)
{
    MagicWorld m;
    Provoked& hero = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
    // A loss of life that lasts, unlike an instant blow, counts as poison.
    Give(m, hero, EffectTypes::kHpRecharge, -1.0f, 10);
    Give(m, hero, EffectTypes::kHpRecharge, -2.0f, 10);
    for (int frame = 0; frame < 3; ++frame)
    {
        hero.UpdateEffects(*m.level, 0.1f);
        EXPECT_TRUE(hero.effectState.isPoisoned);
    }
    // Two poisons over three frames still give one announcement.
    EXPECT_EQ(1, CountSaid(hero, kNarratorPoisoned));
    EXPECT_FLOAT_EQ(0.3f, hero.GetEffectAt(Activations::kUsage, 0)->elapsed);
    hero.ClearEffects();
    // The flag is worked out anew in each pass, so it falls only at the update after the records
    // are gone.
    hero.UpdateEffects(*m.level, 0.1f);
    EXPECT_FALSE(hero.effectState.isPoisoned);
}

// The push is ten times the record's value, limited to 100, and the value then fades by a factor
// of 0.01 per second. From 50, the first half second pushes 100 and leaves 50 * 0.1 = 5; the
// second pushes 5 * 10 = 50. The character's knockback is set anew in each pass and not added up,
// which is why it returns to zero once the record is passive.
TEST(CharacterInstantEffectsTest, KnockbackPushesAndFades)
{
    MagicWorld m;
    Provoked& c = m.Add(Alignment::Evil, {12, 0, -12});
    ItemEffect* push = Give(m, c, EffectTypes::kKnockbackEffect, 50.0f, 10);
    push->direction = {1, 0, 0};
    c.UpdateEffects(*m.level, 0.5f);
    EXPECT_EQ(Vec3(100, 0, 0), c.placement.knockback) << "500 along x, cut to 100";
    EXPECT_NEAR(50.0f * std::pow(0.01f, 0.5f), push->value, 1e-4f);
    c.UpdateEffects(*m.level, 0.5f);
    EXPECT_NEAR(50.0f, c.placement.knockback.x, 1e-3f);
    // A passive knockback pushes nothing.
    push->activation = Activations::kPassive;
    c.UpdateEffects(*m.level, 0.5f);
    EXPECT_EQ(Vec3(0, 0, 0), c.placement.knockback);
}

// A magic world whose monster templates hold one entry, "Imp". The file has to be saved before the
// template set is built from it, and the services get only a borrowed pointer, so this object
// keeps the set alive.
struct SummonWorld : MagicWorld
{
    SummonWorld()
    {
        formats::BlockTextWriter file;
        file.Open("MONSTER").Line("NAME", "Imp").Line("ALIGNMENT", "EVIL").Close();
        // EXPECT rather than ASSERT, since a fatal GoogleTest assertion returns from the function,
        // which a constructor does not allow.
        EXPECT_TRUE(file.Save(world.folder.Path() + "MONSTERS/monsters.dat"));
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        world.services.monsterTemplates = monsters.get();
    }
    std::unique_ptr<MonsterTemplateSet> monsters;
};

// SUMMON 3 on a character with six minions makes one: the others find the seven minions' limit.
TEST(CharacterInstantEffectsTest, SummonUpToSevenMinions)
{
    SummonWorld m;
    Provoked& master = m.Add(Alignment::Evil, {24, 0, -24});
    for (int i = 0; i < 6; ++i)
        master.AddMinion(&m.Add(Alignment::Evil, {12.0f + 4.0f * static_cast<float>(i), 0, -12}));
    ItemEffect* summon = Give(m, master, EffectTypes::kSummon, 3.0f, kDurationInstant, "Imp");
    // For a summon the first value is how many to make, the second their level and the third how
    // long they stay; the record's name picks the template.
    summon->value2 = 4.0f;
    summon->value3 = 30.0f;
    // The beam's instance is checked below: it must run from the master to the new minion.
    summon->AddSfx(static_cast<int32_t>(SfxMotion::Beam), "SPELLS/summon.mdl", 1.0f, true, 0, 0, false,
                   false);
    master.UpdateEffects(*m.level, 0.1f);

    ASSERT_EQ(7u, master.party.minions.size());
    Character* imp = master.party.minions.back();
    EXPECT_TRUE(m.level->ContainsCharacter(imp));
    EXPECT_EQ("Imp", imp->GetTemplateName());
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix and leaves the rest of the name open.
    EXPECT_EQ(0u, imp->identity.name.rfind("Summoned ", 0));
    EXPECT_FALSE(imp->combat.dropsLoot);
    EXPECT_EQ(4, imp->stats.level);
    EXPECT_EQ(30.0f, imp->effectState.summonTimeLeft);
    EXPECT_EQ(&master, imp->party.master);
    // The place may vary, so only its limit is checked: at most 12 from the master on each axis.
    EXPECT_LE(std::fabs(imp->placement.position.x - master.placement.position.x), 12.0f + 1e-3f);
    EXPECT_LE(std::fabs(imp->placement.position.z - master.placement.position.z), 12.0f + 1e-3f);
    ASSERT_EQ(1u, m.Instances().size());
    EXPECT_EQ(imp, m.Instances()[0]->target);
    EXPECT_EQ(&master, m.Instances()[0]->caster);

    // An unknown template summons nothing.
    Provoked& other = m.Add(Alignment::Evil, {40, 0, -36});
    Give(m, other, EffectTypes::kSummon, 3.0f, kDurationInstant, "Nobody");
    other.UpdateEffects(*m.level, 0.1f);
    EXPECT_TRUE(other.party.minions.empty());
}

// FLEE of 5 sends a monster below level 5 running, never the hero; an undead FLEE spares those fully
// resistant to it.
TEST(CharacterInstantEffectsTest, Flee)
{
    struct Case
    {
        const char* name;
        int32_t level;
        bool hero;
        int32_t damageType;
        int32_t undeadResistance;
        bool flees;
    };
    // Levels 4 and 5 stand on either side of the limit, since a level equal to the effect's value
    // no longer flees. The first row flees in spite of full undead resistance, which shows that
    // this resistance matters only when the effect itself is of the undead type.
    const std::vector<Case> cases = {
        {"level 4", 4, false, DamageTypes::kMagic, 100, true},
        {"level 5", 5, false, DamageTypes::kMagic, 100, false},
        {"the hero", 1, true, DamageTypes::kMagic, 100, false},
        {"undead flee, resistant", 1, false, DamageTypes::kUndead, 100, false},
        {"undead flee, the undead", 1, false, DamageTypes::kUndead, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MagicWorld m;
        Provoked& monster = m.AddCaster(Alignment::Evil, {24, 0, -24}, c.hero);
        monster.stats.level = c.level;
        monster.stats.resistances[DamageTypes::kUndead] = c.undeadResistance;
        ItemEffect* flee = Give(m, monster, EffectTypes::kFlee, 5.0f);
        // Set on the applied record, before the pass that reads it.
        flee->damageType = c.damageType;
        monster.UpdateEffects(*m.level, 0.1f);
        EXPECT_EQ(c.flees, monster.ai.aiState == AiStates::kFleeing);
        EXPECT_EQ(c.flees ? 1 : 0, m.CountTexts("Fleeing!"));
        if (c.flees)
        {
            EXPECT_TRUE(m.LastText()->highlighted);
            EXPECT_EQ(0.8f, m.LastText()->scale);
        }
    }
}

// A scroll teaches its spell into a free slot of its school; the hero says so either way.
TEST(CharacterInstantEffectsTest, WriteSpell)
{
    MagicWorld m;
    formats::BlockTextWriter file;
    file.Open("SPELL").Line("NAME", "Fire").Line("SPHERE", "ATTACK").Close();
    ASSERT_TRUE(file.Save(m.world.folder.Path() + "SPELLS/spells.dat"));
    // Reads the file when it is built, so the save above has to come first. The services hold only
    // its address, so it must outlive the updates below.
    SpellDatabase spells(nullptr, nullptr, nullptr, nullptr, nullptr, "SPELLS\\spells.dat");
    m.world.services.spellTemplates = &spells;

    Provoked& hero = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
    Give(m, hero, EffectTypes::kWriteSpell, 0.0f, kDurationInstant, "Fire");
    hero.UpdateEffects(*m.level, 0.1f);
    EXPECT_TRUE(hero.KnowsSpellNamed("Fire"));
    EXPECT_EQ(1, CountSaid(hero, kNarratorWroteSpell));

    Provoked& full = m.AddCaster(Alignment::Good, {20, 0, -12}, true);
    SpellTemplate other(nullptr, nullptr, nullptr, "Other", 0, 0, 1, 2, 50.0f, 5, 1.0f);
    // Fills each slot of the row that Fire would go into, so no free one is left for it.
    full.spells.spellSlots[0].fill(&other);
    Give(m, full, EffectTypes::kWriteSpell, 0.0f, kDurationInstant, "Fire");
    full.UpdateEffects(*m.level, 0.1f);
    EXPECT_FALSE(full.KnowsSpellNamed("Fire"));
    // The narrator event is the same whether or not the spell found a slot; only KnowsSpellNamed
    // tells the two apart.
    EXPECT_EQ(1, CountSaid(full, kNarratorWroteSpell));

    // Learning is not limited to the hero: a plain monster gains the spell too.
    Provoked& monster = m.Add(Alignment::Evil, {28, 0, -12});
    Give(m, monster, EffectTypes::kWriteSpell, 0.0f, kDurationInstant, "Fire");
    monster.UpdateEffects(*m.level, 0.1f);
    EXPECT_TRUE(monster.KnowsSpellNamed("Fire"));
}

// Reverting, dispelling summoned minions and revealing the level.
TEST(CharacterInstantEffectsTest, RevertDispelAndDiscover)
{
    MagicWorld m;
    Provoked& c = m.Add(Alignment::Evil, {12, 0, -12});
    c.identity.transformTimer = 5.0f;
    Give(m, c, EffectTypes::kRevertTransform, 0.0f);
    c.UpdateEffects(*m.level, 0.1f);
    // Reverting cuts the timer to a sliver and not to zero. A timer already at zero, as in the
    // second half, must stay there, or a character that was never transformed would get one
    // running.
    EXPECT_EQ(0.001f, c.identity.transformTimer);
    c.ExpireEffects();
    c.identity.transformTimer = 0.0f;
    Give(m, c, EffectTypes::kRevertTransform, 0.0f);
    c.UpdateEffects(*m.level, 0.1f);
    EXPECT_EQ(0.0f, c.identity.transformTimer);
    c.ExpireEffects();

    Provoked& summoned = m.Add(Alignment::Evil, {20, 0, -12});
    summoned.effectState.summonTimeLeft = 10.0f;
    Provoked& hired = m.Add(Alignment::Evil, {20, 0, -20});
    c.AddMinion(&summoned);
    c.AddMinion(&hired);
    Give(m, c, EffectTypes::kDispel, 0.0f);
    c.UpdateEffects(*m.level, 0.1f);
    EXPECT_EQ(0.01f, summoned.effectState.summonTimeLeft);
    // A time of zero marks a minion that was not summoned, so dispelling leaves the hired one as
    // it is, while the summoned one drops from 10 to 0.01.
    EXPECT_EQ(0.0f, hired.effectState.summonTimeLeft);
    c.ExpireEffects();

    ASSERT_NE(nullptr, m.level->grids.exploredMap);
    // Checked before the effect too, so that the later check cannot pass on a tile that was
    // already explored.
    EXPECT_FALSE(m.level->IsExplored(8, 8));
    Give(m, c, EffectTypes::kDiscover, 0.0f);
    c.UpdateEffects(*m.level, 0.1f);
    EXPECT_TRUE(m.level->IsExplored(8, 8));
}

// REMOVEEFFECT ends the records it names while the pass walks them, and an instant blow on a pet cures its
// poison in the middle of the pass: every other record is acted on once, and no ended one is touched.
TEST(CharacterInstantEffectsTest, PassSurvivesItsOwnActions)
{
    MagicWorld m;
    Provoked& c = m.AddCaster(Alignment::Evil, {12, 0, -12}, false);
    // Starts at zero, so that a recharge skipped or done twice would show as 0 or 6 instead of 3.
    c.stats.mana = 0.0f;
    // Given first, so that the records it ends still lie ahead in the same pass. "haste" is
    // removed as well, so names are compared without regard to case.
    Give(m, c, EffectTypes::kRemoveEffect, 0.0f, kDurationInstant, "Haste");
    Give(m, c, EffectTypes::kStrength, 1.0f, 10, "Haste");
    Give(m, c, EffectTypes::kDexterity, 1.0f, 10, "haste");
    Give(m, c, EffectTypes::kManaRecharge, 3.0f);
    ItemEffect* timer = Give(m, c, EffectTypes::kVitality, 1.0f, 10);
    c.UpdateEffects(*m.level, 0.25f);
    EXPECT_EQ(3.0f, c.stats.mana) << "the mana after the removed records acted once";
    // One frame's time and no more: the removals neither skipped this record nor visited it twice.
    EXPECT_EQ(0.25f, timer->elapsed);
    c.ExpireEffects();
    ASSERT_EQ(1, c.GetEffectCount(Activations::kUsage));
    // The same address as before, so surviving records are kept in place and not copied.
    EXPECT_EQ(timer, c.GetEffectAt(Activations::kUsage, 0));

    Provoked& owner = m.AddCaster(Alignment::Good, {20, 0, -12}, true);
    Provoked& pet = m.Add(Alignment::Good, {20, 0, -20});
    pet.party.isPet = true;
    owner.AddMinion(&pet);
    // The blow of 10 is more than the pet's 5 life, yet the pet is left at 1 and not dead, and its
    // poison is ended. A poison still acting later in the pass would pull the life below 1.
    pet.stats.life = 5.0f;
    Give(m, pet, EffectTypes::kHpRecharge, -10.0f, kDurationInstant, "POISON");
    Give(m, pet, EffectTypes::kHpRecharge, -1.0f, 10, "POISON");
    Give(m, pet, EffectTypes::kHpRecharge, -1.0f, 10, "POISON");
    ItemEffect* after = Give(m, pet, EffectTypes::kManaRecharge, 1.0f, 10);
    pet.UpdateEffects(*m.level, 0.25f);
    EXPECT_EQ(1.0f, pet.stats.life);
    // The last record still gets its frame, although the two before it were ended in mid-pass.
    EXPECT_EQ(0.25f, after->elapsed);
    pet.ExpireEffects();
    ASSERT_EQ(1, pet.GetEffectCount(Activations::kUsage));
    EXPECT_EQ(after, pet.GetEffectAt(Activations::kUsage, 0));
}
} // namespace
