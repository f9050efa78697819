#pragma once

#include "characters/CharacterTables.h"
#include "data/CharacterTypes.h"

#include <array>
#include <cstdint>
#include <string_view>

// How a character moves on: the experience that ends each level, the fame ranks with their names, and the
// play statistics a kill counts in.

inline constexpr int32_t kMaxCharacterLevel = 99;

// Entry L is the total experience at which level L advances to L + 1; entry 0 serves a level-0 character,
// which needs none.
inline constexpr std::array<int32_t, kMaxCharacterLevel + 1> kExperienceTable = {
    0,        847,      1424,     2379,     3946,     6498,     10623,    17241,    27779,    44432,
    70546,    111183,   173930,   251775,   263013,   294761,   337798,   380835,   423872,   466909,
    509946,   552984,   596021,   659538,   725587,   791636,   857685,   923734,   989782,   1055831,
    1121880,  1208774,  1300717,  1392659,  1484602,  1576545,  1668488,  1760431,  1871890,  1999642,
    2127395,  2255147,  2382899,  2510652,  2638404,  2766156,  2893909,  3027737,  3198893,  3370048,
    3541204,  3712359,  3883514,  4054670,  4225825,  4396980,  4602433,  4834834,  5067234,  5299635,
    5532035,  5764436,  5996836,  6229237,  6487487,  6752000,  7016513,  7281026,  7545538,  7810051,
    8074564,  8339077,  8637166,  9050909,  9464652,  9878396,  10292139, 10705882, 11119625, 11533368,
    11972685, 12412931, 12853176, 13293421, 13733666, 14210761, 14754810, 15298858, 15842906, 16386955,
    16966785, 17573608, 18180431, 18787255, 19462627, 20181825, 20901024, 21693940, 22528322, 24137891,
};
static_assert(
    []
    {
        for (size_t i = 1; i < kExperienceTable.size(); ++i)
            if (kExperienceTable[i] <= kExperienceTable[i - 1])
                return false;
        return true;
    }(),
    "every level needs more experience than the one before");

// The experience at which a character of the level advances; levels past the table read its last entry.
inline constexpr int32_t ExperienceToAdvance(int32_t level)
{
    return kExperienceTable[level < 0 ? 0 : (level > kMaxCharacterLevel ? kMaxCharacterLevel : level)];
}

inline constexpr int32_t kMaxFameRank = 20;

struct FameRank
{
    // The fame at which a character of this rank moves to the next.
    int32_t threshold;
    std::string_view name;
};

// Everyone starts at rank 1; rank 20 is never left.
inline constexpr std::array<FameRank, kMaxFameRank + 1> kFameRanks = {{
    {0, "Unknown"},          {500, "Unknown"},          {1000, "Tolerated"},
    {2000, "Unremarkable"},  {4000, "Respected"},       {8000, "Local Hero"},
    {12000, "Local Legend"}, {20000, "Well Known"},     {36000, "Folk Hero"},
    {68000, "Rising Star"},  {100000, "Distinguished"}, {164000, "Prestigious"},
    {292000, "Famous"},      {548000, "Renowned"},      {1188000, "Glorious"},
    {3236000, "Legendary"},  {7332000, "Fabled"},       {15524000, "Mythic"},
    {23716000, "Immortal"},  {40100000, "Demigod"},     {40100000, "Unattainable"},
}};

// A champion grows by this much, a master quest's boss by twice as much; nobody is raised twice.
inline constexpr float kChampionScaleGrowth = 0.2f;

// What the minstrel asks for raising a character of the rank (1-19) and fame to the next rank: five times
// the next rank's threshold, less the share of the present rank already earned. -1 for a rank with no next.
inline int32_t RenownPrice(int32_t rank, int32_t fame)
{
    if (rank < 1 || rank >= kMaxFameRank)
        return -1;
    const int32_t floor = kFameRanks[static_cast<size_t>(rank - 1)].threshold;
    const int32_t ceiling = kFameRanks[static_cast<size_t>(rank)].threshold;
    const float progress =
        static_cast<float>((fame > floor ? fame : floor) - floor) / static_cast<float>(ceiling - floor);
    const int32_t base = 5 * kFameRanks[static_cast<size_t>(rank + 1)].threshold;
    return base - static_cast<int32_t>(static_cast<float>(base) * progress);
}

// The skills a monster raised to a level grows in, besides its statistics.
namespace GrowthSkills
{
inline constexpr int32_t kSpellCasting = static_cast<int32_t>(RequirementType::SkillSpellCasting) -
                                         static_cast<int32_t>(RequirementType::SkillSword);
inline constexpr int32_t kMagicSchools[] = {
    static_cast<int32_t>(RequirementType::SkillAttackMagic) -
        static_cast<int32_t>(RequirementType::SkillSword),
    static_cast<int32_t>(RequirementType::SkillDefenseMagic) -
        static_cast<int32_t>(RequirementType::SkillSword),
    static_cast<int32_t>(RequirementType::SkillCharmMagic) -
        static_cast<int32_t>(RequirementType::SkillSword),
};
// Spell Casting grows no higher than this.
inline constexpr int32_t kSpellCastingLimit = 10;
} // namespace GrowthSkills
static_assert(GrowthSkills::kSpellCasting == 9 && GrowthSkills::kMagicSchools[0] == 12 &&
              GrowthSkills::kMagicSchools[2] == 14);
