// Do-nothing bodies of the effect totals, of taking an effect, of the requirement test, of a monster's growth
// and of forgetting a character that left: every total stays 0 and an effect handed in is dropped.
#include "characters/Character.h"

#include "data/ItemEffect.h"

void Character::RecomputeEffectTotals() {}

ItemEffect* Character::ApplyEffect(LevelServices&, std::unique_ptr<ItemEffect>, int32_t, CharacterServices*,
                                   bool)
{
    return nullptr;
}

// A skill is what the base holds, until the effect totals count.
int32_t Character::GetSkill(int32_t skill) const
{
    return skill >= 0 && skill < kSkillCount ? stats.skills[static_cast<size_t>(skill)] : 0;
}

// Nothing is asked of a character until its statistics count.
bool Character::MeetsRequirement(int32_t, int32_t, bool)
{
    return true;
}

void Character::ScaleStatsToLevel(int32_t) {}

void Character::ForgetCharacter(const Character*) {}
