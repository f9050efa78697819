#pragma once

#include "data/Attack.h"
#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "data/SpellTables.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataReadLog;
class ParticleLookup;
struct DataBlock;

// The reading passes of the monster file: the second and third make tougher, deeper, rarer copies.
enum class MonsterVariant : int32_t
{
    Normal = 0,
    Elite = 1,
    Legendary = 2,
};
inline constexpr int32_t kMonsterVariantCount = 3;

struct MonsterVariantInfo
{
    std::string_view prefix;
    int32_t depthOffset;
    float attributeFactor;
    float lifeFactor; // life and to-hit
    float experienceFactor;
    float rarityFactor;
};
inline constexpr MonsterVariantInfo kMonsterVariants[] = {
    {"", 0, 1.0f, 1.0f, 1.0f, 1.0f},
    {"Elite ", 12, 2.0f, 1.25f, 1.1f, 10.0f},
    {"Legendary ", 30, 4.0f, 2.0f, 1.2f, 20.0f},
};
static_assert(std::size(kMonsterVariants) == kMonsterVariantCount);

enum class MonsterTactics : int32_t
{
    Fighter = 0,
    Mage = 1,
    FighterMage = 2,
    Darter = 3,
};
inline constexpr std::string_view kMonsterTacticsNames[] = {"FIGHTER", "MAGE", "FIGHTERMAGE", "DARTER"};
static_assert(std::size(kMonsterTacticsNames) == 4);

inline constexpr int32_t kFirstSkillRequirement = static_cast<int32_t>(RequirementType::SkillSword);
struct MonsterSkillKeywords
{
    std::string_view words[kSkillCount];
};
inline constexpr MonsterSkillKeywords kMonsterSkillKeywords = []
{
    MonsterSkillKeywords k{};
    for (int32_t i = 0; i < kSkillCount; ++i)
        k.words[i] = kRequirementTypes[kFirstSkillRequirement + i].keyword;
    return k;
}();
static_assert(kMonsterSkillKeywords.words[0] == "SKILLSWORD" &&
              kMonsterSkillKeywords.words[kSkillCount - 1] == "SKILLCHARMMAGIC");

inline constexpr int32_t kMaterialOverrideSlots = 5;

// The pace and the size a template may give a creature (a file's value outside them is skipped): a step
// of a frame then stays a step, and a body and what it holds stay within what a place can hold.
inline constexpr float kFastestCreatureSpeed = 1000.0f;
inline constexpr float kSmallestCreatureScale = 0.01f;
inline constexpr float kLargestCreatureScale = 100.0f;

// The fixed description of one kind of creature (dungeon monsters, pets, town folk, visitors), one per
// MONSTER block and reading pass. The character code copies what it needs from it; templates never change
// after loading. A template owns its effects and its unarmed attacks; everything else is a value.
class MonsterTemplate
{
  public:
    MonsterTemplate(std::string model, std::string collisionModel, std::string name, std::string family,
                    int32_t alignment, float walkingSpeed, float runningSpeed, float turnRate,
                    float viewRadius, float motionRadius, float attentionRadius, float followRadius,
                    int32_t experience, int32_t lifeMinimum, int32_t lifeMaximum, int32_t toHit,
                    int32_t naturalArmor, int32_t strength, int32_t dexterity, int32_t vitality,
                    int32_t magic);
    ~MonsterTemplate();
    MonsterTemplate(const MonsterTemplate&) = delete;
    MonsterTemplate& operator=(const MonsterTemplate&) = delete;

    // A slot whose text upper-cases to "NONE" keeps what it has.
    void SetMaterialOverrides(const std::array<std::string, kMaterialOverrideSlots>& textures);
    void SetLight(std::string texture, float size, int32_t pulses);
    void AddUnarmedAttack(std::unique_ptr<Attack> attack);
    void AddGreetMessage(std::string text);
    void AddGreetSound(std::string path);
    void AddDeathSound(std::string path);
    void AddStepSound(std::string path);
    void AddIdleSound(std::string path);
    void AddUniqueIdleSound(std::string path);
    void AddRoarSound(std::string path);
    void AddArmedAttackSound(std::string path);
    void AddAttackSound(std::string animation, std::string path);
    void AddStrikeSound(std::string animation, std::string path);
    void AddMissSound(std::string animation, std::string path);
    void AddPreferredWeapon(std::string name);
    void AddPreferredArmor(std::string name);
    void AddPreferredShield(std::string name);
    void AddUniqueIdle(std::string animation);
    void AddSpell(std::string name);
    void AddMinion(std::string name, int32_t minimum, int32_t maximum);

    std::array<std::string, kMaterialOverrideSlots> materialOverrides;
    std::vector<int32_t> canEquip;
    std::vector<std::string> preferredWeapons;
    std::vector<std::string> preferredArmor;
    std::vector<std::string> preferredShields;
    std::vector<std::unique_ptr<ItemEffect>> passiveEffects;
    std::vector<std::unique_ptr<ItemEffect>> usageEffects;
    std::array<int32_t, kSkillCount> skills{};
    // The level population weighs a template 1000 - rarity, so 1000 and up never spawn at random.
    int32_t rarity = 1;
    std::array<int32_t, DamageTypes::kCount> resistances{};
    std::vector<std::string> uniqueIdles;
    std::vector<std::string> spells;
    std::string bloodParticle = "BLOOD";
    std::string model;
    std::string animationPath;
    std::string collisionModel;
    std::string name;
    std::string mimicName;
    std::string family;
    std::string lightTexture;
    int32_t lightPulses = 0;
    float lightSize = 0.0f;
    bool hasLight = false;
    std::vector<std::string> greetMessages;
    int32_t alignment;
    bool dualWielding = false;
    bool matchSpeed = true;
    int32_t tactics = static_cast<int32_t>(MonsterTactics::Fighter);
    bool minionsCollide = false;
    float reachBonus = 0.0f;
    std::vector<std::string> armedAttackSounds;
    std::vector<std::string> attackSounds;
    std::vector<std::string> strikeSounds;
    std::vector<std::string> missSounds;
    std::vector<std::string> attackSoundAnimations;
    std::vector<std::string> strikeSoundAnimations;
    std::vector<std::string> missSoundAnimations;
    std::vector<std::string> greetSounds;
    std::vector<std::string> deathSounds;
    std::vector<std::string> stepSounds;
    std::vector<std::string> idleSounds;
    std::vector<std::string> uniqueIdleSounds;
    std::vector<std::string> roarSounds;
    std::vector<std::string> minionNames;
    std::vector<int32_t> minionMinimums;
    std::vector<int32_t> minionMaximums;
    float walkingSpeed;
    float runningSpeed;
    float turnRate;
    float scaleMinimum = 1.0f;
    float scaleMaximum = 1.0f;
    float bravery = 1.0f;
    float viewRadius;
    float motionRadius;
    float attentionRadius;
    float followRadius;
    float soundRadius = 32.0f;
    int32_t minimumDepth = 1;
    int32_t maximumDepth = 100;
    int32_t lifeMinimum;
    int32_t lifeMaximum;
    float verticalOffset = 0.0f;
    int32_t experience;
    // No key sets it; creatures take it over as 0.
    int32_t fame = 0;
    int32_t toHit;
    int32_t naturalArmor;
    std::vector<std::unique_ptr<Attack>> unarmedAttacks;
    int32_t strength;
    int32_t dexterity;
    int32_t vitality;
    int32_t magic;
    int32_t baseLevel = 1;
};

// One MONSTER block in one reading pass; null when the pass gives nothing for it (elite and legendary
// copies are made only of blocks without a MAXIMUM_DEPTH below 15). `particles` names breath particles and
// may be null (every one -1).
std::unique_ptr<MonsterTemplate> ReadMonsterBlock(const DataBlock& block, MonsterVariant variant,
                                                  const ParticleLookup* particles, DataReadLog* log);
