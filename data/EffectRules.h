#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

class CharacterServices;
class ItemEffect;
class LevelServices;

// What the timing, bonus and chance fields of an effect mean to whoever holds it. Characters and the level
// run effects; they follow these rules through these functions so that a spell, a strike and an item use all
// agree.

// The highest success roll: a roll is a whole number from 0 to this, both ends included.
inline constexpr int kEffectRollMax = 100;

// The chance of success at a level: (chance + chance bonus x L) x (1 + L x chance bonus percent / 100).
// One formula for the success test and for the application, with nothing truncated on the way, so a percent
// bonus counts in every level and not only in whole steps.
double EffectChanceAtLevel(const ItemEffect& effect, int level);
// A roll takes hold when it is at most the chance.
bool EffectTakesHold(double chance, int roll);
// One draw from the game's generator, 0 to kEffectRollMax.
int DrawEffectRoll();

// Scales a copy that a character takes on to the level that applies it and records its source: each value
// (value + bonus x L) x (1 + L x percent / 100); the duration gains its bonus x L and then the truncated
// percent part; the chance becomes EffectChanceAtLevel. Instant and always effects keep their duration words,
// so a bonus can never turn one into a timed effect that ends at once.
void ApplyEffectLevel(ItemEffect& effect, int level, CharacterServices* source);

// Starts every visual effect of an applied effect in the level, each with L x the visual duration bonus as
// its extra time.
void StartEffectVisuals(const ItemEffect& effect, int level, LevelServices& levelServices,
                        CharacterServices* caster, CharacterServices* target, const Vec3& from,
                        const Vec3& to);

// A spell that reaches a character: one roll for all its effects, each tested at the caster's level; a copy
// of every effect that takes hold goes to the target. Returns how many did.
int ApplySpellEffects(LevelServices& levelServices, const std::vector<std::unique_ptr<ItemEffect>>& effects,
                      int level, CharacterServices& target, CharacterServices* caster);
// A strike: a fresh roll for each effect it carries, tested against the chance as it stands; KNOCKBACK
// effects are passed over without a roll. Returns how many took hold.
int ApplyStrikeEffects(LevelServices& levelServices, const std::vector<const ItemEffect*>& effects, int level,
                       CharacterServices& target, CharacterServices* attacker);

// Every frame: the elapsed time grows by the frame time, except for an effect that is always on.
void AdvanceEffectTimer(ItemEffect& effect, float seconds);
// An instant effect is done at the first pass after it acted; an always one never; any other once its
// elapsed time reaches its duration.
bool IsEffectExpired(const ItemEffect& effect);

// When a character takes on an exclusive effect: one of its running usage effects with the same name
// (compared upper-cased; nameless and REMOVEEFFECT effects never match) that is neither instant nor always is
// brought to its end, to be removed at the next expiry pass. Returns whether it was.
bool EndIfDisplacedBy(ItemEffect& running, const ItemEffect& incoming);
