// Do-nothing bodies of a monster's set-up from its template, of ending and placing the effects its models
// carry, of the frame's animation and light tint, of taking on another form and ending it, of the body's
// animation picks, tag points and greeting, and of fishing: the character keeps the form it has, its body
// knows no animation by a prefix and the line never goes out.
#include "characters/Character.h"

void Character::InitFromTemplate(const MonsterTemplate&) {}

void Character::ClearParticlesAndGlows() {}

void Character::UpdateAttachedEffects() {}

void Character::Animate(float) {}

void Character::UpdateLightTint(bool, float, const Vec3&, float) {}

void Character::TransformIfDifferent(Level*, const MonsterTemplateSet&, const std::string&, float, bool) {}

void Character::RevertTransformation(Level&) {}

int32_t Character::FindAnimationByPrefix(const std::string&) const
{
    return -1;
}

void Character::PlayGreeting(const Vec3&) {}

Matrix Character::GetTagTransform(int32_t) const
{
    return MatrixIdentity();
}

void Character::UpdateFishing(float, Level&) {}

void Character::UpdateReelingCatch(float, Level&) {}

void Character::UpdateReelingIn(float, Level&) {}
