// Derived statistics: the effective values and maxima, skills, resistances, armour and ratings, the setters
// of life, mana and stamina, point spending, the hero's play statistics, the requirement test and a
// monster's growth when it is raised to a level.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "characters/CharacterMath.h"
#include "characters/ProgressTables.h"
#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "world/level/Difficulty.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace character_math;

namespace
{
// Life below which the low-health line is said when it is crossed.
constexpr float kLowHealth = 15.0f;
// A hard-pressed pet runs off with this much life left instead of dying.
constexpr float kPetLastLife = 1.0f;
// Requirements shrink by at most this many percent.
constexpr float kMostRequirementReduction = 75.0f;

// Only ever lowers the value: a maximum that grows does not heal or refill anything.
void LowerTo(float& value, int32_t maximum)
{
    const float top = static_cast<float>(maximum);
    if (value > top)
        value = top;
}
} // namespace

int32_t Character::GetLife() const
{
    // Life is kept as a fraction and rounded down for reading, so 0.4 life reads as 0 although
    // AdjustLife does not yet treat the character as down.
    return TruncateToInt(std::floor(stats.life));
}

int32_t Character::GetMana() const
{
    return TruncateToInt(std::floor(stats.mana));
}

int32_t Character::GetStrength() const
{
    // The stored statistic stays free of effects; the percent total and then the flat total are
    // applied on each read. The getters below follow the same pattern.
    return Effective(stats.strength, GetEffectTotal(EffectTypes::kPercentStrength),
                     GetEffectTotal(EffectTypes::kStrength));
}

int32_t Character::GetDexterity() const
{
    return Effective(stats.dexterity, GetEffectTotal(EffectTypes::kPercentDexterity),
                     GetEffectTotal(EffectTypes::kDexterity));
}

int32_t Character::GetVitality() const
{
    return Effective(stats.vitality, GetEffectTotal(EffectTypes::kPercentVitality),
                     GetEffectTotal(EffectTypes::kVitality));
}

int32_t Character::GetMagic() const
{
    return Effective(stats.magic, GetEffectTotal(EffectTypes::kPercentMagic),
                     GetEffectTotal(EffectTypes::kMagic));
}

int32_t Character::GetMaxLife() const
{
    return Effective(stats.maxLife, GetEffectTotal(EffectTypes::kPercentHp),
                     GetEffectTotal(EffectTypes::kHp));
}

int32_t Character::GetMaxStamina() const
{
    return Effective(stats.maxStamina, GetEffectTotal(EffectTypes::kPercentStamina),
                     GetEffectTotal(EffectTypes::kStamina));
}

int32_t Character::GetMaxMana() const
{
    return Effective(stats.maxMana, GetEffectTotal(EffectTypes::kPercentMana),
                     GetEffectTotal(EffectTypes::kMana));
}

int32_t Character::GetSkill(int32_t skill) const
{
    if (skill < 0 || skill >= kSkillCount)
        return 0;
    // The effect number is found by offset, so the skill effects must stand in the same order as
    // stats.skills. The sum is made in 64 bits so that it cannot wrap before it is saturated.
    return Saturate(static_cast<int64_t>(stats.skills[skill]) +
                    TruncateToInt(GetEffectTotal(EffectTypes::kSkillSword + skill)));
}

int32_t Character::GetResistance(int32_t damageType) const
{
    if (damageType < 0 || damageType >= DamageTypes::kCount)
        return 0;
    // This type takes its stored value as it is: no effect is added and no clamp applied. The
    // other types rely on the resistance effects standing in damage type order.
    if (damageType == DamageTypes::kUndead)
        return stats.resistances[damageType];
    const float total = static_cast<float>(stats.resistances[damageType]) +
                        GetEffectTotal(EffectTypes::kPercentPiercingResistance + damageType);
    return ClampResistance(total);
}

int32_t Character::GetDexterityDefenseBonus() const
{
    return GetDexterity() / 5;
}

// Uses the vitality without effects, where RecomputeMaxStamina uses the effective one. Level 10
// with vitality 25 gives 60.
int32_t Character::GetBaseMaxStamina() const
{
    return Saturate(stats.level + 2 * static_cast<int64_t>(stats.vitality));
}

// A pet with summoning time left does not count, so it gets none of the level bonuses to armour,
// damage and life that rest on this test.
bool Character::IsHeroCompanion() const
{
    return party.master && party.master->IsHero() && effectState.summonTimeLeft <= 0.0f;
}

int32_t Character::BaseArmor() const
{
    const int64_t companion = IsHeroCompanion() ? 3 * static_cast<int64_t>(stats.level) : 0;
    return Saturate(stats.armor + companion + inventory->GetEquippedArmor());
}

int32_t Character::Armor() const
{
    return Effective(BaseArmor(), GetEffectTotal(EffectTypes::kPercentArmorBonus),
                     GetEffectTotal(EffectTypes::kArmorBonus));
}

int32_t Character::DefenseRating() const
{
    return Saturate(static_cast<int64_t>(Armor()) + GetDexterityDefenseBonus());
}

// The counterpart of DefenseRating without effects on armour or dexterity. Dexterity gives one
// point per full five, so 23 adds 4.
int32_t Character::BaseDefenseRating() const
{
    return Saturate(static_cast<int64_t>(BaseArmor()) + stats.dexterity / 5);
}

int32_t Character::AttackRating() const
{
    const int64_t weapon = combat.weaponInUse ? GetSkill(WeaponSkill(combat.weaponInUse->type)) : 0;
    const int64_t attack = combat.currentAttack ? combat.currentAttack->toHitBonus : 0;
    // Level 10, dexterity 41, a to-hit of 5 and a weapon skill of 7 with no current attack give 10
    // + 20 + 5 + 7 + 50 = 92, before the to-hit effects. Without a weapon in use the skill part is
    // 0.
    const int32_t r =
        Saturate(stats.level + GetDexterity() / 2 + static_cast<int64_t>(stats.toHit) + weapon + attack + 50);
    return Effective(r, GetEffectTotal(EffectTypes::kPercentToHitBonus),
                     GetEffectTotal(EffectTypes::kToHitBonus));
}

int32_t Character::BaseAttackRating() const
{
    const int64_t weapon = combat.weaponInUse ? stats.skills[WeaponSkill(combat.weaponInUse->type)] : 0;
    const int64_t attack = combat.currentAttack ? combat.currentAttack->toHitBonus : 0;
    return Saturate(stats.level + stats.dexterity / 2 + static_cast<int64_t>(stats.toHit) + weapon + attack +
                    50);
}

int32_t Character::GetPetDamageBonus() const
{
    return IsHeroCompanion() ? stats.level : 0;
}

// For a hero's companion the value is worked out from vitality without effects: vitality 20 at
// level 5 gives 25 * 4 + 18 = 118. Others return their stored maximum.
int32_t Character::BaseMaxLife()
{
    if (IsHeroCompanion())
        return Saturate((static_cast<int64_t>(stats.vitality) + stats.level) * 4 + 18);
    return stats.maxLife;
}

void Character::RecomputeMaxLife()
{
    // A companion's stored maximum is replaced using effective vitality, so vitality effects are
    // already inside it when GetMaxLife adds the life effects. Everyone else keeps the stored
    // maximum and only has current life capped.
    if (IsHeroCompanion())
        stats.maxLife = Saturate((static_cast<int64_t>(GetVitality()) + stats.level) * 4 + 18);
    LowerTo(stats.life, GetMaxLife());
}

void Character::RecomputeMaxStamina()
{
    // The new maximum must be stored before the cap, because GetMaxStamina reads it and adds the
    // stamina effects on top. RecomputeMaxMana works the same way from magic.
    stats.maxStamina = Saturate(stats.level + 2 * static_cast<int64_t>(GetVitality()));
    LowerTo(stats.stamina, GetMaxStamina());
}

void Character::RecomputeMaxMana()
{
    stats.maxMana = Saturate(stats.level + 2 * static_cast<int64_t>(GetMagic()));
    LowerTo(stats.mana, GetMaxMana());
}

void Character::AdjustLife(float delta)
{
    const float old = stats.life;
    const float maximum = static_cast<float>(GetMaxLife());
    // Only a heal of the whole maximum brings back a character that is down.
    if (old <= 0.0f && delta > 0.0f && delta < maximum)
        return;
    stats.life = std::min(stats.life + delta, maximum);
    // A pet at 5 life that loses 20 ends at 1 instead of falling to -15. Life is set after the
    // poison is removed, so it ends at 1 whatever the removal does. The old value is tested so
    // that a pet already at 1 does not make its master repeat the line.
    if (party.isPet && stats.life < kPetLastLife)
    {
        RemoveEffectsNamed("POISON");
        stats.life = kPetLastLife;
        if (old > kPetLastLife && party.master)
            party.master->Say(NarratorEvents::kPetFlees, true);
    }
    // Speaks only on the way down through the threshold: 15 to 14 says the line, 14 to 10 does
    // not, and neither does a blow that leaves no life.
    if (old >= kLowHealth && stats.life > 0.0f && stats.life < kLowHealth)
        Say(NarratorEvents::kLowHealth, true);
    if (stats.life < 0.0f)
        stats.life = 0.0f;
}

void Character::AdjustMana(float delta)
{
    // The floor of zero is applied last, so even a negative maximum leaves mana at 0.
    stats.mana = std::max(std::min(stats.mana + delta, static_cast<float>(GetMaxMana())), 0.0f);
}

void Character::AdjustStamina(float delta)
{
    stats.stamina = std::max(std::min(stats.stamina + delta, static_cast<float>(GetMaxStamina())), 0.0f);
}

void Character::SpendSkillPoint(int32_t skill)
{
    if (stats.skillPoints <= 0 || skill < 0 || skill >= kSkillCount)
        return;
    AddTo(stats.skills[skill], 1);
    --stats.skillPoints;
}

namespace
{
// Only the stored statistic changes here; the life, stamina and mana maxima follow when their
// Recompute methods run.
void SpendStatPoint(Character::Statistics& stats, int32_t& statistic)
{
    if (stats.statPoints <= 0)
        return;
    AddTo(statistic, 1);
    --stats.statPoints;
}
} // namespace

void Character::SpendPointOnStrength()
{
    SpendStatPoint(stats, stats.strength);
}

void Character::SpendPointOnDexterity()
{
    SpendStatPoint(stats, stats.dexterity);
}

void Character::SpendPointOnVitality()
{
    SpendStatPoint(stats, stats.vitality);
}

void Character::SpendPointOnMagic()
{
    SpendStatPoint(stats, stats.magic);
}

void Character::AddStatistic(int32_t statistic, int32_t amount)
{
    if (!IsHero() || statistic < 0 || statistic >= kStatisticCount)
        return;
    // A long game's gold stays at the top of the range instead of wrapping round.
    AddTo(stats.statistics[statistic], amount);
}

int32_t Character::ReducedRequirement(int32_t amount) const
{
    // No floor: a negative total raises what an item asks.
    const float p =
        std::min(GetEffectTotal(EffectTypes::kPercentItemRequirements), kMostRequirementReduction);
    const float value = static_cast<float>(amount);
    return TruncateToInt(value - value * p * kPercent);
}

bool Character::MeetsRequirement(int32_t kind, int32_t amount, bool reduce)
{
    // A negative kind stands for no requirement and is always met.
    if (kind < 0)
        return true;
    const auto type = static_cast<RequirementType>(kind);
    // Renown and lineage are compared with the full amount, before the reduction is worked out, so
    // item requirement effects do not ease them.
    if (type == RequirementType::Renown)
        return stats.fameRank >= amount;
    if (type == RequirementType::Lineage)
        return identity.generation >= amount;

    const int32_t required = reduce ? ReducedRequirement(amount) : amount;
    // Skill kinds form one unbroken run in the same order as the skills, so the distance from
    // SkillSword is the skill index.
    if (kind >= static_cast<int32_t>(RequirementType::SkillSword) && kind < kRequirementTypeCount)
        return GetSkill(kind - static_cast<int32_t>(RequirementType::SkillSword)) >= required;
    switch (type)
    {
    case RequirementType::Strength:
        return GetStrength() >= required;
    case RequirementType::Dexterity:
        return GetDexterity() >= required;
    case RequirementType::Vitality:
        return GetVitality() >= required;
    case RequirementType::Magic:
        return GetMagic() >= required;
    case RequirementType::Level:
        return stats.level >= required;
    default:
        // A kind no file can name asks nothing.
        return true;
    }
}

// Raises the stored statistics for all the gained levels at once and returns the life added to the
// maximum, or 0 when the level would not rise. It never lowers a creature.
int32_t Character::ScaleStatsToLevel(int32_t newLevel)
{
    // A summoning's level comes from its spell's numbers; no creature stands above the deepest boss.
    newLevel = std::clamp(newLevel, 1, kHighestCreatureLevel);
    if (newLevel <= stats.level)
        return 0;
    const int32_t g = newLevel - stats.level;
    const float levels = static_cast<float>(g);
    AddTo(stats.experienceValue, TruncateToInt(static_cast<float>(stats.experienceValue) * levels * 0.08f));
    // One roll is multiplied by the levels gained rather than rolled for each: a roll of 4 over
    // five levels adds 20.
    AddTo(stats.toHit, static_cast<int64_t>(RandomInt(3, 5)) * g);
    AddTo(stats.armor, 2 * static_cast<int64_t>(g));
    for (int32_t* statistic : {&stats.strength, &stats.dexterity, &stats.vitality, &stats.magic})
        AddTo(*statistic, 3 * static_cast<int64_t>(g));

    // Magic schools gain one point per three full levels, so five levels give 1 and two give none.
    const int32_t schools = g / 3;
    for (const int32_t skill : GrowthSkills::kMagicSchools)
        AddTo(stats.skills[skill], schools);
    int32_t& spellCasting = stats.skills[GrowthSkills::kSpellCasting];
    AddTo(spellCasting, schools);
    // The limit is applied after the addition, so a value already above it is brought down as
    // well.
    spellCasting = std::min(spellCasting, GrowthSkills::kSpellCastingLimit);

    // Growth is half of minLife per level, rounded up: 15 over five levels gives 37.5, so 38. It
    // builds on minLife and not on the current maximum, so earlier raises do not compound.
    const int32_t gain = TruncateToInt(std::ceil(static_cast<float>(stats.minLife) * levels * 0.5f));
    AddTo(stats.maxLife, gain);
    stats.level = newLevel;
    // Life is filled to the stored maximum, without the life effects GetMaxLife would add.
    stats.life = static_cast<float>(stats.maxLife);
    return gain;
}
