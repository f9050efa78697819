#pragma once

// The four difficulty tables, indexed by the game's difficulty: 0 Page, 1 Adventurer, 2 Hero, 3 Legend.
// Monster and loot levels are ceil(r x LevelFactorByDifficulty) + LevelOffsetByDifficulty for a value r drawn
// around the depth; the two depth factors scale the depth the spawn tables are filled for.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

inline constexpr int32_t kDifficultyCount = 4;

// What the menus call each difficulty.
inline constexpr std::array<std::string_view, kDifficultyCount> kDifficultyNames = {"Page", "Adventurer",
                                                                                    "Hero", "Legend"};

inline constexpr float LevelFactorByDifficulty[kDifficultyCount] = {0.75f, 1.0f, 1.5f, 2.0f};
inline constexpr float LevelOffsetByDifficulty[kDifficultyCount] = {-5.0f, 0.0f, 1.0f, 3.0f};
inline constexpr float MonsterDepthFactorByDifficulty[kDifficultyCount] = {0.75f, 1.0f, 1.5f, 3.0f};
inline constexpr float ItemDepthFactorByDifficulty[kDifficultyCount] = {0.75f, 1.0f, 1.2f, 1.4f};

// The deepest depth there is, the one every item template that names no depth of its own reaches: a journey
// stops there (its stairs lead no further down). Nobody walks so far, and the bound keeps every number a
// depth scales (levels, gold, quest rewards) inside its range.
inline constexpr int32_t kDeepestDepth = 32000;
// A quest's named target, and an army's followers, stand this many levels above the quest's level; the
// master quest's boss stands the second many.
inline constexpr int32_t kNamedTargetLevelBonus = 2;
inline constexpr int32_t kMasterBossLevelBonus = 10;
// The highest level any creature reaches: the master quest's boss at the deepest depth on the hardest
// difficulty, whose level factor is whole (so ceil changes nothing).
inline constexpr int32_t kHighestCreatureLevel =
    static_cast<int32_t>(LevelFactorByDifficulty[kDifficultyCount - 1] * kDeepestDepth +
                         LevelOffsetByDifficulty[kDifficultyCount - 1]) +
    kMasterBossLevelBonus;

// A difficulty outside 0 to 3 (a damaged save) reads the nearest table entry.
inline constexpr int32_t DifficultyIndex(int32_t difficulty)
{
    return std::clamp(difficulty, 0, kDifficultyCount - 1);
}

// The level a level object works at, quest targets are raised from and loot is rolled for: ceil(depth x
// factor) + offset, at least 1.
inline int32_t ObjectLevel(int32_t depth, int32_t difficulty)
{
    const int32_t d = DifficultyIndex(difficulty);
    const float scaled = std::ceil(static_cast<float>(depth) * LevelFactorByDifficulty[d]);
    const double level = static_cast<double>(scaled) + LevelOffsetByDifficulty[d];
    return static_cast<int32_t>(std::clamp(level, 1.0, 2147483647.0));
}
