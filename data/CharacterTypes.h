#pragma once

#include "data/KeywordTables.h"

#include <cstdint>
#include <iterator>
#include <string_view>

// The numbers the game data asks a character about (CharacterServices) and reads from the files that describe
// characters, spells and items.

// A character's side; ALL stands for any side where a spell names the side it may be cast at.
enum class Alignment : int32_t
{
    Neutral = 0,
    Good = 1,
    Evil = 2,
    All = 3,
};
inline constexpr std::string_view kAlignmentNames[] = {"NEUTRAL", "GOOD", "EVIL", "ALL"};
static_assert(std::size(kAlignmentNames) == 4);

// What a character must have to learn or cast a spell or to use an item: the kinds of
// CharacterServices::MeetsRequirement.
enum class RequirementType : int32_t
{
    Strength = 0,
    Dexterity = 1,
    Vitality = 2,
    Magic = 3,
    Level = 4,
    Renown = 5,
    Lineage = 6,
    SkillSword = 7,
    SkillClub = 8,
    SkillHammer = 9,
    SkillAxe = 10,
    SkillSpear = 11,
    SkillStaff = 12,
    SkillPolearm = 13,
    SkillBow = 14,
    SkillCriticalStrike = 15,
    SkillSpellCasting = 16,
    SkillDualWield = 17,
    SkillShield = 18,
    SkillAttackMagic = 19,
    SkillDefenseMagic = 20,
    SkillCharmMagic = 21,
};
inline constexpr int32_t kRequirementTypeCount = 22;
inline constexpr KeywordInfo kRequirementTypes[] = {
    {"STRENGTH", "Strength"},
    {"DEXTERITY", "Dexterity"},
    {"VITALITY", "Vitality"},
    {"MAGIC", "Magic"},
    {"LEVEL", "Level"},
    {"RENOWN", "Renown"},
    {"LINEAGE", "Lineage"},
    {"SKILLSWORD", "Sword Skill"},
    {"SKILLCLUB", "Club & Mace Skill"},
    {"SKILLHAMMER", "Hammer Skill"},
    {"SKILLAXE", "Axe Skill"},
    {"SKILLSPEAR", "Spear Skill"},
    {"SKILLSTAFF", "Staff Skill"},
    {"SKILLPOLEARM", "Polearm Skill"},
    {"SKILLBOW", "Bow & Crossbow Skill"},
    {"SKILLCRITICALSTRIKE", "Critical Strike Skill"},
    {"SKILLSPELLCASTING", "Spell Casting Skill"},
    {"SKILLDUALWIELD", "Dual-Wielding Skill"},
    {"SKILLSHIELD", "Shield Battle Skill"},
    {"SKILLATTACKMAGIC", "Attack Magic Skill"},
    {"SKILLDEFENSEMAGIC", "Defense Magic Skill"},
    {"SKILLCHARMMAGIC", "Charm Magic Skill"},
};
static_assert(std::size(kRequirementTypes) == kRequirementTypeCount);
static_assert(kRequirementTypes[static_cast<int>(RequirementType::Renown)].keyword == "RENOWN");
static_assert(kRequirementTypes[static_cast<int>(RequirementType::SkillCharmMagic)].keyword ==
              "SKILLCHARMMAGIC");
inline constexpr auto kRequirementTypeKeywords = KeywordsOf(kRequirementTypes);

// A creature's trained skills: one for each skill requirement type, in their order.
inline constexpr int32_t kSkillCount =
    kRequirementTypeCount - static_cast<int32_t>(RequirementType::SkillSword);
static_assert(kSkillCount == 15);
