// One attack at a time: which one, how far it reaches, the swing and its clock, the breath, and the strike
// that finds its victim, checks the way is clear, breaks what stands in the arc and hands a creature to hit
// resolution.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "app/StringUtils.h"
#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/SoundSet.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/model/ModelInstance.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace
{
// An equipment slot. kLeftHandPoint has the same value but indexes the attachment bones, so the
// two must not be exchanged.
constexpr int32_t kMainHand = 2;
constexpr int32_t kSecondHand = 3;
constexpr int32_t kLeftHandPoint = 2;
// Keeps the swing speed above zero, as the length of the swing is divided by it.
constexpr float kSlowestSwing = 0.2f;
// Clocks that count up stop here, so a wait of 100 or more would never be seen to pass.
constexpr float kClockCeiling = 100.0f;
constexpr float kSightCone = 30.0f;
// A sweeping weapon breaks containers in this wider cone, a piercing one only in kThrustCone.
constexpr float kSweepCone = 45.0f;
constexpr float kThrustCone = 20.0f;
const Vec3 kStrikeLift{0.0f, 5.0f, 0.0f};

bool IsMissileType(int32_t type)
{
    return type == static_cast<int32_t>(ItemType::Bow) || type == static_cast<int32_t>(ItemType::Crossbow);
}

bool IsPiercingType(int32_t type)
{
    return type == static_cast<int32_t>(ItemType::Spear) || IsMissileType(type) ||
           type == static_cast<int32_t>(ItemType::Polearm);
}

// Still a container that a blow can break.
bool IsBreakable(const Item* item)
{
    return item && item->destructible && item->unopened &&
           item->category == static_cast<int32_t>(ItemCategory::Container);
}

// All but Good have Good as their foe, Neutral included.
Alignment HostileTo(Alignment side)
{
    return side == Alignment::Good ? Alignment::Evil : Alignment::Good;
}

// Takes 1 off a body's radius, so two bodies must come a little closer than touching circles
// would: 4 counts as 3. The floor keeps a radius of 0.5 from adding distance.
float Shrink(float radius)
{
    return std::max(radius - 1.0f, 0.0f);
}

void HoldClock(float& clock, float dt)
{
    clock = std::min(clock + dt, kClockCeiling);
}

// A clock that runs out does its deed, unless the deed was done already (the strike at the HIT key, the
// release of the cast); then it rests at 0.
template <typename Deed> void RunDown(float& clock, bool& done, float dt, Deed deed)
{
    // A clock at 0 has nothing pending, so the deed is not repeated on later frames.
    if (clock <= 0.0f)
        return;
    clock -= dt;
    if (clock > 0.0f)
        return;
    // Whoever starts the clock must also clear the flag, as StartAttack does for the swing, or the
    // deed would be skipped.
    if (!done)
    {
        done = true;
        deed();
    }
    // Set after the deed, so a new time the deed itself put on this clock would be lost.
    clock = 0.0f;
}

// The first body animation whose name begins with the attack's, in upper case; -1 for none.
int32_t AnimationByPrefix(const ModelInstance* body, const std::string& name)
{
    // An empty name would match the first animation of any body, so it is turned away here.
    if (!body || name.empty())
        return -1;
    const std::string wanted = StringToUpper(name);
    for (int i = 0; i < body->GetAnimationCount(); ++i)
        if (StringToUpper(body->GetAnimationName(i)).compare(0, wanted.size(), wanted) == 0)
            return i;
    return -1;
}
} // namespace

// Null while the chosen attack is one of the character's own and not a weapon's.
const Item* Character::GetAttackItem() const
{
    return combat.weaponInUse;
}

// Asks only that both slots are filled, whatever the items are.
bool Character::IsDualWielding() const
{
    return inventory->EquippedItem(kMainHand) && inventory->EquippedItem(kSecondHand);
}

// The chosen attack outlives its swing, so the pointer alone does not mean that a blow is under
// way.
bool Character::IsAttacking() const
{
    return combat.currentAttack && combat.attackTimer > 0.0f;
}

bool Character::IsCasting() const
{
    return spells.castTimer > 0.0f;
}

// Stopping the clock keeps the pending blow from falling. Only the engage state is left for idle;
// any other state goes on.
void Character::CancelAttack()
{
    combat.weaponInUse = nullptr;
    combat.currentAttack = nullptr;
    combat.attackTimer = 0.0f;
    if (ai.aiState == AiStates::kEngage)
        SetState(AiStates::kIdle);
}

void Character::ChooseAttack()
{
    // The weapon and attack of a running swing must hold until its strike, which reads both.
    if (combat.currentAttack && combat.attackTimer > 0.0f)
        return;
    combat.currentAttack = nullptr;
    Item* main = inventory->EquippedItem(kMainHand);
    Item* second = inventory->EquippedItem(kSecondHand);
    if (second)
    {
        // With both hands full the flag picks the hand, and PerformAttack flips it at each strike,
        // so the blows alternate.
        if (main && combat.useOffHand)
        {
            combat.weaponInUse = main;
            combat.currentAttack = main->rightAttack.get();
        }
        else
        {
            combat.weaponInUse = second;
            combat.currentAttack = second->leftAttack.get();
        }
    }
    else if (main)
    {
        combat.weaponInUse = main;
        combat.currentAttack = main->rightAttack.get();
    }
    else if (!combat.attacks.empty())
    {
        combat.weaponInUse = nullptr;
        // The upper bound is the last index, since the draw can return either end.
        const int32_t pick = RandomInt(0, static_cast<int32_t>(combat.attacks.size()) - 1);
        combat.currentAttack = combat.attacks[pick].get();
        // The character's own attacks keep the animation index they came with; the lookup below is
        // for weapon attacks.
        return;
    }
    // Looked up on each choice, because the index belongs to the current body's animations. A
    // weapon attack without a matching animation gets -1, and StartAttack then refuses it.
    if (combat.currentAttack && combat.weaponInUse)
        combat.currentAttack->animationIndex =
            AnimationByPrefix(visuals.bodyModel.get(), combat.currentAttack->animationName);
}

// How near the character wants to be before it swings. Without a chosen attack it picks one and
// returns 0 for this call.
float Character::AttackReach()
{
    if (!combat.currentAttack)
    {
        ChooseAttack();
        return 0.0f;
    }
    float reach = combat.currentAttack->attackRadius;
    if (combat.weaponInUse)
    {
        Item* main = inventory->EquippedItem(kMainHand);
        Item* second = inventory->EquippedItem(kSecondHand);
        // With two weapons the shortest radius decides, so that whichever hand strikes next can
        // reach: 12 and 9 give 9.
        if (main && second && main->rightAttack && second->leftAttack)
            reach = std::min({reach, main->rightAttack->attackRadius, second->leftAttack->attackRadius});
        // The bonus grows with the body: reach 9, bonus 2 and scale 1.5 give 12. Bare attacks get
        // none.
        reach += combat.reachBonus * visuals.scale;
    }
    return reach;
}

bool Character::InReach()
{
    if (!ai.target && !ai.interactionObject)
        return false;
    if (!combat.currentAttack)
    {
        ChooseAttack();
        return false;
    }
    // Measured between the shrunken edges of the two bodies: centres 20 apart with radii 5 and 4
    // leave 20 - 4 - 3 = 13. An object counts as a point.
    float distance = 0.0f;
    if (ai.target)
        distance = HorizontalDistance(ai.target->placement.position, placement.position) -
                   Shrink(ai.target->placement.collisionRadius);
    else
        distance = HorizontalDistance(ai.interactionObject->position, placement.position);
    distance -= Shrink(placement.collisionRadius);
    return distance <= AttackReach();
}

// Decides whether a blow lands, by the strike radius, while InReach decides where to stop by the
// attack radius. A victim goes before a point, and the weapon's bonus helps only against a victim.
bool Character::StrikeReaches(const Character* victim, const Vec3* point)
{
    if (!combat.currentAttack)
    {
        ChooseAttack();
        return false;
    }
    const float bonus = combat.weaponInUse ? combat.reachBonus * visuals.scale : 0.0f;
    if (victim)
    {
        const float d = HorizontalDistance(victim->placement.position, placement.position) -
                        Shrink(victim->placement.collisionRadius) - Shrink(placement.collisionRadius);
        return d <= combat.currentAttack->strikeRadius + bonus;
    }
    if (point)
        return HorizontalDistance(*point, placement.position) - Shrink(placement.collisionRadius) <=
               combat.currentAttack->strikeRadius;
    // With neither victim nor point there is no distance to fail, so the answer is true.
    return true;
}

bool Character::TargetWithinQuarterReach()
{
    if (!ai.target && !ai.interactionObject)
        return false;
    const float reach = AttackReach();
    // A reach under 10 never counts as too close. With a reach of 40 the foe is too near when its
    // centre is less than 10 away. A first call without an attack gets 0 here and so answers
    // false.
    if (reach < 10.0f || !ai.target)
        return false;
    return HorizontalDistance(ai.target->placement.position, placement.position) < reach * 0.25f;
}

void Character::StartAttack()
{
    // A swing needs a foe, an object or a direction to face.
    if (!ai.target && !ai.interactionObject && !placement.faceDestination)
        return;
    if (combat.attacks.empty())
        return;
    if (!combat.currentAttack)
        ChooseAttack();
    Attack* attack = combat.currentAttack;
    // Without an animation there is no length to time the swing by, and a running swing is not
    // restarted.
    if (!attack || attack->animationIndex < 0 || !visuals.bodyModel || combat.attackTimer > 0.0f)
        return;
    // Opens the new swing's single strike; the HIT key or the end of the clock takes it, whichever
    // comes first.
    combat.swingFlag = false;
    // A bonus of 50 with a speed factor of 1 gives 1.5.
    const float speed =
        std::max((1.0f + GetEffectTotal(EffectTypes::kPercentAttackSpeed) * 0.01f) * attack->speedFactor,
                 kSlowestSwing);
    const float share = IsDualWielding() ? 0.6f : 0.8f;
    // The clock ends before the animation does. At speed 1.5, a 1.5 second animation gives 1.5 *
    // 0.8 / 1.5 = 0.8 seconds, or 0.6 with both hands full.
    combat.attackTimer = visuals.bodyModel->GetAnimationLength(attack->animationIndex) * share / speed;
    BlendAnimation(visuals.bodyModel->GetAnimationName(attack->animationIndex), false, 0.1f, speed);
    QueueAnimation("IDLE", true, 0.1f, 1.0f);
    // An unarmed attack picks its sound by its animation; an armed one plays the character's own
    // sound and, if the weapon has any, the weapon's on top.
    if (!attack->armed)
        combat.attackSounds->PlayRandom(attack->animationIndex, placement.position, 255, soundRadius);
    else if (combat.weaponInUse)
    {
        soundBank->PlayRandom(SoundEvents::kArmedAttack, placement.position, 255, soundRadius);
        if (combat.weaponInUse->attackSounds)
            combat.weaponInUse->attackSounds->PlayRandom(0, placement.position, 255, soundRadius);
    }
}

void Character::UpdateTimers(float dt, Level& level)
{
    // For the dead all clocks stand still, so no blow, cast, dispelling or change back comes due.
    if (!IsAlive())
        return;
    HoldClock(ai.sinceIdleAnimation, dt);
    HoldClock(ai.sinceGreeting, dt);
    HoldClock(ai.sinceWander, dt);
    HoldClock(placement.sincePathRequest, dt);
    HoldClock(placement.sinceCollisionRepath, dt);
    // Strikes at the end of the clock only if the animation's HIT key has not done so already.
    RunDown(combat.attackTimer, combat.swingFlag, dt, [&] { PerformAttack(level); });
    RunDown(spells.castTimer, spells.castReleased, dt, [&] { CastSpell(level); });
    if (effectState.summonTimeLeft > 0.0f)
    {
        effectState.summonTimeLeft -= dt;
        if (effectState.summonTimeLeft <= 0.0f)
            Dispel(level);
    }
    if (identity.transformTimer > 0.0f)
    {
        identity.transformTimer -= dt;
        if (identity.transformTimer <= 0.0f)
        {
            // Zeroed before the change back, so a new time set during it would stand.
            identity.transformTimer = 0.0f;
            RevertTransformation(level);
        }
    }
}

void Character::UpdateBreathAttack(Level& level)
{
    // Outside a swing the breath is shut off, even if its end key never came.
    if (!combat.currentAttack || combat.attackTimer <= 0.0f || !IsAlive())
    {
        combat.breathFlag = false;
        return;
    }
    if (ModelInstance* body = visuals.bodyModel.get())
        for (int i = 0; i < body->GetFiredKeyCount(); ++i)
        {
            const std::string key = body->GetFiredKey(i);
            if (key == "BREATHSTART")
                combat.breathFlag = true;
            else if (key == "BREATHEND")
                combat.breathFlag = false;
            // An update that ends on the key's frame reports it again in the next: one swing, one blow.
            else if (key == "HIT" && !combat.swingFlag)
            {
                // Set before the strike, so that neither a repeated key nor the end of the clock
                // strikes again.
                combat.swingFlag = true;
                PerformAttack(level);
                // The strike may have cancelled the attack, and the code below reads it.
                if (!combat.currentAttack)
                    return;
            }
        }
    // The flag lasts from BREATHSTART to BREATHEND, so particles flow on updates that fire no key
    // at all.
    if (!combat.breathFlag || !services.particles)
        return;
    const Attack& attack = *combat.currentAttack;
    const size_t count = std::min(attack.breathParticleTypes.size(), attack.breathParticleOffsets.size());
    Matrix tagTransform;
    // Every type leaves every mouth: two types and three mouth tags make six emissions an update.
    for (size_t i = 0; i < count; ++i)
        for (int32_t tag : visuals.mouthTags)
            services.particles->EmitAtTransform(attack.breathParticleTypes[i],
                                                GetTagTransform(tagTransform, tag) * visuals.renderWorld,
                                                attack.breathParticleOffsets[i], visuals.scale);
}

void Character::PerformAttack(Level& level)
{
    // Flipped before any return, so a miss changes hands just as a hit does.
    combat.useOffHand = !combat.useOffHand;
    Attack* attack = combat.currentAttack;
    if (!attack)
        return;
    // A container already opened, or an object that cannot be broken, is no longer worth a blow.
    if (ai.interactionObject && !IsBreakable(ai.interactionObject))
        ai.interactionObject = nullptr;

    const Alignment hostile = HostileTo(GetAlignment());
    Character* victim = nullptr;
    Item* object = nullptr;
    if (ai.target)
    {
        // The side is checked again at the strike, since it may have changed since the swing
        // began. The blow then ends without a sound.
        if (ai.target->GetAlignment() != hostile)
            return;
        victim = ai.target;
    }
    else if (ai.interactionObject)
        object = ai.interactionObject;
    else
    {
        // With nothing chosen, the swing looks ahead for a foe within the strike radius, and for a
        // breakable container only if there is none.
        victim =
            level.FindVisibleCharacter(visuals.renderWorld, hostile, 0.0f, kSightCone, attack->strikeRadius);
        if (!victim)
            object = level.FindBreakableInView(visuals.renderWorld, kSightCone, attack->strikeRadius);
    }

    bool blocked = false;
    bool struck = false;
    if (victim || object)
    {
        const Vec3 aim = victim ? victim->placement.position : object->position;
        const Vec3 from = placement.position + kStrikeLift;
        // The aim takes the attacker's own height, so the ray is level and a difference in height
        // does not matter.
        Vec3 to{aim.x, from.y, aim.z};
        Vec3 hit, normal;
        int32_t code = 0;
        const int32_t bone = visuals.attachBones[kLeftHandPoint];
        if (combat.weaponInUse && IsMissileType(combat.weaponInUse->type) && bone >= 0)
        {
            Matrix handTag;
            const Matrix hand = GetTagTransform(handTag, bone) * visuals.renderWorld;
            const Vec3 start{hand.m[3][0], hand.m[3][1], hand.m[3][2]};
            Vec3 end{aim.x, start.y, aim.z};
            // The way is tested from the body's middle, not from the hand, while the trail drawn
            // below starts at the hand.
            if (level.Raycast(from, Vec3{end.x, from.y, end.z}, hit, normal, code))
            {
                // The arrow's trail stops at the obstacle instead of passing through to the
                // victim.
                end = Vec3{hit.x, start.y, hit.z};
                blocked = true;
            }
            level.AddArrowTrail(start, end);
            const float length = Vec3Length(end - start);
            // Twenty steps to a unit: a flight of 3 units gets 60 points, 0.05 apart. A flight too
            // short for one step would divide by zero below and gets none.
            const int32_t steps = static_cast<int32_t>(std::trunc(length * 20.0f));
            const Vec3 along = steps > 0 ? (end - start) * (1.0f / static_cast<float>(steps)) : Vec3{};
            if (services.particles)
                for (int32_t slot : {kMainHand, kSecondHand})
                    if (const Item* weapon = inventory->EquippedItem(slot))
                        for (int32_t type : weapon->damageKinds)
                        {
                            if (type < 0 || type >= DamageTypes::kCount)
                                continue;
                            for (int32_t s = 0; s < steps; ++s)
                            {
                                const Vec3 at = start + along * static_cast<float>(s);
                                for (int32_t particle :
                                     {combat.damageTypeParticles[type], combat.damageTypeSparks[type]})
                                    if (particle >= 0)
                                        services.particles->Emit(particle, at, Vec3{}, visuals.scale);
                            }
                        }
        }
        else if (level.Raycast(from, to, hit, normal, code))
        {
            // A blocked centre line is not final. Two parallel rays, starting 5 units behind and 3
            // to either side, are tried as well, and the blow is stopped only if both hit, so a
            // narrow obstacle does not shield the victim.
            const Vec3 back = Vec3{placement.forward.x, 0.0f, placement.forward.z} * -5.0f;
            const Vec3 side = Vec3{placement.right.x, 0.0f, placement.right.z} * 3.0f;
            blocked = level.Raycast(from + back + side, to + back + side, hit, normal, code) &&
                      level.Raycast(from + back - side, to + back - side, hit, normal, code);
        }
        const Vec3* point = object ? &object->position : nullptr;
        // The victim may have moved or the attacker turned since the swing began. Such a blow ends
        // here without even a miss sound, though an arrow's trail has already been drawn.
        if (!StrikeReaches(victim, point) || !IsFacing(victim, point))
            return;
        if (object && !blocked)
        {
            if (object->trap != TrapKinds::kNone)
            {
                AddStatistic(kStatisticTrapsSprung, 1);
                Say(NarratorEvents::kTrap, true);
            }
            object->Break(level);
            AddStatistic(kStatisticBarrelsBroken, 1);
            struck = true;
            // A hand weapon goes on to break other containers in its cone. Bare attacks and
            // missiles break only the one aimed at.
            if (combat.weaponInUse && !IsMissileType(combat.weaponInUse->type))
            {
                const float cone = IsPiercingType(combat.weaponInUse->type) ? kThrustCone : kSweepCone;
                // A barrel that does not break open would be found again and again.
                std::unordered_set<const Item*> broken{object};
                while (Item* next =
                           level.FindBreakableInView(visuals.renderWorld, cone, attack->strikeRadius))
                {
                    // Finding the same container twice means that it did not open, and the search
                    // would return it forever.
                    if (!broken.insert(next).second)
                        break;
                    next->Break(level);
                    AddStatistic(kStatisticBarrelsBroken, 1);
                }
            }
        }
        else if (victim && !blocked)
            struck = ResolveHit(level, victim);
    }

    const Item* weapon = combat.weaponInUse;
    // Breaking or hitting something can cancel the attack, and its pointer must not be read after
    // that.
    if (!combat.currentAttack)
        return;
    if (!attack->armed)
    {
        // A blocked blow and a swing at nothing both sound as a miss.
        SoundSet* sounds = struck ? combat.strikeSounds.get() : combat.missSounds.get();
        sounds->PlayRandom(attack->animationIndex, placement.position, 255, soundRadius);
    }
    else if (weapon)
    {
        SoundSet* sounds = struck ? weapon->strikeSounds.get() : weapon->missSounds.get();
        if (sounds)
            sounds->PlayRandom(0, placement.position, 255, soundRadius);
    }
}
