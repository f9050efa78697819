/*
 * Follows a spell from BeginCast to the effects it leaves on characters and items. BeginCast
 * either releases the spell at once or starts a timer and the casting state, in which case
 * UpdateCastRelease releases it when the body's CAST key fires. The release takes the mana, picks
 * the targets by the kind of spell and gives them its effects; the rules for a single target are
 * checked by calling CastOn directly. Each scenario builds its own MagicWorld, and the tests read
 * mana, statistics, floating texts, sounds, visuals and the attackers a character has noted.
 */
#include "characters/Character.h"

#include "data/Item.h"
#include "engine/model/ModelInstance.h"
#include "tests/characters/MagicFixtures.h"
#include "tests/support/RandScript.h"
#include "world/level/SpellCasting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The first two index the caster's skills, the third its statistics.
constexpr int32_t kSpellCasting = 9;
constexpr int32_t kAttackMagic = 12;
constexpr int32_t kSpellsCast = 8;

// The table below lists Valid and Invalid rows by hand; LittleMana behaves alike for all kinds, so
// its rows are generated.
enum class Situation
{
    Valid,
    Invalid,
    LittleMana,
};

// A spell that reaches a character leaves its effects in that character's usage list, so a list
// that is not empty is the sign of having been reached.
bool Treated(const Character& c)
{
    return c.GetEffectCount(Activations::kUsage) > 0;
}

// A hostile spell of each kind from the hero, on a foe whose minion stands beside it, with the hero's pet
// at hand and a foe out of range; the invalid case takes the target, the item or the pet away, or asks for
// a depth the spell cannot reach.
TEST(CharacterCastingTest, CastSpellOverTheElevenKinds)
{
    struct Case
    {
        SpellTargetKind kind;
        Situation situation;
        // Empty for none.
        const char* message;
        bool paid;
        // Caster, pet, foe, the foe's minion, the far foe.
        std::array<bool, 5> treated;
    };
    using K = SpellTargetKind;
    using S = Situation;
    const char* const noTarget = "Spell must be cast on a target!";
    // Kinds aimed at a creature or an item fail free of charge with a message when it is missing.
    // Area, UserArea and Projectile are paid for even if they reach nobody. UserPets without a pet
    // fails free of charge and without a text, while UserAndPets still treats the caster and costs
    // its mana.
    const std::vector<Case> cases = {
        {K::User, S::Valid, "", true, {true, false, false, false, false}},
        {K::User, S::Invalid, "Insufficient Attack Magic Skill Level To Cast!", false, {}},
        {K::Character, S::Valid, "", true, {false, false, true, false, false}},
        {K::Character, S::Invalid, noTarget, false, {}},
        {K::Area, S::Valid, "", true, {false, false, true, false, false}},
        {K::Area, S::Invalid, "", true, {}},
        {K::Item, S::Valid, "", true, {}},
        {K::Item, S::Invalid, "Spell must be cast on an item!", false, {}},
        {K::CharacterArea, S::Valid, "", true, {false, false, true, true, false}},
        {K::CharacterArea, S::Invalid, noTarget, false, {}},
        {K::UserArea, S::Valid, "", true, {false, false, true, true, false}},
        {K::UserArea, S::Invalid, "", true, {}},
        {K::UserPets, S::Valid, "", true, {false, true, false, false, false}},
        {K::UserPets, S::Invalid, "", false, {}},
        {K::CharacterPets, S::Valid, "", true, {false, false, false, true, false}},
        {K::CharacterPets, S::Invalid, noTarget, false, {}},
        {K::UserAndPets, S::Valid, "", true, {true, true, false, false, false}},
        {K::UserAndPets, S::Invalid, "", true, {true, false, false, false, false}},
        {K::CharacterAndPets, S::Valid, "", true, {false, false, true, true, false}},
        {K::CharacterAndPets, S::Invalid, noTarget, false, {}},
        {K::Projectile, S::Valid, "", true, {false, false, true, false, false}},
        {K::Projectile, S::Invalid, "", true, {}},
    };
    std::vector<Case> all = cases;
    // With too little mana nothing is paid, nobody is treated, and neither a text nor a fail sound
    // appears.
    for (int32_t kind = 0; kind < kSpellTargetKindCount; ++kind)
        all.push_back({static_cast<K>(kind), S::LittleMana, "", false, {}});

    for (const Case& c : all)
    {
        SCOPED_TRACE(std::string(kSpellTargetKinds[static_cast<int>(c.kind)].keyword) + " " +
                     (c.situation == S::Valid     ? "valid"
                      : c.situation == S::Invalid ? "invalid"
                                                  : "little mana"));
        MagicWorld m;
        // The distances decide who is reached: from the hero the pet is 8 away, the foe 6 and the
        // minion about 8.9, while the far foe is 40 away. The minion stands about 4.5 from the
        // foe, close enough for an area around it.
        Provoked& hero = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
        Provoked& pet = m.Add(Alignment::Good, {12, 0, -20});
        pet.party.isPet = true;
        hero.AddMinion(&pet);
        Provoked& foe = m.Add(Alignment::Evil, {18, 0, -12});
        Provoked& minion = m.Add(Alignment::Evil, {20, 0, -16});
        foe.AddMinion(&minion);
        Provoked& far = m.Add(Alignment::Evil, {44, 0, -36});
        // The order matches the columns of treated; the EVIL characters start at index 2.
        Provoked* everyone[] = {&hero, &pet, &foe, &minion, &far};
        Item* item = m.level->AddItem(Item::CreateGold(m.world.services, 5), {14, 0, -14});

        auto spell = m.Spell(c.kind, Alignment::Evil);
        spell->AddEffect(MagicWorld::Effect(EffectTypes::kHpRecharge, -1.0f));
        // The kinds that start from the caster get no target, so the foes they treat are found by
        // the cast itself.
        Character* target =
            c.kind == K::UserPets || c.kind == K::UserAndPets || c.kind == K::UserArea || c.kind == K::User
                ? nullptr
                : &foe;
        Item* castItem = c.kind == K::Item ? item : nullptr;
        if (c.situation == S::Invalid)
        {
            switch (c.kind)
            {
            case K::User:
                // A portal of value 0 cannot reach the level's depth, which is what makes a spell
                // on oneself fail.
                spell->AddEffect(MagicWorld::Effect(EffectTypes::kOpenPortal, 0.0f, kDurationInstant));
                break;
            case K::Item:
                castItem = nullptr;
                break;
            case K::UserArea:
                // Both foes in range are dead, so the spell finds nobody to treat but is paid for
                // all the same.
                for (Provoked* p : {&foe, &minion})
                    p->SetState(AiStates::kDead);
                break;
            case K::UserPets:
            case K::UserAndPets:
                // A pet in town is not at hand, even though it is still the hero's minion.
                pet.SetState(AiStates::kInTown);
                break;
            case K::Character:
                // The target is still passed to the cast, but a dead one is refused just like
                // none.
                foe.SetState(AiStates::kDead);
                break;
            default:
                target = nullptr;
                break;
            }
        }
        if (c.situation == S::LittleMana)
            hero.stats.mana = 4.99f;
        // Mana and texts are read and the sounds cleared after the set-up, so that the checks see
        // the cast alone.
        const float manaBefore = hero.stats.mana;
        const int32_t textsBefore = m.TextCount();
        m.world.sound.ClearCalls();

        hero.BeginCast(*m.level, spell.get(), castItem, target, {30, 0, -30});

        EXPECT_EQ(c.paid ? manaBefore - 5.0f : manaBefore, hero.stats.mana);
        EXPECT_EQ(c.paid ? 1 : 0, hero.stats.statistics[kSpellsCast]);
        // The fail sound belongs to casts that were refused. An invalid cast that is still paid
        // for makes none, nor does a lack of mana.
        const bool failed = c.situation == S::Invalid && !c.paid;
        EXPECT_EQ(failed ? 1 : 0, m.FailSounds());
        if (*c.message)
        {
            ASSERT_NE(nullptr, m.LastText());
            EXPECT_EQ(c.message, m.LastText()->text);
            // Messages about the cast itself stand 7 above the caster, unlike "Failed!", which
            // stands above the target.
            EXPECT_EQ(hero.placement.position.y + 7.0f, m.LastText()->position.y);
        }
        else
            EXPECT_EQ(textsBefore, m.TextCount());
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(c.treated[i], Treated(*everyone[i])) << "character " << i;
        // The hostile spell provokes the foes it reached, and nobody else; a thrown one provokes nobody.
        const bool thrown = c.kind == K::Area || c.kind == K::Projectile;
        // Hero and pet may be treated without anyone being provoked, hence the index check. Area
        // and projectile spells treat the foe here without naming an attacker.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(c.treated[i] && i >= 2 && !thrown, !everyone[i]->attackers.empty())
                << "character " << i;
        if (c.kind == K::Area && c.situation == S::Invalid)
        {
            EXPECT_EQ(0u, m.Instances().size()) << "the spell has no visuals to throw";
            // The point aimed at is kept on the caster even though nothing flies there.
            EXPECT_EQ(Vec3(30, 0, -30), hero.spells.castPoint);
        }
    }
}

// Area spells treat their area without visuals; a spell with visuals starts each from the caster.
TEST(CharacterCastingTest, VisualsGoToTheTargetOrThePoint)
{
    MagicWorld m;
    Provoked& hero = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
    hero.stats.skills[kAttackMagic] = 2;
    Provoked& foe = m.Add(Alignment::Evil, {18, 0, -12});
    auto spell = m.Spell(SpellTargetKind::Area, Alignment::Evil);
    // The skill of 2 adds twice this bonus to the visual's own 2 seconds: 2 + 2 x 1.5 = 5.
    spell->sfxDurationBonus = 1.5f;
    spell->AddSfx(static_cast<int32_t>(SfxMotion::FollowTarget), "SPELLS/a.mdl", 2.0f, true, 0, 0, false,
                  true);

    hero.BeginCast(*m.level, spell.get(), nullptr, &foe, {});
    ASSERT_EQ(1u, m.Instances().size());
    EXPECT_EQ(&foe, m.Instances()[0]->target);
    EXPECT_EQ(spell.get(), m.Instances()[0]->spell);
    EXPECT_FLOAT_EQ(2.0f + 2 * 1.5f, m.Instances()[0]->remainingTime);

    // The mana is refilled before each further cast, so that the cost of 5 can never be what stops
    // it.
    hero.stats.mana = 10.0f;
    hero.BeginCast(*m.level, spell.get(), nullptr, nullptr, {40, 0, -30});
    ASSERT_EQ(2u, m.Instances().size());
    // New visuals go to the front of the list: index 0 held the foe's visual a moment ago and now
    // holds the one without a target.
    EXPECT_EQ(nullptr, m.Instances()[0]->target);

    // A creature area: the visual is the caster's own, the creatures are treated without one each.
    hero.stats.mana = 10.0f;
    auto area = m.Spell(SpellTargetKind::CharacterArea, Alignment::Evil);
    area->AddSfx(static_cast<int32_t>(SfxMotion::FollowTarget), "SPELLS/b.mdl", 2.0f, true, 0, 0, false,
                 false);
    area->AddEffect(MagicWorld::Effect(EffectTypes::kHpRecharge, -1.0f));
    hero.BeginCast(*m.level, area.get(), nullptr, &foe, {});
    // One more visual, not one per creature reached.
    ASSERT_EQ(3u, m.Instances().size());
    EXPECT_EQ(&hero, m.Instances()[0]->target);
    EXPECT_TRUE(Treated(foe));
}

// CanAffect refuses a target of too high a level: a creature spell fails free of charge, an area spell on
// it still costs; either way "Failed!" shows above the target and it receives nothing.
TEST(CharacterCastingTest, RefusedTargetShowsFailed)
{
    for (const SpellTargetKind kind : {SpellTargetKind::Character, SpellTargetKind::Area})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        MagicWorld m;
        Provoked& hero = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
        Provoked& foe = m.Add(Alignment::Evil, {18, 0, -12});
        // The level of 5 lies above the effect's value of 4, which is what gets the target
        // refused.
        foe.stats.level = 5;
        auto spell = m.Spell(kind, Alignment::Evil);
        spell->AddEffect(MagicWorld::Effect(EffectTypes::kTurnAlignment, 4.0f));
        m.world.sound.ClearCalls();
        hero.BeginCast(*m.level, spell.get(), nullptr, &foe, {});
        ASSERT_NE(nullptr, m.LastText());
        EXPECT_EQ("Failed!", m.LastText()->text);
        EXPECT_FALSE(m.LastText()->highlighted);
        // The text stands 9 above the target, so it reads as the target's and not as the caster's.
        EXPECT_EQ(foe.placement.position.y + 9.0f, m.LastText()->position.y);
        EXPECT_FALSE(Treated(foe));
        const bool free = kind == SpellTargetKind::Character;
        // From 10 mana the creature spell takes nothing and the area spell its 5; the fail sound
        // goes with the free one.
        EXPECT_EQ(free ? 10.0f : 5.0f, hero.stats.mana);
        EXPECT_EQ(free ? 1 : 0, m.FailSounds());
    }
}

// An EVIL caster's spell for the GOOD is for the EVIL: its heal reaches its ally and provokes nobody; its
// hostile spell reaches a GOOD villager and provokes it.
TEST(CharacterCastingTest, EvilCasterSwapsTheSides)
{
    MagicWorld m;
    Provoked& shaman = m.AddCaster(Alignment::Evil, {12, 0, -12}, false);
    Provoked& ally = m.Add(Alignment::Evil, {18, 0, -12});
    Provoked& villager = m.Add(Alignment::Good, {12, 0, -20});
    // The spell is made for the GOOD. Cast by an EVIL character it is turned round and fits the
    // EVIL ally.
    auto heal = m.Spell(SpellTargetKind::Character, Alignment::Good);
    heal->AddEffect(MagicWorld::Effect(EffectTypes::kHpRecharge, 5.0f));
    shaman.BeginCast(*m.level, heal.get(), nullptr, &ally, {});
    EXPECT_TRUE(Treated(ally));
    EXPECT_TRUE(ally.attackers.empty());
    EXPECT_EQ(0, shaman.stats.statistics[kSpellsCast]) << "only the hero counts";

    shaman.stats.mana = 10.0f;
    // The same spell now counts as hostile and provokes the villager, although its effect still
    // adds 5 health. The alignment decides this, not the sign of the effect.
    heal->targetAlignment = static_cast<int32_t>(Alignment::Evil);
    shaman.BeginCast(*m.level, heal.get(), nullptr, &villager, {});
    EXPECT_TRUE(Treated(villager));
    ASSERT_EQ(1u, villager.attackers.size());
    EXPECT_EQ(&shaman, villager.attackers[0]);

    // The hero's heal on a GOOD villager fits as it is.
    Provoked& hero = m.AddCaster(Alignment::Good, {20, 0, -20}, true);
    Provoked& friendly = m.Add(Alignment::Good, {24, 0, -20});
    heal->targetAlignment = static_cast<int32_t>(Alignment::Good);
    hero.BeginCast(*m.level, heal.get(), nullptr, &friendly, {});
    EXPECT_TRUE(Treated(friendly));
    EXPECT_TRUE(friendly.attackers.empty());
}

TEST(CharacterCastingTest, ItemSpellIdentifies)
{
    MagicWorld m;
    Provoked& hero = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
    Item* item = m.level->AddItem(Item::CreateGold(m.world.services, 5), {14, 0, -14});
    item->identified = false;
    auto spell = m.Spell(SpellTargetKind::Item, Alignment::Good);
    spell->AddSfx(static_cast<int32_t>(SfxMotion::StationaryTarget), "SPELLS/a.mdl", 2.0f, true, 0, 0, false,
                  false);
    hero.BeginCast(*m.level, spell.get(), item, nullptr, {});
    // The first cast does go through and starts its visual, so it is the missing effect, not a
    // failed cast, that leaves the item unidentified.
    EXPECT_FALSE(item->identified) << "no IDENTIFY effect";
    ASSERT_EQ(1u, m.Instances().size());
    hero.stats.mana = 10.0f;
    spell->AddEffect(MagicWorld::Effect(EffectTypes::kIdentify, 0.0f, kDurationInstant));
    hero.BeginCast(*m.level, spell.get(), item, nullptr, {});
    EXPECT_TRUE(item->identified);
}

// The cast time: 0 and below release inside BeginCast; otherwise the timer runs for the time cut by the
// Spell Casting skill and PERCENTCASTSPEED, never below a fifth, while the body plays the cast.
TEST(CharacterCastingTest, CastTimeAndAnimation)
{
    struct Case
    {
        const char* name;
        float castTime;
        int32_t skill;
        float percentSpeed;
        bool hasFastCast;
        float timer;
        const char* animation;
    };
    // Skill 10: 50 - 50 / 1.3 per cent, of which 0.8 counts.
    const float skilled = 1.0f - (50.0f - 50.0f / 1.3f) * 0.016f;
    // Taking 90 per cent off 3 seconds would leave 0.3, but a fifth of the time always remains,
    // 0.6; more skill does not lower it further. FASTCAST is chosen by the shortened time: 1.5 and
    // 0.6 seconds use it, 2.45 and 3 do not. A body without that clip plays CAST instead.
    const std::vector<Case> cases = {
        {"no cast time", 0.0f, 0, 0, true, 0.0f, nullptr},
        {"a negative cast time", -1.0f, 0, 0, true, 0.0f, nullptr},
        {"skill 0 takes the full time", 3.0f, 0, 0, true, 3.0f, "CAST"},
        {"a short cast is quick", 1.5f, 0, 0, true, 1.5f, "FASTCAST"},
        {"without the quick cast", 1.5f, 0, 0, false, 1.5f, "CAST"},
        {"skill shortens it", 3.0f, 10, 0, true, 3.0f * skilled, "CAST"},
        {"at most a fifth off", 3.0f, 0, 90.0f, true, 0.6f, "FASTCAST"},
        {"a fifth even for the skilled", 3.0f, 10, 90.0f, true, 0.6f, "FASTCAST"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MagicWorld m;
        std::vector<std::string> animations = {"IDLE", "CAST"};
        if (c.hasFastCast)
            animations.push_back("FASTCAST");
        // The body files have to be written before BuildVisuals reads them.
        m.world.WriteSkinned("M/body.sms", animations);
        m.world.WriteBox("M/collision.mdl", {-1, 0, -1}, {1, 2, 1});
        Provoked& caster = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
        caster.BuildVisuals("M/body.sms", "", "", "", "", "M/collision.mdl", "");
        ASSERT_NE(nullptr, caster.visuals.bodyModel);
        caster.stats.skills[kSpellCasting] = c.skill;
        caster.effectState.effectTotals[EffectTypes::kPercentCastSpeed] = c.percentSpeed;
        // Movement and a running attack are set up so that the checks below can show the cast
        // ending both.
        caster.placement.moving = true;
        caster.combat.attackTimer = 1.0f;
        auto spell = m.Spell(SpellTargetKind::User, Alignment::Good, 10.0f, c.castTime);

        caster.BeginCast(*m.level, spell.get(), nullptr, nullptr, {});
        // Rows without an animation are released inside BeginCast: the mana is gone on return, no
        // timer runs and the casting state is not left behind.
        if (!c.animation)
        {
            EXPECT_EQ(5.0f, caster.stats.mana) << "released at once";
            EXPECT_EQ(0.0f, caster.spells.castTimer);
            EXPECT_NE(AiStates::kCasting, caster.ai.aiState);
            continue;
        }
        // Starting a timed cast takes no mana yet; the cost falls due at the release.
        EXPECT_EQ(10.0f, caster.stats.mana);
        EXPECT_NEAR(c.timer, caster.spells.castTimer, 1e-5f);
        EXPECT_EQ(AiStates::kCasting, caster.ai.aiState);
        EXPECT_FALSE(caster.placement.moving);
        EXPECT_EQ(0.0f, caster.combat.attackTimer);
        EXPECT_FALSE(caster.spells.castReleased);
        EXPECT_TRUE(caster.visuals.bodyModel->IsAnimationPlaying(c.animation));
    }
}

// The CAST key releases the spell once, and marks it so that the timer's end does not release it again.
TEST(CharacterCastingTest, CastKeyReleasesOnce)
{
    MagicWorld m;
    // The third argument puts a key event named CAST into the clip of the same name.
    m.world.WriteSkinned("M/body.sms", {"IDLE", "CAST"}, {{"CAST", "CAST"}});
    m.world.WriteBox("M/collision.mdl", {-1, 0, -1}, {1, 2, 1});
    Provoked& caster = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
    caster.BuildVisuals("M/body.sms", "", "", "", "", "M/collision.mdl", "");
    ASSERT_NE(nullptr, caster.visuals.bodyModel);
    // With 20 mana a second release could be paid for and would show as 10, so the 15 at the end
    // proves that there was just one.
    caster.stats.mana = 20.0f;
    auto spell = m.Spell(SpellTargetKind::User, Alignment::Good, 10.0f, 3.0f);
    caster.BeginCast(*m.level, spell.get(), nullptr, nullptr, {});
    ASSERT_GT(caster.spells.castTimer, 0.0f);

    ModelInstance& body = *caster.visuals.bodyModel;
    // The body is moved on directly, so the caster's timer stands still and just the key can cause
    // the release. The release is tried before each step, while no key has fired. The limit of 400
    // steps, 20 seconds of clip time, ends the loop if the key never comes.
    for (int step = 0; step < 400 && body.GetFiredKeyCount() == 0; ++step)
    {
        caster.UpdateCastRelease(*m.level);
        EXPECT_EQ(20.0f, caster.stats.mana) << "nothing before the key";
        body.Update(0.05f);
    }
    ASSERT_GT(body.GetFiredKeyCount(), 0);
    caster.UpdateCastRelease(*m.level);
    EXPECT_EQ(15.0f, caster.stats.mana);
    EXPECT_TRUE(caster.spells.castReleased);
    // The body has not moved on since, so the key still counts as fired; castReleased is what
    // holds the second release back.
    caster.UpdateCastRelease(*m.level);
    EXPECT_EQ(15.0f, caster.stats.mana);

    // A dying caster releases nothing.
    MagicWorld d;
    d.world.WriteSkinned("M/body.sms", {"IDLE", "CAST"}, {{"CAST", "CAST"}});
    d.world.WriteBox("M/collision.mdl", {-1, 0, -1}, {1, 2, 1});
    Provoked& dying = d.AddCaster(Alignment::Good, {12, 0, -12}, true);
    dying.BuildVisuals("M/body.sms", "", "", "", "", "M/collision.mdl", "");
    dying.BeginCast(*d.level, spell.get(), nullptr, nullptr, {});
    ModelInstance& dyingBody = *dying.visuals.bodyModel;
    // The key has already fired when the state changes, so dying is the one thing left to stop the
    // release.
    for (int step = 0; step < 400 && dyingBody.GetFiredKeyCount() == 0; ++step)
        dyingBody.Update(0.05f);
    dying.SetState(AiStates::kDying);
    dying.UpdateCastRelease(*d.level);
    EXPECT_FALSE(dying.spells.castReleased);
    EXPECT_EQ(10.0f, dying.stats.mana);
}

// One roll for the call against the chance at the caster's school skill, untruncated.
TEST(CharacterCastingTest, CastOnRollsAgainstTheChance)
{
    struct Case
    {
        int32_t chance;
        int32_t bonus;
        int32_t bonusPercent;
        int32_t skill;
        int roll;
        bool takes;
    };
    // Chance 50 + 5 x 4 = 70, with 4 x 10 per cent more: 98 (the truncated steps would give 70).
    const std::vector<Case> cases = {
        {100, 0, 0, 0, 100, true}, {0, 0, 0, 0, 0, true},     {0, 0, 0, 0, 1, false},
        {50, 5, 10, 4, 98, true},  {50, 5, 10, 4, 99, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.chance << " roll " << c.roll);
        MagicWorld m;
        Provoked& caster = m.AddCaster(Alignment::Good, {12, 0, -12}, false);
        caster.stats.skills[kAttackMagic] = c.skill;
        Provoked& foe = m.Add(Alignment::Evil, {18, 0, -12});
        auto spell = m.Spell(SpellTargetKind::Character, Alignment::Evil);
        auto effect = MagicWorld::Effect(EffectTypes::kHpRecharge, -1.0f, 10, c.chance);
        effect->chanceBonus = c.bonus;
        effect->chanceBonusPercent = c.bonusPercent;
        spell->AddEffect(std::move(effect));
        // The second effect has the same chance as the first. Both are judged by the one scripted
        // roll, so the target receives two effects or none, and a miss shows a single "Failed!".
        auto knock = MagicWorld::Effect(EffectTypes::kKnockbackEffect, 3.0f, 10, c.chance);
        knock->chanceBonus = c.bonus;
        knock->chanceBonusPercent = c.bonusPercent;
        spell->AddEffect(std::move(knock));
        ScopedRandScript script({c.roll});
        CastOn(*spell, *m.level, &caster, &foe, false);
        EXPECT_EQ(c.takes ? 2 : 0, foe.GetEffectCount(Activations::kUsage));
        EXPECT_EQ(c.takes ? 0 : 1, m.CountTexts("Failed!"));
        if (!c.takes)
            continue;
        const ItemEffect* first = foe.GetEffectAt(Activations::kUsage, 0);
        const ItemEffect* pushed = foe.GetEffectAt(Activations::kUsage, 1);
        EXPECT_EQ(spell.get(), first->sourceSpell);
        EXPECT_EQ(nullptr, pushed->sourceSpell) << "a knockback never names the spell";
        // From the caster at x = 12 to the foe at x = 18 the push is (6, 0, 0), brought to length
        // 1.
        EXPECT_EQ(Vec3(1, 0, 0), pushed->direction);
    }
}

// The hero's drain of an EVIL spell on another grows with Magic and the damage bonuses; a monster's, or
// one the hero casts on itself, stays as it is; a spell cast on oneself pushes nowhere.
TEST(CharacterCastingTest, CastOnDrainBoostAndSelfCast)
{
    MagicWorld m;
    Provoked& hero = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
    hero.stats.magic = 50;
    hero.effectState.effectTotals[EffectTypes::kPercentDamageBonus] = 10.0f;
    hero.effectState.effectTotals[EffectTypes::kDamageBonus] = 2.0f;
    // The monster gets the same Magic and percentage bonus as the hero, so it is not for lack of
    // them that its drain stays at -10.
    Provoked& monster = m.AddCaster(Alignment::Evil, {20, 0, -12}, false);
    monster.stats.magic = 50;
    monster.effectState.effectTotals[EffectTypes::kPercentDamageBonus] = 10.0f;
    Provoked& foe = m.Add(Alignment::Evil, {18, 0, -20});
    auto drain = m.Spell(SpellTargetKind::Character, Alignment::Evil);
    drain->AddEffect(MagicWorld::Effect(EffectTypes::kHpRecharge, -10.0f));
    drain->AddEffect(MagicWorld::Effect(EffectTypes::kKnockbackEffect, 1.0f));

    CastOn(*drain, *m.level, &hero, &foe, false);
    // Magic and the two bonuses together raise the hero's drain from 10 to 19.
    EXPECT_FLOAT_EQ(-19.0f, foe.GetEffectAt(Activations::kUsage, 0)->value);
    CastOn(*drain, *m.level, &monster, &foe, false);
    // A cast leaves two effects in the spell's order, the drain and the knockback, so the second
    // cast's drain is at index 2.
    EXPECT_FLOAT_EQ(-10.0f, foe.GetEffectAt(Activations::kUsage, 2)->value);
    CastOn(*drain, *m.level, &hero, &hero, false);
    EXPECT_FLOAT_EQ(-10.0f, hero.GetEffectAt(Activations::kUsage, 0)->value);
    // Caster and target share one place, so the distance is zero; dividing by it would give NaN
    // instead of the zero vector expected here.
    const Vec3 push = hero.GetEffectAt(Activations::kUsage, 1)->direction;
    EXPECT_EQ(Vec3(0, 0, 0), push);
    EXPECT_FALSE(std::isnan(push.x) || std::isnan(push.z));
    // Nothing without a caster.
    CastOn(*drain, *m.level, nullptr, &foe, true);
    // The four are the two effects from each of the two casts on the foe before; the call without
    // a caster adds none.
    EXPECT_EQ(4, foe.GetEffectCount(Activations::kUsage));
}

// OPENPORTAL and DISCOVER effects, and DISCOVER effects of the payload, must reach the depth at the school
// skill; other effects never count.
TEST(CharacterCastingTest, CanReachDepth)
{
    struct Case
    {
        const char* name;
        int32_t type;
        bool payload;
        int32_t depth;
        bool reaches;
    };
    // Value 5, bonus 1 at skill 3: 8.
    const std::vector<Case> cases = {
        {"portal at 8", EffectTypes::kOpenPortal, false, 8, true},
        {"portal at 9", EffectTypes::kOpenPortal, false, 9, false},
        {"discover at 8", EffectTypes::kDiscover, false, 8, true},
        {"discover at 9", EffectTypes::kDiscover, false, 9, false},
        {"payload discover at 9", EffectTypes::kDiscover, true, 9, false},
        {"payload portal never counts", EffectTypes::kOpenPortal, true, 9, true},
        {"other effects never count", EffectTypes::kHpRecharge, false, 9, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The level's depth is fixed when the world is built, so each row needs a world of its
        // own.
        MagicWorld m(c.depth);
        Provoked& caster = m.AddCaster(Alignment::Good, {12, 0, -12}, true);
        caster.stats.skills[kAttackMagic] = 3;
        auto spell = m.Spell(SpellTargetKind::User, Alignment::Good);
        auto effect = MagicWorld::Effect(c.type, 5.0f, kDurationInstant);
        // The bonus counts once per level of the school skill: 5 + 1 x 3 = 8.
        effect->valueBonus = 1.0f;
        if (c.payload)
            spell->AddPayloadEffect(std::move(effect));
        else
            spell->AddEffect(std::move(effect));
        EXPECT_EQ(c.reaches, CanReachDepth(*spell, *m.level, caster));
    }
}
} // namespace
