// A living creature taking the form of another template for a while and returning to its own. The form
// brings its looks, attacks, sounds, skills, resistances, spells and template effects; the creature keeps its
// name, level, life, experience, inventory, side, master and light. Its statistics move by the difference
// between the two templates, so what it gained by levelling survives the change and the return.
#include "characters/CharacterTemplate.h"

#include "app/RefManager.h"
#include "app/StringUtils.h"
#include "characters/Character.h"
#include "characters/CharacterMath.h"
#include "data/Attack.h"
#include "data/MonsterTemplate.h"
#include "data/MonsterTemplateSet.h"
#include "data/SoundSet.h"
#include "data/SpellSfx.h"
#include "platform/media/SoundLibrary.h"
#include "world/level/Level.h"

#include <array>

namespace
{
constexpr float kFlashSeconds = 1.0f;
constexpr int32_t kFlashMotion = 6;

bool SameName(const std::string& a, const std::string& b)
{
    return StringToUpper(a) == StringToUpper(b);
}

// Each of the six statistics that move with the form, with its saved difference and its template value.
struct MovingStatistic
{
    int32_t Character::Statistics::*value;
    int32_t Character::Statistics::*saved;
    int32_t MonsterTemplate::*source;
};
constexpr std::array<MovingStatistic, 6> kMovingStatistics = {{
    {&Character::Statistics::strength, &Character::Statistics::strengthSaved, &MonsterTemplate::strength},
    {&Character::Statistics::dexterity, &Character::Statistics::dexteritySaved, &MonsterTemplate::dexterity},
    {&Character::Statistics::vitality, &Character::Statistics::vitalitySaved, &MonsterTemplate::vitality},
    {&Character::Statistics::magic, &Character::Statistics::magicSaved, &MonsterTemplate::magic},
    {&Character::Statistics::toHit, &Character::Statistics::toHitSaved, &MonsterTemplate::toHit},
    {&Character::Statistics::armor, &Character::Statistics::armorSaved, &MonsterTemplate::naturalArmor},
}};

void AddSavedDifferences(Character::Statistics& stats)
{
    for (const MovingStatistic& s : kMovingStatistics)
        character_math::AddTo(stats.*s.value, stats.*s.saved);
}
} // namespace

void Character::TransformIfDifferent(Level*, const MonsterTemplateSet& templateSet,
                                     const std::string& wantedName, float seconds, bool adjustStats)
{
    const MonsterTemplate* wanted = templateSet.FindByName(wantedName);
    if (!wanted)
        return;
    // Saved characters carry their form's name upper-cased: the form they wear is not put on again.
    if (SameName(wantedName, identity.templateName))
    {
        identity.transformTimer = seconds;
        return;
    }
    identity.transformTimer = seconds;
    TransformInto(templateSet, *wanted, true, adjustStats);
    identity.templateName = wantedName;
}

void Character::TransformInto(const MonsterTemplateSet& templateSet, const MonsterTemplate& target,
                              bool forward, bool adjustStats)
{
    using namespace character_template;
    const int32_t state = ai.aiState;
    const bool trading = state == AiStates::kTrading || state == AiStates::kAtMerchant;
    if (!trading && state != AiStates::kInTown)
        SetState(AiStates::kIdle);
    combat.attackTimer = 0.0f;
    combat.currentAttack = nullptr;
    ClearTemplateEffects();
    if (!trading && ai.target)
    {
        ai.target = nullptr;
        combat.attackTimer = 0.0f;
    }
    combat.breathFlag = false;

    const MonsterTemplate* own = templateSet.FindByName(identity.ownTemplateName);
    if (forward && !own)
        return;

    ReleaseVisuals();
    combat.bloodParticle = BloodParticle(*this, target);
    visuals.scale = target.scaleMinimum;
    visuals.verticalOffset = target.verticalOffset;
    placement.turnRate = target.turnRate;
    placement.walkSpeed = target.walkingSpeed;
    placement.runSpeed = target.runningSpeed;
    identity.uniqueIdles = target.uniqueIdles;

    if (adjustStats)
    {
        if (forward)
        {
            // A form already worn is taken off first, so no form's difference is ever counted twice.
            if (!identity.templateName.empty() && !SameName(identity.templateName, identity.ownTemplateName))
                AddSavedDifferences(stats);
            for (const MovingStatistic& s : kMovingStatistics)
            {
                const int64_t difference = int64_t{own->*s.source} - target.*s.source;
                stats.*s.saved = character_math::Saturate(difference);
                character_math::AddTo(stats.*s.value, -difference);
            }
        }
        else
            AddSavedDifferences(stats);
    }

    stats.baseLevel = target.baseLevel;
    visuals.matchSpeed = target.matchSpeed;
    RecomputeMaxMana();
    character_template::BuildVisuals(*this, target);

    combat.attacks.clear();
    CopyAttacks(*this, target);
    stats.skills = target.skills;
    stats.resistances = target.resistances;
    ApplyUndeadRule(*this);

    for (SoundSet* sounds :
         {combat.attackSounds.get(), combat.strikeSounds.get(), combat.missSounds.get(), soundBank.get()})
        sounds->Clear();
    soundBank->Add(SoundEvents::kGold, "SOUNDS\\ITEMS\\gold.wav", false);
    soundBank->Add(SoundEvents::kSpellFailed, "SOUNDS\\SPELLS\\fail.wav", false);
    soundBank->Add(SoundEvents::kBlock, "SOUNDS\\BATTLE\\block.wav", false);
    soundBank->Add(SoundEvents::kCriticalHit, "SOUNDS\\BATTLE\\critical.wav", false);
    soundBank->Add(SoundEvents::kLevelUp, "SOUNDS\\FX\\levelup.wav", false);
    AddSounds(*this, target);
    identity.greetings = target.greetMessages;

    if (RefManager* cache = services.cache)
        cache->ReleaseTexture(visuals.materialOverride);
    visuals.materialOverride = 0;
    // The active spell stays, though the form may not know it.
    for (auto& row : spells.spellSlots)
        row.fill(nullptr);
    PlaceSpells(*this, target);
    MakeMaterialOverride(*this, target);
    AddTemplateEffects(*this, target);
}

void Character::RevertTransformation(Level& level)
{
    const MonsterTemplateSet* templateSet = level.services.monsterTemplates;
    const MonsterTemplate* own = templateSet ? templateSet->FindByName(identity.ownTemplateName) : nullptr;
    if (!own)
        return;
    identity.transformTimer = 0.0f;
    TransformInto(*templateSet, *own, false, true);
    identity.templateName = identity.ownTemplateName;

    const SpellSfx flash(kFlashMotion, "SPELLS\\EFFECTS\\DISPEL\\dispel.mdl", kFlashSeconds, true, 0.0f, 0.0f,
                         false, false);
    level.AddSpellInstance(flash, this, this, placement.position, placement.position, 0.0f);
    soundBank->PlayRandom(SoundEvents::kSpellFailed, placement.position, kMaxSoundVolume, 2.0f * soundRadius);
}
