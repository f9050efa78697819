#pragma once

#include <initializer_list>

// The game's one random number generator. Level layouts, loot and names are rebuilt from
// seeds, so every subsystem draws from this sequence and nothing else: the same seed must
// give the same values on every machine and build.

inline constexpr int kGameRandMax = 32767;

void GameSrand(unsigned seed);
// 0 .. kGameRandMax.
int GameRand();

// For tests that choose what a rule draws: the next GameRand calls answer these values, in order (each
// brought into 0 .. kGameRandMax by its low 15 bits), and then the sequence goes on from where it stood, as
// if the scripted draws had never been made. A new script is added behind what is left of the old one;
// GameSrand leaves the script alone.
void ScriptGameRand(std::initializer_list<int> draws);
// Drops what is left of the script.
void ClearGameRandScript();
// How many scripted draws are still to come.
int GameRandScriptLeft();
