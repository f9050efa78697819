// The enchanter's power and the retired hero's summary.
#include "world/client/ClientItemServices.h"

#include "characters/Character.h"
#include "characters/ProgressTables.h"
#include "world/level/Difficulty.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace
{
// Weak heroes still get enchantments worth having.
constexpr int32_t kMinimumEnchantingPower = 4;
} // namespace

// The hero's level scaled as a level object scales the depth, and never below the minimum.
int32_t EnchantingPower(int32_t heroLevel, int32_t difficulty)
{
    return std::max(ObjectLevel(heroLevel, difficulty), kMinimumEnchantingPower);
}

std::string RetirementSummary(const Character& hero)
{
    const Character::Statistics& stats = hero.stats;
    // A damaged save may hold a rank past the table.
    const std::string_view rank =
        kFameRanks[static_cast<std::size_t>(std::clamp(stats.fameRank, 0, kMaxFameRank))].name;
    const auto count = [&stats](int32_t index)
    { return std::to_string(stats.statistics[static_cast<std::size_t>(index)]); };
    return "\b" + hero.identity.name + "\b" + " retired at \bLevel " + std::to_string(stats.level) + "\b" +
           "\nwith a Renown of \b" + std::string(rank) + "\b" + "\n\bGold Gathered : \b" +
           count(kStatisticGoldGathered) + "\n\bQuests Completed : \b" + count(kStatisticQuestsCompleted) +
           "\n\bMonsters Defeated : \b" + count(kStatisticMonstersDefeated) + "\n\bBosses Defeated : \b" +
           count(kStatisticBossesDefeated);
}
