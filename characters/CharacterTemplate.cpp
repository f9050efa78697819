// A monster made from its template: statistics, life and size, attacks, skills, resistances, sounds, looks,
// light, material, spells, equipment rights and the template's own effects.
#include "characters/CharacterTemplate.h"

#include "app/FileUtils.h"
#include "app/Material.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/StringUtils.h"
#include "characters/Character.h"
#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/ItemEffect.h"
#include "data/MonsterTemplate.h"
#include "data/SoundSet.h"
#include "data/SpellDatabase.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/model/ModelInstance.h"
#include "platform/core/Paths.h"
#include "world/level/Difficulty.h"

#include <algorithm>

namespace
{
// InitFromTemplate copies the plain values, rolls the creature's life, and then hands the rest to
// the helpers of character_template, which keep no state and write straight into the character.
// The order matters: the body must be built before attacks, sounds and the material override,
// because these look up animation indexes and the first segment's texture in it. Speeds must be
// set before the body helper compares them, and resistances before the undead rule overwrites one
// of them.
constexpr std::string_view kAnimationListName = "animation.dat";

// Gives -1 while there is no body model, so anything that stores an index has to call this after
// the body is built.
int32_t AnimationIndex(const Character& c, const std::string& name)
{
    return c.visuals.bodyModel ? c.visuals.bodyModel->FindAnimation(name) : -1;
}

// The two lists are matched by position and the shorter one ends the loop: three animations with
// two paths add two sounds, and the third animation is left silent.
void AddPairedSounds(const Character& c, SoundSet& sounds, const std::vector<std::string>& animations,
                     const std::vector<std::string>& paths)
{
    for (size_t i = 0; i < animations.size() && i < paths.size(); ++i)
        sounds.Add(AnimationIndex(c, animations[i]), paths[i], false);
}

void AddEventSounds(SoundSet& sounds, int32_t event, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        sounds.Add(event, path, false);
}

// Both kinds of slash count. The test for empty comes first because back() on an empty string is
// undefined.
bool EndsInSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}
} // namespace

namespace character_template
{
int32_t BloodParticle(const Character& character, const MonsterTemplate& source)
{
    const Settings* settings = character.services.settings;
    const bool redBlood = settings && settings->GetInt(IntSetting::RedBlood) != 0;
    // Only the exact name "BLOOD" is swapped, and only while red blood is off. Without settings it
    // counts as off, so the stars are used then too; any other particle name passes through
    // unchanged.
    const std::string name =
        source.bloodParticle == "BLOOD" && !redBlood ? "STARBLOOD" : source.bloodParticle;
    const ParticleLookup* particles = character.services.particles;
    return particles && !name.empty() ? particles->FindByName(name) : -1;
}

std::string AnimationListPath(const std::string& animationPath)
{
    if (animationPath.empty())
        return animationPath;
    if (EndsInSeparator(animationPath))
        return animationPath + std::string(kAnimationListName);
    // A folder named without its final separator is still a folder. It is looked for the way data files
    // are: as named, else beside the program.
    const std::string onDisk = ResolveDataPath(GetExeDirectory(), animationPath);
    // The list name is added only when the path resolves to something on disk that is not a file.
    // A folder "media/wolf" becomes "media/wolf/animation.dat", while a path that resolves to
    // nothing is returned as it was given. The result extends the given path, not the resolved
    // one, so later loading resolves it again.
    if (!onDisk.empty() && !FileExists(onDisk) && !FindOnDisk(onDisk).empty())
        return animationPath + "/" + std::string(kAnimationListName);
    return animationPath;
}

void BuildVisuals(Character& character, const MonsterTemplate& source)
{
    character.BuildVisuals(source.model, "", "", "", "", source.collisionModel,
                           AnimationListPath(source.animationPath));
    Character::Placement& placement = character.placement;
    // Needs both speeds already copied from the template. Equal speeds count as no run: walk 4 and
    // run 4 clear canRun, and walk 4 with run 0 also lifts the run speed to 4, so the run speed is
    // never below the walk.
    if (placement.runSpeed <= placement.walkSpeed)
    {
        placement.runSpeed = placement.walkSpeed;
        placement.canRun = false;
    }
}

void CopyAttacks(Character& character, const MonsterTemplate& source)
{
    for (const std::unique_ptr<Attack>& attack : source.unarmedAttacks)
    {
        // The index belongs to this creature's body, so it is written into a copy and the
        // template's attack, shared by its other creatures, stays as it was. Copies are appended;
        // TransformInto therefore empties the list before it calls this.
        auto copy = std::make_unique<Attack>(*attack);
        copy->animationIndex = AnimationIndex(character, copy->animationName);
        character.combat.attacks.push_back(std::move(copy));
    }
}

void ApplyUndeadRule(Character& character)
{
    // This replaces whatever the template gave for this one type, so it has to follow the copying
    // of the resistances. The family is upper-cased first, so "Undead" matches as well.
    character.stats.resistances[DamageTypes::kUndead] =
        StringToUpper(character.identity.family) == "UNDEAD" ? 0 : 100;
}

void AddSounds(Character& character, const MonsterTemplate& source)
{
    Character::Combat& combat = character.combat;
    // These three sets are keyed by animation index and so depend on the body, whereas the bank
    // below is keyed by event number. All four sets must already exist, since they are
    // dereferenced unchecked.
    AddPairedSounds(character, *combat.attackSounds, source.attackSoundAnimations, source.attackSounds);
    AddPairedSounds(character, *combat.strikeSounds, source.strikeSoundAnimations, source.strikeSounds);
    AddPairedSounds(character, *combat.missSounds, source.missSoundAnimations, source.missSounds);
    SoundSet& bank = *character.soundBank;
    AddEventSounds(bank, SoundEvents::kDeath, source.deathSounds);
    AddEventSounds(bank, SoundEvents::kGreeting, source.greetSounds);
    AddEventSounds(bank, SoundEvents::kStep, source.stepSounds);
    AddEventSounds(bank, SoundEvents::kArmedAttack, source.armedAttackSounds);
    AddEventSounds(bank, SoundEvents::kIdle, source.idleSounds);
    AddEventSounds(bank, SoundEvents::kUniqueIdle, source.uniqueIdleSounds);
    AddEventSounds(bank, SoundEvents::kRoar, source.roarSounds);
}

void MakeMaterialOverride(Character& character, const MonsterTemplate& source)
{
    RefManager* cache = character.services.cache;
    const auto& names = source.materialOverrides;
    // One name that is not empty is enough to make the material. When all are empty the old
    // override id is left alone, which is why TransformInto releases and zeroes it beforehand.
    if (!cache || std::all_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); }))
        return;
    character.visuals.materialOverride = cache->AddMaterial(character.services.device, names[0], names[1],
                                                            names[2], names[3], names[4], false, true);
    Material* replacement = FromId<Material>(character.visuals.materialOverride);
    const ModelInstance* body = character.visuals.bodyModel.get();
    const Material* original = body ? body->GetSegmentTexture(0) : nullptr;
    // The new id is already stored by now, so a creature without a body or first texture keeps the
    // override with the settings it was created with.
    if (!replacement || !original)
        return;
    // It is drawn in the first segment's place, so it is drawn the way that segment's material is.
    replacement->SetReflective(original->reflective);
    replacement->depthWriteWhenBlended = original->depthWriteWhenBlended;
    replacement->alphaBlended = original->alphaBlended;
    replacement->additive = original->additive;
    replacement->deviceMaterial = original->deviceMaterial;
}

void PlaceSpells(Character& character, const MonsterTemplate& source)
{
    const SpellDatabase* spells = character.services.spellTemplates;
    if (!spells)
        return;
    // The free slot is asked for anew for each spell, after the one before it was learned, so two
    // spells of one sphere do not compete for the same answer.
    for (const std::string& name : source.spells)
        if (const SpellTemplate* spell = spells->FindByName(name))
            character.LearnSpell(spell, character.FindFreeSpellSlot(spell->sphere));
}

// Both callers run ClearTemplateEffects first, so the effects of an earlier form do not pile up
// with these.
void AddTemplateEffects(Character& character, const MonsterTemplate& source)
{
    for (const auto* list : {&source.passiveEffects, &source.usageEffects})
        for (const std::unique_ptr<ItemEffect>& effect : *list)
            character.AddTemplateEffectCopy(*effect, 0, nullptr);
}
} // namespace character_template

// Attacks and sounds are appended without emptying their lists, so this expects a freshly made
// character; a change of form goes through TransformInto, which clears them.
void Character::InitFromTemplate(const MonsterTemplate& source)
{
    using namespace character_template;
    ClearTemplateEffects();
    combat.bloodParticle = BloodParticle(*this, source);
    // A template may name any level; a creature stands between 1 and the deepest boss's.
    stats.level = std::clamp(source.baseLevel, 1, kHighestCreatureLevel);
    // The base level keeps the template's own number, unclamped: a template of level 0 gives level
    // 1 with base level 0.
    stats.baseLevel = source.baseLevel;
    visuals.matchSpeed = source.matchSpeed;
    party.alignment = static_cast<Alignment>(source.alignment);
    party.baseAlignment = party.alignment;

    identity.name = source.name;
    identity.mimicName = source.mimicName;
    identity.family = source.family;
    identity.isMimic = identity.family == "MIMIC";
    // The plain prefix matches every name, so a name without a rank's prefix is plain.
    for (int32_t rank = 0; rank < kMonsterVariantCount; ++rank)
    {
        const std::string_view prefix = kMonsterVariants[rank].prefix;
        // The loop does not stop at a match, so the highest matching rank wins over the plain one.
        // The name must be longer than the prefix, so a name that is nothing but a prefix does not
        // earn that rank.
        if (identity.name.size() > prefix.size() && identity.name.compare(0, prefix.size(), prefix) == 0)
            identity.rarity = rank;
    }
    combat.reachBonus = source.reachBonus;

    // The creature that rolled the most life is drawn the largest.
    const int32_t life = RandomInt(source.lifeMinimum, source.lifeMaximum);
    stats.maxLife = life;
    stats.life = static_cast<float>(life);
    stats.minLife = source.lifeMinimum;
    // The share of the life range that was rolled: with 20 to 60 and a roll of 30, t is 0.25, and
    // a scale range of 1.0 to 1.4 gives 1.1. A range without width would divide by zero, so it
    // takes 0 and the smallest scale.
    const float t = source.lifeMaximum > source.lifeMinimum
                        ? static_cast<float>(life - source.lifeMinimum) /
                              static_cast<float>(source.lifeMaximum - source.lifeMinimum)
                        : 0.0f;
    visuals.scale = source.scaleMinimum + (source.scaleMaximum - source.scaleMinimum) * t;

    stats.strength = source.strength;
    stats.dexterity = source.dexterity;
    stats.vitality = source.vitality;
    stats.magic = source.magic;
    // The maximum is worked out once the statistics are in place, and only then is the current
    // mana filled up to it.
    RecomputeMaxMana();
    stats.mana = static_cast<float>(stats.maxMana);

    visuals.verticalOffset = source.verticalOffset;
    stats.experienceValue = source.experience;
    stats.fameValue = source.fame;
    stats.toHit = source.toHit;
    stats.armor = source.naturalArmor;
    ai.viewRadius = source.viewRadius;
    ai.motionRadius = source.motionRadius;
    ai.attentionRadius = source.attentionRadius;
    ai.followRadius = source.followRadius;

    if (source.hasLight)
    {
        light.hasLight = true;
        // Without a cache only the texture is skipped; the creature still counts as lit and gets
        // its radius and pulse.
        if (RefManager* cache = services.cache)
            light.lightTexture = cache->AddColorKeyedTexture(services.device, source.lightTexture, true,
                                                             kDefaultColorKey, false, true);
        light.lightRadius = source.lightSize;
        light.lightPulse = source.lightPulses != 0 ? 1 : 0;
    }

    placement.turnRate = source.turnRate;
    placement.walkSpeed = source.walkingSpeed;
    placement.runSpeed = source.runningSpeed;
    identity.uniqueIdles = source.uniqueIdles;
    placement.minionsCollide = source.minionsCollide;
    ai.tactics = source.tactics;
    ai.bravery = source.bravery;

    // The namespace has to be spelled out: inside a member function the plain name would find
    // Character::BuildVisuals, despite the using directive.
    character_template::BuildVisuals(*this, source);
    CopyAttacks(*this, source);
    stats.skills = source.skills;
    stats.resistances = source.resistances;
    ApplyUndeadRule(*this);
    soundRadius = source.soundRadius;
    AddSounds(*this, source);
    identity.greetings = source.greetMessages;
    MakeMaterialOverride(*this, source);
    PlaceSpells(*this, source);
    // Types are only switched on here; those the template does not list keep the right they had.
    for (const int32_t type : source.canEquip)
        inventory->SetTypeAllowed(type, true);
    AddTemplateEffects(*this, source);
}
