#pragma once

#include "data/CharacterServices.h"
#include "data/ItemEffect.h"
#include "data/LevelServices.h"

#include <memory>
#include <vector>

// Stand-ins for the character and the level that keep every call the game data makes of them.

class RecordingCharacter final : public CharacterServices
{
  public:
    struct TakenEffect
    {
        int level;
        std::unique_ptr<ItemEffect> effect;
        CharacterServices* source;
    };

    void TakeEffect(int level, std::unique_ptr<ItemEffect> effect, CharacterServices* source) override
    {
        taken.push_back({level, std::move(effect), source});
    }

    std::vector<TakenEffect> taken;
};

class RecordingLevel final : public LevelServices
{
  public:
    struct SpellInstance
    {
        const SpellSfx* sfx;
        CharacterServices* caster;
        CharacterServices* target;
        Vec3 from, to;
        float extraSeconds;
    };

    void AddSpellInstance(const SpellSfx& sfx, CharacterServices* caster, CharacterServices* target,
                          const Vec3& from, const Vec3& to, float extraSeconds) override
    {
        instances.push_back({&sfx, caster, target, from, to, extraSeconds});
    }

    std::vector<SpellInstance> instances;
};
