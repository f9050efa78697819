// Life, mana and stamina coming back every step, the kill credit of a death by poison, running out of breath,
// and the hero's context tips.
#include "characters/Character.h"

#include "app/Settings.h"
#include "data/ItemEffect.h"
#include "data/TipDatabase.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>

namespace
{
// A pet heals a little on its own, whatever it wears.
constexpr float kPetLifePerSecond = 0.032f;
constexpr float kLifePerRecharge = 0.016f;
// The whole mana pool comes back in 35 seconds.
constexpr float kManaReturnPerSecond = 0.028571429f;
constexpr float kManaPerRecharge = 0.16f;
constexpr float kRunningCostPerSecond = 2.0f;
constexpr float kRestingRecovery = 0.04f;
constexpr float kWalkingRecovery = 0.02f;
// The stamina bonus counts per minute.
constexpr float kStaminaPerRecharge = 0.016666668f;

// The level's character that an effect names as its source, if it is still there.
Character* FindInLevel(Level& level, const CharacterServices* wanted)
{
    for (auto* node = level.contents.characters.Head(); node; node = node->next)
        if (static_cast<const CharacterServices*>(node->element) == wanted)
            return node->element;
    return nullptr;
}
} // namespace

void Character::RegenerateLife(Level& level, float dt)
{
    if (!IsAlive())
        return;
    if (party.isPet && party.master)
        AdjustLife(dt * kPetLifePerSecond);
    AdjustLife(dt * GetEffectTotal(EffectTypes::kHpRecharge) * kLifePerRecharge);
    if (std::floor(stats.life) > 0.0f)
        return;

    // Whoever poisoned the character made the kill; the effect forgets its source so that it counts once.
    for (const auto& list : effectState.effects)
        for (const std::unique_ptr<ItemEffect>& effect : list)
        {
            if (effect->type != EffectTypes::kHpRecharge || !(effect->value < 0.0f) || !effect->source)
                continue;
            Character* poisoner = FindInLevel(level, effect->source);
            effect->source = nullptr;
            if (poisoner)
                poisoner->RewardKill(level, *this);
            break;
        }
}

void Character::RegenerateMana(float dt)
{
    if (!IsAlive())
        return;
    AdjustMana(static_cast<float>(GetMaxMana()) * dt * kManaReturnPerSecond);
    AdjustMana(dt * GetEffectTotal(EffectTypes::kManaRecharge) * kManaPerRecharge);
}

void Character::UpdateStamina(Level& level, float dt)
{
    if (!IsAlive() || stats.maxStamina == -1)
        return;
    const float old = stats.stamina;
    const float maximum = static_cast<float>(GetMaxStamina());
    if (level.depth == 0)
    {
        // Nobody tires in town: the pool is full after every step, running or not.
        stats.stamina = maximum;
    }
    else
    {
        bool emptied = false;
        if (placement.running && placement.moving)
        {
            stats.stamina = std::max(stats.stamina - kRunningCostPerSecond * dt, 0.0f);
            emptied = stats.stamina == 0.0f;
        }
        else if (stats.stamina <= 0.0f && placement.moving)
            emptied = true;
        else
            AdjustStamina(maximum * dt * (placement.moving ? kWalkingRecovery : kRestingRecovery));
        if (!emptied)
            AdjustStamina(dt * GetEffectTotal(EffectTypes::kStaminaRecharge) * kStaminaPerRecharge);
    }

    if (stats.stamina == 0.0f && old > 0.0f && !stats.exhausted)
    {
        Say(NarratorEvents::kNoStamina, false);
        stats.exhausted = true;
    }
    if (stats.stamina == 0.0f && !party.master && IsHero())
    {
        ShowContextTip(level, TipContext::Stamina);
        SetRunning(false);
    }
    if (stats.stamina > static_cast<float>(GetMaxStamina() / 2))
        stats.exhausted = false;
}

bool Character::ShowContextTip(Level& level, TipContext tip)
{
    TipDatabase* tips = services.tips;
    const int index = static_cast<int>(tip);
    if (!IsHero() || !tips || index < 0 || index >= kTipContextCount)
        return false;
    if (SettingOr(IntSetting::ShowTips, 1) == 0 || tips->shown[index])
        return false;
    tips->shown[index] = true;
    // A tips file without this tip has nothing to show; the chance has passed all the same.
    const std::string& text = tips->GetContextTip(tip);
    if (text.empty())
        return false;
    level.QueueTip(text);
    return true;
}
