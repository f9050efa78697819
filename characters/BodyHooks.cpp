// Do-nothing bodies of a monster's set-up from its template, of ending and placing the effects its models
// carry, and of the frame's animation and light tint.
#include "characters/Character.h"

void Character::InitFromTemplate(const MonsterTemplate&) {}

void Character::ClearParticlesAndGlows() {}

void Character::UpdateAttachedEffects() {}

void Character::Animate(float) {}

void Character::UpdateLightTint(bool, float, const Vec3&, float) {}
