#pragma once

#include "data/EffectTables.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ItemEffect;

// The SPEED grades of weapons and the swing-speed factor of each.
inline constexpr std::string_view kSpeedGradeNames[] = {"Slowest", "Slow", "Normal", "Fast", "Fastest"};
inline constexpr float kSpeedGradeFactors[] = {0.6f, 0.8f, 1.0f, 1.1f, 1.2f};
inline constexpr int32_t kSpeedGradeCount = 5;
inline constexpr int32_t kSpeedGradeNormal = 2;
static_assert(std::size(kSpeedGradeNames) == kSpeedGradeCount &&
              std::size(kSpeedGradeFactors) == kSpeedGradeCount);
static_assert(kSpeedGradeNames[kSpeedGradeNormal] == "Normal" &&
              kSpeedGradeFactors[kSpeedGradeNormal] == 1.0f);

// The grade a SPEED word names (any letter case), -1 when none.
int32_t FindSpeedGrade(const std::string& word);
// The factor of a grade; a grade out of range swings at normal speed.
float SpeedGradeFactor(int32_t grade);

// One way of striking: the swing, the reach, the damage and what the blow carries. Weapons own two (left and
// right hand), monster templates their unarmed ones. It owns its effects; the combat code reads the fields.
class Attack
{
  public:
    Attack(std::string animationName, bool armed, float attackRadius, float strikeRadius, int32_t damageMin,
           int32_t damageMax, int32_t toHitBonus, float speedFactor);
    ~Attack();
    // An equal record with copies of its own of the effects.
    Attack(const Attack& other);
    Attack& operator=(const Attack&) = delete;

    // Into the list of the effect's activation; an effect of no known activation is refused (and deleted).
    bool AddEffect(std::unique_ptr<ItemEffect> effect);
    // A breath attack's particle type and where it leaves the mouth, always as a pair.
    void AddBreathParticle(int32_t particleType, const Vec3& offset);
    // The sum of the values of the effects of one type in one of the two lists; 0 for a list that does not
    // exist.
    float SumEffectValues(int32_t list, int32_t type) const;

    std::string animationName;
    bool armed;
    int32_t damageMin;
    int32_t damageMax;
    // The index of the animation in the model of the character that strikes with it; whoever takes the
    // attack into use looks it up by name.
    int32_t animationIndex = 0;
    float attackRadius;
    float strikeRadius;
    float speedFactor;
    int32_t toHitBonus;
    int32_t damageType = DamageTypes::kSlashing;
    std::array<std::vector<std::unique_ptr<ItemEffect>>, Activations::kCount> effects;
    std::vector<int32_t> breathParticleTypes;
    std::vector<Vec3> breathParticleOffsets;
};
