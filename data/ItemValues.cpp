/*
 * Works out an item's armour, damage, prices and sockets, and applies what gems, effects and uses
 * change on it. Grade bonuses feed armour, damage and GetValue, and the sell, enchant and gamble
 * prices are derived from GetValue. Gems take one path both ways: ApplyGem and BreakGems walk
 * ForGemEffects, the first adding and the second subtracting. Passive effects are merged by type,
 * so a gem's share lives inside a shared entry and has to be subtracted, not looked up and erased.
 */
#include "data/Item.h"

#include "app/RandomUtils.h"
#include "app/SoundEmitterList.h"
#include "app/StringUtils.h"
#include "data/CharacterServices.h"
#include "data/ItemTemplate.h"
#include "data/LevelServices.h"
#include "data/SpellDatabase.h"
#include "data/SpellSfx.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
int32_t GradePercent(int32_t grade)
{
    return grade >= 0 && grade < kItemGradeCount ? kGradePercents[grade] : 0;
}

// ceil(base x percent / 100), exactly, whatever the sign.
int64_t GradeBonus(int64_t base, int32_t grade)
{
    const int64_t scaled = base * GradePercent(grade);
    int64_t bonus = scaled / 100;
    // Integer division truncates toward zero, which is already the ceiling for a negative base, so
    // only a positive remainder steps up: 33 at 20 percent is 660, giving 6 and then 7, while -660
    // stays at -6.
    if (scaled % 100 > 0)
        ++bonus;
    // A graded item gains at least one point, even where the base is zero or negative.
    if (grade != 0)
        bonus = std::max<int64_t>(bonus, 1);
    return bonus;
}

// Prices never wrap through a float: anything past the range is the largest price.
uint32_t ToPrice(double x)
{
    // Written as a negated comparison so that NaN also ends as 0; converting it, or a value out of
    // range, to an integer would be undefined.
    if (!(x > 0.0))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(x);
}

bool HasUsageOfType(const Item& item, int32_t type)
{
    for (int32_t i = 0; i < item.GetEffectCount(Activations::kUsage); ++i)
        if (item.GetEffect(Activations::kUsage, i)->type == type)
            return true;
    return false;
}

// A gem's passive effects as its item takes them: as they are, but its element as damage on a weapon and as
// four times the resistance on anything else. Setting a gem and breaking it walk them the same way.
template <typename OnEffect, typename OnDamage>
void ForGemEffects(const Item& gem, bool weapon, OnEffect onEffect, OnDamage onDamage)
{
    for (const std::unique_ptr<ItemEffect>& effect : gem.effects[Activations::kPassive])
    {
        if (effect->type != EffectTypes::kAddDamageType)
        {
            onEffect(*effect);
            continue;
        }
        // GemDamageType falls back to fire for an unmatched name, so the result is a usable index
        // into kGemResistanceTypes below.
        const int32_t damageType = GemDamageType(effect->name);
        if (weapon)
        {
            if (effect->value != 0.0f)
                onDamage(damageType, SaturatedInt(effect->value));
            continue;
        }
        // The change of type and value is made on a copy, because the gem keeps its own effect and
        // BreakGems must read the same numbers again.
        ItemEffect resistance(*effect);
        resistance.value = effect->value * kGemResistanceFactor;
        resistance.type = kGemResistanceTypes[damageType];
        onEffect(resistance);
    }
}
} // namespace

int32_t GemDamageType(const std::string& effectName)
{
    // Only the effect's name is uppercased, so the words in kDamageTypeNames must be uppercase to
    // match.
    const std::string upper = StringToUpper(effectName);
    for (int32_t i = 0; i < DamageTypes::kCount; ++i)
        if (upper == kDamageTypeNames[i])
            return i;
    return DamageTypes::kFire;
}

int32_t UsesLeftAfterOne(int32_t usesLeft)
{
    // The unlimited marker is itself a negative number and must not be counted down. The
    // subtraction is done in 64 bits so the lowest int cannot overflow.
    return usesLeft == kUnlimitedUses ? usesLeft : ClampedInt(int64_t{usesLeft} - 1);
}

int32_t Item::GetArmorValue() const
{
    // A grade replaces the rolled armour with the top of its range before the bonus: with armorMax
    // 33 and 20 percent the result is 33 + 7 = 40, whatever was rolled.
    const int64_t base = grade != 0 ? armorMax : armor;
    return ClampedInt(base + GradeBonus(base, grade));
}

int32_t Item::GetMinDamage() const
{
    // The bonus is taken from the maximum here too, so both ends move by the same amount: 4 to 10
    // at 20 percent becomes 6 to 12.
    return ClampedInt(damageMin + GradeBonus(damageMax, grade));
}

int32_t Item::GetMaxDamage() const
{
    return ClampedInt(static_cast<int64_t>(damageMax) + GradeBonus(damageMax, grade));
}

uint32_t Item::GetValue() const
{
    // Unsigned 32-bit prices, except that a sum past the top stops there: a wrapped price would make the
    // dearest item cheap.
    const auto plus = [](uint32_t a, uint64_t b)
    { return static_cast<uint32_t>(std::min<uint64_t>(a + b, std::numeric_limits<uint32_t>::max())); };
    uint32_t v = value;
    uint32_t weighted = 0;
    for (const std::unique_ptr<ItemEffect>& effect : effects[Activations::kPassive])
        if (effect->valueWeight != 0.0f)
            ++weighted;
    if (weighted > 0)
    {
        // The base value counts once per passive effect that has a weight, and a small total is
        // lifted past 1000: value 300 with two such effects gives 600, then 60 + 1000 = 1060.
        v = plus(0, uint64_t{weighted} * value);
        if (v < 1000)
            v = v / 10 + 1000;
    }
    // ToPrice turns a negative product into 0, so a negative weight never lowers the price.
    for (const std::unique_ptr<ItemEffect>& effect : effects[Activations::kPassive])
        v = plus(v, ToPrice(std::floor(static_cast<double>(value) * effect->valueWeight)));
    for (const int32_t amount : damageKindValues)
        v = plus(v, ToPrice(std::floor(static_cast<double>(amount) * value * 0.1)));
    const uint64_t socketCount = static_cast<uint64_t>(std::max(sockets, 0));
    // The flat part goes in first, so the half share per socket covers it as well: 1000 with two
    // sockets becomes 2000, then 4000.
    v = plus(v, 500 * socketCount);
    v = plus(v, ToPrice(std::trunc(static_cast<double>(socketCount) * v * 0.5)));
    // A grade doubles, triples or quadruples the value.
    v = plus(v, uint64_t{v} * static_cast<uint64_t>(GradePercent(grade) / 20));
    if (uses == kUnlimitedUses)
        return v;
    // No uses at all, or a count gone below nothing, is worth nothing rather than a division by zero.
    if (uses <= 0 || usesLeft <= 0)
        return 0;
    // A partly used item keeps the matching share of its price: 3 of 10 uses left on 1000 gives
    // 300.
    return ToPrice(
        std::trunc(static_cast<double>(static_cast<float>(usesLeft) / static_cast<float>(uses)) * v));
}

uint32_t Item::GetSellPrice() const
{
    // Until it is identified, an item with passive effects sells on its base value alone, so
    // effects, sockets and grade do not show in the offer.
    if (!identified && !effects[Activations::kPassive].empty())
        return value / 8;
    return GetValue() / 8;
}

uint32_t Item::GetEnchantCost() const
{
    // A quarter of the value, but never under the floor: a sword worth 2000 costs 1000 instead of
    // 500, and one worth 8000 costs 2000.
    const uint32_t floorCost = category == static_cast<int32_t>(ItemCategory::Jewellery) ? 10000u : 1000u;
    return std::max(GetValue() / 4, floorCost);
}

uint32_t Item::GetGamblePrice() const
{
    return ToPrice(std::trunc(static_cast<double>(GetValue()) * gambleFactor));
}

int32_t Item::GetFreeSocketCount() const
{
    // Reads 0 rather than a negative count when the item holds more gems than sockets.
    return static_cast<int32_t>(
        std::max<int64_t>(0, static_cast<int64_t>(sockets) - static_cast<int64_t>(contents.size())));
}

void Item::RollSockets(bool force)
{
    // Forcing lifts only the bar on unique items; things that are not equipment never get sockets.
    if ((!force && unique) || !IsEquipment())
        return;
    if (sockets < iconHeight)
    {
        // The range starts above the present count, so a roll adds sockets up to iconHeight and
        // does not take any away. The label is dropped because its text carries the socketed line.
        sockets = RandomInt(sockets + 1, iconHeight);
        DropNameLabel();
    }
}

void Item::ApplyGems()
{
    // Adds the effects of every gem held, with no record of earlier calls, so a second call would
    // count each gem twice.
    for (const std::unique_ptr<Item>& gem : contents)
        ApplyGem(*gem);
}

void Item::ApplyGem(const Item& gem)
{
    // Changes only the item's numbers; putting the gem into contents is left to the caller.
    ForGemEffects(
        gem, category == static_cast<int32_t>(ItemCategory::Weapon),
        [this](const ItemEffect& effect) { AddEffect(effect); },
        [this](int32_t damageType, int32_t amount) { AddKindBonus(damageType, amount); });
}

void Item::BreakGems()
{
    const bool weapon = category == static_cast<int32_t>(ItemCategory::Weapon);
    for (const std::unique_ptr<Item>& gem : contents)
        ForGemEffects(
            *gem, weapon, [this](const ItemEffect& effect) { RemoveEffectValue(effect); },
            [this](int32_t damageType, int32_t amount) { RemoveKindBonus(damageType, amount); });
    // Clearing destroys the gems, so it must come after the loop that reads their effects.
    contents.clear();
}

void Item::AddEffect(const ItemEffect& effect)
{
    AddEffectOwned(std::make_unique<ItemEffect>(effect));
}

void Item::AddEffectOwned(std::unique_ptr<ItemEffect> effect)
{
    // A null effect or one with an activation outside the lists is dropped without notice.
    if (!effect || effect->activation < 0 || effect->activation >= Activations::kCount)
        return;
    if (effect->activation == Activations::kPassive)
        for (const std::unique_ptr<ItemEffect>& held : effects[Activations::kPassive])
            if (held->type == effect->type)
            {
                // Only the value is merged; the held entry keeps its own name and valueWeight, and
                // the incoming effect is destroyed on return. Other lists keep duplicates as
                // separate entries.
                held->value += effect->value;
                return;
            }
    effects[effect->activation].push_back(std::move(effect));
}

void Item::RemoveEffectValue(const ItemEffect& effect)
{
    if (effect.activation != Activations::kPassive)
        return;
    auto& passive = effects[Activations::kPassive];
    for (const std::unique_ptr<ItemEffect>& held : passive)
        if (held->type == effect.type)
        {
            held->value -= effect.value;
            break;
        }
    // Sweeps out every passive effect whose value is exactly zero. The last entry fills the gap,
    // so order is not kept, and the index stays put because the moved entry still has to be
    // checked.
    for (std::size_t i = 0; i < passive.size();)
    {
        if (passive[i]->value == 0.0f)
        {
            passive[i] = std::move(passive.back());
            passive.pop_back();
        }
        else
            ++i;
    }
}

void Item::ClearEffects()
{
    for (auto& list : effects)
        list.clear();
}

float Item::SumEffectValues(int32_t list, int32_t effectType) const
{
    // The leading :: reaches the free function; without it the name would find this member.
    return ::SumEffectValues(effects, list, effectType);
}
bool Item::HasNegativeEffect() const
{
    for (const std::unique_ptr<ItemEffect>& effect : effects[Activations::kPassive])
        if (!effect->positive)
            return true;
    return false;
}

bool Item::CanBeUsedBy(CharacterServices& character) const
{
    // Kinds and amounts are parallel lists, and the shorter one sets the limit. An item with no
    // requirements can be used by anyone.
    const std::size_t count = std::min(requirementKinds.size(), requirementAmounts.size());
    for (std::size_t i = 0; i < count; ++i)
        if (!character.MeetsRequirement(requirementKinds[i], requirementAmounts[i], IsEquipment()))
            return false;
    return true;
}

bool Item::CanIdentify(const Item& targetItem) const
{
    // The target must have something to reveal, either passive effects or damage kinds. UseOnItem
    // does not repeat these checks and spends a use regardless.
    return HasUsageOfType(*this, EffectTypes::kIdentify) && !targetItem.identified &&
           (!targetItem.effects[Activations::kPassive].empty() || !targetItem.damageKinds.empty());
}

void Item::UseOnItem(LevelServices& level, CharacterServices& character, Item& targetItem)
{
    const Vec3 where = character.GetPosition();
    if (services.soundEmitters && useSample)
        services.soundEmitters->PlaySoundAt(useSample, where, soundVolume, soundRadius);
    if (HasUsageOfType(*this, EffectTypes::kIdentify))
        targetItem.identified = true;
    usesLeft = UsesLeftAfterOne(usesLeft);
    // The user is passed as both characters and its position as both points, so the visuals are
    // tied to the user and not to the target item.
    for (const std::unique_ptr<SpellSfx>& sfx : spellEffects)
        level.AddSpellInstance(*sfx, &character, &character, where, where, 0.0f);
}

bool Item::CanWriteSpells(const SpellDatabase& spells, CharacterServices& character) const
{
    for (const std::unique_ptr<ItemEffect>& effect : effects[Activations::kUsage])
    {
        if (effect->type != EffectTypes::kWriteSpell)
            continue;
        const SpellTemplate* spell = spells.FindByName(effect->name);
        // A name the database does not know is skipped and does not block the others, so an item
        // without any known spell to write returns true.
        if (!spell)
            continue;
        // One spell without a free slot in its sphere, or already known, refuses the whole item.
        if (character.FindFreeSpellSlot(spell->sphere) < 0 || character.KnowsSpellNamed(spell->name))
            return false;
    }
    return true;
}
