// Do-nothing bodies of the effect totals, of taking and of ending effects, of the requirement test, of a
// monster's growth and of forgetting a character that left: every total stays 0, an effect handed in is
// dropped and the running ones stay.
#include "characters/Character.h"

#include "data/ItemEffect.h"

void Character::RecomputeEffectTotals() {}

void Character::ClearEffects() {}

ItemEffect* Character::ApplyEffect(LevelServices&, std::unique_ptr<ItemEffect>, int32_t, CharacterServices*,
                                   bool)
{
    return nullptr;
}

// Nothing is asked of a character until its statistics count.
bool Character::MeetsRequirement(int32_t, int32_t, bool)
{
    return true;
}

void Character::ScaleStatsToLevel(int32_t) {}

void Character::ForgetCharacter(const Character*) {}
