/*
 * Holds the ways of striking and the speed grades of weapons. An attack owns its effects, sorted
 * into one list per activation, and a copy gets effects of its own, so either can be destroyed
 * without touching the other.
 */
#include "data/Attack.h"

#include "data/ItemEffect.h"
#include "data/KeyLines.h"

int32_t FindSpeedGrade(const std::string& word)
{
    return MatchKeyword(word, kSpeedGradeNames);
}

// The -1 that FindSpeedGrade gives for an unknown word ends here as 1.0; "Fast" is grade 3 and
// gives 1.1.
float SpeedGradeFactor(int32_t grade)
{
    if (grade < 0 || grade >= kSpeedGradeCount)
        return kSpeedGradeFactors[kSpeedGradeNormal];
    return kSpeedGradeFactors[grade];
}

Attack::Attack(std::string animationName, bool armed, float attackRadius, float strikeRadius,
               int32_t damageMin, int32_t damageMax, int32_t toHitBonus, float speedFactor)
    : animationName(std::move(animationName)), armed(armed), damageMin(damageMin), damageMax(damageMax),
      attackRadius(attackRadius), strikeRadius(strikeRadius), speedFactor(speedFactor), toHitBonus(toHitBonus)
{
}

// A new field has to be added here as well, or copies will lack its value.
Attack::Attack(const Attack& other)
    : animationName(other.animationName), armed(other.armed), damageMin(other.damageMin),
      damageMax(other.damageMax), animationIndex(other.animationIndex), attackRadius(other.attackRadius),
      strikeRadius(other.strikeRadius), speedFactor(other.speedFactor), toHitBonus(other.toHitBonus),
      damageType(other.damageType), breathParticleTypes(other.breathParticleTypes),
      breathParticleOffsets(other.breathParticleOffsets)
{
    for (std::size_t list = 0; list < effects.size(); ++list)
        for (const std::unique_ptr<ItemEffect>& effect : other.effects[list])
            effects[list].push_back(std::make_unique<ItemEffect>(*effect));
}

Attack::~Attack() = default;

// The activation is the index into the lists, so it is checked first. A refused effect is deleted
// when the parameter goes out of scope.
bool Attack::AddEffect(std::unique_ptr<ItemEffect> effect)
{
    if (!effect || effect->activation < 0 || effect->activation >= Activations::kCount)
        return false;
    effects[effect->activation].push_back(std::move(effect));
    return true;
}

// Both lists grow together, so one index serves for a particle type and its offset.
void Attack::AddBreathParticle(int32_t particleType, const Vec3& offset)
{
    breathParticleTypes.push_back(particleType);
    breathParticleOffsets.push_back(offset);
}

float Attack::SumEffectValues(int32_t list, int32_t type) const
{
    // The leading :: reaches the free function; without it the name would find this member.
    return ::SumEffectValues(effects, list, type);
}
