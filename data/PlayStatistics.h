/*
 * Ties each statistic's number to its display name by position: the number is the index of the
 * name in the table. Nothing runs here; the static_asserts stop the build when numbers and names
 * visibly drift apart.
 */
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

// The hero's play statistics: the number each is counted under and the name the journal shows it by. The
// inventory counts gathered gold below the creatures, so the table lives with the game data.
inline constexpr int32_t kStatisticTimePlayed = 0;
inline constexpr int32_t kStatisticStepsTaken = 1;
inline constexpr int32_t kStatisticGoldGathered = 2;
inline constexpr int32_t kStatisticQuestsCompleted = 3;
inline constexpr int32_t kStatisticDeepestDepth = 4;
inline constexpr int32_t kStatisticDeaths = 5;
inline constexpr int32_t kStatisticMonstersDefeated = 6;
inline constexpr int32_t kStatisticBossesDefeated = 7;
inline constexpr int32_t kStatisticSpellsCast = 8;
inline constexpr int32_t kStatisticChestsOpened = 9;
inline constexpr int32_t kStatisticTrapsSprung = 10;
inline constexpr int32_t kStatisticBarrelsBroken = 11;
inline constexpr int32_t kStatisticPotionsUsed = 12;
inline constexpr int32_t kStatisticPortalsUsed = 13;
inline constexpr int32_t kStatisticFishCaught = 14;
inline constexpr int32_t kStatisticTimesGambled = 15;
// One above the highest number, since counting starts at 0; a new statistic has to raise it and
// add a name at the same position.
inline constexpr int32_t kStatisticCount = 16;

inline constexpr std::string_view kStatisticNames[] = {
    "Time Played",   "Steps Taken",   "Gold Gathered",     "Quests Completed",
    "Deepest Depth", "Deaths",        "Monsters Defeated", "Bosses Defeated",
    "Spells Cast",   "Chests Opened", "Traps Sprung",      "Barrels Broken",
    "Potions Used",  "Portals Used",  "Fish Caught",       "Times Gambled",
};
static_assert(std::size(kStatisticNames) == kStatisticCount);
// The size check can't see a changed order, so entries from several places are compared too: a
// name moved from the end to the front would push "Gold Gathered" from 2 to 3 and fail here.
static_assert(kStatisticNames[kStatisticGoldGathered] == "Gold Gathered" &&
              kStatisticNames[kStatisticDeaths] == "Deaths" &&
              kStatisticNames[kStatisticBossesDefeated] == "Bosses Defeated" &&
              kStatisticNames[kStatisticBarrelsBroken] == "Barrels Broken" &&
              kStatisticNames[kStatisticTimesGambled] == "Times Gambled");
