/*
 * Sets a character up from the services bundle, gives back what it holds, and answers the short
 * questions on which other character code bases its decisions. The constructor turns particle
 * names into indices and makes the inventory, path and sound sets; the destructor undoes this and
 * returns cached resources by id. Most of the queries read the AI state and build on each other:
 * CanAct asks IsAvailable, which asks IsAlive. The two state handlers here only watch for their
 * state's end and then call the virtual SetState.
 */
#include "characters/Character.h"

#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "characters/PathGrid.h"
#include "characters/Quest.h"
#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/SoundSet.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/model/ModelInstance.h"
#include "engine/scene/BoundingBox.h"
#include "engine/scene/Path.h"
#include "world/level/VisitedLevel.h"

#include <cmath>

namespace
{
// How close an object or a target must be (x and z only) to be used or talked to.
constexpr float kInteractionReach = 7.0f;
constexpr float kTalkReach = 8.0f;
} // namespace

Character::Character(const GameServices& servicesIn) : services(servicesIn)
{
    // Answers -1 for an empty name or when there is no particle list, so a damage type without a
    // particle needs no special case below.
    const auto particle = [this](std::string_view name)
    { return services.particles && !name.empty() ? services.particles->FindByName(std::string(name)) : -1; };
    // Without settings the fallback of 0 chooses the star variant.
    combat.bloodParticle = particle(SettingOr(IntSetting::RedBlood, 0) != 0 ? "BLOOD" : "STARBLOOD");
    combat.hitSparkParticle = particle("HITSPARK");
    combat.dustParticle = particle("DUST");
    for (int32_t type = 0; type < DamageTypes::kCount; ++type)
    {
        combat.damageTypeParticles[type] = particle(kDamageTypeParticleNames[type]);
        combat.damageTypeSparks[type] = particle(kDamageTypeSparkNames[type]);
    }

    // The inventory gets a pointer back to this character as its owner.
    inventory = std::make_unique<Inventory>(this, kCharacterBackpackCells);
    placement.path = std::make_unique<Path>("", false, Vec3{});

    const auto soundSet = [this]
    { return std::make_unique<SoundSet>(services.cache, services.settings, services.soundEmitters); };
    combat.attackSounds = soundSet();
    combat.strikeSounds = soundSet();
    combat.missSounds = soundSet();
    soundBank = soundSet();
    soundBank->Add(SoundEvents::kSpellFailed, "SOUNDS\\SPELLS\\fail.wav", false);
    soundBank->Add(SoundEvents::kBlock, "SOUNDS\\BATTLE\\block.wav", false);
    soundBank->Add(SoundEvents::kCriticalHit, "SOUNDS\\BATTLE\\critical.wav", false);
    soundBank->Add(SoundEvents::kGold, "SOUNDS\\ITEMS\\gold.wav", false);
    soundBank->Add(SoundEvents::kLevelUp, "SOUNDS\\FX\\levelup.wav", false);

    // Comes last because the totals take in the equipment, so the inventory has to exist by now.
    RecomputeEffectTotals();
}

Character::~Character()
{
    journey.quests.clear();
    journey.masterQuest.reset();
    journey.visitedLevels.clear();
    for (auto& list : effectState.effects)
        list.clear();
    for (auto& list : effectState.templateEffects)
        list.clear();
    visuals.nameLabel.reset();
    visuals.nameBackdrop.reset();
    placement.path.reset();
    inventory.reset();
    for (std::unique_ptr<SoundSet>* sounds :
         {&combat.attackSounds, &combat.strikeSounds, &combat.missSounds, &soundBank})
        sounds->reset();
    combat.attacks.clear();
    placement.pathGrid.reset();
    // These are ids and not owning pointers, so no member destructor would give them back. Without
    // a cache there is nothing to return.
    if (RefManager* cache = services.cache)
    {
        cache->ReleaseTexture(light.lightTexture);
        cache->ReleaseTexture(visuals.materialOverride);
        cache->ReleaseStaticMesh(visuals.collisionMeshId);
        cache->ReleaseStaticMesh(visuals.ringMeshId);
    }
    visuals.bodyModel.reset();
    visuals.poleModel.reset();
    visuals.fishModel.reset();
    for (std::unique_ptr<ModelInstance>& model : visuals.partModels)
        model.reset();
    visuals.bounds.reset();
    ClearParticlesAndGlows();
}

bool Character::IsAlive() const
{
    // A dying character already counts as not alive, before its death has run its course.
    return ai.aiState != AiStates::kDying && ai.aiState != AiStates::kDead;
}

bool Character::IsFishing() const
{
    return ai.aiState == AiStates::kFishCast || ai.aiState == AiStates::kFishWait ||
           ai.aiState == AiStates::kFishReel;
}

bool Character::IsAvailable() const
{
    // A pet on its way to town or already there is alive but not available.
    if (ai.aiState == AiStates::kLeavingForTown || ai.aiState == AiStates::kInTown)
        return false;
    return IsAlive();
}

bool Character::IsFleeingPet() const
{
    // Only a pet that has a master can flee. Life of 1.9 rounds down to 1 and counts; exactly 2
    // does not.
    return party.master && party.isPet && std::floor(stats.life) < 2.0f;
}

bool Character::CanAct() const
{
    return !IsFleeingPet() && IsAvailable();
}

bool Character::IsNearInteractionObject() const
{
    return ai.interactionObject &&
           HorizontalDistance(ai.interactionObject->position, placement.position) <= kInteractionReach;
}

bool Character::IsNearTarget() const
{
    return ai.target && HorizontalDistance(ai.target->placement.position, placement.position) <= kTalkReach;
}

void Character::UpdateAxes()
{
    // The axes are copies, so they are stale until this runs again after a change to the world
    // matrix. They are not normalised: any scale in the matrix stays in them.
    const Matrix& w = placement.world;
    placement.right = {w.m[0][0], w.m[0][1], w.m[0][2]};
    placement.up = {w.m[1][0], w.m[1][1], w.m[1][2]};
    placement.forward = {w.m[2][0], w.m[2][1], w.m[2][2]};
}

void Character::SetState(int32_t state)
{
    ai.aiState = state;
}

void Character::UpdateLeavingForTown(float, Level&)
{
    // A master able to run lets a follower run that could not by itself.
    placement.running = placement.canRun || (party.master && party.master->placement.canRun);
    // The end of the walk is taken as having left; no destination is compared.
    if (!placement.moving)
        SetState(AiStates::kInTown);
}

void Character::UpdateCasting(float, Level&)
{
    // Only reads the timer; it is not counted down here.
    if (spells.castTimer <= 0.0f)
        SetState(AiStates::kIdle);
}

void Character::StopMoving()
{
    placement.moving = false;
    // The anchor lies ahead while walking, so it is brought back to the position. The path itself
    // is kept.
    placement.pathAnchor = placement.position;
}

void Character::SetRunning(bool flag)
{
    const bool masterCanRun = party.master && party.master->placement.canRun;
    // The flag is only a wish: it has no effect when neither the character nor its master can run,
    // while false always means walking.
    placement.running = (placement.canRun || masterCanRun) && flag;
}

void Character::SetPathSearchLimit(int32_t limit)
{
    if (placement.pathGrid)
        placement.pathGrid->nodeLimit = limit;
}

int32_t Character::SettingOr(int id, int32_t fallback) const
{
    return services.settings ? services.settings->GetInt(id) : fallback;
}
