// The AI's dispatch and the handlers every character shares: striking, walking up to a foe, walking to a
// trader and using an object; and the targets, sight and reset the handlers lean on.
#include "characters/Character.h"

#include "app/StringUtils.h"
#include "characters/Quest.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/ItemTemplate.h"
#include "world/level/Level.h"

namespace
{
// A target that moved less than this from the planned goal keeps the plan.
constexpr float kReplanDistance = 16.0f;
// Added to both ends of a sight line, so the ray runs 5 units above the two positions.
const Vec3 kEyeLift{0.0f, 5.0f, 0.0f};

bool IsLiving(const Character* c)
{
    return c && c->IsAlive();
}

// The same side as the character's, or the neutral one: nothing to fight.
bool IsFriendly(const Character& self, const Character& other)
{
    // The test is not symmetric: to a Good character a Neutral one is a friend, but to a Neutral
    // character a Good one is not.
    const Alignment side = other.GetAlignment();
    return side == self.GetAlignment() || side == Alignment::Neutral;
}

// The giver must already be in upper case, since only the quest's side is raised here. A null
// quest names nobody.
bool NamesGiver(const Quest* quest, const std::string& giver)
{
    return quest && StringToUpper(quest->giverName) == giver;
}
} // namespace

// The dead may drop a target but not take one. The timer flag counts only when an existing target
// is cleared; changing from one foe to another leaves a running swing alone.
void Character::SetTarget(Character* newTarget, bool resetAttackTimer)
{
    if (!IsAlive() && newTarget)
        return;
    // With the timer at 0 the swing never lands, because UpdateTimers and UpdateBreathAttack both
    // ignore an attack whose clock has stopped.
    if (!newTarget && ai.target && resetAttackTimer)
        combat.attackTimer = 0.0f;
    ai.target = newTarget;
}

// The current target is kept. Sight and reach go by the target first, so the object counts there
// only while no target is set.
void Character::SetInteractionObject(Item* object)
{
    if (!IsAlive() && object)
        return;
    ai.interactionObject = object;
}

void Character::ResetAI()
{
    SetState(AiStates::kIdle);
    combat.attackTimer = 0.0f;
    // The clocks start at 10 instead of 0, so that a shorter wait measured from them has already
    // passed and the first path need not be held back.
    placement.sinceCollisionRepath = 10.0f;
    placement.sincePathRequest = 10.0f;
    ai.target = nullptr;
    ai.interactionObject = nullptr;
    spells.castTarget = nullptr;
    spells.castItem = nullptr;
    combat.weaponInUse = nullptr;
    combat.currentAttack = nullptr;
    spells.castTimer = 0.0f;
    // The effects themselves stay; only the link to whoever else caused them is cut. Effects the
    // character put on itself keep their source.
    for (auto* lists : {&effectState.effects, &effectState.templateEffects})
        for (auto& list : *lists)
            for (const std::unique_ptr<ItemEffect>& effect : list)
                if (effect->source != this)
                    effect->source = nullptr;
}

// Drops the borrowed pointers to an item. Only addresses are compared, the item itself is not
// read, and the inventory is not touched.
void Character::ForgetObject(const Item* object)
{
    if (spells.castItem == object)
        spells.castItem = nullptr;
    if (combat.weaponInUse == object)
        combat.weaponInUse = nullptr;
    if (ai.interactionObject == object)
        ai.interactionObject = nullptr;
}

void Character::AttackTarget(Character* victim, Level& level)
{
    // A null or dead victim does not clear the old target: the path is then planned to whatever
    // target was set before.
    if (IsLiving(victim) && IsAlive())
        ai.target = victim;
    Character* goal = ai.target;
    if (!goal)
        return;
    // The goal's own tiles would block the path to it.
    const bool wasLinked = goal->placement.linked;
    goal->UnlinkFromLevel(level);
    MoveTo(level, goal->placement.position.x, goal->placement.position.z);
    // A goal that was not linked on entry must not be put into the level by this detour.
    if (wasLinked)
        goal->LinkToLevel(level);
}

// The target hides the object: with both set, only the way to the target is tested. With neither
// there is nothing to block, so the answer is true.
bool Character::HasLineOfSight(Level& level) const
{
    const Vec3 eye = placement.position + kEyeLift;
    if (ai.target)
        return level.IsLineClear(eye, ai.target->placement.position + kEyeLift);
    if (ai.interactionObject)
        return level.IsLineClear(eye, ai.interactionObject->position + kEyeLift);
    return true;
}

// Measures with the strike radius, where InReach uses the attack radius. Without a chosen attack
// it picks one and answers false, so the caller gets a real answer only on a later call.
bool Character::InAttackRange()
{
    if (!ai.target && !ai.interactionObject)
        return false;
    if (!combat.currentAttack)
    {
        ChooseAttack();
        return false;
    }
    return StrikeReaches(ai.target, ai.interactionObject ? &ai.interactionObject->position : nullptr);
}

// True means the state had a handler here, even if that handler has since changed the state. The
// new state is then served by the next Think, so one call runs one handler.
bool Character::RunSharedHandler(float dt, Level& level)
{
    switch (ai.aiState)
    {
    case AiStates::kEngage:
        UpdateEngage(dt, level);
        return true;
    case AiStates::kCasting:
        UpdateCasting(dt, level);
        return true;
    case AiStates::kApproach:
        UpdateApproach(dt, level);
        return true;
    case AiStates::kDying:
        UpdateDying(dt, level);
        return true;
    case AiStates::kUseObject:
        UpdateUseObject(dt, level);
        return true;
    case AiStates::kActivateObject:
        ActivateObject(dt, level);
        return true;
    case AiStates::kWalkToTrader:
        UpdateTalk(dt, level);
        return true;
    case AiStates::kLeavingForTown:
        UpdateLeavingForTown(dt, level);
        return true;
    default:
        return false;
    }
}

void Character::Think(float dt, Level& level)
{
    // Dropped before the dispatch, so no handler starts out with a target that died or went
    // inactive since the last call.
    if (ai.target && (!ai.target->IsAlive() || !ai.target->ai.active))
        ai.target = nullptr;
    // Does nothing during a swing. Otherwise the choice is made afresh on each call, so an unarmed
    // creature with several attacks may change its pick until it swings.
    ChooseAttack();
    // Cleared before the handlers run, so a bite has to be set again after this point to be seen.
    fishing.fishBiting = false;
    if (RunSharedHandler(dt, level))
        return;
    switch (ai.aiState)
    {
    case AiStates::kFishCast:
        UpdateFishing(dt, level);
        break;
    case AiStates::kFishWait:
        UpdateReelingCatch(dt, level);
        break;
    case AiStates::kFishReel:
        UpdateReelingIn(dt, level);
        break;
    default:
        break;
    }
}

void Character::UpdateEngage(float, Level& level)
{
    // Engaging a foe cancels any errand to an object.
    ai.interactionObject = nullptr;
    if (!IsLiving(ai.target))
    {
        SetState(AiStates::kIdle);
        ai.target = nullptr;
        return;
    }
    if (IsFriendly(*this, *ai.target))
    {
        SetState(AiStates::kIdle);
        combat.attackTimer = 0.0f;
        ai.target = nullptr;
        return;
    }
    if (!combat.currentAttack)
        ChooseAttack();
    // Still none after choosing, for example with empty hands and no attacks of its own: the fight
    // is given up.
    if (!combat.currentAttack)
    {
        SetState(AiStates::kIdle);
        combat.attackTimer = 0.0f;
        ai.target = nullptr;
        return;
    }
    // faceDestination stands in for both reach and sight, so the swing can go ahead without
    // either.
    if ((InReach() && HasLineOfSight(level)) || placement.faceDestination)
    {
        StopMoving();
        // Until the turn is complete the state stays kEngage and the next Think tries again. The
        // blow itself falls later, from the swing's clock or its HIT key.
        if (IsFacingTarget())
        {
            StartAttack();
            SetState(AiStates::kIdle);
        }
        return;
    }
    // A swing still running is not broken off to give chase.
    if (!IsAttacking())
        SetState(AiStates::kApproach);
}

void Character::UpdateApproach(float, Level& level)
{
    if (!IsLiving(ai.target))
    {
        SetState(AiStates::kIdle);
        ai.target = nullptr;
        return;
    }
    const auto giveUp = [this](int32_t state)
    {
        SetState(state);
        combat.attackTimer = 0.0f;
        ai.target = nullptr;
    };
    if (IsFriendly(*this, *ai.target))
    {
        giveUp(AiStates::kIdle);
        return;
    }
    const Vec3 goal = ai.target->placement.position;
    // At followRadius or beyond, the foe has escaped and the chase ends in wandering.
    if (HorizontalDistance(goal, placement.position) >= ai.followRadius && !placement.faceDestination)
    {
        StopMoving();
        giveUp(AiStates::kWander);
        return;
    }
    const bool sight = HasLineOfSight(level);
    const bool reach = InReach();
    if (!(reach && sight) && !placement.faceDestination && placement.sincePathRequest > placement.repathDelay)
    {
        // A walk under way is kept while the foe stays near its end point: a foe 10 units from it
        // changes nothing, one 20 units away brings a new path.
        if (!placement.moving || HorizontalDistance(goal, placement.destinationPoint) >= kReplanDistance)
            AttackTarget(ai.target, level);
        // Standing still right after planning means that no path was found.
        if (!placement.moving)
        {
            giveUp(AiStates::kWander);
            return;
        }
    }
    // Reach is asked again because the first InReach may have answered false only for want of a
    // chosen attack, which it then picked. The sight result is reused to save a second ray.
    if ((InReach() && sight) || placement.faceDestination)
    {
        SetState(AiStates::kEngage);
        StopMoving();
    }
}

void Character::UpdateTalk(float, Level& level)
{
    Character* other = ai.target;
    if (!other)
    {
        SetState(AiStates::kIdle);
        return;
    }
    if (!other->party.isMerchant && !other->party.isQuestGiver)
    {
        SetState(AiStates::kIdle);
        combat.attackTimer = 0.0f;
        ai.target = nullptr;
        return;
    }
    // The trader or giver takes the visitor as its target while the visitor is still on the way.
    if (other->IsAlive())
        other->ai.target = this;
    if (!placement.moving && IsNearTarget())
    {
        // With a master, the greeting sounds where the master stands, not where the follower does.
        other->PlayGreeting(party.master ? party.master->placement.position : placement.position);
        if (other->party.isMerchant)
        {
            SetState(AiStates::kAtMerchant);
            return;
        }
        const std::string giver = StringToUpper(other->identity.name);
        // The master quest counts as carried too, not just those in the list.
        bool carried = NamesGiver(journey.masterQuest.get(), giver);
        for (const std::unique_ptr<Quest>& quest : journey.quests)
            carried = carried || NamesGiver(quest.get(), giver);
        // A quest already held from this giver comes first. The master quest is next, with one
        // named giver and only while none is held; all others get plain talk.
        if (carried)
            SetState(AiStates::kTalkQuestGiver);
        else if (!journey.masterQuest && giver == "BREMEN")
            SetState(AiStates::kMasterQuestTalk);
        else
            SetState(AiStates::kTalk);
        return;
    }
    const Vec3 goal = other->placement.position;
    if (HorizontalDistance(goal, placement.position) > placement.collisionRadius)
    {
        // A new path is asked for when the walk has stopped or the other has moved more than a
        // collision radius from the path's anchor.
        if (!placement.moving || HorizontalDistance(goal, placement.pathAnchor) > placement.collisionRadius)
            AttackTarget(other, level);
    }
    // Neither near enough to talk nor walking, even after planning: the visit is given up.
    if (!placement.moving)
    {
        combat.attackTimer = 0.0f;
        ai.target = nullptr;
        SetState(AiStates::kWander);
    }
}

void Character::UpdateUseObject(float, Level& level)
{
    Item* object = ai.interactionObject;
    if (!object)
    {
        SetState(AiStates::kIdle);
        return;
    }
    // A follower runs its errand if either it or its master can run.
    if (party.master)
        placement.running = placement.canRun || party.master->placement.canRun;
    const float distance = HorizontalDistance(object->position, placement.position);
    bool arrived = false;
    if (object->category == static_cast<int32_t>(ItemCategory::Container))
    {
        if (object->destructible)
        {
            // A breakable container may be struck from weapon reach with a clear view, or from
            // close by without either.
            if ((InReach() && HasLineOfSight(level)) || IsNearInteractionObject())
            {
                arrived = true;
                placement.pathAnchor = placement.position;
                placement.moving = false;
                // If not yet facing the object, the state is kept and the next Think tries again
                // from the same spot.
                if (IsFacingTarget())
                {
                    StartAttack();
                    SetState(AiStates::kIdle);
                }
            }
        }
        else if (IsNearInteractionObject())
        {
            arrived = true;
            // Counted and announced before TriggerTrap, while the trap's kind is still there to
            // read.
            if (object->trap != TrapKinds::kNone)
            {
                AddStatistic(kStatisticTrapsSprung, 1);
                Say(NarratorEvents::kTrap, true);
            }
            AddStatistic(kStatisticChestsOpened, 1);
            object->TriggerTrap(level);
            SetState(AiStates::kIdle);
        }
    }
    else if (IsNearInteractionObject())
    {
        // The state is set before the pickup, so a state the pickup sets would stand, and the item
        // is not touched afterwards.
        SetState(AiStates::kIdle);
        PickUpFromLevel(ai.interactionObject, level);
        return;
    }
    if (arrived)
        return;
    // Once walking, the path is not planned again.
    if (distance > placement.collisionRadius && !placement.moving)
    {
        MoveTo(level, object->position.x, object->position.z);
        UnlinkFromLevel(level);
    }
    if (!placement.moving)
    {
        ai.interactionObject = nullptr;
        SetState(AiStates::kWander);
    }
}
