// A monster thinks, approaches, fights and calls its minions as every character does.
#include "characters/Monster.h"

void Monster::Think(float dt, Level& level)
{
    Character::Think(dt, level);
}

void Monster::UpdateApproach(float dt, Level& level)
{
    Character::UpdateApproach(dt, level);
}

void Monster::UpdateEngage(float dt, Level& level)
{
    Character::UpdateEngage(dt, level);
}

void Monster::OnAttackedBy(Character* attacker)
{
    Character::OnAttackedBy(attacker);
}
