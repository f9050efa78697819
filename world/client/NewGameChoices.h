#pragma once

// What the front end hands the running game for a new hero. Until someone chooses, a new hero gets these
// values; the names, the master quest and the save path are left empty (or null) and filled by the game
// from its own tables when the game starts.

#include "characters/Quest.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct NewGameChoices
{
    // 1 is "Adventurer", the first choice of the hero screen.
    int32_t difficulty = 1;
    std::string heroName;
    // Gender, face and hairstyle, in the order the hero is built with.
    std::array<int32_t, 3> appearance{0, 0, 0};
    // 0 for a new family; a descendant's is one more than the retired hero's.
    int32_t generation = 0;
    std::string savePath;
    bool petIsDog = true;
    std::string petName;
    std::unique_ptr<Quest> masterQuest;
};
