#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

// The keyword tables of spells, shared with the item and monster files. Files name entries by keyword
// (upper-cased before matching); records store the index.

struct KeywordInfo
{
    std::string_view keyword;
    std::string_view displayName;
};

// The spell-book school.
enum class SpellSphere : int32_t
{
    Attack = 0,
    Defense = 1,
    Charm = 2,
};
inline constexpr int32_t kSpellSphereCount = 3;
inline constexpr KeywordInfo kSpellSpheres[] = {
    {"ATTACK", "Attack Magic"},
    {"DEFENSE", "Defense Magic"},
    {"CHARM", "Charm Magic"},
};
static_assert(std::size(kSpellSpheres) == kSpellSphereCount);

enum class SpellTargetKind : int32_t
{
    User = 0,
    Character = 1,
    Area = 2,
    Item = 3,
    CharacterArea = 4,
    UserArea = 5,
    UserPets = 6,
    CharacterPets = 7,
    UserAndPets = 8,
    CharacterAndPets = 9,
    Projectile = 10,
};
inline constexpr int32_t kSpellTargetKindCount = 11;
inline constexpr KeywordInfo kSpellTargetKinds[] = {
    {"USER", "Caster"},
    {"CHARACTER", "Creature"},
    {"AREA", "Area"},
    {"ITEM", "Item"},
    {"CHARACTERAREA", "Creature Area"},
    {"USERAREA", "Caster Area"},
    {"USERPETS", "Caster's Minions"},
    {"CHARACTERPETS", "Creature's Minions"},
    {"USERANDPETS", "Caster and Minions"},
    {"CHARACTERANDPETS", "Creature and Minions"},
    {"PROJECTILE", "Projectile"},
};
static_assert(std::size(kSpellTargetKinds) == kSpellTargetKindCount);
static_assert(kSpellTargetKinds[static_cast<int>(SpellTargetKind::Projectile)].keyword == "PROJECTILE");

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

enum class SpellSoundEvent : int32_t
{
    Success = 0,
    Fail = 1,
    Strike = 2,
    Chant = 3,
};
inline constexpr std::string_view kSpellSoundEventNames[] = {"SUCCESS", "FAIL", "STRIKE", "CHANT"};
static_assert(std::size(kSpellSoundEventNames) == 4);

// What a character must have to learn or cast a spell or to use an item; the same numbers are the kinds of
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

// The keywords of one of the tables above as an array, for MatchKeyword.
template <std::size_t N> struct KeywordList
{
    std::string_view words[N];
};
template <std::size_t N> constexpr KeywordList<N> KeywordsOf(const KeywordInfo (&table)[N])
{
    KeywordList<N> list{};
    for (std::size_t i = 0; i < N; ++i)
        list.words[i] = table[i].keyword;
    return list;
}
inline constexpr auto kSpellSphereKeywords = KeywordsOf(kSpellSpheres);
inline constexpr auto kSpellTargetKindKeywords = KeywordsOf(kSpellTargetKinds);
inline constexpr auto kRequirementTypeKeywords = KeywordsOf(kRequirementTypes);

// The display name of an entry; "" out of range.
template <std::size_t N> constexpr std::string_view DisplayName(const KeywordInfo (&table)[N], int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index].displayName : std::string_view();
}
