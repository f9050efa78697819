// The monster's brain: it wanders, notices foes in its view cone, follows and assists its master, picks
// spells by dice, keeps its distance as a caster, backs off to strike again, idles, and flees when hurt.
// Every decision is a roll made once a frame, so the chances below are rates per frame.
#include "characters/Monster.h"

#include "app/RandomUtils.h"
#include "data/SoundSet.h"
#include "data/SpellTables.h"
#include "data/SpellTemplate.h"
#include "engine/model/ModelInstance.h"
#include "platform/core/Random.h"
#include "world/level/Level.h"

#include <cmath>

namespace
{
// A master keeps its followers, and they the targets they take, within this of itself.
constexpr float kLeashDistance = 35.0f;
// Used for three things: how near its master a foe must be for the follower to join in, how far
// the follower may stray before it catches up, and when a unique idle is broken off.
constexpr float kAssistDistance = 20.0f;
constexpr float kRunToMasterDistance = 22.0f;
constexpr float kJumpDistance = 64.0f;
constexpr float kJumpLength = 20.0f;
constexpr float kJumpSearchRadius = 12.0f;
constexpr float kRoamNearMaster = 18.0f;
constexpr float kRoamAlone = 100.0f;
constexpr float kFleeNearMaster = 40.0f;
constexpr int32_t kMageTactics = 1;
constexpr float kIdleBlend = 0.25f;
constexpr float kIdleReturnBlend = 0.1f;
constexpr int kFullVolume = 255;

// The remainder runs from 0 to 999, so 200 succeeds for 0 to 199, one time in five.
bool PerMille(int chance)
{
    return GameRand() % 1000 < chance;
}

// Half the odds of PerMille for the same number: 2 here is one chance in a thousand.
bool Per2000(int chance)
{
    return GameRand() % 2000 < chance;
}

bool IsLiving(const Character* c)
{
    return c && c->IsAlive();
}

// Not symmetrical: a neutral other is friendly to anyone, but to a neutral self a good or evil
// other is not.
bool IsFriendly(const Character& self, const Character& other)
{
    const Alignment side = other.GetAlignment();
    return side == self.GetAlignment() || side == Alignment::Neutral;
}

// Neutral also yields Good, so NoticeFoe rules neutral monsters out before it searches.
Alignment HostileTo(Alignment side)
{
    return side == Alignment::Good ? Alignment::Evil : Alignment::Good;
}

// The points fill a square, not a circle: with a range of 18 a corner lies about 25 away. Height
// is left at 0 because the callers pass on just x and z.
Vec3 RandomPointNear(const Vec3& centre, float range)
{
    const float x = RandomFloat(centre.x - range, centre.x + range);
    const float z = RandomFloat(centre.z - range, centre.z + range);
    return {x, 0.0f, z};
}

bool IsHealer(const SpellTemplate& spell)
{
    return spell.heals;
}

bool IsBuff(const SpellTemplate& spell)
{
    return !spell.heals;
}

// Narrower than IsHealer, which also accepts heals that are not aimed at a character.
bool IsHealOther(const SpellTemplate& spell)
{
    return spell.heals && spell.target == static_cast<int32_t>(SpellTargetKind::Character);
}

bool IsSummon(const SpellTemplate& spell)
{
    return spell.summons;
}

bool IsBanish(const SpellTemplate& spell)
{
    return spell.name == "Banish";
}

bool AnySpell(const SpellTemplate&)
{
    return true;
}
} // namespace

// Earlier slots are favoured because the first success ends the search. With three fitting spells
// at 200 the chances are 20, 16 and 12.8 percent, 48.8 in total. A failed search leaves no active
// spell, so the choice held before the call is lost either way.
bool Monster::PickSpell(SpellSphere sphere, bool (*fits)(const SpellTemplate&), int chancePerMille)
{
    SetActiveSpell(nullptr);
    for (const SpellTemplate* spell : spells.spellSlots[static_cast<size_t>(sphere)])
    {
        if (!spell || !fits(*spell))
            continue;
        if (PerMille(chancePerMille))
        {
            SetActiveSpell(spell);
            return true;
        }
    }
    return false;
}

bool Monster::PickAttackSpell()
{
    return PickSpell(SpellSphere::Attack, AnySpell, 200);
}

bool Monster::PickBuffSpell()
{
    return PickSpell(SpellSphere::Defense, IsBuff, 200);
}

bool Monster::PickHealSpell()
{
    return PickSpell(SpellSphere::Defense, IsHealer, 200);
}

bool Monster::PickHealOtherSpell()
{
    return PickSpell(SpellSphere::Defense, IsHealOther, 200);
}

bool Monster::PickSummonSpell()
{
    return PickSpell(SpellSphere::Charm, IsSummon, 300);
}

bool Monster::PickBanishSpell()
{
    return PickSpell(SpellSphere::Charm, IsBanish, 300);
}

// True means that a cast was begun. With no active spell or too little mana nothing changes, and
// the caller goes on to its next choice.
bool Monster::CastActiveSpellAt(Level& level, Character* target)
{
    const SpellTemplate* spell = spells.activeSpell;
    if (!spell || spell->mana > GetMana())
        return false;
    BeginCast(level, spell, nullptr, target, Vec3{});
    return true;
}

// The state changes first, so SetTarget already runs in the new one.
void Monster::DropTarget(int32_t state)
{
    SetState(state);
    SetTarget(nullptr, true);
}

void Monster::Think(float dt, Level& level)
{
    // Stale targets go before an attack is chosen and before a handler runs, so neither starts
    // from a dead or inactive one.
    if (ai.target && (!ai.target->IsAlive() || !ai.target->ai.active))
        SetTarget(nullptr, true);
    // With a target the attack is chosen anew each step; without one, just when none is set.
    if (ai.target || !combat.currentAttack)
        ChooseAttack();
    // The monster's own states are looked at when the shared handler reports that it did not deal
    // with the current one.
    if (!RunSharedHandler(dt, level))
    {
        switch (ai.aiState)
        {
        // Idle is a mere passage: the state turns to wandering now and UpdateWander first runs in
        // the next step.
        case AiStates::kIdle:
            SetState(AiStates::kWander);
            break;
        case AiStates::kWander:
            UpdateWander(dt, level);
            break;
        case AiStates::kIdleAnimation:
            UpdateIdleAnimation(dt, level);
            break;
        case AiStates::kFleeing:
            UpdateFlee(dt, level);
            break;
        case AiStates::kBackOff:
            UpdateRecover(dt, level);
            break;
        default:
            break;
        }
    }
    // A mimic lies in wait, hidden from the searches, until something rouses it.
    if (identity.isMimic)
    {
        const int32_t state = ai.aiState;
        // Worked out after the handlers, so a mimic roused in this step stops being a stash in the
        // same step.
        party.isStash =
            state == AiStates::kIdle || state == AiStates::kWander || state == AiStates::kIdleAnimation;
    }
}

bool Monster::NoticeFoe(Level& level)
{
    // Everyone draws the roll, the neutral folk and a knocked-out pet too, so what follows in the step draws
    // the same numbers whoever wanders.
    const bool noticing = PerMille(100);
    const Alignment side = GetAlignment();
    if (!noticing || side == Alignment::Neutral || IsFleeingPet())
        return false;
    const Alignment hostile = HostileTo(side);
    Character* master = party.master;
    // A follower looks as far as the leash reaches, whatever its own attention radius; a monster
    // on its own uses that radius.
    const float distance = master ? kLeashDistance : ai.attentionRadius;
    Character* found =
        level.FindVisibleCharacter(visuals.renderWorld, hostile, ai.motionRadius, ai.viewRadius, distance);
    // The second look is taken from the master's place and facing, with the follower's own view
    // limits, so it can notice what stands before its master.
    if (!found && master)
        found = level.FindVisibleCharacter(master->visuals.renderWorld, hostile, ai.motionRadius,
                                           ai.viewRadius, distance);
    // A foe may be close to the follower and still too far from the master; taking it would draw
    // the follower off its leash.
    if (found && master &&
        HorizontalDistance(found->placement.position, master->placement.position) > kLeashDistance)
        found = nullptr;
    if (!found)
        return false;
    // About one time in ten the foe's master is chosen instead of the foe that was seen.
    if (RandomInt(0, 100) < 10 && found->party.master)
        found = found->party.master;
    StopMoving();
    SetState(AiStates::kApproach);
    SetTarget(found, true);
    // The timer is shared with the unique idles, so a monster that has just begun one, or has just
    // roared, keeps quiet for half a second.
    if (ai.sinceIdleAnimation > 0.5f && PerMille(800))
    {
        if (soundBank)
            soundBank->PlayRandom(SoundEvents::kRoar, placement.position, kFullVolume, soundRadius);
        ai.sinceIdleAnimation = 0.0f;
    }
    return true;
}

// Needs a master; UpdateWander tests for it. Joining the master's fight comes first and ends the
// step, and catching up follows only when there is no fight to join.
void Monster::FollowMaster(Level& level)
{
    Character& master = *party.master;
    SetRunning(master.placement.running);
    // A master out of stamina can't keep running, so its follower drops to a walk too.
    if (master.GetStaminaFloat() < 1.0f)
        SetRunning(false);

    const bool knockedOut = IsFleeingPet();
    Character* foe = master.ai.target;
    // The distance is measured from the master, not from the follower, so a follower that lags
    // behind still joins in.
    if (foe && foe->GetAlignment() == HostileTo(GetAlignment()) && !knockedOut &&
        HorizontalDistance(foe->placement.position, master.placement.position) <= kAssistDistance)
    {
        SetTarget(foe, true);
        SetState(AiStates::kApproach);
        return;
    }

    const float d = HorizontalDistance(master.placement.position, placement.position);
    // Between 20 and 22 the gait copied from the master stands, which keeps the follower from
    // switching to and fro at one border.
    if (d > kRunToMasterDistance)
        SetRunning(true);
    else if (d <= kAssistDistance && !master.placement.moving)
        SetRunning(false);
    // One leap of 20 is made per step while the gap is over 64: from 100 the follower gets to
    // about 80, then 60, and goes on from there on foot. A gap this wide also means the direction
    // below can't have zero length.
    if (d > kJumpDistance)
    {
        Vec3 toward = master.placement.position - placement.position;
        toward.y = 0.0f;
        const Vec3 p = placement.position + Vec3Normalize(toward) * kJumpLength;
        placement.position = level.FindFreePositionNear(p, kJumpSearchRadius);
        SetPosition(placement.position);
        PlaceAt(level);
    }
    if (knockedOut)
        SetRunning(true);
    if (knockedOut || PerMille(100))
    {
        // A follower on the move is judged by where it is heading, so one already on its way to a
        // spot near the master is not sent off again.
        const Vec3 r = placement.moving ? placement.destinationPoint : placement.position;
        // A knocked-out pet gets a new goal as soon as it stands still, near or far. Others need
        // to be more than 20 away, with a quarter of a second since the last path request.
        if ((knockedOut && !placement.moving) ||
            (HorizontalDistance(r, master.placement.position) > kAssistDistance &&
             placement.sincePathRequest > 0.25f))
        {
            SetRunning(true);
            const Vec3 goal = RandomPointNear(master.placement.position, kRoamNearMaster);
            MoveTo(level, goal.x, goal.z);
        }
    }
}

void Monster::UpdateWander(float, Level& level)
{
    // A merchant keeps a target just as long as that one is walking up to trade.
    if (party.isMerchant && ai.target && ai.target->ai.aiState != AiStates::kWalkToTrader)
        SetTarget(nullptr, true);
    SetRunning(false);
    if (NoticeFoe(level))
        return;
    // A creature that can't walk still notices foes, but it doesn't roam, follow or play a unique
    // idle.
    if (GetWalkSpeed() == 0.0f)
        return;
    Character* master = party.master;
    // At 60 frames a second this comes to a stroll about every eight seconds.
    if (!placement.moving && PerMille(2))
    {
        const Vec3 goal = master ? RandomPointNear(master->placement.position, kRoamNearMaster)
                                 : RandomPointNear(placement.position, kRoamAlone);
        MoveTo(level, goal.x, goal.z);
    }
    if (master)
    {
        FollowMaster(level);
        // FollowMaster may have switched to the approach; an idle must not start over it.
        if (ai.aiState != AiStates::kWander)
            return;
    }
    StartUniqueIdle();
}

void Monster::StartUniqueIdle()
{
    // The roll is drawn before the list and the timer are looked at, so those two don't affect how
    // many random numbers are used.
    if (placement.moving || ai.aiState != AiStates::kWander || !PerMille(2))
        return;
    const std::vector<std::string>& idles = identity.uniqueIdles;
    if (idles.empty() || ai.sinceWander <= 10.0f)
        return;
    const std::string& name = idles[static_cast<size_t>(RandomInt(0, static_cast<int>(idles.size()) - 1))];
    ModelInstance* body = visuals.bodyModel.get();
    if (!body || !body->HasAnimation(name))
        return;
    // UpdateIdleAnimation asks the body for this name to learn when the idle is over.
    currentIdleAnimation = name;
    BlendAnimation(name, false, kIdleBlend, 1.0f);
    // Queued behind the unique idle, so the body falls back to its normal stance without further
    // help.
    QueueAnimation("IDLE", true, kIdleBlend, 1.0f);
    SetState(AiStates::kIdleAnimation);
    if (soundBank)
        soundBank->PlayRandom(SoundEvents::kUniqueIdle, placement.position, kFullVolume, soundRadius);
    ai.sinceIdleAnimation = 0.0f;
    ai.sinceWander = 0.0f;
}

void Monster::UpdateIdleAnimation(float, Level&)
{
    if (!IsAlive())
        return;
    const ModelInstance* body = visuals.bodyModel.get();
    if (!body || !body->IsAnimationPlaying(currentIdleAnimation))
        SetState(AiStates::kWander);
    // The unique idle may still be playing when the master walks off, so here the normal stance
    // has to be blended in at once.
    if (party.master &&
        HorizontalDistance(party.master->placement.position, placement.position) > kAssistDistance)
    {
        SetState(AiStates::kWander);
        BlendAnimation("IDLE", true, kIdleReturnBlend, 1.0f);
    }
}

// In each condition the choice of a spell comes before the second roll and the mana test, so a
// spell can become active without being cast. With one fitting attack spell the chance per frame
// is 0.2 times 0.002, or 4 in 10000, before mana is considered.
bool Monster::TrySpells(Level& level, bool healMinions)
{
    // The half is taken in floats: 5 life of 11 is below 5.5 and counts as hurt, where a
    // whole-number half of 5 would not let it.
    if (static_cast<float>(GetLife()) < static_cast<float>(GetMaxLife()) / 2.0f && PickHealSpell() &&
        PerMille(5) && CastActiveSpellAt(level, this))
        return true;
    if (healMinions)
        for (Character* minion : party.minions)
            if (static_cast<float>(minion->GetLife()) < static_cast<float>(minion->GetMaxLife()) / 2.0f &&
                PickHealOtherSpell() && PerMille(5) && CastActiveSpellAt(level, minion))
                return true;
    if (PickAttackSpell() && PerMille(2) && CastActiveSpellAt(level, ai.target))
        return true;
    if (PickBuffSpell() && PerMille(2) && CastActiveSpellAt(level, this))
        return true;
    // A monster that already has a minion doesn't summon another.
    if (party.minions.empty() && PickSummonSpell() && Per2000(2) && CastActiveSpellAt(level, ai.target))
        return true;
    Character* target = ai.target;
    // Banishing is considered against a target with at least two minions, or one that was itself
    // summoned.
    if (target && (target->party.minions.size() > 1 || target->IsSummoned()) && PickBanishSpell() &&
        Per2000(5))
    {
        // A summoned creature is banished best through the one who called it.
        if (target->IsSummoned() && target->party.master)
            SetTarget(target->party.master, true);
        // Changing the target may have left none. True makes the callers stop, as they would
        // otherwise go on with a target that is gone.
        if (!ai.target)
            return true;
        if (CastActiveSpellAt(level, ai.target))
            return true;
    }
    return false;
}

// Checks the target, renews the path, tries a spell, and last tests whether to engage. MoveTo and
// AttackTarget are judged by whether the monster is moving afterwards; if it still stands, it
// gives up the target.
void Monster::UpdateApproach(float, Level& level)
{
    Character* target = ai.target;
    if (!IsLiving(target) || IsFleeingPet() || target->IsFleeingPet())
    {
        DropTarget(AiStates::kWander);
        return;
    }
    if (IsFriendly(*this, *target))
    {
        DropTarget(AiStates::kIdle);
        return;
    }
    SetRunning(true);
    // A monster on its own gives up by its distance to the target. A follower is held back further
    // down, by the target's distance to the master.
    if (!party.master &&
        HorizontalDistance(target->placement.position, placement.position) >= ai.followRadius)
    {
        StopMoving();
        DropTarget(AiStates::kWander);
        return;
    }
    const bool sight = HasLineOfSight(level);
    const Vec3 goal = target->placement.position;
    if (ai.tactics == kMageTactics)
    {
        const float ring = ai.attentionRadius;
        // With an attention radius of 40 the caster asks for a spot 10 to 24 from its target. It
        // asks again, at most once a second, when the target is 24 or more from that spot, or on a
        // rare roll that makes it shift about.
        if (placement.sincePathRequest > 1.0f &&
            (HorizontalDistance(goal, placement.destinationPoint) >= 0.6f * ring || RandomInt(0, 100) < 1))
        {
            const Vec3 spot = level.FindClearSpotNear(goal, 0.25f * ring, 0.6f * ring);
            MoveTo(level, spot.x, spot.z);
            if (!placement.moving)
            {
                DropTarget(AiStates::kWander);
                return;
            }
        }
    }
    else if (!(InReach() && sight) && placement.sincePathRequest > 1.0f)
    {
        // A path in progress is kept until the target has strayed 16 or more from its end, which
        // saves a new search for small moves.
        if (!placement.moving || HorizontalDistance(goal, placement.destinationPoint) >= 16.0f)
            AttackTarget(target, level);
        if (!placement.moving)
        {
            DropTarget(AiStates::kWander);
            return;
        }
    }
    // TrySpells can replace or clear the target, so the lines after it read ai.target and not the
    // local copy.
    if (TrySpells(level, true) || !ai.target)
        return;
    if (InReach() && sight)
    {
        SetState(AiStates::kEngage);
        StopMoving();
    }
    else if (party.master && HorizontalDistance(ai.target->placement.position,
                                                party.master->placement.position) > kLeashDistance)
    {
        DropTarget(AiStates::kWander);
    }
}

// Spells are tried before blows, and a monster out of reach returns to the approach. The checks on
// the target are repeated because it may have died or changed sides since the last step.
void Monster::UpdateEngage(float dt, Level& level)
{
    SetInteractionObject(nullptr);
    Character* target = ai.target;
    if (!IsLiving(target) || IsFleeingPet() || !target->CanAct())
    {
        DropTarget(AiStates::kWander);
        return;
    }
    if (IsFriendly(*this, *target))
    {
        DropTarget(AiStates::kIdle);
        return;
    }
    if (!combat.currentAttack)
        ChooseAttack();
    if (!combat.currentAttack)
        return;
    if (!party.master &&
        HorizontalDistance(target->placement.position, placement.position) >= ai.followRadius)
    {
        StopMoving();
        DropTarget(AiStates::kWander);
        return;
    }
    if (TrySpells(level, false) || !ai.target)
        return;
    // Read again, since a banish may have turned the monster on the summoner.
    target = ai.target;
    if (!(InReach() && HasLineOfSight(level)))
    {
        // A swing under way is played out before the monster goes after its target again.
        if (!IsAttacking())
            SetState(AiStates::kApproach);
        return;
    }
    TurnTowardPoint(target->placement.position, dt);
    if (!IsAttacking())
    {
        // The roll comes first and is drawn whatever the timer says. AttackReach is asked for just
        // when both allow backing off.
        const bool backOff = RandomInt(0, 100) < 40 && placement.sincePathRequest > 1.0f;
        const float reach = backOff ? AttackReach() : 0.0f;
        // With a reach of 12 the monster backs off when the target is closer than 3, and looks for
        // a spot 9 to 12 away from it. Short reaches, below 10, don't back off.
        if (backOff && reach >= 10.0f &&
            HorizontalDistance(target->placement.position, placement.position) < 0.25f * reach)
        {
            SetState(AiStates::kBackOff);
            const Vec3 spot = level.FindClearSpotNear(target->placement.position, 0.75f * reach, reach);
            MoveTo(level, spot.x, spot.z);
        }
        else if (IsFacingTarget())
        {
            StartAttack();
            // The next attack is chosen as soon as this one has started.
            ChooseAttack();
        }
    }
    // Here the follower's own distance to its master counts, not the target's as in the approach.
    if (party.master &&
        HorizontalDistance(party.master->placement.position, placement.position) > kLeashDistance)
    {
        SetTarget(nullptr, false);
        SetState(AiStates::kWander);
    }
}

// Runs until the path ends. If no path was found the monster isn't moving, so it returns to the
// fight at the next step.
void Monster::UpdateRecover(float, Level&)
{
    SetRunning(true);
    if (!placement.moving)
        SetState(ai.target ? AiStates::kEngage : AiStates::kWander);
}

void Monster::UpdateFlee(float, Level& level)
{
    SetTarget(nullptr, false);
    SetRunning(true);
    if (placement.moving)
        return;
    // About half the time the flight ends when a run is over, but a last goal is still set below,
    // and wandering slows that leg to a walk.
    if (RandomInt(0, 100) < 50)
        SetState(AiStates::kWander);
    const Vec3 goal = party.master ? RandomPointNear(party.master->placement.position, kFleeNearMaster)
                                   : RandomPointNear(placement.position, kRoamAlone);
    MoveTo(level, goal.x, goal.z);
}

void Monster::OnAttackedBy(Character* attacker)
{
    const int32_t state = ai.aiState;
    if (!IsAlive() || state == AiStates::kLeavingForTown || state == AiStates::kInTown ||
        state == AiStates::kFleeing || !attacker || attacker == this)
        return;
    // Whole numbers, but divided as floats: integer division would make every wounded coward run.
    const int32_t maxLife = GetMaxLife();
    // A bravery of 0.7 means flight is possible below 30 percent life, and then on about half the
    // hits. The test for a positive maximum keeps the division valid.
    if (maxLife > 0 && static_cast<float>(GetLife()) / static_cast<float>(maxLife) < 1.0f - ai.bravery &&
        RandomInt(0, 100) < 50)
    {
        SetState(AiStates::kFleeing);
        return;
    }
    const Alignment side = attacker->GetAlignment();
    if (!attacker->IsAlive() || side == GetAlignment() || side == Alignment::Neutral)
        return;
    // Without a target the monster turns on the attacker unless it is casting. With one it mostly
    // stays with it: in any state but idle or wandering it switches on 5 percent of hits.
    if (!ai.target)
    {
        if (IsCasting())
            return;
        if (state == AiStates::kIdleAnimation)
            BlendAnimation("IDLE", true, kIdleReturnBlend, 1.0f);
        SetState(AiStates::kApproach);
    }
    else
    {
        if (IsAttacking() || IsCasting())
            return;
        if (state != AiStates::kIdle && state != AiStates::kWander && !PerMille(50))
            return;
        // UpdateEngage falls back to the approach by itself if the new target is out of reach or
        // sight.
        SetState(AiStates::kEngage);
    }
    Character* newTarget = attacker;
    // As when noticing a foe, about one time in ten the anger goes to the attacker's master.
    if (RandomInt(0, 100) < 10 && attacker->party.master)
        newTarget = attacker->party.master;
    SetTarget(newTarget, true);
}
