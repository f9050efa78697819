// Do-nothing bodies of the effect pass and of releasing a cast: timed effects only age through their expiry,
// and a cast runs out without a spell.
#include "characters/Character.h"

void Character::UpdateEffects(Level&, float) {}

void Character::UpdateCastRelease(Level&) {}

void Character::CastSpell(Level&) {}
