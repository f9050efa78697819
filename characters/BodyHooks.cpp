// Do-nothing bodies of a monster's set-up from its template, of ending and placing the effects its models
// carry, of the frame's animation and light tint, and of taking on another form: the character keeps the form
// it has.
#include "characters/Character.h"

void Character::InitFromTemplate(const MonsterTemplate&) {}

void Character::ClearParticlesAndGlows() {}

void Character::UpdateAttachedEffects() {}

void Character::Animate(float) {}

void Character::ClearQueuedAnimations() {}

void Character::UpdateLightTint(bool, float, const Vec3&, float) {}

void Character::TransformIfDifferent(Level*, const MonsterTemplateSet&, const std::string&, float, bool) {}
