// A blow that reaches a creature: critical or not, hit or miss, the damage after the victim's modifiers,
// resistances and shield, what the attacker steals, the knockback and the on-hit effects; the victim's loss
// of life with its reaction, reflection and blood; and the damage range the character windows show.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "app/StringUtils.h"
#include "characters/CharacterMath.h"
#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/SoundSet.h"
#include "data/SpellDatabase.h"
#include "engine/effects/ParticleLookup.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace character_math;

namespace
{
// Slot numbers passed to Inventory::EquippedItem. DamageEnd and GetWeaponAddedDamageOfType walk
// the two weapon hands, and RollBlock looks at the shield hand alone.
constexpr int32_t kMainHand = 2;
constexpr int32_t kSecondHand = 3;
constexpr int32_t kShieldHand = 4;
// Indexes passed to GetSkill and GetBaseSkill, so they must agree with the numbering of the
// character's skills.
constexpr int32_t kSkillCritical = 8;
constexpr int32_t kSkillDualWield = 10;
constexpr int32_t kSkillShieldBattle = 11;
constexpr int32_t kBloodSprays = 8;

Vec3 Above(const Character& c, float height)
{
    return c.placement.position + Vec3{0.0f, height, 0.0f};
}

// Where a blow shows on a creature: its surface toward the other, at the given height.
Vec3 SurfaceToward(const Character& c, const Vec3& other, float height)
{
    // Height is left out of the direction, so a taller or higher opponent does not shorten the
    // horizontal offset. When both stand on the same x and z the vector is zero, and the result
    // rests on Vec3Normalize giving zero back.
    Vec3 toward{other.x - c.placement.position.x, 0.0f, other.z - c.placement.position.z};
    toward = Vec3Normalize(toward) * c.placement.collisionRadius;
    return Vec3{c.placement.position.x + toward.x, height, c.placement.position.z + toward.z};
}

// Half the bounding box's height above the position's y, which takes the position to lie at the
// creature's feet.
float MiddleHeight(const Character& c)
{
    return c.placement.position.y + (c.placement.boxMax.y - c.placement.boxMin.y) * 0.5f;
}
} // namespace

// Resolves one blow of the current attack, in a fixed order: hit or miss, damage, block, stealing,
// knockback, loss of life, kill reward, then the on-hit effects. Returns false when there is
// nothing to resolve or the blow misses; a blocked blow still counts as a hit and returns true.
bool Character::ResolveHit(Level& level, Character* victim)
{
    if (!victim || !victim->IsAlive() || !combat.currentAttack)
        return false;
    Character& target = *victim;
    // Both rolls are made before the outcome is known, so a critical roll on a blow that misses is
    // simply dropped.
    const float toHitRoll = RandomFloat(0.0f, 100.0f);
    const float criticalRoll = RandomFloat(0.0f, 100.0f);
    const bool critical = criticalRoll < DiminishingChance(GetSkill(kSkillCritical), kSkillChanceRate);

    // The chance is the attacker's share of both ratings: 60 against 40 gives 60 percent.
    const float attackRating = static_cast<float>(AttackRating());
    const float ratings = attackRating + static_cast<float>(target.DefenseRating());
    float chance = ratings > 0.0f ? attackRating / ratings * 100.0f : 0.0f;
    // Ratings of no meaning (both 0, or below) leave the attacker its least chance, never a division by 0.
    if (!(chance == chance))
        chance = 0.0f;
    // Even a hopeless attacker keeps 5 percent, and a crushing one stops at 95: 300 against 5
    // works out at about 98 and is cut back.
    chance = std::clamp(chance, 5.0f, 95.0f);
    if (toHitRoll > chance)
    {
        level.AddWorldText(&target, target.party.master, Above(target, 9.0f), "Miss", 0.75f, false, 2.0f,
                           false);
        return false;
    }

    // The sum is taken in 64 bits and then saturated, so huge values stop at the int32_t limit
    // instead of overflowing. The doubling for a critical does the same.
    int32_t damage = Saturate(static_cast<int64_t>(RollDamage()) + GetPetDamageBonus());
    // Only the rolled damage and the pet bonus are doubled. The weapon's added damage kinds join
    // the total later and stay as they are.
    if (critical)
    {
        damage = Saturate(static_cast<int64_t>(damage) * 2);
        soundBank->PlayRandom(SoundEvents::kCriticalHit, placement.position, 255, 2.0f * soundRadius);
        level.AddWorldText(&target, target.party.master, Above(target, 10.0f), "CRITICAL STRIKE", 0.9f, false,
                           0.9f, true);
    }
    // The weapon in use decides the damage type; a blow without one takes the type of the attack
    // itself.
    Item* weapon = combat.weaponInUse;
    const int32_t type = weapon ? WeaponDamageType(weapon->type) : combat.currentAttack->damageType;
    float total = target.ApplyDamageModifiers(static_cast<float>(damage), type);
    if (weapon)
    {
        // The kinds and their values are parallel lists, so the shorter one bounds the loop.
        const size_t count = std::min(weapon->damageKinds.size(), weapon->damageKindValues.size());
        for (size_t i = 0; i < count; ++i)
        {
            const float amount = static_cast<float>(weapon->damageKindValues[i]);
            // Each added kind meets its own resistance and skips ApplyDamageModifiers. The
            // resisted part is cut to a whole number: 10 points against a resistance of 25 lose 2,
            // not 2.5, and add 8.
            const float resisted = std::trunc(
                static_cast<float>(target.GetResistance(weapon->damageKinds[i])) * amount * kPercent);
            total += std::max(amount - resisted, 0.0f);
        }
    }
    // A block wipes out the added kinds too, and with them the stealing and the on-hit effects,
    // which need a total above 0. Knockback is still applied, and TakeDamage then shows its "No
    // Effect" text.
    if (target.RollBlock())
    {
        total = 0.0f;
        soundBank->PlayRandom(SoundEvents::kBlock, placement.position, 255, 2.0f * soundRadius);
        level.AddWorldText(&target, target.party.master, Above(target, 10.0f), "BLOCKED", 0.75f, true, 1.0f,
                           false);
    }

    // Stealing counts no more than the life the victim has left, in whole points: a blow of 40 on
    // a victim with 12.6 life has a basis of 12, so 25 percent stolen gives 3.
    const float stealBasis = std::min(total, std::floor(target.stats.life));
    const float lifeSteal =
        std::clamp(GetEffectTotal(EffectTypes::kPercentLifeStolen), -100.0f, 100.0f) * stealBasis * kPercent;
    if (lifeSteal > 0.0f)
    {
        AdjustLife(lifeSteal);
        level.AddWorldText(this, party.master, Above(*this, 10.0f),
                           "+" + IntToString(TruncateToInt(std::ceil(lifeSteal))) + " HP", 0.75f, false, 1.0f,
                           false);
    }
    else if (lifeSteal < 0.0f)
    {
        AdjustLife(lifeSteal);
        level.AddWorldText(this, party.master, Above(*this, 10.0f),
                           "-" + IntToString(std::abs(TruncateToInt(std::ceil(lifeSteal)))) + " HP", 0.75f,
                           true, 1.0f, true);
    }
    const float manaSteal =
        std::clamp(GetEffectTotal(EffectTypes::kPercentManaStolen), -100.0f, 100.0f) * stealBasis * kPercent;
    if (manaSteal != 0.0f)
        AdjustMana(manaSteal);

    // Knockback is summed from the attack, the attacker's active effects and, below, the weapon,
    // then applied as one single effect.
    float knockback = combat.currentAttack->SumEffectValues(Activations::kUsage, EffectTypes::kKnockback) +
                      GetEffectTotal(EffectTypes::kKnockback);
    if (weapon)
        knockback += weapon->SumEffectValues(Activations::kUsage, EffectTypes::kKnockback);
    if (knockback > 0.0f)
    {
        // A knockback of 10 gives a push of 3, and 7 as the effect's whole-number argument.
        const float push = knockback * 0.1f + 2.0f;
        auto effect = std::make_unique<ItemEffect>(EffectTypes::kKnockbackEffect, true, Activations::kUsage,
                                                   TruncateToInt(knockback * 0.5f + 2.0f), push, 0.0f);
        effect->value2 = push;
        effect->value3 = push;
        effect->name = "KNOCKBACK";
        // An attacker standing on the victim's x and z pushes nowhere rather than along a vector of NaNs.
        effect->direction = Vec3Normalize(Vec3{target.placement.position.x - placement.position.x, 0.0f,
                                               target.placement.position.z - placement.position.z});
        target.ApplyEffect(level, std::move(effect), 0, nullptr, true);
    }

    // Read just before the damage so that the kill is rewarded only by the blow that takes life
    // from at least 1 to below 1. A victim already below 1 brings no second reward.
    const float lifeBefore = std::floor(target.stats.life);
    target.TakeDamage(level, this, total, true);
    // The spark sits on the victim's side facing the attacker, but at the attacker's middle
    // height.
    if (services.particles && combat.hitSparkParticle >= 0)
        services.particles->Emit(combat.hitSparkParticle,
                                 SurfaceToward(target, placement.position, MiddleHeight(*this)), Vec3{},
                                 1.0f);
    if (target.IsAlive() && std::floor(target.stats.life) <= 0.0f && lifeBefore > 0.0f)
        RewardKill(level, target);

    if (total > 0.0f && combat.currentAttack)
    {
        // Copies usage effects onto the victim, each on its own draw; a chance of 100 always
        // passes. Knockback is passed over because it was already applied above, and life is
        // checked for each effect, since an earlier one may have ended it.
        const auto applyAll = [&](const EffectLists& lists, bool withSpell)
        {
            for (const std::unique_ptr<ItemEffect>& effect : lists[Activations::kUsage])
            {
                const int32_t draw = RandomInt(0, 100);
                if (effect->type == EffectTypes::kKnockback || draw > effect->chanceOfSuccess ||
                    !target.IsAlive())
                    continue;
                ItemEffect* added = target.AddEffectCopy(level, *effect, 0, nullptr, true);
                // Effects of the attack are matched by name to a spell, which the copy keeps as
                // its source. Effects of the weapon are added without this lookup.
                if (added && withSpell && services.spellTemplates)
                    if (const SpellTemplate* spell = services.spellTemplates->FindByName(effect->name))
                        added->sourceSpell = spell;
            }
        };
        applyAll(combat.currentAttack->effects, true);
        if (weapon)
            applyAll(weapon->effects, false);
    }
    return true;
}

// Takes life and shows it, but leaves the reward for killing this creature to the caller, as
// ResolveHit does. withConsequences turns on the reaction and the reflection; amount is expected
// after modifiers and resistances, as none are applied here.
void Character::TakeDamage(Level& level, Character* attacker, float amount, bool withConsequences)
{
    // A blow of 0 on a living creature only shows a text, with no reaction, reflection or blood.
    // One that is no longer alive gets nothing at all.
    if (amount == 0.0f || !IsAlive())
    {
        if (IsAlive())
            level.AddWorldText(this, party.master, Above(*this, 7.0f), "No Effect", 0.75f, false, 1.0f,
                               false);
        return;
    }
    const bool byHero = attacker && attacker->IsHero();
    const bool large = byHero || IsHero() || (party.master && party.master->IsHero());
    // The text rounds up, so a loss of 0.2 shows as 1, while the life below falls by the exact
    // amount.
    level.AddWorldText(this, party.master, Above(*this, 7.0f),
                       "-" + IntToString(TruncateToInt(std::ceil(amount))) + " hp", 0.75f, !byHero, 1.0f,
                       large);
    AdjustLife(-amount);
    if (withConsequences)
    {
        // Tested after the loss, so a creature brought to 0 no longer reacts.
        if (stats.life > 0.0f)
            OnAttackedBy(attacker);
        const float reflected = GetEffectTotal(EffectTypes::kPercentDamageReflected);
        if (attacker && attacker->IsAlive() && reflected != 0.0f)
        {
            const float before = std::floor(attacker->stats.life);
            // Passing false keeps two reflecting creatures from bouncing damage between them
            // without end. With 25 percent reflected, a blow of 20 returns 5, unreduced by the
            // attacker's resistances.
            attacker->TakeDamage(level, this, reflected * amount * kPercent, false);
            // The roles are swapped here: the creature that was struck earns the reward when its
            // reflection kills the attacker.
            if (attacker->IsAlive() && std::floor(attacker->stats.life) <= 0.0f && before > 0.0f)
                RewardKill(level, *attacker);
        }
    }
    if (services.particles && combat.bloodParticle >= 0)
    {
        // Without an attacker there is no side to bleed from, so the creature's own position
        // stands in.
        const Vec3 from = attacker ? attacker->placement.position : placement.position;
        const Vec3 at = SurfaceToward(*this, from, MiddleHeight(*this));
        for (int32_t i = 0; i < kBloodSprays; ++i)
            services.particles->Emit(combat.bloodParticle, at, Vec3{}, visuals.scale);
    }
}

// Rolls the attack's range and applies, in turn, level, strength, effect bonuses, weapon skill and
// the hand's factor. Several steps drop the fraction, so changing their order changes the results.
// Returns 0 when no attack can be chosen.
int32_t Character::RollDamage()
{
    if (!combat.currentAttack)
        ChooseAttack();
    const Attack* attack = combat.currentAttack;
    if (!attack)
        return 0;
    int32_t roll = RandomInt(attack->damageMin, attack->damageMax);
    // Without a weapon, each level above the base level adds 1 percent: a roll of 10 at 15 levels
    // above becomes 11.5, cut to 11.
    if (!combat.weaponInUse && stats.level > stats.baseLevel)
        roll = TruncateToInt(static_cast<float>(stats.level - stats.baseLevel + 100) *
                             static_cast<float>(roll) * kPercent);
    // Each point of strength adds 1 percent: 11 at strength 50 becomes 16.5, cut to 16.
    int32_t d = TruncateToInt(static_cast<float>(GetStrength() + 100) * static_cast<float>(roll) * kPercent);
    d = Effective(d, GetEffectTotal(EffectTypes::kPercentDamageBonus),
                  GetEffectTotal(EffectTypes::kDamageBonus));
    if (const Item* weapon = combat.weaponInUse)
    {
        AddTo(d, GetSkill(WeaponSkill(weapon->type)));
        if (IsDualWielding())
        {
            // The hand is told by comparing pointers with the item in the main hand, as the factor
            // differs between the two hands.
            const bool main = weapon == inventory->EquippedItem(kMainHand);
            d = TruncateToInt(
                std::floor(HandFactor(GetSkill(kSkillDualWield), main) * static_cast<float>(d)));
        }
    }
    return d;
}

// Percentage first, then the flat change, then resistance. Damage 21 with -50 percent loses 11 and
// leaves 10; a resistance of 25 then takes 2.5, rounded up to 3, and 7 remain.
float Character::ApplyDamageModifiers(float damage, int32_t damageType) const
{
    // However many reductions add up, the percentage takes off no more than three quarters.
    const float percent = std::max(GetEffectTotal(EffectTypes::kPercentDamageTaken), -75.0f);
    float taken = damage + std::trunc(std::floor(damage * percent * kPercent)) +
                  std::trunc(GetEffectTotal(EffectTypes::kDamageTaken));
    // The modifiers alone cannot bring a blow below 1; only the resistance that follows can take
    // it to 0.
    taken = std::max(taken, 1.0f);
    const float resistance = static_cast<float>(GetResistance(damageType));
    return std::max(taken - std::trunc(std::ceil(resistance * taken * kPercent)), 0.0f);
}

// Needs an item in the shield hand. Skill and effect bonus are added and capped together, so
// bonuses cannot lift the chance past the cap.
bool Character::RollBlock()
{
    if (!inventory->EquippedItem(kShieldHand))
        return false;
    const float chance = std::min(DiminishingChance(GetSkill(kSkillShieldBattle), kSkillChanceRate) +
                                      GetEffectTotal(EffectTypes::kPercentBlockChance),
                                  kHighestSkillChance);
    const int32_t roll = RandomInt(0, 100);
    // The two ends of the roll never block. With a chance of 30, the rolls 1 to 29 block.
    if (roll == 0 || roll == 100)
        return false;
    return static_cast<float>(roll) < chance;
}

namespace
{
// Picks which end of the range is wanted, and whether it is worked out from base strength and base
// dual-wield skill without the effects' damage bonuses.
struct RangeRule
{
    bool maximum;
    bool base;
};

// One end of the damage range the windows show, by the family's rule.
int32_t DamageEnd(Character& c, RangeRule rule)
{
    const int32_t strength = rule.base ? c.GetBaseStrength() : c.GetStrength();
    const auto bonuses = [&](int32_t value)
    {
        if (rule.base)
            return value;
        return Effective(value, c.GetEffectTotal(EffectTypes::kPercentDamageBonus),
                         c.GetEffectTotal(EffectTypes::kDamageBonus));
    };
    const auto scaled = [&](int32_t value)
    { return TruncateToInt(static_cast<float>(strength + 100) * static_cast<float>(value) * kPercent); };
    const int32_t dualSkill = rule.base ? c.GetBaseSkill(kSkillDualWield) : c.GetSkill(kSkillDualWield);
    const bool dual = c.IsDualWielding();
    bool any = false;
    int32_t result = 0;
    // Two weapons widen the range instead of adding up: minimums of 12 and 8 give 8, maximums of
    // 20 and 15 give 20.
    for (int32_t slot : {kMainHand, kSecondHand})
    {
        const Item* weapon = c.inventory->EquippedItem(slot);
        if (!weapon)
            continue;
        int32_t value = scaled(rule.maximum ? weapon->GetMaxDamage() : weapon->GetMinDamage());
        AddTo(value, c.GetSkill(WeaponSkill(weapon->type)));
        if (dual)
            value = TruncateToInt(
                std::floor(HandFactor(dualSkill, slot == kMainHand) * static_cast<float>(value)));
        value = bonuses(value);
        // The first weapon found sets the result outright; comparing it with the starting 0 would
        // pin every minimum at 0.
        result = !any ? value : (rule.maximum ? std::max(result, value) : std::min(result, value));
        any = true;
    }
    if (any)
        return result;
    // Reached only with both weapon hands empty. Choosing an attack changes the character, which
    // is why this function and the four getters built on it are not const.
    if (!c.combat.currentAttack)
        c.ChooseAttack();
    const Attack* attack = c.combat.currentAttack;
    if (!attack)
        return 0;
    int32_t value = rule.maximum ? attack->damageMax : attack->damageMin;
    if (c.stats.level > c.stats.baseLevel)
        value = TruncateToInt(static_cast<float>(c.stats.level - c.stats.baseLevel + 100) *
                              static_cast<float>(value) * kPercent);
    return bonuses(scaled(value));
}
} // namespace

int32_t Character::GetMinDamage()
{
    return DamageEnd(*this, {false, false});
}

int32_t Character::GetMaxDamage()
{
    return DamageEnd(*this, {true, false});
}

int32_t Character::GetBaseMinDamage()
{
    return DamageEnd(*this, {false, true});
}

int32_t Character::GetBaseMaxDamage()
{
    return DamageEnd(*this, {true, true});
}

int32_t Character::GetWeaponAddedDamage() const
{
    // A negative type matches every damage kind.
    return GetWeaponAddedDamageOfType(-1);
}

// Sums the added damage of both weapon hands as the items list it, before a victim's resistances.
// Empty hands add nothing, and AddTo gathers the sum.
int32_t Character::GetWeaponAddedDamageOfType(int32_t damageType) const
{
    int32_t sum = 0;
    for (int32_t slot : {kMainHand, kSecondHand})
        if (const Item* weapon = inventory->EquippedItem(slot))
        {
            const size_t count = std::min(weapon->damageKinds.size(), weapon->damageKindValues.size());
            for (size_t i = 0; i < count; ++i)
                if (damageType < 0 || weapon->damageKinds[i] == damageType)
                    AddTo(sum, weapon->damageKindValues[i]);
        }
    return sum;
}
