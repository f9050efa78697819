#pragma once

// What a spell does once it reaches characters in a level. The spell template is the game data's record;
// these are the rules that drive characters and the level with it. None of them reports an error: a missing
// caster or target is an answer (false, nothing done).

#include "platform/core/Math.h"

#include <cstdint>

class Character;
class ItemEffect;
class Level;
class SpellTemplate;

// The caster's skill of the spell's school (Attack, Defense or Charm Magic); 0 for any other school.
int32_t SchoolSkill(const SpellTemplate& spell, const Character& caster);

// Whether the spell can take hold of the target: every TURNALIGNMENT effect of its effects and its payload
// must reach the target's level, its strength (value + s x bonus) x (1 + s x percent / 100) taken with the
// caster's school skill s. False without a caster or a target.
bool CanAffect(const SpellTemplate& spell, const Character* caster, const Character* target);

// The impact: the spell's STRIKE sound at the point and every payload visual started there for the caster.
// Nothing without a caster.
void CastPayloadSfx(const SpellTemplate& spell, Level& level, Character* caster, const Vec3& position);

// The payload's effects on one target: one roll for the call, each effect tested against its chance at the
// caster's school skill, a copy of each that takes hold given to the target. A hero's life-draining spell on
// another is strengthened by the hero's Magic and damage bonuses. When the last effect fails, "Failed!"
// shows above the target. Nothing at all without a caster.
void ApplyPayload(const SpellTemplate& spell, Level& level, Character* caster, Character* target,
                  bool showEffectSfx);

// A hero's drain of `value` strengthened by Magic, the percent damage bonus and the flat damage bonus.
float PlayerDamageBonus(float value, int32_t magic, float percentDamageBonus, float damageBonus);

// Strengthens both values of an applied copy when it is the hero's life drain of an EVIL spell on another.
void StrengthenHeroDrain(const SpellTemplate& spell, ItemEffect& copy, const Character& caster,
                         const Character& target);

// The first applied copy of a cast that is neither instant nor a knockback names the spell; answers whether
// one of the cast's copies does now.
bool NameSourceSpell(const SpellTemplate& spell, ItemEffect& applied, bool named);

// "Failed!" above the character, in the caster's name.
void ShowSpellFailed(Level& level, Character* caster, Character& subject, bool highlighted);
