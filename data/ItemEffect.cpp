/*
 * Turns effect blocks of the data files into effect records, copies such records and works out
 * numbers from them. ReadEffectBlocks picks the matching children of a template's block and hands
 * each to ReadEffectBlock, which starts from defaults, overrides them with the keys it finds and
 * lets the key set decide about keys that only some files have. For artifacts the price weight is
 * calculated during that reading, from type and value. SumEffectValues works on finished lists and
 * expects no null entries in them.
 */
#include "data/ItemEffect.h"

#include "app/DataFile.h"
#include "app/StringUtils.h"
#include "data/KeyLines.h"

#include <cmath>

// The second and third value start equal to the first, so an effect given only one value has the
// same number in all three, and `ranged` stays false.
ItemEffect::ItemEffect(int32_t type, bool positive, int32_t activation, int32_t duration, float value,
                       float valueWeight)
    : type(type), activation(activation), duration(duration), value(value), value2(value), value3(value),
      positive(positive), valueWeight(valueWeight)
{
}

// Fields are listed by hand because the visual effects cannot be copied by default. A field added
// to the class must be added here too, or copies silently get its default value.
ItemEffect::ItemEffect(const ItemEffect& other)
    : damageType(other.damageType), elapsed(0.0f), type(other.type), activation(other.activation),
      duration(other.duration), value(other.value), value2(other.value2), value3(other.value3),
      durationBonus(other.durationBonus), valueBonus(other.valueBonus), value2Bonus(other.value2Bonus),
      value3Bonus(other.value3Bonus), durationBonusPercent(other.durationBonusPercent),
      valueBonusPercent(other.valueBonusPercent), value2BonusPercent(other.value2BonusPercent),
      value3BonusPercent(other.value3BonusPercent), visualDurationBonus(other.visualDurationBonus),
      positive(other.positive), exclusive(other.exclusive), ranged(other.ranged),
      valueWeight(other.valueWeight), chanceOfSuccess(other.chanceOfSuccess), chanceBonus(other.chanceBonus),
      chanceBonusPercent(other.chanceBonusPercent), source(other.source), message(other.message),
      name(other.name), direction(other.direction), sourceSpell(other.sourceSpell)
{
    visualEffects.reserve(other.visualEffects.size());
    for (const std::unique_ptr<SpellSfx>& sfx : other.visualEffects)
        visualEffects.push_back(std::make_unique<SpellSfx>(*sfx));
}

// `duration` and `exclusive` are those of the visual effect here; they hide the effect's own
// members of the same name.
void ItemEffect::AddSfx(int32_t motion, std::string model, float duration, bool lasting, float speed,
                        float param, bool exclusive, bool extendsDuration)
{
    visualEffects.push_back(std::make_unique<SpellSfx>(motion, std::move(model), duration, lasting, speed,
                                                       param, exclusive, extendsDuration));
}

// Measures the value against the bound on its side and scales the share by a rate. For a flat type
// with a positive bound of 20, a value of 10 weighs 10 / 20 * 60 = 30; with a negative bound of
// -10, a value of -5 weighs 0.5 * 8 = 4. Values beyond a bound are not capped.
float ArtifactValueWeight(int32_t type, float value)
{
    // The range tests come first, as they protect the table lookup at the end of the condition.
    if (type < 0 || type > EffectTypes::kLastPercent || !kEffectTypes[type].hasBounds)
        return 0.0f;
    const bool flat = type <= EffectTypes::kLastFlat;
    const float k1 = flat ? 60.0f : 40.0f;
    const float k2 = flat ? 8.0f : 5.0f;
    const EffectTypeInfo& info = kEffectTypes[type];
    // 0 counts as positive.
    const auto sign = [](float x) { return x < 0.0f ? -1 : 1; };
    // The sign of the bound decides, not that of the value alone: where the positive bound is
    // negative, a negative value gets the high rate.
    if (sign(value) == sign(info.positiveBound))
        return std::fabs(value / info.positiveBound) * k1;
    if (info.negativeBound == 0.0f)
        return 0.0f;
    return std::fabs(value / info.negativeBound) * k2;
}

namespace
{
// The two words are compared in upper case, so their spelling in the text may vary in case; other
// text is read as a number.
int32_t ReadDuration(const std::string& text)
{
    const std::string upper = StringToUpper(text);
    if (upper == kDurationInstantWord)
        return kDurationInstant;
    if (upper == kDurationAlwaysWord)
        return kDurationAlways;
    return ReadInt(text);
}
} // namespace

std::unique_ptr<ItemEffect> ReadEffectBlock(const DataBlock& block, const EffectKeySet& keys,
                                            DataReadLog* log)
{
    // A missing or unknown word keeps the default. A match is used directly as the number, so the
    // keyword table must stand in the order of the effect types; the same holds for activations.
    int32_t type = EffectTypes::kHpRecharge;
    if (const std::string* v = FirstValue(block, "TYPE", log))
        if (const int32_t match = MatchKeyword(*v, kEffectTypeKeywords.words); match >= 0)
            type = match;
    int32_t activation = Activations::kUsage;
    if (const std::string* v = FirstValue(block, "ACTIVATION", log))
        if (const int32_t match = MatchKeyword(*v, kActivationNames); match >= 0)
            activation = match;
    int32_t duration = kDurationInstant;
    if (const std::string* v = FirstValue(block, "DURATION", log))
        duration = ReadDuration(*v);
    // Read before the effect is built, because the constructor copies it into the other two values
    // and the weight depends on it.
    float value = 0.0f;
    ReadFloatKey(block, "VALUE", log, value);
    bool positive = true;
    if (keys.positive)
        ReadFlagKey(block, "POSITIVE", log, positive);
    const float weight = keys.artifact ? ArtifactValueWeight(type, value) : 0.0f;

    auto effect = std::make_unique<ItemEffect>(type, positive, activation, duration, value, weight);
    ItemEffect& e = *effect;
    // A missing key and an unknown word differ: without the key the damage stays magic, with an
    // unknown word it becomes slashing.
    if (const std::string* v = FirstValue(block, "DAMAGE_TYPE", log))
    {
        const int32_t match = MatchKeyword(*v, kDamageTypeNames);
        e.damageType = match >= 0 ? match : DamageTypes::kSlashing;
    }
    // A VALUE2 equal to VALUE does not make a range: 5 and 5 stay a single value, 5 and 9 set
    // `ranged`.
    if (const std::string* v = FirstValue(block, "VALUE2", log))
    {
        e.value2 = ReadFloat(*v);
        e.ranged = e.value2 != e.value;
    }
    ReadFloatKey(block, "VALUE3", log, e.value3);
    ReadFloatKey(block, "VALUE_BONUS", log, e.valueBonus);
    ReadFloatKey(block, "VALUE2_BONUS", log, e.value2Bonus);
    ReadFloatKey(block, "VALUE3_BONUS", log, e.value3Bonus);
    ReadFloatKey(block, "VALUE_BONUS_PERCENT", log, e.valueBonusPercent);
    ReadFloatKey(block, "VALUE2_BONUS_PERCENT", log, e.value2BonusPercent);
    ReadFloatKey(block, "VALUE3_BONUS_PERCENT", log, e.value3BonusPercent);
    ReadIntKey(block, "DURATION_BONUS", log, e.durationBonus);
    ReadIntKey(block, "DURATION_BONUS_PERCENT", log, e.durationBonusPercent);
    ReadIntKey(block, "CHANCE_OF_SUCCESS", log, e.chanceOfSuccess);
    if (const std::string* v = FirstValue(block, "MESSAGE", log))
        e.message = *v;
    if (const std::string* v = FirstValue(block, "NAME", log))
        e.name = *v;
    ReadFlagKey(block, "EXCLUSIVE", log, e.exclusive);
    if (keys.sfxDurationBonus)
        ReadFloatKey(block, "SFX_DURATION_BONUS", log, e.visualDurationBonus);
    if (keys.chanceBonuses)
    {
        ReadIntKey(block, "CHANCE_OF_SUCCESS_BONUS", log, e.chanceBonus);
        ReadIntKey(block, "CHANCE_OF_SUCCESS_BONUS_PERCENT", log, e.chanceBonusPercent);
    }
    // A line that yields no record is skipped, so the list holds no null entries.
    if (keys.sfxValues > 0)
        for (const DataBlock& child : block.children)
            if (child.name == "SFX")
                if (std::unique_ptr<SpellSfx> sfx = ReadSfxLine(child, log, keys.sfxValues))
                    e.visualEffects.push_back(std::move(sfx));
    return effect;
}

// Appends to the list without clearing it, so effects already there stay in front.
void ReadEffectBlocks(const DataBlock& templateBlock, const std::string& blockName, const EffectKeySet& keys,
                      DataReadLog* log, std::vector<std::unique_ptr<ItemEffect>>& effects)
{
    for (const DataBlock& child : templateBlock.children)
    {
        if (child.name != blockName)
            continue;
        // A key line of that name is not a block of keys.
        if (!child.values.empty())
        {
            if (log)
                log->UnknownName(blockName, child.values[0]);
            continue;
        }
        // ReadEffectBlock gives an effect even for an empty block, so each block that gets here
        // adds exactly one.
        effects.push_back(ReadEffectBlock(child, keys, log));
    }
}

// Adds up only the first value of each effect: 5 and -2 give 3, and a range from 4 to 9 counts as
// 4.
float SumEffectValues(const EffectLists& lists, int32_t list, int32_t type)
{
    if (list < 0 || list >= Activations::kCount)
        return 0.0f;
    float sum = 0.0f;
    for (const std::unique_ptr<ItemEffect>& effect : lists[list])
        if (effect->type == type)
            sum += effect->value;
    return sum;
}
