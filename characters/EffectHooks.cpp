// Do-nothing bodies of the effect totals, of taking an effect, of the requirement test, of a monster's growth
// and of forgetting a character that left: every total stays 0 and an effect handed in is dropped. A template
// effect is kept as it comes, an exclusive one first ending the template's usage effects of its name.
#include "characters/Character.h"

#include "app/StringUtils.h"
#include "data/ItemEffect.h"

#include <algorithm>

void Character::RecomputeEffectTotals() {}

ItemEffect* Character::ApplyEffect(LevelServices&, std::unique_ptr<ItemEffect>, int32_t, CharacterServices*,
                                   bool)
{
    return nullptr;
}

// Nothing is asked of a character until its statistics count.
bool Character::MeetsRequirement(int32_t, int32_t, bool)
{
    return true;
}

void Character::ScaleStatsToLevel(int32_t) {}

void Character::ForgetCharacter(const Character*) {}

ItemEffect* Character::AddTemplateEffectCopy(const ItemEffect& effect, int32_t, CharacterServices*)
{
    if (effect.activation < 0 || effect.activation >= Activations::kCount)
        return nullptr;
    if (effect.exclusive && !effect.name.empty())
    {
        const std::string name = StringToUpper(effect.name);
        std::vector<std::unique_ptr<ItemEffect>>& usage = effectState.templateEffects[Activations::kUsage];
        std::erase_if(usage,
                      [&](const std::unique_ptr<ItemEffect>& held)
                      {
                          return held->type != EffectTypes::kRemoveEffect && !held->name.empty() &&
                                 StringToUpper(held->name) == name;
                      });
    }
    auto& list = effectState.templateEffects[effect.activation];
    list.push_back(std::make_unique<ItemEffect>(effect));
    return list.back().get();
}

void Character::ClearTemplateEffects()
{
    for (auto& list : effectState.templateEffects)
        list.clear();
}
