// The frame's animation of a creature: its models' clocks, the parts in step with the body, the attachment
// points and held items, the walk, run and idle with a pace that follows the speed bonus and the master, the
// footsteps and idle sounds; the animation controls, the greeting, and the particles and glows its models
// carry.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "app/Settings.h"
#include "app/StringUtils.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ModelAttachments.h"
#include "data/SoundSet.h"
#include "data/SpellTemplate.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/model/ModelInstance.h"
#include "engine/scene/Marker.h"
#include "platform/core/Random.h"
#include "platform/media/SoundLibrary.h"

#include <algorithm>
#include <string_view>

namespace
{
// The speed bonus counts within these bounds, and the pace never drops below the least.
constexpr float kSpeedBonusLimit = 100.0f;
// At a bonus of -100 the factor would be 1 - 1 = 0 and the animation would freeze; this keeps it
// creeping at a tenth of its speed.
constexpr float kLeastPace = 0.1f;
// A follower keeps pace with a master this much faster than itself.
constexpr float kPaceLead = 2.0f;
constexpr float kWalkBlend = 0.2f;
constexpr float kIdleBlend = 0.1f;
// Footsteps carry three quarters as far as the other sounds.
constexpr float kFootstepReach = 0.75f;
// Idle sounds: a chance of 5 in 1000 a frame once this many seconds have passed since the last.
constexpr float kIdleSoundWait = 10.0f;
// Used in place of kIdleSoundWait while walking in the wander state.
constexpr float kWanderSoundWait = 8.0f;
constexpr int kIdleSoundChance = 5;
constexpr float kGreetingWait = 3.0f;
// Added to the effects volume for greetings: 100 becomes 175, and the sum is capped at
// kMaxSoundVolume.
constexpr int kGreetingBoost = 75;
constexpr int kDefaultEffectsVolume = 100;

// Case counts here, and an empty prefix matches every text.
bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Overwrites the translation row only; the rotation and scale in the other rows stay.
void SetTranslation(Matrix& m, const Vec3& p)
{
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}

// While a swing, a cast or one of these states has its own animation on the body, walking and
// idling must not blend over it. A frame of zero length changes nothing either.
bool LocomotionPaused(const Character& c, float dt)
{
    const int32_t state = c.ai.aiState;
    return (c.combat.currentAttack && c.combat.attackTimer > 0.0f) || c.spells.castTimer > 0.0f ||
           state == AiStates::kDying || state == AiStates::kDead || state == AiStates::kIdleAnimation ||
           state == AiStates::kFishCast || state == AiStates::kFishWait || state == AiStates::kFishReel ||
           dt == 0.0f;
}
} // namespace

// Only body, head and hair take the command. Armour, boots, upper body and gloves need none,
// because Animate copies the body's state to them each frame.
void Character::PlayAnimation(const std::string& name, bool loop, float speed)
{
    for (ModelInstance* model : {visuals.bodyModel.get(), HeadModel(), HairModel()})
        if (model)
            model->PlayAnimationByName(name, loop, speed);
}

void Character::BlendAnimation(const std::string& name, bool loop, float blendTime, float speed)
{
    for (ModelInstance* model : {visuals.bodyModel.get(), HeadModel(), HairModel()})
        if (model)
            model->BlendToAnimationByName(name, loop, blendTime, speed);
}

// The animation waits behind the one playing, which is how StartAttack gets back to IDLE after a
// swing.
void Character::QueueAnimation(const std::string& name, bool loop, float blendTime, float speed)
{
    for (ModelInstance* model : {visuals.bodyModel.get(), HeadModel(), HairModel()})
        if (model)
            model->QueueAnimationByName(name, loop, blendTime, speed);
}

// The one index goes to all three models, so it must mean the same animation in each. The calls by
// name have no such need.
void Character::BlendAnimationIndex(int32_t index, bool loop, float blendTime, float speed)
{
    for (ModelInstance* model : {visuals.bodyModel.get(), HeadModel(), HairModel()})
        if (model)
            model->BlendToAnimation(index, loop, blendTime, speed);
}

void Character::ClearQueuedAnimations()
{
    for (ModelInstance* model : {visuals.bodyModel.get(), HeadModel(), HairModel()})
        if (model)
            model->ClearQueuedAnimations();
}

// The order matters: model clocks first, then the attachment matrices, then the held items placed
// by them, and last the choice of walk, run or idle, which shows from the next update on.
void Character::Animate(float dt)
{
    if (ai.aiState == AiStates::kDead || ai.aiState == AiStates::kInTown || !ai.active)
        return;
    ModelInstance* body = visuals.bodyModel.get();

    // The fish moves only once it is hooked; until then just the pole is animated.
    if (IsFishing() && visuals.poleModel)
    {
        visuals.poleModel->Update(dt);
        if (fishing.fishHooked && visuals.fishModel)
            visuals.fishModel->Update(dt);
    }
    if (body)
    {
        body->Update(dt);
        // Copied after the body's update, so the worn parts show the same moment of the animation
        // as the body beneath them.
        for (ModelInstance* follower : {ArmorModel(), BootsModel(), UpperBodyModel(), GlovesModel()})
            if (follower)
                follower->CopyAnimationState(*body);
    }
    // Head and hair run their own clocks and stay in step because they get the same commands and
    // the same dt.
    for (ModelInstance* model : {HeadModel(), HairModel()})
        if (model)
            model->Update(dt);

    UpdateAttachmentMatrices();
    // Scaling is applied first and the ground offset last, so a large creature's offset to its
    // ground point is not enlarged with it.
    const Matrix base =
        MatrixScaling(visuals.scale, visuals.scale, visuals.scale) * placement.world *
        MatrixTranslation(placement.groundPoint.x, placement.groundPoint.y, placement.groundPoint.z);
    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
    {
        if (!IsSlotShown(slot, true))
            continue;
        Item* item = inventory->ItemAt(slot);
        if (!item)
            continue;
        // Without a display point the item keeps its last transform, but its animation still runs.
        if (const int32_t point = SlotDisplayPoint(slot, true); point != -1)
            item->SetTransform(visuals.attachMatrices[point] * base);
        item->UpdateAnimation(dt);
        item->UpdateAttachedEffects();
    }

    // Held items have been moved by now, so they follow the hands during a swing or cast as well.
    if (LocomotionPaused(*this, dt) || !body)
        return;

    const float bonus =
        std::clamp(effectState.effectTotals[EffectTypes::kPercentSpeed], -kSpeedBonusLimit, kSpeedBonusLimit);
    float factor = 1.0f + 0.01f * bonus;
    // A follower's animation is sped up to the master's pace plus the lead: own speed 10 and
    // master's 14 give a factor of 16 / 10 = 1.6. A slowed follower is left slow, and an own speed
    // of 0 would divide by zero.
    if (const Character* master = party.master)
    {
        const bool running = placement.running;
        const float own = running ? GetRunSpeed() : GetWalkSpeed();
        const float masters = running ? master->GetRunSpeed() : master->GetWalkSpeed();
        if (own > 0.0f && masters + kPaceLead > own && bonus >= 0.0f && visuals.matchSpeed)
            factor *= (masters + kPaceLead) / own;
    }
    factor = std::max(factor, kLeastPace);

    // Blends only when the animation is not playing or the factor has changed, since blending
    // every frame would keep starting it over. The exact float comparison works because the stored
    // value is a copy of an earlier factor.
    const auto ensure = [&](const char* name, float blendTime, float speed)
    {
        if (!(body->IsAnimationPlaying(name) && visuals.animationSpeed == factor))
            BlendAnimation(name, true, blendTime, speed);
    };
    const auto sound = [&](int32_t event, float radius)
    { soundBank->PlayRandom(event, placement.position, kMaxSoundVolume, radius); };
    // Larger creatures take slower steps: a scale of 2 at factor 1 plays the walk at half speed.
    const float stride = factor / visuals.scale;

    if (!placement.moving)
    {
        // Turning on the spot borrows the walk; a body without one just idles.
        if (placement.turning && body->HasAnimation("WALK"))
            ensure("WALK", kWalkBlend, stride);
        else
        {
            // An IDLE waiting behind another animation counts as well, so the one queued after a
            // swing is left to come up by itself.
            const bool idling = body->IsAnimationPlaying("IDLE") && visuals.animationSpeed == factor;
            const bool idleNext = body->IsAnimationQueued("IDLE") && visuals.animationSpeed == factor;
            if (!idling && !idleNext)
            {
                BlendAnimation("IDLE", true, kIdleBlend, factor);
                // One step sound as the creature settles, since no footstep keys are read while it
                // stands.
                sound(SoundEvents::kStep, soundRadius);
            }
        }
        // The wait is tested first, so no random number is drawn before it has passed. After that
        // it takes 200 frames on average.
        if (ai.sinceIdleAnimation > kIdleSoundWait && GameRand() % 1000 < kIdleSoundChance)
        {
            sound(SoundEvents::kIdle, soundRadius);
            ai.sinceIdleAnimation = 0.0f;
        }
    }
    else
    {
        // A body without a run animation walks instead, at the same stride.
        if (placement.running)
            ensure(body->HasAnimation("RUN") ? "RUN" : "WALK", kWalkBlend, stride);
        else
        {
            ensure("WALK", kWalkBlend, stride);
            if (ai.sinceIdleAnimation > kWanderSoundWait && ai.aiState == AiStates::kWander &&
                GameRand() % 1000 < kIdleSoundChance)
            {
                sound(SoundEvents::kIdle, soundRadius);
                ai.sinceIdleAnimation = 0.0f;
            }
        }
        // Steps are counted from the keys the body's last update passed, so sound and statistic
        // follow the feet and not the distance covered.
        for (int key = 0; key < body->GetFiredKeyCount(); ++key)
            if (body->GetFiredKey(key) == "FOOTSTEP")
            {
                AddStatistic(kStatisticStepsTaken, 1);
                sound(SoundEvents::kStep, soundRadius * kFootstepReach);
            }
    }
    // Stored last, because the checks above need the factor of the previous frame. Frames that
    // return early leave it as it was.
    visuals.animationSpeed = factor;
}

int32_t Character::FindAnimationByPrefix(const std::string& prefix) const
{
    const ModelInstance* body = visuals.bodyModel.get();
    if (!body)
        return -1;
    // One pass is enough, with no count of the matches beforehand. With three, the last wins 1/2,
    // the second 1/4 and the first 1/4. Without a match, -1 is returned.
    int32_t found = -1;
    for (int index = 0; index < body->GetAnimationCount(); ++index)
    {
        if (!StartsWith(body->GetAnimationName(index), prefix))
            continue;
        // Each later match takes over half the time, so the last of n wins 1/2, the one before 1/4 ...
        if (found == -1 || GameRand() % 1000 < 500)
            found = index;
    }
    return found;
}

void Character::AttachModelEffects()
{
    // Released first, so attaching again after a change of body does not leave the old body's
    // effects in place.
    ClearParticlesAndGlows();
    if (ModelInstance* body = visuals.bodyModel.get())
        visuals.attached.Attach(*body, services.particles, services.glows);
}

void Character::ClearParticlesAndGlows()
{
    visuals.attached.Release();
}

void Character::PlayGreeting(const Vec3& position)
{
    // The clock is advanced by UpdateTimers, so repeated calls within three seconds stay silent.
    if (ai.sinceGreeting < kGreetingWait)
        return;
    ai.sinceGreeting = 0.0f;
    const int channel = soundBank->PlayRandom(SoundEvents::kGreeting, position, kMaxSoundVolume, soundRadius);
    // A channel of -1 means that no sound was started, so there is no volume to set.
    if (channel != -1 && services.sound)
        services.sound->SetChannelVolumeAbsolute(
            channel, std::min(SettingOr(IntSetting::SfxVolume, kDefaultEffectsVolume) + kGreetingBoost,
                              kMaxSoundVolume));
}

void Character::UpdateAttachedEffects()
{
    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
        if (IsSlotShown(slot, true))
            if (Item* item = inventory->ItemAt(slot))
                item->UpdateAttachedEffects();

    const Matrix& placed = visuals.renderWorld;
    for (const AttachedEffects::TagGlow& g : visuals.attached.tagGlows)
    {
        Vec3 tag;
        // The tag gives a point in the model's space, and the render matrix carries it into the
        // world.
        g.glow->position = Vec3TransformCoord(GetTagPosition(tag, g.tag), placed);
    }
    for (const AttachedEffects::MarkerGlow& g : visuals.attached.markerGlows)
        g.glow->position = Vec3TransformCoord(g.position, placed);

    ParticleLookup* particles = services.particles;
    // The glows are already moved by now, so they follow the creature even without a particle
    // system.
    if (!particles)
        return;
    const float scale = visuals.scale;
    const Vec3 still;
    for (const AttachedEffects::MarkerParticle& p : visuals.attached.markerParticles)
    {
        // The direction comes from the marker's frame and the world matrix. The translation is
        // then replaced by the marker's point carried through the render matrix, so the particles
        // start where the body is drawn.
        Matrix at = p.frame * placement.world;
        SetTranslation(at, Vec3TransformCoord(p.position, placed));
        particles->EmitAtTransform(p.type, at, still, scale);
    }
    for (const AttachedEffects::TagParticle& p : visuals.attached.tagParticles)
    {
        Matrix tag;
        particles->EmitAtTransform(p.type, GetTagTransform(tag, p.tag) * placed, still, scale);
    }

    // False means this body has no bone for the point; the matrix is then untouched and must not
    // be used.
    const auto pointTransform = [&](int32_t point, Matrix& out)
    {
        const int32_t tag = visuals.attachBones[point];
        if (tag == -1)
            return false;
        out = GetTagTransform(out, tag) * placed;
        return true;
    };
    // Particles at the hands last as long as the cast's clock runs.
    if (spells.castTimer > 0.0f && spells.castSpell)
    {
        const SpellTemplate& spell = *spells.castSpell;
        for (const int32_t point : {AttachmentPoints::kLeftHand, AttachmentPoints::kRightHand})
        {
            Matrix hand;
            if (!pointTransform(point, hand))
                continue;
            // Each particle type is paired with the vector of the same index; entries beyond the
            // shorter list are skipped.
            for (size_t k = 0; k < spell.castParticles.size() && k < spell.castParticleVectors.size(); ++k)
                particles->EmitAtTransform(spell.castParticles[k], hand, spell.castParticleVectors[k], scale);
        }
    }

    // Weapons of an elemental kind shed its particles and sparks anywhere along the blade.
    if (ai.aiState == AiStates::kFishCast || ai.aiState == AiStates::kFishWait)
        return;
    const std::pair<int32_t, int32_t> hands[] = {{Slots::kLeftHand, AttachmentPoints::kLeftHand},
                                                 {Slots::kRightHand, AttachmentPoints::kRightHand}};
    for (const auto& [slot, point] : hands)
    {
        const Item* weapon = inventory->ItemAt(slot);
        Matrix hand;
        if (!weapon || !pointTransform(point, hand))
            continue;
        // A weapon without a model has a blade of no length, so everything it sheds starts at the
        // grip.
        const float low = weapon->model ? weapon->model->GetBoundsMin().y : 0.0f;
        const float high = weapon->model ? weapon->model->GetBoundsMax().y : 0.0f;
        // The second row is the hand's Y axis in the world, and the weapon's bounds are read along
        // Y, so the two agree on where the blade runs.
        const Vec3 blade{hand.m[1][0], hand.m[1][1], hand.m[1][2]};
        const Vec3 grip{hand.m[3][0], hand.m[3][1], hand.m[3][2]};
        const auto shed = [&](int32_t type)
        {
            if (type == -1)
                return;
            Matrix at = hand;
            // A fresh point is drawn for each particle. With bounds from -2 to 10, a draw of 4
            // puts it four blade lengths of the axis beyond the grip.
            SetTranslation(at, grip + blade * RandomFloat(low, high));
            particles->EmitAtTransform(type, at, still, scale);
        };
        for (const int32_t kind : weapon->damageKinds)
        {
            // The kind indexes both tables below, so values outside them are skipped.
            if (kind < 0 || kind >= DamageTypes::kCount)
                continue;
            shed(combat.damageTypeParticles[kind]);
            shed(combat.damageTypeSparks[kind]);
        }
    }
}
