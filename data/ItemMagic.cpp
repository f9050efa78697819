/*
 * Rolls random magic onto items and derives from it the names and the magic level that players
 * see. AddRandomMagic and MakeUnique draw effect types and strengths from a level, MakeProperty
 * turns each pair into a passive effect the item owns, and BuildName and UpdateMagicLevel read the
 * effect lists back. Names and magic level are results of the effects, the grade and the damage
 * kinds, so they go stale when those change without a rebuild. Damage kinds and their values lie
 * in two parallel vectors that are changed together.
 */
#include "data/Item.h"

#include "app/RandomUtils.h"
#include "data/ItemTemplate.h"
#include "data/ItemWords.h"
#include "data/NameGenerator.h"

#include <algorithm>
#include <cmath>

namespace
{
// Random magic on a weapon draws its flat type up to knockback, never a skill; percent types stop before the
// resistances.
inline constexpr int32_t kLastWeaponStatType = EffectTypes::kKnockback;
inline constexpr int32_t kLastRandomPercentType = EffectTypes::kPercentItemRequirements;
// Bounds the redraws in DrawType, which could otherwise spin forever on an item that already has
// every type in the range.
inline constexpr int kMaxTypeDraws = 10000;

struct StrengthRange
{
    float bottom;
    float top;
};

// Level 10 and above reach the full level share; lower levels less, so the first floors give weak magic.
StrengthRange RangeOf(int32_t level, int32_t minimumLevel)
{
    const float l = static_cast<float>(std::min(level, 100)) / 100.0f;
    // Level 5 gives 0.5 * 0.05 = 0.025, level 10 gives 0.1 and level 50 gives 0.5; levels above
    // 100 count as 100.
    const float top = std::min(10.0f * l, 1.0f) * l;
    // A minimum of -1 stands for none, and the range then starts at half its top. Another minimum
    // goes through the same curve, so 20 starts the range at 0.2.
    if (minimumLevel == -1)
        return {top / 2.0f, top};
    const float lm = static_cast<float>(minimumLevel) / 100.0f;
    return {std::min(10.0f * lm, 1.0f) * lm, top};
}

// Draws a type from [lo, hi]; unless repeats are allowed, again while the item already has it.
int32_t DrawType(const Item& item, int lo, int hi, bool allowRepeat)
{
    auto has = [&item](int32_t type)
    {
        for (int32_t i = 0; i < item.GetEffectCount(Activations::kPassive); ++i)
            if (item.GetEffect(Activations::kPassive, i)->type == type)
                return true;
        return false;
    };
    int32_t type = RandomInt(lo, hi);
    if (allowRepeat)
        return type;
    // The first draw counts towards the limit. When the limit is hit, the last type is returned
    // even though the item has it.
    for (int draws = 1; draws < kMaxTypeDraws && has(type); ++draws)
        type = RandomInt(lo, hi);
    return type;
}

float DrawStrength(int32_t type, const StrengthRange& range, bool allowPenalties, int flipChance)
{
    // The strength takes its sign from the type's direction and a flip reverses it; MakeProperty
    // reads gain or loss from that sign.
    float s = RandomFloat(range.bottom, range.top) * static_cast<float>(EffectDirection(type));
    if (allowPenalties && RandomInt(0, 100) < flipChance)
        s = -s;
    return s;
}

// One magic property of a type at a strength; false when it comes out as nothing.
bool MakeProperty(Item& item, int32_t type, float strength)
{
    const EffectTypeInfo& info = kEffectTypes[type];
    const bool percent = IsPercentEffect(type);
    // The sign only picks the side; after this the absolute strength scales the bound. A flat
    // bonus with a bound of 50 at strength 0.5 gets value 25 and weight 30, a percent bonus value
    // 25 and weight 20.
    const bool bonus = IsEffectGain(type, strength);
    const float a = std::fabs(strength);
    int32_t value;
    float weight;
    if (bonus)
    {
        value = static_cast<int32_t>(info.positiveBound * a);
        weight = a * (percent ? 40.0f : 60.0f);
    }
    else
    {
        value = static_cast<int32_t>(info.negativeBound * a);
        weight = a * (percent ? 5.0f : 8.0f);
    }
    if (percent)
    {
        // The cast cuts towards zero, so a weak percent effect can reach 0. It then takes its
        // value from the sign of its bound and is still added; only a flat bonus of 0 is dropped.
        if (value == 0)
            value = MagicSign(bonus ? info.positiveBound : info.negativeBound);
    }
    else if (!bonus)
    {
        if (value < 1)
            value = MagicSign(info.negativeBound);
    }
    else if (value == 0)
        return false;
    item.AddEffectOwned(std::make_unique<ItemEffect>(type, bonus, Activations::kPassive, kDurationAlways,
                                                     static_cast<float>(value), weight));
    return true;
}

// Fire, ice, electric or holy damage of up to the level (at most 50); true when some was added.
bool AddElementDamage(Item& item, int32_t level)
{
    // Level 80 is held to 50 and draws between 25 and 50. At level 1 the lower end is 1 / 2 = 0,
    // so the draw can be 0 and nothing is added.
    const int32_t m = std::min(std::min(level, 100), 50);
    const int32_t element = RandomInt(DamageTypes::kFire, DamageTypes::kUndead);
    const int32_t amount = RandomInt(m / 2, m);
    if (amount <= 0)
        return false;
    item.AddKindBonus(element, amount);
    return true;
}

// The type indexes the word tables unchecked; BuildName passes only effects whose type it has
// already matched to a range.
std::string_view SourceWord(const ItemEffect& effect)
{
    const EffectTypeInfo& info = kEffectTypes[effect.type];
    if (IsEffectGain(effect.type, effect.value))
    {
        // Five tiers: a value of 25 against a bound of 50 gives floor(2.5) = 2, while the full
        // bound would give 5 and is held at 4.
        const int tier =
            SaturatedInt(std::min(4.0f, std::floor(std::fabs(effect.value / info.positiveBound) * 5.0f)));
        return kBonusWords[effect.type][tier];
    }
    int tier = 0;
    // Penalties have two tiers, split at half the bound. A bound of 0 keeps tier 0, as dividing by
    // it would give no usable number.
    if (info.negativeBound != 0.0f)
        tier = SaturatedInt(std::min(1.0f, std::floor(std::fabs(effect.value / info.negativeBound) * 2.0f)));
    return kPenaltyWords[effect.type][tier];
}
} // namespace

void Item::AddRandomMagic(int32_t level, bool allowPenalties, int32_t minimumLevel)
{
    if (artifact)
        return;
    const bool weapon = category == static_cast<int32_t>(ItemCategory::Weapon);
    bool added = false;
    if (IsEquipment())
    {
        const StrengthRange range = RangeOf(level, minimumLevel);
        // About half the calls may stack a flat type the item already has; the percent type is
        // always redrawn on a repeat.
        const bool repeats = RandomFloat(0.0f, 100.0f) < 50.0f;
        const int32_t t1 = DrawType(*this, 0, weapon ? kLastWeaponStatType : EffectTypes::kLastFlat, repeats);
        const int32_t t2 = DrawType(*this, EffectTypes::kPercentStrength, kLastRandomPercentType, false);
        const float s2 = DrawStrength(t2, range, allowPenalties, 20);
        const float s1 = DrawStrength(t1, range, allowPenalties, 20);
        // Below 60 the item gets the percent property, from 60 to 79 the flat one, and from 80 up
        // both. The |= matters: a || would skip the second MakeProperty once the first had
        // succeeded.
        const int r = RandomInt(0, 100);
        if (r < 60 || r >= 80)
            added |= MakeProperty(*this, t2, s2);
        if (r >= 60)
            added |= MakeProperty(*this, t1, s1);
    }
    // The random number is drawn before the weapon test, so other items use one up too; swapping
    // the operands would shift the random sequence.
    if (RandomInt(0, 100) < 20 && weapon)
        added |= AddElementDamage(*this, level);
    if (!unique)
        BuildName();
    if (added)
        identified = false;
    UpdateMagicLevel();
}

void Item::MakeUnique(const NameGenerator& names, int32_t level, bool allowPenalties, int32_t minimumLevel)
{
    if (artifact || unique)
        return;
    if (!IsEquipment())
    {
        UpdateMagicLevel();
        return;
    }
    const bool weapon = category == static_cast<int32_t>(ItemCategory::Weapon);
    // A unique item rolls as if five levels deeper, held to 100: level 40 counts as 45, level 98
    // as 100.
    level = std::min(level + 5, 100);
    const StrengthRange range = RangeOf(level, minimumLevel);
    bool added = false;
    const int passes = RandomInt(2, 4);
    for (int pass = 0; pass < passes; ++pass)
    {
        // Each pass draws against the effects the earlier passes added, so the passes spread over
        // different types.
        const int32_t t1 = DrawType(*this, 0, weapon ? kLastWeaponStatType : EffectTypes::kLastFlat, false);
        const int32_t t2 = DrawType(*this, EffectTypes::kPercentStrength, kLastRandomPercentType, false);
        const float s2 = DrawStrength(t2, range, allowPenalties, 5);
        const float s1 = DrawStrength(t1, range, allowPenalties, 5);
        // Below 40 gives the percent property, from 40 to 59 the flat one, and from 60 up both.
        const int r = RandomInt(0, 100);
        if (r < 40 || r >= 60)
            added |= MakeProperty(*this, t2, s2);
        if (r >= 40)
            added |= MakeProperty(*this, t1, s1);
    }
    if (RandomInt(0, 100) < 30 && weapon)
        AddElementDamage(*this, level);
    // The name is built while unique is still false, so BuildName puts no old owner line in front.
    // The new owner goes before a newline, which is where later BuildName calls cut to keep it.
    BuildName();
    fullName = names.MakeNameWithoutTitle() + "'s \n" + fullName;
    unique = true;
    UpdateMagicLevel();
    if (added)
        identified = false;
}

void Item::RollGrade(int32_t tier)
{
    const bool graded = category == static_cast<int32_t>(ItemCategory::Weapon) ||
                        category == static_cast<int32_t>(ItemCategory::Armor);
    // A grade is rolled once: an item that has one keeps it.
    if (!graded || grade != 0)
        return;
    switch (tier)
    {
    case 1:
        grade = 1;
        break;
    case 2:
        grade = RandomInt(0, 100) < 25 ? 2 : 1;
        break;
    case 3:
        // The second roll only happens in the remaining 70 of 100, so grades 3 and 1 come out at
        // about 35 each against 30 for grade 2.
        if (RandomInt(0, 100) < 30)
            grade = 2;
        else
            grade = RandomInt(0, 100) < 50 ? 3 : 1;
        break;
    default:
        grade = 0;
        break;
    }
    BuildName();
}

void Item::ClearMagic()
{
    if (!IsEquipment())
        return;
    ClearEffects();
    // Both flags must fall before BuildName, which returns early for an artifact and keeps the
    // owner line of a unique item. The grade stays, so its mark returns in the new name.
    unique = false;
    artifact = false;
    damageKinds.clear();
    damageKindValues.clear();
    ApplyGems();
    BuildName();
}

void Item::BuildName()
{
    if (artifact || !IsEquipment())
        return;
    const std::size_t newline = fullName.find('\n');
    const std::string owner = newline == std::string::npos ? std::string() : fullName.substr(0, newline + 1);

    const ItemEffect* prefixSource = nullptr;
    const ItemEffect* suffixSource = nullptr;
    for (const std::unique_ptr<ItemEffect>& effect : effects[Activations::kPassive])
    {
        // Flat types supply the prefix and percent types the suffix; percent types past
        // kLastRandomPercentType leave the name alone.
        const int32_t t = effect->type;
        if (t >= 0 && t <= EffectTypes::kLastFlat)
        {
            if (!prefixSource || std::fabs(effect->value) > prefixSource->value)
                prefixSource = effect.get();
        }
        else if (t >= EffectTypes::kPercentStrength && t <= kLastRandomPercentType)
        {
            if (!suffixSource || std::fabs(effect->value) > suffixSource->value)
                suffixSource = effect.get();
        }
    }
    std::string prefix;
    if (prefixSource && !SourceWord(*prefixSource).empty())
        prefix = std::string(SourceWord(*prefixSource)) + " ";
    std::string suffix;
    if (suffixSource && !SourceWord(*suffixSource).empty())
        suffix = " of " + std::string(SourceWord(*suffixSource));

    fullName = prefix + name + suffix;
    // Each word goes in front of what is there, so the last kind in the list is read first. No
    // space is added here; the word has to bring its own.
    for (const int32_t kind : damageKinds)
        if (kind >= 0 && kind < DamageTypes::kCount)
            fullName = std::string(kElementWords[kind]) + fullName;
    const std::string gradeMark = grade > 0 && grade < kItemGradeCount
                                      ? "\b" + std::string(kItemGradeNames[grade]) + "\b"
                                      : std::string();
    fullName = gradeMark + fullName;
    if (unique)
        fullName = owner + fullName;
    // Carries the grade but no magic. ReadItem rebuilds the same form from a saved record, so the
    // two must stay alike.
    shortName = gradeMark + name;
    DropNameLabel();
}

void Item::UpdateMagicLevel()
{
    // The strongest single effect sets the level, not the sum, and an item without effects has
    // level 1.
    int32_t m = 1;
    for (const auto& list : effects)
        for (const std::unique_ptr<ItemEffect>& effect : list)
        {
            // Action effects have no bound to measure them by; they leave the level alone.
            if (effect->type < 0 || effect->type > EffectTypes::kLastPercent)
                continue;
            const float bound = kEffectTypes[effect->type].positiveBound;
            const float truncated = std::trunc(effect->value);
            // A value of 25 against a bound of 50 gives 20, and -25 counts as 20 as well. The cap
            // of 100 holds gains only. The 64-bit type lets abs take the lowest 32-bit number
            // without overflow.
            const int64_t x = std::min(SaturatedInt(truncated / bound * 40.0f), 100);
            m = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(m, std::abs(x)), INT32_MAX));
        }
    magicLevel = m;
}

void Item::AddKindBonus(int32_t damageType, int32_t amount)
{
    const auto found = std::find(damageKinds.begin(), damageKinds.end(), damageType);
    if (found != damageKinds.end())
    {
        int32_t& value = damageKindValues[static_cast<std::size_t>(found - damageKinds.begin())];
        // Added in 64 bits and then clamped, so a large sum cannot wrap round.
        value = ClampedInt(int64_t{value} + amount);
        return;
    }
    damageKinds.push_back(damageType);
    damageKindValues.push_back(amount);
}

void Item::RemoveKindBonus(int32_t damageType, int32_t amount)
{
    const auto found = std::find(damageKinds.begin(), damageKinds.end(), damageType);
    if (found == damageKinds.end())
        return;
    const std::size_t i = static_cast<std::size_t>(found - damageKinds.begin());
    damageKindValues[i] = ClampedInt(int64_t{damageKindValues[i]} - amount);
    // Only an exact 0 drops the entry; a negative remainder stays in the list.
    if (damageKindValues[i] != 0)
        return;
    // The last pair fills the gap, so removing the first of A, B, C leaves C, B. The order of the
    // element words in the name can change with it.
    damageKinds[i] = damageKinds.back();
    damageKindValues[i] = damageKindValues.back();
    damageKinds.pop_back();
    damageKindValues.pop_back();
}
