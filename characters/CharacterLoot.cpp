// The rewards of a kill, in the one order every kind of kill runs them, and the killer's gold-find and
// magic-find bonuses on what the victim carries before it drops it.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "characters/CharacterMath.h"
#include "characters/ProgressTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "world/level/Difficulty.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace character_math;

namespace
{
// Magic find counts up to this chance in percent.
constexpr float kMostMagicFind = 75.0f;
// A second roll above this makes an enchanted item unique.
constexpr int32_t kUniqueRoll = 80;

uint32_t ToGold(float amount)
{
    return amount >= 4294967296.0f ? UINT32_MAX : static_cast<uint32_t>(amount);
}
} // namespace

int32_t Character::RollLootQuality(int32_t depth, int32_t difficulty)
{
    const int32_t lowDepth = std::max(Saturate(static_cast<int64_t>(depth) - 2), 1);
    int32_t n = RandomInt(ObjectLevel(lowDepth, difficulty), Saturate(static_cast<int64_t>(depth) + 3));
    // The first depth never brings out more than the lowest magic.
    if (depth == 1)
        n = std::min(n, 2);
    return ObjectLevel(n, difficulty);
}

void Character::DropLoot(Level& level, Character& victim)
{
    Inventory& carried = *victim.inventory;
    const float bonus = std::trunc(static_cast<float>(carried.GetGold()) *
                                   GetEffectTotal(EffectTypes::kPercentGoldDrop) * kPercent);
    if (bonus > 0.0f)
        carried.AddGold(ToGold(bonus));
    else if (bonus < 0.0f)
        // A loss past the whole purse leaves it empty, never wrapped round to a fortune.
        carried.RemoveGold(ToGold(-bonus));

    const float magicFind = GetEffectTotal(EffectTypes::kPercentMagicalDrop);
    if (!(magicFind > 0.0f) || victim.IsHero())
        return;
    const float chance = std::min(magicFind, kMostMagicFind);
    const int32_t quality = RollLootQuality(level.depth, level.difficulty);
    for (const auto& entry : carried.Entries())
    {
        Item* item = entry->item.get();
        if (!item || item->GetEffectCount(Activations::kPassive) != 0 || !item->damageKinds.empty())
            continue;
        if (!(static_cast<float>(RandomInt(0, 100)) < chance))
            continue;
        if (RandomInt(0, 100) > kUniqueRoll && services.names)
            item->MakeUnique(*services.names, quality, true, -1);
        else
            item->AddRandomMagic(quality, true, -1);
    }
}

void Character::RewardKill(Level& level, Character& victim)
{
    DropLoot(level, victim);
    AwardExperience(level, &victim, victim.stats.experienceValue, false);
    AwardFame(level, &victim, victim.stats.fameValue, false);
    // Only the hero counts: a pet's kill counts for its master.
    for (Character* counter : {this, party.master})
    {
        if (!counter)
            continue;
        counter->AddStatistic(kStatisticMonstersDefeated, 1);
        if (victim.identity.isBoss)
            counter->AddStatistic(kStatisticBossesDefeated, 1);
    }
}
