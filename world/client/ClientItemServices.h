#pragma once

// What the question popup's services decide apart from the popup (ClientItemRules.cpp). Kept apart from
// the client's own header, which brings the saved records' copies of the rank and difficulty counts.

#include <cstdint>
#include <string>

class Character;

// The magic level the town's enchanter works at for a hero of this level in a game of this difficulty.
int32_t EnchantingPower(int32_t heroLevel, int32_t difficulty);

// What the front end's retirement screen shows of a retiring hero: name, level, renown and four counts.
std::string RetirementSummary(const Character& hero);
