/*
 * Turns a spell that has reached a character into sound, visuals and effects. The caster's skill
 * from SchoolSkill feeds both the level test in CanAffect and the chances and copies in
 * ApplyPayload. ApplyPayload gives the target its copy of an effect first and then changes that
 * copy in place, so the template's own effects stay as they are. It does not ask CanAffect, which
 * leaves that test to the caller. CastPayloadSfx and ApplyPayload both play the strike sound.
 */
#include "world/level/SpellPayload.h"

#include "characters/Character.h"
#include "data/EffectRules.h"
#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "data/SoundSet.h"
#include "data/SpellTemplate.h"
#include "world/level/Level.h"

#include <cmath>
#include <memory>

namespace
{
constexpr int32_t kStrikeVolume = 255;
constexpr float kStrikeRadius = 48.0f;
constexpr float kFailedHeight = 9.0f;
constexpr float kFailedScale = 0.75f;
constexpr float kFailedFade = 1.0f;

constexpr int32_t SkillIndex(RequirementType skill)
{
    // Skills count from SkillSword as 0, so the skill requirements have to stay in one run, in the
    // order GetSkill expects.
    return static_cast<int32_t>(skill) - static_cast<int32_t>(RequirementType::SkillSword);
}

void PlayStrike(const SpellTemplate& spell, const Vec3& position)
{
    if (spell.sounds)
        spell.sounds->PlayRandom(static_cast<int>(SpellSoundEvent::Strike), position, kStrikeVolume,
                                 kStrikeRadius);
}

bool CountsForPlayerBonus(const SpellTemplate& spell, const ItemEffect& copy, const Character& caster,
                          const Character& target)
{
    // A drain is a negative recharge, so a positive one gets no bonus. Comparing addresses leaves
    // out a hero who hits himself.
    return copy.type == EffectTypes::kHpRecharge && copy.value < 0.0f &&
           spell.targetAlignment == static_cast<int32_t>(Alignment::Evil) && caster.IsHero() &&
           &target != &caster;
}
} // namespace

int32_t SchoolSkill(const SpellTemplate& spell, const Character& caster)
{
    switch (spell.sphere)
    {
    case static_cast<int32_t>(SpellSphere::Attack):
        return caster.GetSkill(SkillIndex(RequirementType::SkillAttackMagic));
    case static_cast<int32_t>(SpellSphere::Defense):
        return caster.GetSkill(SkillIndex(RequirementType::SkillDefenseMagic));
    case static_cast<int32_t>(SpellSphere::Charm):
        return caster.GetSkill(SkillIndex(RequirementType::SkillCharmMagic));
    default:
        return 0;
    }
}

bool CanAffect(const SpellTemplate& spell, const Character* caster, const Character* target)
{
    if (!caster || !target)
        return false;
    const float s = static_cast<float>(SchoolSkill(spell, *caster));
    const float level = static_cast<float>(target->stats.level);
    // A spell without a turning effect passes for a target of any level.
    bool result = true;
    for (const auto* list : {&spell.effects, &spell.payloadEffects})
        for (const std::unique_ptr<ItemEffect>& effect : *list)
        {
            if (effect->type != EffectTypes::kTurnAlignment)
                continue;
            // With value 5, bonus 0.5, percent 10 and skill 4 this is (5 + 2) x 1.4 = 9.8: enough
            // for level 9, too little for level 10. Reaching the level exactly is enough.
            const float strength =
                (effect->value + s * effect->valueBonus) * (1.0f + s * effect->valueBonusPercent * 0.01f);
            if (strength < level)
                result = false;
        }
    return result;
}

void CastPayloadSfx(const SpellTemplate& spell, Level& level, Character* caster, const Vec3& position)
{
    if (!caster)
        return;
    PlayStrike(spell, position);
    for (const std::unique_ptr<SpellSfx>& visual : spell.payloadSfx)
        level.AddSpellInstance(*visual, caster, nullptr, position, position, 0.0f, &spell);
}

float PlayerDamageBonus(float value, int32_t magic, float percentDamageBonus, float damageBonus)
{
    // The value is negative, so each step pushes it further down. For -10 with Magic 50, percent
    // 25 and flat 3.5: scaled is -15, the percent share 3.75 rounds up to 4 and gives -19, and the
    // flat bonus loses its fraction and gives -22.
    const float scaled = value * static_cast<float>(magic + 100) * 0.01f;
    const float boosted = scaled - std::ceil(percentDamageBonus * scaled * -0.01f);
    return boosted - std::trunc(damageBonus);
}

void StrengthenHeroDrain(const SpellTemplate& spell, ItemEffect& copy, const Character& caster,
                         const Character& target)
{
    if (!CountsForPlayerBonus(spell, copy, caster, target))
        return;
    const float percent = caster.GetEffectTotal(EffectTypes::kPercentDamageBonus);
    const float flat = caster.GetEffectTotal(EffectTypes::kDamageBonus);
    copy.value = PlayerDamageBonus(copy.value, caster.GetMagic(), percent, flat);
    copy.value2 = PlayerDamageBonus(copy.value2, caster.GetMagic(), percent, flat);
}

bool NameSourceSpell(const SpellTemplate& spell, ItemEffect& applied, bool named)
{
    // Handing the flag back unchanged keeps the search open: after an instant effect and a
    // knockback, a lasting third effect still gets the name, and those after it do not.
    if (named || applied.duration == kDurationInstant || applied.type == EffectTypes::kKnockbackEffect)
        return named;
    applied.sourceSpell = &spell;
    return true;
}

void ShowSpellFailed(Level& level, Character* caster, Character& subject, bool highlighted)
{
    level.AddWorldText(&subject, caster, subject.placement.position + Vec3{0.0f, kFailedHeight, 0.0f},
                       "Failed!", kFailedScale, highlighted, kFailedFade, false);
}

void ApplyPayload(const SpellTemplate& spell, Level& level, Character* caster, Character* target,
                  bool showEffectSfx)
{
    if (!caster)
        return;
    if (target)
        PlayStrike(spell, target->placement.position);
    // One roll serves the whole payload, so its effects do not succeed or fail independently. It
    // is drawn before the test for an empty payload, and also without a target.
    const int roll = DrawEffectRoll();
    const int32_t skill = SchoolSkill(spell, *caster);
    if (spell.payloadEffects.empty())
        return;
    // Set again for each effect, so just the last one decides: a first effect that holds does not
    // stop the message when the last fails.
    bool lastFailed = true;
    bool sourceRecorded = false;
    for (const std::unique_ptr<ItemEffect>& effect : spell.payloadEffects)
    {
        lastFailed = true;
        if (!target || !EffectTakesHold(EffectChanceAtLevel(*effect, skill), roll))
            continue;
        // Cleared before the copy is made, so a target that returns no copy does not count as a
        // failure.
        lastFailed = false;
        ItemEffect* copy = target->AddEffectCopy(level, *effect, skill, caster, showEffectSfx);
        // A character that keeps no effects yet takes hold of nothing there is to change.
        if (!copy)
            continue;
        // The copy already belongs to the target here; the bonuses go in through the returned
        // pointer.
        StrengthenHeroDrain(spell, *copy, *caster, *target);
        sourceRecorded = NameSourceSpell(spell, *copy, sourceRecorded);
    }
    if (lastFailed && target)
        ShowSpellFailed(level, caster, *target, true);
}
