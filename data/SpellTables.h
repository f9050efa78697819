/*
 * Pairs the spell enums with tables in the same order, so that a keyword's position in its table
 * is the enum value a spell record stores. Readers match against the keyword-only arrays derived
 * at the end, and the asserts stop a build in which a table has gained or lost a row without its
 * enum count.
 */
#pragma once

#include "data/CharacterTypes.h"
#include "data/KeywordTables.h"

#include <cstdint>
#include <iterator>
#include <string_view>

// The keyword tables of spells. Files name entries by keyword (upper-cased before matching); records store
// the index.

// The spell-book school.
enum class SpellSphere : int32_t
{
    Attack = 0,
    Defense = 1,
    Charm = 2,
};
inline constexpr int32_t kSpellSphereCount = 3;
// Row order must follow the enum: the assert below compares lengths only, so two swapped rows
// would still build.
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
// A row inserted or dropped earlier in the table moves PROJECTILE off index 10, which this catches
// even when the count was adjusted.
static_assert(kSpellTargetKinds[static_cast<int>(SpellTargetKind::Projectile)].keyword == "PROJECTILE");

enum class SpellSoundEvent : int32_t
{
    Success = 0,
    Fail = 1,
    Strike = 2,
    Chant = 3,
};
inline constexpr std::string_view kSpellSoundEventNames[] = {"SUCCESS", "FAIL", "STRIKE", "CHANT"};
static_assert(std::size(kSpellSoundEventNames) == 4);

inline constexpr auto kSpellSphereKeywords = KeywordsOf(kSpellSpheres);
inline constexpr auto kSpellTargetKindKeywords = KeywordsOf(kSpellTargetKinds);
