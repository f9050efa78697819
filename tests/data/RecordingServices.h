#pragma once

#include "data/CharacterServices.h"
#include "data/Item.h"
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

    Vec3 GetPosition() const override { return position; }
    int32_t FindFreeSpellSlot(int32_t school) override
    {
        schoolsAsked.push_back(school);
        return freeSlot;
    }
    bool KnowsSpellNamed(const std::string& name) override
    {
        spellsAsked.push_back(name);
        return known.count(name) != 0;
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
    Vec3 position;
    int32_t freeSlot = 0;
    std::vector<int32_t> schoolsAsked;
    std::vector<std::string> spellsAsked;
    std::map<std::string, bool> known;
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

    // Keeps the item, as the level's list would, with where it was put.
    Item* AddItem(std::unique_ptr<Item> item, const Vec3& position) override
    {
        items.push_back(std::move(item));
        itemPositions.push_back(position);
        return items.back().get();
    }

    std::vector<SpellInstance> instances;
    std::vector<std::unique_ptr<Item>> items;
    std::vector<Vec3> itemPositions;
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
