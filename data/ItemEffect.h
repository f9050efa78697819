#pragma once

#include "data/EffectTables.h"
#include "data/SpellSfx.h"
#include "platform/core/Math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CharacterServices;
class DataReadLog;
class SpellTemplate;
struct DataBlock;

// One effect of an item, a spell or a monster: a typed modifier or action with an activation, a duration, up
// to three values with per-level bonuses and a chance of success. Templates own the effects read for them;
// items, attacks and characters hold copies, and an effect running on a character is a copy of its own whose
// timer runs. The record owns its visual effects and texts, never the source character or spell.
class ItemEffect
{
  public:
    ItemEffect(int32_t type, bool positive, int32_t activation, int32_t duration, float value,
               float valueWeight);
    // A copy starts its timer afresh and has its own visual-effect records; the two pointers are shared.
    ItemEffect(const ItemEffect& other);
    ItemEffect& operator=(const ItemEffect&) = delete;
    ~ItemEffect() = default;

    void AddSfx(int32_t motion, std::string model, float duration, bool lasting, float speed, float param,
                bool exclusive, bool extendsDuration);

    int32_t damageType = DamageTypes::kMagic;
    float elapsed = 0.0f;
    int32_t type;
    int32_t activation;
    int32_t duration;
    float value;
    float value2;
    float value3;
    int32_t durationBonus = 0;
    float valueBonus = 0.0f;
    float value2Bonus = 0.0f;
    float value3Bonus = 0.0f;
    int32_t durationBonusPercent = 0;
    float valueBonusPercent = 0.0f;
    float value2BonusPercent = 0.0f;
    float value3BonusPercent = 0.0f;
    float visualDurationBonus = 0.0f;
    bool positive;
    bool exclusive = false;
    bool ranged = false;
    // Saved as a float, last of the saved fields.
    float valueWeight;
    int32_t chanceOfSuccess = 100;
    int32_t chanceBonus = 0;
    int32_t chanceBonusPercent = 0;
    CharacterServices* source = nullptr;
    std::string message;
    std::string name;
    Vec3 direction;
    std::vector<std::unique_ptr<SpellSfx>> visualEffects;
    const SpellTemplate* sourceSpell = nullptr;
};

// The two effect lists of an item or an attack, by activation.
using EffectLists = std::array<std::vector<std::unique_ptr<ItemEffect>>, Activations::kCount>;
// The sum of the values of the effects of one type in one of the lists; 0 for a list that does not exist.
float SumEffectValues(const EffectLists& lists, int32_t list, int32_t type);

// What an artifact's effect adds to its item's price. Types without bounds, and a value on the side of a
// bound of 0, weigh nothing.
float ArtifactValueWeight(int32_t type, float value);

// Which of the EFFECT keys a file reads; the common keys are always read.
struct EffectKeySet
{
    // Without it the effect is always beneficial (spell files, monster attacks).
    bool positive = true;
    // Item file: effects of an artifact get a value weight.
    bool artifact = false;
    // Spell files: CHANCE_OF_SUCCESS_BONUS and CHANCE_OF_SUCCESS_BONUS_PERCENT.
    bool chanceBonuses = false;
    // Spell EFFECT blocks (not PAYLOADEFFECT): SFX_DURATION_BONUS.
    bool sfxDurationBonus = false;
    // How many values of an SFX line are read: 0 reads no SFX lines (item file), 8 the spell file, 7 the
    // monster file, which never reads the eighth.
    std::size_t sfxValues = 0;
};

// The key set of each file that holds effects.
inline EffectKeySet ItemFileEffectKeys(bool artifact)
{
    EffectKeySet keys;
    keys.artifact = artifact;
    return keys;
}
// A PAYLOADEFFECT block ignores SFX_DURATION_BONUS.
inline EffectKeySet SpellFileEffectKeys(bool payload)
{
    EffectKeySet keys;
    keys.positive = false;
    keys.chanceBonuses = true;
    keys.sfxDurationBonus = !payload;
    keys.sfxValues = kSfxLineMaxValues;
    return keys;
}
// The EFFECT blocks of an unarmed attack have no POSITIVE key.
inline EffectKeySet MonsterFileEffectKeys(bool unarmedAttack)
{
    EffectKeySet keys;
    keys.positive = !unarmedAttack;
    keys.sfxValues = kSfxLineMaxValues - 1;
    return keys;
}

// Builds the effect of one EFFECT (or PAYLOADEFFECT) block with every default of a missing or unknown key.
std::unique_ptr<ItemEffect> ReadEffectBlock(const DataBlock& block, const EffectKeySet& keys,
                                            DataReadLog* log);
// Every child block of that name of a template's block, in file order, appended to `effects`.
void ReadEffectBlocks(const DataBlock& templateBlock, const std::string& blockName, const EffectKeySet& keys,
                      DataReadLog* log, std::vector<std::unique_ptr<ItemEffect>>& effects);
