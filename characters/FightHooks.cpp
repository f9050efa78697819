// Do-nothing bodies of the per-frame step, the AI state handlers and the answers about attacks: a character
// stands where it is put and never strikes.
#include "characters/Character.h"

void Character::Update(const Vec3&, float, Level&) {}

void Character::Think(float, Level&) {}

void Character::UpdateDying(float, Level&) {}

void Character::UpdateApproach(float, Level&) {}

void Character::UpdateTalk(float, Level&) {}

void Character::UpdateUseObject(float, Level&) {}

void Character::UpdateEngage(float, Level&) {}

const Item* Character::GetAttackItem() const
{
    return nullptr;
}

void Character::CancelAttack() {}

bool Character::RollBlock()
{
    return false;
}
