#pragma once

// The game's one random number generator. Level layouts, loot and names are rebuilt from
// seeds, so every subsystem draws from this sequence and nothing else: the same seed must
// give the same values on every machine and build.

inline constexpr int kGameRandMax = 32767;

void GameSrand(unsigned seed);
// 0 .. kGameRandMax.
int GameRand();
