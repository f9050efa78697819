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
