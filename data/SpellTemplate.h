#pragma once

#include "app/CacheList.h"
#include "data/ItemEffect.h"
#include "data/SoundSet.h"
#include "data/SpellSfx.h"
#include "data/SpellTables.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CharacterServices;
class DataReadLog;
class GraphicsDevice;
class ParticleLookup;
class RefManager;
class Settings;
class SoundEmitterList;
struct DataBlock;

// One spell as the spell file describes it: what it costs, whom it reaches, what it does (its effects and
// those of its payload), what it shows and plays, and what a character needs to cast it. Read once at
// start-up and never changed; casters, the spell book and the level read the fields. The template owns its
// effects, visual effects and sounds, and holds one reference on its icon, all given back when it is
// destroyed.
class SpellTemplate
{
  public:
    SpellTemplate(RefManager* resources, Settings* settings, SoundEmitterList* soundList, std::string name,
                  ResourceId icon, int32_t sphere, int32_t target, int32_t targetAlignment, float range,
                  int32_t mana, float castTime);
    ~SpellTemplate();
    SpellTemplate(const SpellTemplate&) = delete;
    SpellTemplate& operator=(const SpellTemplate&) = delete;

    // Both note a healing DEFENSE spell and a summoning CHARM spell on the way; the flags are never cleared.
    void AddEffect(std::unique_ptr<ItemEffect> effect);
    void AddPayloadEffect(std::unique_ptr<ItemEffect> effect);
    void AddSfx(int32_t motion, std::string model, float duration, bool lasting, float speed, float param,
                bool exclusive, bool extendsDuration);
    void AddPayloadSfx(int32_t motion, std::string model, float duration, bool lasting, float speed,
                       float param, bool exclusive, bool extendsDuration);
    void AddRequirement(int32_t type, int32_t value);
    void AddCastParticle(const Vec3& vector, int32_t particleIndex);

    // Asks the character about every requirement in order, never reduced, and without stopping at the first
    // that fails; true when all hold (and for a spell without requirements).
    bool MeetsRequirements(CharacterServices& character) const;

    bool heals = false;
    bool summons = false;
    std::unique_ptr<SoundSet> sounds;
    RefManager* resources;
    std::string name;
    std::string description;
    int32_t sphere;
    int32_t targetAlignment;
    int32_t target;
    float range;
    float castTime;
    float sfxDurationBonus = 0.0f;
    int32_t mana;
    std::vector<std::unique_ptr<ItemEffect>> effects;
    std::vector<std::unique_ptr<ItemEffect>> payloadEffects;
    std::vector<int32_t> requirementTypes;
    std::vector<int32_t> requirementValues;
    // A material of the resource cache; 0 when the block has no icon.
    ResourceId icon;
    std::vector<std::unique_ptr<SpellSfx>> sfx;
    std::vector<std::unique_ptr<SpellSfx>> payloadSfx;
    // -1 for a particle name the particle types do not know.
    std::vector<int32_t> castParticles;
    std::vector<Vec3> castParticleVectors;

  private:
    void NoteEffect(const ItemEffect& effect);
};

// What reading a SPELL block needs beyond the block: where the icon and sounds are loaded, and the particle
// names. Any of them may be null (no icon, no sounds, every particle -1).
struct SpellReadContext
{
    GraphicsDevice* device = nullptr;
    RefManager* resources = nullptr;
    Settings* settings = nullptr;
    const ParticleLookup* particles = nullptr;
    SoundEmitterList* soundList = nullptr;
};

// A SPELL block in two steps, so the database files the template before the rest is read: the keys the
// constructor takes (the icon loaded), then everything else.
std::unique_ptr<SpellTemplate> CreateSpellTemplate(const DataBlock& block, const SpellReadContext& context,
                                                   DataReadLog* log);
void ReadSpellBlock(SpellTemplate& spell, const DataBlock& block, const SpellReadContext& context,
                    DataReadLog* log);
