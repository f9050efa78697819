/*
 * Builds a spell from its SPELL block and answers whether a character may cast it.
 * CreateSpellTemplate reads the keys the constructor needs and loads the icon; ReadSpellBlock must
 * follow, and fills in particles, effects, visual effects, requirements and sounds. Effects go in
 * through the Add methods, which also set the heals and summons flags from the sphere, so the
 * sphere has to be known first. The destructor gives the sounds and the icon back to the resource
 * cache.
 */
#include "data/SpellTemplate.h"

#include "app/DataFile.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "data/CharacterServices.h"
#include "data/ItemEffect.h"
#include "data/KeyLines.h"
#include "data/QuestTextTable.h"
#include "data/SoundSet.h"
#include "data/TemplateReading.h"
#include "engine/effects/ParticleLookup.h"

// The icon is already loaded when it arrives here. The template takes over that reference and
// gives it back in the destructor.
SpellTemplate::SpellTemplate(RefManager* resources, Settings* settings, SoundEmitterList* soundList,
                             std::string name, ResourceId icon, int32_t sphere, int32_t target,
                             int32_t targetAlignment, float range, int32_t mana, float castTime)
    : sounds(std::make_unique<SoundSet>(resources, settings, soundList)), resources(resources),
      name(std::move(name)), sphere(sphere), targetAlignment(targetAlignment), target(target), range(range),
      castTime(castTime), mana(mana), icon(icon)
{
}

SpellTemplate::~SpellTemplate()
{
    // Samples and the icon go back to the cache before the records that might name them.
    sounds->Clear();
    sounds.reset();
    // LoadIcon loads nothing without a resource cache, so there is no icon to release in that
    // case.
    if (resources)
        resources->ReleaseTexture(icon);
    effects.clear();
    payloadEffects.clear();
    sfx.clear();
    payloadSfx.clear();
}

// Both the sphere and the effect type must fit: kHpRecharge marks a Defense spell as healing,
// while the same effect in an Attack or Charm spell sets nothing. Payload effects count just as
// direct ones do.
void SpellTemplate::NoteEffect(const ItemEffect& effect)
{
    if (sphere == static_cast<int32_t>(SpellSphere::Defense) && effect.type == EffectTypes::kHpRecharge)
        heals = true;
    if (sphere == static_cast<int32_t>(SpellSphere::Charm) && effect.type == EffectTypes::kSummon)
        summons = true;
}

void SpellTemplate::AddEffect(std::unique_ptr<ItemEffect> effect)
{
    if (!effect)
        return;
    // This has to come before the move, which leaves the pointer null.
    NoteEffect(*effect);
    effects.push_back(std::move(effect));
}

void SpellTemplate::AddPayloadEffect(std::unique_ptr<ItemEffect> effect)
{
    if (!effect)
        return;
    NoteEffect(*effect);
    payloadEffects.push_back(std::move(effect));
}

void SpellTemplate::AddSfx(int32_t motion, std::string model, float duration, bool lasting, float speed,
                           float param, bool exclusive, bool extendsDuration)
{
    sfx.push_back(std::make_unique<SpellSfx>(motion, std::move(model), duration, lasting, speed, param,
                                             exclusive, extendsDuration));
}

void SpellTemplate::AddPayloadSfx(int32_t motion, std::string model, float duration, bool lasting,
                                  float speed, float param, bool exclusive, bool extendsDuration)
{
    payloadSfx.push_back(std::make_unique<SpellSfx>(motion, std::move(model), duration, lasting, speed, param,
                                                    exclusive, extendsDuration));
}

// The two lists run in parallel: index i in both is one requirement, and MeetsRequirements walks
// them together. Adding to one alone would pair types with the wrong values.
void SpellTemplate::AddRequirement(int32_t type, int32_t value)
{
    requirementTypes.push_back(type);
    requirementValues.push_back(value);
}

// These lists are parallel too, so a particle index of -1 is stored like any other to keep the
// vectors in step.
void SpellTemplate::AddCastParticle(const Vec3& vector, int32_t particleIndex)
{
    castParticleVectors.push_back(vector);
    castParticles.push_back(particleIndex);
}

bool SpellTemplate::MeetsRequirements(CharacterServices& character) const
{
    // Starts true, so a spell without requirements passes; once a requirement fails, later ones
    // that hold do not set it back.
    bool all = true;
    for (std::size_t i = 0; i < requirementValues.size(); ++i)
        if (!character.MeetsRequirement(requirementTypes[i], requirementValues[i], false))
            all = false;
    return all;
}

namespace
{
// Gives 0 when the block has no ICON line, there is no resource cache, or the image name is not
// usable. With a usable second value both names go to AddTexture; with one value, or an unusable
// second one, the image is loaded colour-keyed instead.
ResourceId LoadIcon(const DataBlock& block, const SpellReadContext& context, DataReadLog* log)
{
    const DataBlock* line = FindKeyLine(block, "ICON", 1, log);
    if (!line || !context.resources || !IsUsableDataPath("ICON", line->values[0], log))
        return 0;
    const std::string& image = line->values[0];
    if (line->values.size() >= 2 && IsUsableDataPath("ICON", line->values[1], log))
        return context.resources->AddTexture(context.device, image, line->values[1], false, true);
    return context.resources->AddColorKeyedTexture(context.device, image, true, kDefaultColorKey, false,
                                                   true);
}

} // namespace

std::unique_ptr<SpellTemplate> CreateSpellTemplate(const DataBlock& block, const SpellReadContext& context,
                                                   DataReadLog* log)
{
    // These values stand for keys the block leaves out: a block with only a NAME becomes a Charm
    // spell on its user that costs 10 mana, with no cast time and no range.
    int32_t sphere = static_cast<int32_t>(SpellSphere::Charm);
    int32_t target = static_cast<int32_t>(SpellTargetKind::User);
    int32_t alignment = static_cast<int32_t>(Alignment::All);
    std::string name;
    int32_t mana = 10;
    float castTime = 0.0f;
    float range = 0.0f;
    ReadKeywordKey(block, "SPHERE", kSpellSphereKeywords.words, kSpellSphereCount, log, sphere);
    ReadKeywordKey(block, "TARGET", kSpellTargetKindKeywords.words, kSpellTargetKindCount, log, target);
    ReadKeywordKey(block, "TARGET_ALIGNMENT", kAlignmentNames, std::size(kAlignmentNames), log, alignment);
    const ResourceId icon = LoadIcon(block, context, log);
    ReadTextKey(block, "NAME", log, name);
    ReadIntKey(block, "MANA", log, mana);
    ReadFloatKey(block, "CAST_TIME", log, castTime);
    ReadFloatKey(block, "RANGE", log, range);
    return std::make_unique<SpellTemplate>(context.resources, context.settings, context.soundList,
                                           std::move(name), icon, sphere, target, alignment, range, mana,
                                           castTime);
}

// Adds to the spell's lists without clearing them, so it must run once per template; a second run
// would double the effects, requirements and sounds.
void ReadSpellBlock(SpellTemplate& spell, const DataBlock& block, const SpellReadContext& context,
                    DataReadLog* log)
{
    for (const DataBlock* line : KeyLines(block, "CAST_PARTICLE", 4, log))
    {
        const std::string& particle = line->values[0];
        // An unusable name is never looked up. The line still adds its vector, with -1 as the
        // particle.
        const bool known = context.particles && IsUsableDataPath("CAST_PARTICLE", particle, log);
        spell.AddCastParticle(ReadVector(line->values, 1),
                              known ? context.particles->FindByName(particle) : -1);
    }

    std::vector<std::unique_ptr<ItemEffect>> effects;
    ReadEffectBlocks(block, "EFFECT", SpellFileEffectKeys(false), log, effects);
    // Removes only the visual effects with unusable models. The effect that held them stays and
    // still counts for the heals and summons flags.
    DropUnsafeSfx(effects, log);
    for (std::unique_ptr<ItemEffect>& effect : effects)
        spell.AddEffect(std::move(effect));
    // The loop above left null pointers behind, and DropUnsafeSfx dereferences every entry, so the
    // list must be emptied before it is reused.
    effects.clear();
    ReadEffectBlocks(block, "PAYLOADEFFECT", SpellFileEffectKeys(true), log, effects);
    DropUnsafeSfx(effects, log);
    for (std::unique_ptr<ItemEffect>& effect : effects)
        spell.AddPayloadEffect(std::move(effect));

    // These go straight into the spell's lists, because ReadSfxLines already leaves out short
    // lines and unusable models.
    ReadSfxLines(block, "SFX", kSfxLineMaxValues, log, spell.sfx);
    ReadSfxLines(block, "PAYLOADSFX", kSfxLineMaxValues, log, spell.payloadSfx);

    ReadFloatKey(block, "SFX_DURATION_BONUS", log, spell.sfxDurationBonus);
    if (const std::string* v = FirstValue(block, "DESCRIPTION", log))
        spell.description = ResolveLineBreaks(*v);

    for (const DataBlock* line : KeyLines(block, "REQUIRES", 2, log))
    {
        // An unknown keyword counts as Strength, so the line still adds a requirement with its
        // value instead of being dropped.
        const int32_t match = MatchKeyword(line->values[0], kRequirementTypeKeywords.words);
        spell.AddRequirement(match < 0 ? static_cast<int32_t>(RequirementType::Strength) : match,
                             ReadInt(line->values[1]));
    }

    for (const DataBlock* line : KeyLines(block, "SOUND", 2, log))
    {
        if (!IsUsableDataPath("SOUND", line->values[1], log))
            continue;
        // A sound with an unknown event name is kept and filed under Success; only an unusable
        // path drops the line.
        const int32_t match = MatchKeyword(line->values[0], kSpellSoundEventNames);
        spell.sounds->Add(match < 0 ? static_cast<int32_t>(SpellSoundEvent::Success) : match, line->values[1],
                          false);
    }
}
