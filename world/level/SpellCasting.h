#pragma once

// What a released spell does to what it was cast on: its effects on one character, its visuals toward a
// character, a point or an item, and whether its portal and discovery effects reach the level's depth. The
// template is the game data's record; these rules drive characters and the level with it. A missing caster,
// target or item is an answer (nothing done), never an error.

#include "platform/core/Math.h"

class Character;
class Item;
class Level;
class SpellTemplate;

// The spell's effects on the target: one roll for the call, each effect tested against its chance at the
// caster's school skill; a copy of each that takes hold goes to the target, pushing away from the caster
// (no push for a spell cast on itself). "Failed!" shows above the target when none took hold. Nothing
// without a caster.
void CastOn(const SpellTemplate& spell, Level& level, Character* caster, Character* target, bool withVisuals);

// The SUCCESS sound at the caster and every visual of the spell from the caster to the target, lasting the
// school skill x the spell's visual duration bonus longer. Nothing without both.
void StartVisualsOnTarget(const SpellTemplate& spell, Level& level, Character* caster, Character* target);

// Thrown at a point: the visuals carry the spell, whose payload they release where they end.
void CastAtPoint(const SpellTemplate& spell, Level& level, Character* caster, const Vec3& point);

// An IDENTIFY spell identifies the item at once; the visuals fly from the caster to it.
void CastOnItem(const SpellTemplate& spell, Level& level, Character* caster, Item* item);

// False when one of the spell's OPENPORTAL or DISCOVER effects, or a DISCOVER effect of its payload, is
// weaker than the level's depth at the caster's school skill s: (value + s x bonus) x (1 + s x percent /
// 100).
bool CanReachDepth(const SpellTemplate& spell, const Level& level, const Character& caster);

// Whether the spell can identify the item: it has an IDENTIFY effect in its effects or its payload, and the
// item is not identified and has magic (passive effects or added damage) to find.
bool SpellCanIdentify(const SpellTemplate& spell, const Item& item);
// False when the item still hides magic that one of the spell's IDENTIFY effects, at the caster's school
// skill s, does not reach: its identification level above (value + s x bonus) x (1 + s x percent / 100).
bool HasIdentifyPower(const SpellTemplate& spell, const Character& caster, const Item& item);
