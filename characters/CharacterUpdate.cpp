// A character's step in the fixed order every other part of the game counts on, and its death: the start of
// dying, waiting for the death animation, and the end of it.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "characters/CharacterMath.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/SoundSet.h"
#include "data/SpellTemplate.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/model/ModelInstance.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kActiveRadius = 64.0f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegree = 3.14159265f / 180.0f;
constexpr float kLowLifeTip = 15.0f;
constexpr int32_t kBloodEmissions = 20;

// Dying already counts as gone here, although its death animation is still running.
bool IsGone(const Character* c)
{
    return c->ai.aiState == AiStates::kDying || c->ai.aiState == AiStates::kDead;
}

// The light's flicker or pulse; the phase stays in [0, 2 pi) even when a bad step made it no number.
void StepLight(Character::Light& light, float dt)
{
    // A lightPulse of 0 selects the irregular flicker; any other value gives the steady pulse.
    const bool flickers = light.lightPulse == 0;
    if (flickers)
    {
        light.lightPhase += RandomFloat(2.0f, 5.0f) * dt;
        // About three steps in ten add a jump of up to 0.2 either way. It isn't scaled by dt, so
        // it also happens in a step of no length.
        if (RandomFloat(0.0f, 10.0f) > 7.0f)
            light.lightPhase += RandomFloat(-0.2f, 0.2f);
    }
    else
        light.lightPhase += 3.0f * dt;
    // This has to come before the wrap: fmod would hand a NaN straight on and the test below zero
    // would not catch it.
    if (!std::isfinite(light.lightPhase))
        light.lightPhase = 0.0f;
    light.lightPhase = std::fmod(light.lightPhase, kTwoPi);
    // fmod keeps the sign of its input, so a phase jolted from 0.05 to -0.1 stays negative and is
    // lifted to about 6.18.
    if (light.lightPhase < 0.0f)
        light.lightPhase += kTwoPi;
    const float swing = flickers ? 10.0f : 15.0f;
    // Twice lightRadius is the floor. A flickering light with lightRadius 20 moves between 40 and
    // 50, a pulsing one between 40 and 55.
    light.lightCurrentRadius = 2.0f * light.lightRadius + std::fabs(std::sin(light.lightPhase)) * swing;
    if (flickers)
        light.lightFlickerAngle = std::sin(10.0f * std::sin(light.lightPhase)) * kDegree;
}

// The point the character turns to while it stands, or null for none.
const Vec3* FacingPoint(const Character& c)
{
    // A running cast comes before the target, the target before the interaction object, and a
    // requested facing comes last. The pointer refers to live data of those objects, so use it at
    // once and don't store it.
    const Character::SpellSlots& cast = c.spells;
    if (cast.castTimer > 0.0f && cast.castSpell)
    {
        const auto kind = static_cast<SpellTargetKind>(cast.castSpell->target);
        if (kind == SpellTargetKind::Item && cast.castItem)
            return &cast.castItem->position;
        if (kind == SpellTargetKind::Character && cast.castTarget)
            return &cast.castTarget->placement.position;
        if (kind == SpellTargetKind::Area || kind == SpellTargetKind::Projectile)
            return cast.castTarget ? &cast.castTarget->placement.position : &cast.castPoint;
    }
    if (c.ai.target)
        return &c.ai.target->placement.position;
    if (c.ai.interactionObject)
        return &c.ai.interactionObject->position;
    if (c.placement.faceDestination)
        return &c.placement.destinationPoint;
    return nullptr;
}
} // namespace

// A follower shares its master's flag at any distance while that is set. A dying character stays
// active because Update stops before Think for inactive ones, which would leave the death
// unfinished.
void Character::UpdateActiveFlag(const Vec3& referencePoint)
{
    if (party.master && party.master->ai.active)
        ai.active = true;
    else if (ai.aiState == AiStates::kDying)
        ai.active = true;
    else
        ai.active = HorizontalDistance(referencePoint, placement.position) <= kActiveRadius;
}

void Character::Update(const Vec3& referencePoint, float dt, Level& level)
{
    const auto step = [this](int32_t n)
    {
        if (updateObserver)
            updateObserver->OnUpdateStep(n);
    };
    // The observer hears each number before its phase runs, and an early return cuts the sequence
    // short: an inactive character reports 1 to 6 and no more.
    step(1);
    if (ai.aiState == AiStates::kDead)
    {
        placement.collidable = false;
        UnlinkFromLevel(level);
        return;
    }
    step(2);
    if (ai.aiState == AiStates::kInTown)
    {
        UnlinkFromLevel(level);
        UpdateTownTrip(dt, level);
        return;
    }
    step(3);
    if (IsHero() && level.depth > 0 && level.depth > stats.statistics[kStatisticDeepestDepth])
        stats.statistics[kStatisticDeepestDepth] = level.depth;
    step(4);
    UpdateActiveFlag(referencePoint);
    step(5);
    age += dt;
    step(6);
    if (!ai.active)
    {
        placement.collidable = false;
        UnlinkFromLevel(level);
        if (ai.target)
            combat.attackTimer = 0.0f;
        ai.target = nullptr;
        return;
    }
    step(7);
    if (light.hasLight)
        StepLight(light, dt);
    step(8);
    UpdateNarrator(dt);
    step(9);
    placement.turning = false;
    UpdateEffects(level, dt);
    // Effects are stepped first, then the totals, then the spell's requirements and the maxima, so
    // whatever the later ones read from the totals belongs to this step.
    step(10);
    RecomputeEffectTotals();
    step(11);
    // A spell the character no longer qualifies for is dropped first, so EnsureActiveSpell starts
    // from an empty choice.
    if (spells.activeSpell && !spells.activeSpell->MeetsRequirements(*this))
        spells.activeSpell = nullptr;
    EnsureActiveSpell();
    step(12);
    RecomputeMaxLife();
    RecomputeMaxStamina();
    RecomputeMaxMana();
    step(13);
    RegenerateLife(level, dt);
    RegenerateMana(dt);
    UpdateStamina(level, dt);
    step(14);
    if (IsHero())
    {
        // Life is rounded down before the test: 15.4 counts as 15 and gives no tip, 14.9 counts as
        // 14 and does.
        if (std::floor(stats.life) < kLowLifeTip)
            ShowContextTip(level, TipContext::HealthLow);
        if (stats.statPoints > 0)
            ShowContextTip(level, TipContext::LevelUp);
    }
    step(15);
    // IsFleeingPet has to imply a master, since the master is used here without a test.
    if (IsFleeingPet() && party.master->IsHero())
    {
        RemoveEffectsNamed("POISON");
        party.master->ShowContextTip(level, TipContext::PetFlee);
    }
    step(16);
    // From here until step 23 the character is out of the level and its own party is not
    // collidable, so its thinking and moving are done without them as obstacles.
    UnlinkFromLevel(level);
    placement.collidable = false;
    for (Character* minion : party.minions)
        minion->placement.collidable = false;
    if (party.master)
        party.master->placement.collidable = false;
    step(17);
    Think(dt, level);
    ExpireEffects();
    step(18);
    // A step of no length still thinks, but nothing turns, dies, moves or runs down a timer. The
    // character was unlinked above, so it must be linked again before leaving.
    if (dt == 0.0f)
    {
        if (IsGone(this))
            return;
        placement.collidable = true;
        LinkToLevel(level);
        return;
    }
    step(19);
    for (size_t i = 0; i < party.minions.size();)
    {
        if (IsGone(party.minions[i]))
        {
            // The last minion fills the gap and i stays put so that it is tested too: with A gone,
            // A B C becomes C B and C is next. The order of minions is not kept.
            party.minions[i] = party.minions.back();
            party.minions.pop_back();
        }
        else
            ++i;
    }
    // Followers of a dying or dead hero stay bound to it; those of another master are released.
    if (party.master && IsGone(party.master) && !party.master->IsHero())
        SetMaster(nullptr);
    step(20);
    if (!placement.moving)
        if (const Vec3* point = FacingPoint(*this))
            TurnTowardPoint(*point, dt);
    step(21);
    // Life stays at or below zero throughout dying, so without the second test Die would run again
    // each step.
    if (stats.life <= 0.0f && !IsGone(this))
        Die(level);
    step(22);
    FollowPath(dt);
    UpdatePhysics(dt, level);
    UpdateBreathAttack(level);
    UpdateCastRelease(level);
    UpdateTimers(dt, level);
    step(23);
    // Die has just taken the character out of the level; linking it here regardless would put the
    // body back in the same step.
    if (!IsGone(this))
    {
        placement.collidable = true;
        LinkToLevel(level);
    }
    for (Character* minion : party.minions)
        minion->placement.collidable = true;
    if (party.master && !IsGone(party.master))
        party.master->placement.collidable = true;
    step(24);
    if (ai.aiState != AiStates::kDead)
        UpdateAttachedEffects();
    step(25);
    inventory->UnequipUnusable(level);
    step(26);
    // Cleared last, so the keys the animation fired remain readable to the steps before this.
    if (visuals.bodyModel)
        visuals.bodyModel->ClearFiredKeys();
}

void Character::Die(Level& level)
{
    if (IsHero())
        character_math::AddTo(stats.statistics[kStatisticDeaths], 1);
    combat.weaponInUse = nullptr;
    combat.currentAttack = nullptr;
    ResetAI();
    ClearEffects();
    ClearTemplateEffects();
    UnlinkFromLevel(level);
    SetTarget(nullptr, true);
    SetMaster(nullptr);
    StopMoving();
    // Summoned minions are not removed on the spot: their remaining time is cut to almost nothing
    // and runs out by itself. A value of zero or less marks a minion that was not summoned, which
    // lives on.
    for (Character* minion : party.minions)
        if (minion->effectState.summonTimeLeft > 0.0f)
            minion->effectState.summonTimeLeft = 0.01f;
    // A summoned creature is dispelled instead of dying, so it skips the death state, animation,
    // sound, loot and blood below.
    if (effectState.summonTimeLeft > 0.0f)
    {
        Dispel(level);
        return;
    }
    // Set after ResetAI and the other clearing calls, so nothing they do to the state can replace
    // kDying.
    SetState(AiStates::kDying);
    combat.deathAnimation = FindAnimationByPrefix("DIE");
    if (combat.deathAnimation >= 0 && visuals.bodyModel)
        BlendAnimation(visuals.bodyModel->GetAnimationName(combat.deathAnimation), false, 0.1f, 1.0f);
    if (soundBank)
        soundBank->PlayRandom(SoundEvents::kDeath, placement.position, 255, soundRadius);
    if (combat.dropsLoot)
    {
        if (combat.dropsEverything)
            inventory->DropAll(level);
        else
            inventory->DropOnDeath(level);
    }
    if (services.particles && combat.bloodParticle >= 0)
        for (int32_t i = 0; i < kBloodEmissions; ++i)
            services.particles->Emit(combat.bloodParticle, placement.position, Vec3{}, 1.0f);
}

// A character without a body or a death animation finishes on the first call; otherwise the call
// that finds the animation over ends it.
void Character::UpdateDying(float, Level& level)
{
    const ModelInstance* body = visuals.bodyModel.get();
    if (body && combat.deathAnimation >= 0 && body->IsAnimationIndexPlaying(combat.deathAnimation))
        return;
    FinishDying(level);
}

void Character::FinishDying(Level& level)
{
    narrator.narratorQueue.clear();
    Say(NarratorEvents::kDeath, true);
    // The level is told while the state is still kDying; kDead follows afterwards.
    level.NotifyDeath(this);
    SetState(AiStates::kDead);
    UnlinkFromLevel(level);
    placement.collidable = false;
}
