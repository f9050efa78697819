#pragma once

// The saved form of one creature: the hero in the save file, its followers, and every monster, merchant and
// visitor of a left level's snapshot. Character::FillRecord fills it from a live character and
// Character::ApplyRecord lays it back onto a freshly built one. A record owns deep copies of everything it
// holds, so it outlives the character it came from; a copy of a record is deep too.

#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "characters/ProgressTables.h"
#include "characters/Quest.h"
#include "data/CharacterTypes.h"
#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplate.h"
#include "data/SpellTables.h"
#include "platform/core/Math.h"
#include "world/level/Difficulty.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteReader;
class ByteWriter;

// The stored form of a record with empty strings and lists, without and with the hero's statistics.
inline constexpr std::size_t kCharacterRecordBytes = 430;
inline constexpr std::size_t kHeroRecordBytes = kCharacterRecordBytes + 4 * kStatisticCount;
// The generation a retired hero's saved record carries.
inline constexpr int32_t kRetiredGeneration = -1;

struct CharacterRecord
{
    CharacterRecord() = default;
    CharacterRecord(const CharacterRecord& other);
    CharacterRecord& operator=(const CharacterRecord& other);
    CharacterRecord(CharacterRecord&&) = default;
    CharacterRecord& operator=(CharacterRecord&&) = default;
    ~CharacterRecord();

    // The stored form (45 items; the statistics only for the hero). Read fills a fresh record, upper-casing
    // both template names, and answers false, with the reader failed, for a record cut short, a list longer
    // than what is left, a float that is not finite (the world matrix aside: a broken turn is mended when the
    // record is applied), a place beyond any level, or a number the game never gives (FitsTheGame).
    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
    // Every number as the game makes it: the hero flag agrees with the head; head and hair are the hero
    // screen's models; a level is a hero's by experience (to 99) or a creature's (to the deepest boss's);
    // depths lie between the town and the deepest depth; counters, experience, fame and points are not
    // negative; the hero is never summoned nor away in town; a size and a pace are a template's (a size with
    // a champion's growth); the fame rank, the merchant kind and the difficulty index their tables.
    bool FitsTheGame() const;
    // In a list of records, the record at ownIndex may name an earlier one as its master, or none (-1).
    bool MasterIndexFits(int32_t ownIndex) const { return masterIndex >= -1 && masterIndex < ownIndex; }

    std::string templateName;
    std::string ownTemplateName;
    uint8_t isHero = 0;
    std::array<int32_t, kStatisticCount> statistics{};
    float age = 0.0f;
    float transformTimer = 0.0f;
    float summonTimeLeft = 0.0f;
    float scale = 0.0f;
    float bravery = 0.0f;
    std::string name;
    std::string nameCopy;
    int32_t generation = 0;
    uint8_t isMerchant = 0;
    int32_t merchantKind = 0;
    // In a snapshot: the index of the master's record among the snapshot's monster records; -1 for none.
    int32_t masterIndex = 0;
    // The game seed in the hero's record of a save; 0 in every other record.
    uint32_t gameSeed = 0;
    float townTripTimer = 0.0f;
    // The depth of the level the character was in.
    int32_t depth = 0;
    uint8_t isBoss = 0;
    int32_t gender = 0;
    int32_t hairIndex = 0;
    int32_t headIndex = 0;
    uint8_t portalOpen = 0;
    int32_t portalDepth = 0;
    Vec3 portalPosition;
    Vec3 position;
    Matrix world{};
    int32_t level = 0;
    int32_t experience = 0;
    int32_t fame = 0;
    int32_t fameRank = 0;
    float life = 0.0f;
    int32_t maxLife = 0;
    float stamina = 0.0f;
    int32_t maxStamina = 0;
    float mana = 0.0f;
    int32_t maxMana = 0;
    int32_t toHit = 0;
    int32_t toHitSaved = 0;
    int32_t armor = 0;
    int32_t armorSaved = 0;
    int32_t experienceValue = 0;
    int32_t fameValue = 0;
    int32_t statPoints = 0;
    int32_t skillPoints = 0;
    std::array<int32_t, DamageTypes::kCount> resistances{};
    std::array<int32_t, kSkillCount> skills{};
    // Row by row; empty for an empty slot.
    std::array<std::array<std::string, kSpellRowLength>, kSpellSphereCount> spellSlotNames;
    std::string activeSpellName;
    int32_t strength = 0;
    int32_t strengthSaved = 0;
    int32_t dexterity = 0;
    int32_t dexteritySaved = 0;
    int32_t vitality = 0;
    int32_t vitalitySaved = 0;
    int32_t magic = 0;
    int32_t magicSaved = 0;
    float walkSpeed = 0.0f;
    float runSpeed = 0.0f;
    int32_t gold = 0;
    // One record per carried item, in the inventory's order.
    std::vector<ItemRecord> items;
    std::array<std::vector<std::unique_ptr<ItemEffect>>, Activations::kCount> effects;
    std::vector<std::unique_ptr<Quest>> quests;
    std::unique_ptr<Quest> masterQuest;
    int32_t difficulty = 0;
};
