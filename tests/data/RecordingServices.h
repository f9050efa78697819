#pragma once

#include "data/CharacterServices.h"
#include "data/ItemEffect.h"
#include "data/LevelServices.h"
#include "data/ParticleLookup.h"

#include <map>
#include <memory>
#include <string>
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

    // Answers from `meets` in call order (true once it runs out) and keeps every question.
    bool MeetsRequirement(int32_t kind, int32_t amount, bool reduce) override
    {
        asked.push_back({kind, amount, reduce});
        const std::size_t n = asked.size() - 1;
        return n < meets.size() ? meets[n] : true;
    }

    struct Requirement
    {
        int32_t kind;
        int32_t amount;
        bool reduce;
        bool operator==(const Requirement&) const = default;
    };

    std::vector<TakenEffect> taken;
    std::vector<bool> meets;
    std::vector<Requirement> asked;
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

// Particle types by name, and every name asked for.
class TableParticles final : public ParticleLookup
{
  public:
    explicit TableParticles(std::map<std::string, int32_t> types = {}) : types(std::move(types)) {}

    int32_t FindByName(const std::string& name) const override
    {
        asked.push_back(name);
        const auto found = types.find(name);
        return found == types.end() ? -1 : found->second;
    }

    std::map<std::string, int32_t> types;
    mutable std::vector<std::string> asked;
};
