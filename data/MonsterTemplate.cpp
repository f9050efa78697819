/*
 * Builds a creature template from one MONSTER block of game data and holds the setters that fill
 * its lists. ReadMonsterBlock first gathers what the constructor needs in locals that carry the
 * defaults, then sets the rest on the new object, with helpers for sounds, texts and unarmed
 * attacks. The chosen variant supplies the name prefix and the factors and depth offset applied to
 * numbers read from the file; the defaults are not scaled. Bad lines are skipped or replaced by a
 * fallback, and only a variant of a shallow creature yields no template.
 */
#include "data/MonsterTemplate.h"

#include "app/DataFile.h"
#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "data/Attack.h"
#include "data/ItemEffect.h"
#include "data/ItemTemplate.h"
#include "data/KeyLines.h"
#include "data/QuestTextTable.h"
#include "data/TemplateReading.h"
#include "engine/effects/ParticleLookup.h"

#include <algorithm>

// mimicName copies this->name because the parameter has been moved from by then. Members are
// initialised in the order the class declares them, so name has to be declared before mimicName.
MonsterTemplate::MonsterTemplate(std::string model, std::string collisionModel, std::string name,
                                 std::string family, int32_t alignment, float walkingSpeed,
                                 float runningSpeed, float turnRate, float viewRadius, float motionRadius,
                                 float attentionRadius, float followRadius, int32_t experience,
                                 int32_t lifeMinimum, int32_t lifeMaximum, int32_t toHit,
                                 int32_t naturalArmor, int32_t strength, int32_t dexterity, int32_t vitality,
                                 int32_t magic)
    : model(std::move(model)), collisionModel(std::move(collisionModel)), name(std::move(name)),
      mimicName(this->name), family(std::move(family)), alignment(alignment), walkingSpeed(walkingSpeed),
      runningSpeed(runningSpeed), turnRate(turnRate), viewRadius(viewRadius), motionRadius(motionRadius),
      attentionRadius(attentionRadius), followRadius(followRadius), lifeMinimum(lifeMinimum),
      lifeMaximum(lifeMaximum), experience(experience), toHit(toHit), naturalArmor(naturalArmor),
      strength(strength), dexterity(dexterity), vitality(vitality), magic(magic)
{
}

// The effects go before the attacks whatever the order of the members in the class, since the
// lists are emptied here by hand.
MonsterTemplate::~MonsterTemplate()
{
    passiveEffects.clear();
    usageEffects.clear();
    unarmedAttacks.clear();
}

// The word is compared in capitals, so "none" and "None" also leave a slot alone. An empty string
// is not that word and does overwrite the slot.
void MonsterTemplate::SetMaterialOverrides(const std::array<std::string, kMaterialOverrideSlots>& textures)
{
    for (int32_t i = 0; i < kMaterialOverrideSlots; ++i)
        if (StringToUpper(textures[i]) != "NONE")
            materialOverrides[i] = textures[i];
}

// A second call replaces the first light as a whole; hasLight is never cleared in this code.
void MonsterTemplate::SetLight(std::string texture, float size, int32_t pulses)
{
    lightTexture = std::move(texture);
    lightSize = size;
    lightPulses = pulses;
    hasLight = true;
}

// A null attack is dropped, so code that walks unarmedAttacks meets no empty entry added from
// here.
void MonsterTemplate::AddUnarmedAttack(std::unique_ptr<Attack> attack)
{
    if (attack)
        unarmedAttacks.push_back(std::move(attack));
}

void MonsterTemplate::AddGreetMessage(std::string text)
{
    greetMessages.push_back(std::move(text));
}
void MonsterTemplate::AddGreetSound(std::string path)
{
    greetSounds.push_back(std::move(path));
}
void MonsterTemplate::AddDeathSound(std::string path)
{
    deathSounds.push_back(std::move(path));
}
void MonsterTemplate::AddStepSound(std::string path)
{
    stepSounds.push_back(std::move(path));
}
void MonsterTemplate::AddIdleSound(std::string path)
{
    idleSounds.push_back(std::move(path));
}
void MonsterTemplate::AddUniqueIdleSound(std::string path)
{
    uniqueIdleSounds.push_back(std::move(path));
}
void MonsterTemplate::AddRoarSound(std::string path)
{
    roarSounds.push_back(std::move(path));
}
void MonsterTemplate::AddArmedAttackSound(std::string path)
{
    armedAttackSounds.push_back(std::move(path));
}

// The two lists run in parallel: entry i of attackSoundAnimations is the animation for entry i of
// attackSounds. Adding to or removing from one alone would pair every later sound with the wrong
// animation. The strike and miss sounds are kept in the same way.
void MonsterTemplate::AddAttackSound(std::string animation, std::string path)
{
    attackSoundAnimations.push_back(std::move(animation));
    attackSounds.push_back(std::move(path));
}

void MonsterTemplate::AddStrikeSound(std::string animation, std::string path)
{
    strikeSoundAnimations.push_back(std::move(animation));
    strikeSounds.push_back(std::move(path));
}

void MonsterTemplate::AddMissSound(std::string animation, std::string path)
{
    missSoundAnimations.push_back(std::move(animation));
    missSounds.push_back(std::move(path));
}

void MonsterTemplate::AddPreferredWeapon(std::string name)
{
    preferredWeapons.push_back(std::move(name));
}
void MonsterTemplate::AddPreferredArmor(std::string name)
{
    preferredArmor.push_back(std::move(name));
}
void MonsterTemplate::AddPreferredShield(std::string name)
{
    preferredShields.push_back(std::move(name));
}
void MonsterTemplate::AddUniqueIdle(std::string animation)
{
    uniqueIdles.push_back(std::move(animation));
}
void MonsterTemplate::AddSpell(std::string name)
{
    spells.push_back(std::move(name));
}

// Three parallel lists again: name, minimum and maximum of one minion share an index, so they must
// grow together.
void MonsterTemplate::AddMinion(std::string name, int32_t minimum, int32_t maximum)
{
    minionNames.push_back(std::move(name));
    minionMinimums.push_back(minimum);
    minionMaximums.push_back(maximum);
}

namespace
{
// Replaces the file's MAXIMUM_DEPTH for the Legendary variant, but only when the file has that
// key.
constexpr int32_t kLegendaryMaximumDepth = 1000;
// Variants are made only of creatures whose MAXIMUM_DEPTH in the file is at least this: 14 gives
// no variant, 15 does.
constexpr int32_t kVariantMinimumMaximumDepth = 15;

// A variant value outside the table falls back to entry 0, so the caller always gets a valid
// reference.
const MonsterVariantInfo& VariantInfo(MonsterVariant variant)
{
    const int32_t index = static_cast<int32_t>(variant);
    return kMonsterVariants[index >= 0 && index < kMonsterVariantCount ? index : 0];
}

// The field keeps its value, unscaled, when the key is missing. Otherwise the integer is scaled
// and cut toward zero: "7" with a factor of 1.5 is 10.5 and gives 10.
void ReadScaledInt(const DataBlock& block, const char* key, float factor, DataReadLog* log, int32_t& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = ScaleInt(ReadInt(*v), factor);
}

// The fallback matters because the result is used as an index into the resistances, where
// MatchKeyword's -1 would be out of bounds. The unknown word is not noted in the log.
int32_t DamageTypeOrSlashing(const std::string& word)
{
    const int32_t match = MatchKeyword(word, kDamageTypeNames);
    return match < 0 ? DamageTypes::kSlashing : match;
}

// The child blocks of that name; a key line of the name is no block of keys and is noted.
std::vector<const DataBlock*> ChildBlocks(const DataBlock& block, const char* name, DataReadLog* log)
{
    // The pointers lead into block.children, so they hold only as long as the block lives and its
    // children are not changed.
    std::vector<const DataBlock*> blocks;
    for (const DataBlock& child : block.children)
    {
        if (child.name != name)
            continue;
        if (!child.values.empty())
        {
            if (log)
                log->UnknownName(name, child.values[0]);
            continue;
        }
        blocks.push_back(&child);
    }
    return blocks;
}

// What one UNARMED_ATTACK block hands on to the next of the same MONSTER block.
struct CarriedAttack
{
    std::string animation = "ATTACK";
    float attackRadius = 6.0f;
    float strikeRadius = 8.0f;
    int32_t damageMin = 1;
    int32_t damageMax = 6;
};

// Reads one attack and updates `carried` on the way: a key that is missing here leaves the value
// of the previous block, which the new attack then uses. Blocks must therefore be read in file
// order with the same `carried`.
std::unique_ptr<Attack> ReadUnarmedAttack(const DataBlock& block, const MonsterVariantInfo& info,
                                          CarriedAttack& carried, const ParticleLookup* particles,
                                          DataReadLog* log)
{
    ReadTextKey(block, "ANIMATION", log, carried.animation);
    // Declared per call, so unlike the animation, ranges and damage a bonus is not handed on to
    // the next block.
    int32_t toHitBonus = 0;
    ReadScaledInt(block, "TOHITBONUS", info.lifeFactor, log, toHitBonus);
    // Both radii change together or not at all: a RANGE line with a single value is passed over
    // and the carried pair stays. DAMAGE works the same way.
    if (const DataBlock* line = FindKeyLine(block, "RANGE", 2, log))
    {
        carried.attackRadius = ReadFloat(line->values[0]);
        carried.strikeRadius = ReadFloat(line->values[1]);
    }
    if (const DataBlock* line = FindKeyLine(block, "DAMAGE", 2, log))
    {
        carried.damageMin = ReadInt(line->values[0]);
        carried.damageMax = ReadInt(line->values[1]);
    }
    auto attack =
        std::make_unique<Attack>(carried.animation, false, carried.attackRadius, carried.strikeRadius,
                                 carried.damageMin, carried.damageMax, toHitBonus, 1.0f);
    // Not carried either: without the key the attack keeps the damage type its constructor gave
    // it.
    if (const std::string* v = FirstValue(block, "DAMAGE_TYPE", log))
        attack->damageType = DamageTypeOrSlashing(*v);
    for (const DataBlock* line : KeyLines(block, "BREATH_PARTICLE", 4, log))
    {
        const std::string& particle = line->values[0];
        // A refused name, or a missing lookup, still adds the breath particle, with type -1 and
        // its vector. Without a lookup the name is not tested, so nothing is noted about it.
        const bool known = particles && IsUsableDataPath("BREATH_PARTICLE", particle, log);
        attack->AddBreathParticle(known ? particles->FindByName(particle) : -1, ReadVector(line->values, 1));
    }
    std::vector<std::unique_ptr<ItemEffect>> effects;
    ReadEffectBlocks(block, "EFFECT", MonsterFileEffectKeys(true), log, effects);
    // Filtering happens on the local list, before ownership of the effects that remain passes to
    // the attack.
    DropUnsafeSfx(effects, log);
    for (std::unique_ptr<ItemEffect>& effect : effects)
        attack->AddEffect(std::move(effect));
    return attack;
}

// `add` picks the list to fill, so one loop serves every sound key. EveryValue has already left
// out unsafe names, and its strings are temporaries that can be moved on.
void ReadPaths(const DataBlock& block, const char* key, DataReadLog* log, MonsterTemplate& monster,
               void (MonsterTemplate::*add)(std::string))
{
    for (std::string& path : EveryValue(block, key, true, log))
        (monster.*add)(std::move(path));
}

// A line holds the animation first and the file second. When the file is refused the whole line is
// dropped, so the parallel lists stay in step.
void ReadAnimatedSounds(const DataBlock& block, const char* key, DataReadLog* log, MonsterTemplate& monster,
                        void (MonsterTemplate::*add)(std::string, std::string))
{
    for (const DataBlock* line : KeyLines(block, key, 2, log))
        if (IsUsableDataPath(key, line->values[1], log))
            (monster.*add)(line->values[0], line->values[1]);
}

void ReadTexts(const DataBlock& block, const char* key, bool upperCase, DataReadLog* log,
               MonsterTemplate& monster, void (MonsterTemplate::*add)(std::string))
{
    for (std::string& text : EveryValue(block, key, false, log))
        (monster.*add)(upperCase ? StringToUpper(std::move(text)) : std::move(text));
}
} // namespace

// Returns null only when the variant is refused for its depth; a block with no keys at all still
// gives a template made of defaults. The log may be null, which is why each direct use of it below
// is tested.
std::unique_ptr<MonsterTemplate> ReadMonsterBlock(const DataBlock& block, MonsterVariant variant,
                                                  const ParticleLookup* particles, DataReadLog* log)
{
    const MonsterVariantInfo& info = VariantInfo(variant);
    std::string family = "MONSTER";
    if (const std::string* v = FirstValue(block, "FAMILY", log))
        family = StringToUpper(*v);
    // The prefix goes only in front of a name the file gives.
    std::string name = "MONSTER";
    if (const std::string* v = FirstValue(block, "NAME", log))
        name = std::string(info.prefix) + *v;
    // The test uses the number as written, before any depth offset. A block without MAXIMUM_DEPTH
    // passes, and so does the Normal variant at any depth.
    if (variant != MonsterVariant::Normal)
        if (const std::string* v = FirstValue(block, "MAXIMUM_DEPTH", log))
            if (ReadInt(*v) < kVariantMinimumMaximumDepth)
                return nullptr;

    int32_t alignment = static_cast<int32_t>(Alignment::Evil);
    ReadKeywordKey(block, "ALIGNMENT", kAlignmentNames, std::size(kAlignmentNames), log, alignment);
    std::string model;
    ReadPathKey(block, "MODEL", log, model);
    std::string collision;
    ReadPathKey(block, "COLLISION_MODEL", log, collision);
    float walking = 15.0f, running = 20.0f, turnRate = 10.0f;
    // A speed outside the limits is noted and leaves the default, so a bad WALKING_SPEED gives 15
    // and a bad RUNNING_SPEED 20.
    ReadFloatKeyWithin(block, "WALKING_SPEED", 0.0f, kFastestCreatureSpeed, log, walking);
    ReadFloatKeyWithin(block, "RUNNING_SPEED", 0.0f, kFastestCreatureSpeed, log, running);
    ReadFloatKey(block, "TURN_RATE", log, turnRate);
    float view = 40.0f, motion = 10.0f, attention = 50.0f, follow = 72.0f;
    ReadFloatKey(block, "VIEW_RADIUS", log, view);
    ReadFloatKey(block, "MOTION_RADIUS", log, motion);
    ReadFloatKey(block, "ATTENTION_RADIUS", log, attention);
    ReadFloatKey(block, "FOLLOW_RADIUS", log, follow);
    // These defaults hold for every variant as they are; the life factor reaches only numbers from
    // an HP line.
    int32_t lifeMin = 10, lifeMax = 16;
    if (const DataBlock* line = FindKeyLine(block, "HP", 2, log))
    {
        lifeMin = ScaleInt(ReadInt(line->values[0]), info.lifeFactor);
        lifeMax = ScaleInt(ReadInt(line->values[1]), info.lifeFactor);
    }
    int32_t experience = 0;
    ReadScaledInt(block, "EXPERIENCE", info.experienceFactor, log, experience);
    int32_t naturalArmor = 0;
    ReadIntKey(block, "NATURAL_ARMOR", log, naturalArmor);
    int32_t strength = 10, dexterity = 10, vitality = 10, magic = 10;
    ReadScaledInt(block, "STRENGTH", info.attributeFactor, log, strength);
    ReadScaledInt(block, "DEXTERITY", info.attributeFactor, log, dexterity);
    ReadScaledInt(block, "VITALITY", info.attributeFactor, log, vitality);
    ReadScaledInt(block, "MAGIC", info.attributeFactor, log, magic);
    int32_t toHit = 10;
    // To-hit shares lifeFactor with the hit points, as TOHITBONUS does, so changing that factor
    // for a variant changes its accuracy too.
    ReadScaledInt(block, "TOHIT", info.lifeFactor, log, toHit);

    auto monster = std::make_unique<MonsterTemplate>(
        std::move(model), std::move(collision), std::move(name), std::move(family), alignment, walking,
        running, turnRate, view, motion, attention, follow, experience, lifeMin, lifeMax, toHit, naturalArmor,
        strength, dexterity, vitality, magic);
    MonsterTemplate& m = *monster;

    // The constructor has set mimicName to the full name, prefix included. A MIMIC_NAME from the
    // file replaces it as written, without a prefix.
    ReadTextKey(block, "MIMIC_NAME", log, m.mimicName);
    // Lines are applied in file order, so the last one for a damage type wins. An unknown type
    // writes to the slashing entry and can replace a value set earlier.
    for (const DataBlock* line : KeyLines(block, "DAMAGE_RESISTANCE", 2, log))
        m.resistances[DamageTypeOrSlashing(line->values[0])] = ReadInt(line->values[1]);
    std::vector<std::unique_ptr<ItemEffect>> effects;
    ReadEffectBlocks(block, "EFFECT", MonsterFileEffectKeys(false), log, effects);
    DropUnsafeSfx(effects, log);
    // Each effect moves into exactly one list: passive ones apart from those with any other
    // activation.
    for (std::unique_ptr<ItemEffect>& effect : effects)
        (effect->activation == Activations::kPassive ? m.passiveEffects : m.usageEffects)
            .push_back(std::move(effect));
    for (const DataBlock* line : KeyLines(block, "SKILL", 2, log))
    {
        const int32_t match = MatchKeyword(line->values[0], kMonsterSkillKeywords.words);
        // An unknown skill word sets entry 0. As with resistances, a later line for the same entry
        // replaces the earlier one.
        m.skills[match < 0 ? 0 : match] = ScaleInt(ReadInt(line->values[1]), info.attributeFactor);
    }
    ReadFloatKey(block, "SOUND_RADIUS", log, m.soundRadius);
    // The minimum moves by the offset and the maximum below by twice as much, so the range widens
    // as it shifts: with an offset of 5, depths 3 to 20 become 8 to 30.
    if (const std::string* v = FirstValue(block, "MINIMUM_DEPTH", log))
        m.minimumDepth = AddClamped(ReadInt(*v), info.depthOffset);
    if (const std::string* v = FirstValue(block, "MAXIMUM_DEPTH", log))
        m.maximumDepth = variant == MonsterVariant::Legendary ? kLegendaryMaximumDepth
                                                              : AddClamped(ReadInt(*v), 2 * info.depthOffset);
    ReadFloatKey(block, "VERTICAL_OFFSET", log, m.verticalOffset);
    if (const std::string* v = FirstValue(block, "RARITY", log))
        m.rarity = ScaledRarity(ReadInt(*v), info.rarityFactor);
    if (const DataBlock* line = FindKeyLine(block, "SCALE", 2, log))
    {
        const float low = ReadFloat(line->values[0]);
        const float high = ReadFloat(line->values[1]);
        // Written as "inside the limits" so that NaN, for which every comparison is false, is
        // refused as well. One bad value rejects the pair, and the template keeps both of its old
        // scales.
        const auto fits = [](float s) { return s >= kSmallestCreatureScale && s <= kLargestCreatureScale; };
        if (fits(low) && fits(high))
        {
            m.scaleMinimum = low;
            m.scaleMaximum = high;
        }
        else if (log)
            log->OutOfRange("SCALE", line->values[0] + " " + line->values[1]);
    }
    for (const DataBlock* line : KeyLines(block, "CAN_EQUIP", 1, log))
    {
        // There is no fallback type here, unlike for damage: an unknown word is noted and adds
        // nothing. A repeated word is added twice.
        const int32_t kind = MatchKeyword(line->values[0], kItemTypeKeywords.words);
        if (kind >= 0)
            m.canEquip.push_back(kind);
        else if (log)
            log->UnknownName("CAN_EQUIP", line->values[0]);
    }
    for (std::string& text : EveryValue(block, "GREET_MESSAGE", false, log))
        m.AddGreetMessage(ResolveTextEscapes(std::move(text)));
    ReadFloatKey(block, "BRAVERY", log, m.bravery);
    ReadFloatKey(block, "REACH_BONUS", log, m.reachBonus);
    // The three preference lists are stored in capitals, so code that compares names with them
    // must use capitals too. UNIQUE_IDLE and SPELL further down keep the file's spelling.
    ReadTexts(block, "PREFERRED_WEAPON", true, log, m, &MonsterTemplate::AddPreferredWeapon);
    ReadTexts(block, "PREFERRED_ARMOR", true, log, m, &MonsterTemplate::AddPreferredArmor);
    ReadTexts(block, "PREFERRED_SHIELD", true, log, m, &MonsterTemplate::AddPreferredShield);
    if (const DataBlock* line = FindKeyLine(block, "MATERIAL_OVERRIDE", kMaterialOverrideSlots, log))
    {
        std::array<std::string, kMaterialOverrideSlots> textures;
        for (int32_t i = 0; i < kMaterialOverrideSlots; ++i)
        {
            const std::string& texture = line->values[i];
            // An unsafe name is no texture: the slot keeps what it has, as for NONE.
            const bool none = StringToUpper(texture) == "NONE";
            // Testing for the word first keeps it from being checked as a path. A refused name
            // becomes "NONE", which SetMaterialOverrides then skips.
            textures[i] = none || IsUsableDataPath("MATERIAL_OVERRIDE", texture, log) ? texture : "NONE";
        }
        m.SetMaterialOverrides(textures);
    }
    ReadIntKey(block, "BASE_LEVEL", log, m.baseLevel);
    // One object for the whole MONSTER block. If the first attack has DAMAGE 3 9 and the second
    // has no DAMAGE, the second also does 3 to 9; if neither has it, both do 1 to 6.
    CarriedAttack carried;
    for (const DataBlock* attack : ChildBlocks(block, "UNARMED_ATTACK", log))
        m.AddUnarmedAttack(ReadUnarmedAttack(*attack, info, carried, particles, log));
    ReadKeywordKey(block, "TACTICS", kMonsterTacticsNames, std::size(kMonsterTacticsNames), log, m.tactics);
    ReadFlagKey(block, "MINIONS_COLLIDE", log, m.minionsCollide);
    ReadFlagKey(block, "DUAL_WIELDING", log, m.dualWielding);
    ReadFlagKey(block, "MATCH_SPEED", log, m.matchSpeed);
    ReadPathKey(block, "BLOOD_PARTICLE", log, m.bloodParticle);
    ReadTexts(block, "UNIQUE_IDLE", false, log, m, &MonsterTemplate::AddUniqueIdle);
    ReadTexts(block, "SPELL", false, log, m, &MonsterTemplate::AddSpell);
    ReadPaths(block, "DEATH_SOUND", log, m, &MonsterTemplate::AddDeathSound);
    ReadPaths(block, "GREET_SOUND", log, m, &MonsterTemplate::AddGreetSound);
    ReadPaths(block, "STEP_SOUND", log, m, &MonsterTemplate::AddStepSound);
    ReadPaths(block, "IDLE_SOUND", log, m, &MonsterTemplate::AddIdleSound);
    ReadPaths(block, "UNIQUE_IDLE_SOUND", log, m, &MonsterTemplate::AddUniqueIdleSound);
    ReadPaths(block, "ROAR_SOUND", log, m, &MonsterTemplate::AddRoarSound);
    ReadPaths(block, "ARMED_ATTACK_SOUND", log, m, &MonsterTemplate::AddArmedAttackSound);
    ReadAnimatedSounds(block, "ATTACK_SOUND", log, m, &MonsterTemplate::AddAttackSound);
    ReadAnimatedSounds(block, "STRIKE_SOUND", log, m, &MonsterTemplate::AddStrikeSound);
    ReadAnimatedSounds(block, "MISS_SOUND", log, m, &MonsterTemplate::AddMissSound);
    // A refused texture means no light at all, not a light without a texture. Any third word other
    // than PULSE, in any case, gives 0 pulses.
    if (const DataBlock* line = FindKeyLine(block, "LIGHT", 3, log))
        if (IsUsableDataPath("LIGHT", line->values[0], log))
            m.SetLight(line->values[0], ReadFloat(line->values[1]),
                       StringToUpper(line->values[2]) == "PULSE" ? 1 : 0);
    // Unlike the other paths, which are stored as written, this one is joined to the program's
    // directory here. The check comes first because it has to see the name as the file gives it.
    if (const std::string* v = FirstValue(block, "ANIMATION_PATH", log))
        if (IsUsableDataPath("ANIMATION_PATH", *v, log))
            m.animationPath = ResolveDataPath(GetExeDirectory(), *v);
    // All three values are needed, and only the first whole line is taken, so further MINION lines
    // add nothing.
    if (const DataBlock* line = FindKeyLine(block, "MINION", 3, log))
        m.AddMinion(line->values[0], ReadInt(line->values[1]), ReadInt(line->values[2]));
    return monster;
}
