// Do-nothing bodies of the per-frame step, the AI state handlers and the AI's reset, the answers about
// attacks, the start of a swing, forgetting an item that left and the end of dying: a character stands where
// it is put, never strikes and never dies.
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

void Character::StartAttack() {}

int32_t Character::ApplyDamageModifiers(int32_t damage, int32_t) const
{
    return damage;
}

bool Character::RollBlock()
{
    return false;
}

void Character::ForgetObject(const Item*) {}

void Character::FinishDying(Level&) {}

void Character::ResetAI() {}
