/*
 * Carries out a released spell and answers whether it is strong enough for a level or an item.
 * CastOn puts copies of the effects on a character at once, while CastAtPoint starts visuals that
 * take the spell with them through the level. CastOnItem marks the item and sends its visuals the
 * same way. The casting functions share one path for sound and visuals, and strength is worked out
 * from the caster's school skill. No state is kept between calls, and the three questions at the
 * end change nothing, so they can be asked before a cast.
 */
#include "world/level/SpellCasting.h"

#include "characters/Character.h"
#include "data/EffectRules.h"
#include "data/EffectTables.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/SoundSet.h"
#include "data/SpellTemplate.h"
#include "world/level/Level.h"
#include "world/level/SpellPayload.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int32_t kSuccessVolume = 255;
constexpr float kSuccessRadius = 48.0f;

void PlaySuccess(const SpellTemplate& spell, const Vec3& position)
{
    if (spell.sounds)
        spell.sounds->PlayRandom(static_cast<int>(SpellSoundEvent::Success), position, kSuccessVolume,
                                 kSuccessRadius);
}

// A skill of 20 and a duration bonus of 0.1 give 2.0, which is handed on to the level with each
// visual.
float VisualBonus(const SpellTemplate& spell, const Character& caster)
{
    return static_cast<float>(SchoolSkill(spell, caster)) * spell.sfxDurationBonus;
}

// The target may be null, as it is for a point or an item; `to` then alone says where the visuals
// go.
void StartVisuals(const SpellTemplate& spell, Level& level, Character& caster, Character* target,
                  const Vec3& to)
{
    const float bonus = VisualBonus(spell, caster);
    for (const std::unique_ptr<SpellSfx>& visual : spell.sfx)
        level.AddSpellInstance(*visual, &caster, target, caster.placement.position, to, bonus, &spell);
}

// Skill 10, value 2, bonus 0.5 and percent 10 give (5 + 2) x (1 + 1) = 14: enough for depth 12,
// too weak for 15.
bool ReachesDepth(const ItemEffect& effect, float skill, float depth)
{
    const float strength =
        (skill * effect.valueBonus + effect.value) * (skill * effect.valueBonusPercent * 0.01f + 1.0f);
    return strength >= depth;
}
} // namespace

void CastOn(const SpellTemplate& spell, Level& level, Character* caster, Character* target, bool withVisuals)
{
    if (!caster)
        return;
    if (withVisuals)
        StartVisualsOnTarget(spell, level, caster, target);
    // Drawn once, ahead of the loop, so all effects of this cast are tested against the same
    // number.
    const int roll = DrawEffectRoll();
    const int32_t skill = SchoolSkill(spell, *caster);
    if (!target)
        return;
    // The height difference is dropped, so a target on higher ground is pushed level and not
    // upward.
    Vec3 away = target->placement.position - caster->placement.position;
    away.y = 0.0f;
    // A spell on oneself, or on a character standing exactly there, pushes nowhere.
    const Vec3 direction = Vec3Normalize(away);
    bool tookHold = false;
    bool sourceRecorded = false;
    for (const std::unique_ptr<ItemEffect>& effect : spell.effects)
    {
        if (!EffectTakesHold(EffectChanceAtLevel(*effect, skill), roll))
            continue;
        // Set before the effect is applied: one that passes its chance but yields nothing from
        // ApplyEffect still keeps the failure text away.
        tookHold = true;
        // The template's effect is shared by every cast of the spell, so the direction is written
        // to a copy, which the target then takes over.
        auto copy = std::make_unique<ItemEffect>(*effect);
        copy->direction = direction;
        ItemEffect* applied = target->ApplyEffect(level, std::move(copy), skill, caster, true);
        if (!applied)
            continue;
        StrengthenHeroDrain(spell, *applied, *caster, *target);
        // The result is fed into the next round, so a later effect knows whether this cast has
        // already recorded its source.
        sourceRecorded = NameSourceSpell(spell, *applied, sourceRecorded);
    }
    // A spell with an empty effect list ends here too and shows as failed.
    if (!tookHold)
        ShowSpellFailed(level, caster, *target, true);
}

void StartVisualsOnTarget(const SpellTemplate& spell, Level& level, Character* caster, Character* target)
{
    if (!caster || !target)
        return;
    PlaySuccess(spell, caster->placement.position);
    StartVisuals(spell, level, *caster, target, target->placement.position);
}

void CastAtPoint(const SpellTemplate& spell, Level& level, Character* caster, const Vec3& point)
{
    if (!caster)
        return;
    PlaySuccess(spell, caster->placement.position);
    StartVisuals(spell, level, *caster, nullptr, point);
}

void CastOnItem(const SpellTemplate& spell, Level& level, Character* caster, Item* item)
{
    if (!caster || !item)
        return;
    // Looks at the direct effects, not the payload, and does not weigh their strength against the
    // item; HasIdentifyPower answers that.
    if (std::any_of(spell.effects.begin(), spell.effects.end(),
                    [](const std::unique_ptr<ItemEffect>& e) { return e->type == EffectTypes::kIdentify; }))
        item->identified = true;
    PlaySuccess(spell, caster->placement.position);
    StartVisuals(spell, level, *caster, nullptr, item->position);
}

bool CanReachDepth(const SpellTemplate& spell, const Level& level, const Character& caster)
{
    const float skill = static_cast<float>(SchoolSkill(spell, caster));
    const float depth = static_cast<float>(level.depth);
    // One effect that falls short is enough for a no, and a spell with no portal or discovery
    // effect passes at any depth.
    for (const std::unique_ptr<ItemEffect>& effect : spell.effects)
        if ((effect->type == EffectTypes::kOpenPortal || effect->type == EffectTypes::kDiscover) &&
            !ReachesDepth(*effect, skill, depth))
            return false;
    for (const std::unique_ptr<ItemEffect>& effect : spell.payloadEffects)
        if (effect->type == EffectTypes::kDiscover && !ReachesDepth(*effect, skill, depth))
            return false;
    return true;
}

namespace
{
// Runs the test on the direct effects first, then on the payload, and stops at the first match.
// The lists are taken by pointer because their unique_ptr elements cannot be copied.
template <class Test> bool AnyIdentifyEffect(const SpellTemplate& spell, Test test)
{
    for (const auto* list : {&spell.effects, &spell.payloadEffects})
        for (const std::unique_ptr<ItemEffect>& effect : *list)
            if (effect->type == EffectTypes::kIdentify && test(*effect))
                return true;
    return false;
}
} // namespace

bool SpellCanIdentify(const SpellTemplate& spell, const Item& item)
{
    const bool magic = !item.effects[Activations::kPassive].empty() || !item.damageKinds.empty();
    return !item.identified && magic && AnyIdentifyEffect(spell, [](const ItemEffect&) { return true; });
}

bool HasIdentifyPower(const SpellTemplate& spell, const Character& caster, const Item& item)
{
    // Nothing is hidden on such an item, so no strength is needed. Added damage alone does not
    // count here, although SpellCanIdentify treats it as magic.
    if (item.identified || item.effects[Activations::kPassive].empty())
        return true;
    const float skill = static_cast<float>(SchoolSkill(spell, caster));
    const float level = static_cast<float>(item.magicLevel);
    // A single effect that is too weak gives false, even beside a stronger one. A spell with no
    // identify effect gives true, so SpellCanIdentify has to be asked as well.
    return !AnyIdentifyEffect(spell,
                              [&](const ItemEffect& effect)
                              {
                                  // With skill 10, value 2, bonus 0.5 and percent 10 the power is
                                  // 7 x 2 = 14: an item of magic level 12 is within reach, one of
                                  // 15 is not.
                                  const float power = (effect.value + skill * effect.valueBonus) *
                                                      (1.0f + skill * effect.valueBonusPercent / 100.0f);
                                  return level > power;
                              });
}
