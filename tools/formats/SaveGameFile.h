#pragma once

#include "tools/formats/MeshRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats
{
// A saved game (".DSG" in SAVE/) over plain records. Every field is written exactly as given, so fixtures can
// hold what the game itself would never write (a hero flag without a head, a count past the end, a value
// outside its table). Strings are a 16-bit byte count and the bytes; lists a 32-bit count and the entries.

using Matrix16 = std::array<float, 16>;
inline constexpr Matrix16 kIdentity16 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The 23 stored values of one effect, 82 bytes with empty strings.
struct SavedEffect
{
    std::string name;
    std::string message;
    std::uint8_t exclusive = 0;
    std::int32_t type = 0;
    std::int32_t damageType = 3;
    std::uint8_t positive = 1;
    std::int32_t activation = 0;
    std::int32_t chanceOfSuccess = 100;
    std::int32_t chanceBonus = 0;
    std::int32_t chanceBonusPercent = 0;
    std::int32_t duration = 0;
    std::int32_t durationBonus = 0;
    std::int32_t durationBonusPercent = 0;
    // value, valueBonus, valueBonusPercent, value2, value2Bonus, value2BonusPercent, value3, value3Bonus,
    // value3BonusPercent.
    std::array<float, 9> values{};
    float weight = 0;
};

// One item record and what it holds, 132 bytes with empty strings and lists.
struct SavedItem
{
    std::string name;
    std::string fullName;
    std::int32_t slot = 0;
    std::uint8_t equipped = 0;
    std::int32_t value = 0;
    std::uint8_t activated = 0;
    Vec3f position;
    Matrix16 orientation = kIdentity16;
    std::int32_t usesLeft = 0;
    std::int32_t grade = 0;
    std::uint8_t unique = 0;
    std::uint8_t artifact = 0;
    std::uint8_t identified = 0;
    std::int32_t armor = 0;
    std::int32_t sockets = 0;
    std::uint8_t unopened = 0;
    std::uint8_t interactive = 0;
    std::uint8_t destructible = 0;
    std::int32_t trap = 0;
    // (damage type, amount) pairs.
    std::vector<std::array<std::int32_t, 2>> damageKinds;
    std::vector<SavedEffect> passive;
    std::vector<SavedEffect> usage;
    std::vector<SavedItem> contents;
};

// One quest, 67 bytes with empty strings and no item records.
struct SavedQuest
{
    std::uint32_t depth = 0;
    std::uint32_t kind = 0;
    std::uint8_t targetPlaced = 0;
    std::uint8_t objectiveMet = 0;
    std::uint8_t completionAnnounced = 0;
    std::array<std::uint32_t, 3> required{};
    std::array<std::uint32_t, 3> progress{};
    std::int32_t rewardGold = 0;
    std::int32_t rewardExperience = 0;
    std::int32_t rewardFame = 0;
    // title, targetName, targetTemplate, secondTargetName, giverName, offerText, objectiveText, rewardText,
    // reminderText.
    std::array<std::string, 9> texts;
    std::optional<SavedItem> requiredItem;
    std::optional<SavedItem> rewardItem;
};

// One creature, 430 bytes with empty strings and lists, 494 with the hero's statistics.
struct SavedCharacter
{
    std::string templateName;
    std::string ownTemplateName;
    float age = 0;
    // The statistics are written when this is not 0.
    std::uint8_t isHero = 0;
    std::array<std::int32_t, 16> statistics{};
    float transformTimer = 0;
    float summonTimeLeft = 0;
    float townTripTimer = 0;
    std::int32_t difficulty = 1;
    float scale = 1;
    float bravery = 1;
    std::int32_t masterIndex = -1;
    std::uint32_t gameSeed = 0;
    std::string name;
    std::string nameCopy;
    std::int32_t generation = 0;
    std::uint8_t isMerchant = 0;
    std::int32_t merchantKind = 0;
    std::int32_t gender = 0;
    std::int32_t headIndex = -1;
    std::int32_t hairIndex = -1;
    std::int32_t depth = 0;
    std::uint8_t portalOpen = 0;
    std::int32_t portalDepth = 0;
    Vec3f portalPosition;
    Vec3f position;
    Matrix16 world = kIdentity16;
    std::int32_t level = 1;
    std::int32_t experience = 0;
    float life = 0;
    std::int32_t maxLife = 0;
    std::int32_t fame = 0;
    std::int32_t fameRank = 1;
    float stamina = 0;
    std::int32_t maxStamina = 0;
    float mana = 0;
    std::int32_t maxMana = 0;
    // toHit, toHitSaved, armor, armorSaved, experienceValue, fameValue, statPoints, skillPoints.
    std::array<std::int32_t, 8> combat{};
    std::uint8_t isBoss = 0;
    std::array<std::int32_t, 8> resistances{};
    std::array<std::int32_t, 15> skills{};
    // Row 0 slots 0-5, row 1, row 2.
    std::array<std::string, 18> spellSlots;
    std::string activeSpell;
    // strength, strengthSaved, dexterity, dexteritySaved, vitality, vitalitySaved, magic, magicSaved.
    std::array<std::int32_t, 8> attributes{};
    float walkSpeed = 0;
    float runSpeed = 0;
    std::int32_t gold = 0;
    std::vector<SavedEffect> passiveEffects;
    std::vector<SavedEffect> usageEffects;
    std::vector<SavedItem> items;
    std::vector<SavedQuest> quests;
    std::optional<SavedQuest> masterQuest;
};

// One snapshot of a left level: 24 bytes and its cells without records.
struct SavedSnapshot
{
    std::int32_t depth = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float timeStamp = 0;
    // Column by column, written as given whatever the sides say.
    std::vector<std::uint8_t> cells;
    std::vector<SavedCharacter> monsters;
    std::vector<SavedItem> items;
};

struct SaveGameFile
{
    std::uint8_t mapShown = 0;
    std::int32_t mapZoom = 0;
    std::uint8_t alwaysRun = 0;
    std::uint8_t showAllItems = 0;
    std::array<std::string, 12> quickSlots;
    std::array<std::uint8_t, 19> tipsShown{};
    SavedCharacter hero;
    std::vector<SavedCharacter> followers;
    std::vector<SavedSnapshot> snapshots;
    std::optional<std::int32_t> followerCountOverride, snapshotCountOverride;
};

void WriteSavedEffect(ByteWriter& out, const SavedEffect& effect);
void WriteSavedItem(ByteWriter& out, const SavedItem& item);
void WriteSavedQuest(ByteWriter& out, const SavedQuest& quest);
void WriteSavedCharacter(ByteWriter& out, const SavedCharacter& character);
void WriteSavedSnapshot(ByteWriter& out, const SavedSnapshot& snapshot);
std::vector<std::uint8_t> WriteSaveGame(const SaveGameFile& game);

// Each record alone, for fixtures and goldens of one record.
template <typename Record, typename Writer>
std::vector<std::uint8_t> RecordBytes(const Record& r, Writer write)
{
    ByteWriter out;
    write(out, r);
    return out.Take();
}
} // namespace formats
