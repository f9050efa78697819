// The hero at a fishing hole: the line in the water waiting for a bite, the set-hook or the stop, and the
// reeling in, with the hero's and the pole's animations, the splashes at the end of the line and their
// sounds. What is caught is the running game's business once the line is in.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "app/StringUtils.h"
#include "data/SoundSet.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/model/ModelInstance.h"
#include "platform/media/SoundLibrary.h"
#include "world/level/Level.h"

#include <algorithm>

namespace
{
// A bite starts with a chance of 16 in 20000 a frame.
constexpr float kBiteRollRange = 20000.0f;
constexpr float kBiteRollBelow = 16.0f;
constexpr float kSlowestBite = 0.2f;
constexpr float kFastestBite = 1.0f;
// The hook draw: a set-hook takes when this draw is at most 1 - the bite clock.
constexpr float kHookDrawLow = 0.25f;
constexpr float kHookDrawHigh = 1.0f;
constexpr float kFishSpeedLow = 0.9f;
constexpr float kFishSpeedHigh = 1.5f;
constexpr float kFishingBlend = 0.1f;
// Rings on the water, per mille a frame: often while a fish bites, now and then while the line waits.
constexpr int kBiteRingChance = 50;
constexpr int kWaitRingChance = 20;
constexpr float kWaitRingSize = 0.25f;
constexpr int kSplashParticles = 20;
constexpr int kSplashPuddles = 3;
const Vec3 kPuddleDrift{0.0f, 0.001f, 0.00001f};

bool BodyPlays(const Character& c, const char* name)
{
    return c.visuals.bodyModel && c.visuals.bodyModel->IsAnimationPlaying(name);
}

void PlayEvent(const Character& c, int32_t event)
{
    c.soundBank->PlayRandom(event, c.placement.position, kMaxSoundVolume, c.soundRadius);
}

// The hero and the pole move together: both take the animation now, with another queued behind it.
void BlendWithPole(Character& c, const char* name, float speed, const char* next)
{
    c.BlendAnimation(name, false, kFishingBlend, speed);
    c.QueueAnimation(next, true, kFishingBlend, 1.0f);
    if (ModelInstance* pole = c.visuals.poleModel.get())
    {
        pole->BlendToAnimationByName(name, false, kFishingBlend, speed);
        pole->QueueAnimationByName(next, true, kFishingBlend, 1.0f);
    }
}

// Every point of the line's end on the water, as the last draw placed the hero.
template <class Visit> void ForEachLineEnd(Character& c, Level& level, Visit visit)
{
    ModelInstance* pole = c.visuals.poleModel.get();
    if (!pole)
        return;
    for (int tag = 0; tag < pole->GetTagCount(); ++tag)
    {
        if (StringToUpper(pole->GetTagName(tag)) != "FISH")
            continue;
        const auto onWater = [&]
        {
            Vec3 local;
            Vec3 p = Vec3TransformCoord(pole->GetTagPosition(local, tag), c.visuals.renderWorld);
            p.y = level.WaterHeightAt(p);
            return p;
        };
        visit(onWater);
    }
}

void Splash(Character& c, Level& level)
{
    ParticleLookup* particles = c.services.particles;
    if (!particles)
        return;
    const int32_t splash = particles->FindByName("WATERSPLASH");
    const int32_t puddle = particles->FindByName("FISHPUDDLE");
    ForEachLineEnd(c, level,
                   [&](const auto& onWater)
                   {
                       const Vec3 at = onWater();
                       for (int i = 0; i < kSplashParticles; ++i)
                           particles->Emit(splash, at, Vec3{}, 1.0f);
                       const Vec3 again = onWater();
                       for (int i = 0; i < kSplashPuddles; ++i)
                           particles->Emit(puddle, again, kPuddleDrift, 1.0f);
                   });
}

void PuddleRing(Character& c, Level& level, float size)
{
    ParticleLookup* particles = c.services.particles;
    if (!particles)
        return;
    const int32_t puddle = particles->FindByName("FISHPUDDLE");
    ForEachLineEnd(c, level,
                   [&](const auto& onWater) { particles->Emit(puddle, onWater(), kPuddleDrift, size); });
}

// The body's keys of this frame that set off a splash: its sound, then the splash itself.
void SplashOnKey(Character& c, Level& level, const char* key, int32_t event)
{
    const ModelInstance* body = c.visuals.bodyModel.get();
    if (!body)
        return;
    for (int i = 0; i < body->GetFiredKeyCount(); ++i)
        if (body->GetFiredKey(i) == key)
        {
            PlayEvent(c, event);
            Splash(c, level);
        }
}

// Once the pull is over the line is in: the hole is let go of and the next state follows.
void Reel(Character& c, Level& level, int32_t next)
{
    SplashOnKey(c, level, "PULLSPLASH", SoundEvents::kPullSplash);
    if (!BodyPlays(c, "IDLE"))
        return;
    c.SetState(next);
    c.ai.interactionObject = nullptr;
}
} // namespace

void Character::UpdateFishing(float dt, Level& level)
{
    SplashOnKey(*this, level, "CASTSPLASH", SoundEvents::kCastSplash);
    fishing.fishHooked = false;

    const bool bite = RandomFloat(0.0f, kBiteRollRange) < kBiteRollBelow;
    if (bite && !BodyPlays(*this, "FISHBITE") && !BodyPlays(*this, "FISHCAST"))
    {
        fishing.biteTime = 0.0f;
        fishing.biteSpeed = RandomFloat(kSlowestBite, kFastestBite);
        PlayEvent(*this, SoundEvents::kFishSplash);
        BlendWithPole(*this, "FISHBITE", fishing.biteSpeed, "FISHIDLE");
    }

    if (BodyPlays(*this, "FISHBITE"))
    {
        fishing.fishBiting = true;
        if (RandomInt(0, 1000) < kBiteRingChance)
            PuddleRing(*this, level, 1.0f);
        fishing.biteTime += dt * fishing.biteSpeed;
    }
    else if (!BodyPlays(*this, "FISHCAST") && RandomInt(0, 1000) < kWaitRingChance)
        PuddleRing(*this, level, kWaitRingSize);
}

void Character::SetHook()
{
    fishing.fishHooked = false;
    if (BodyPlays(*this, "FISHBITE"))
    {
        // Certain at the bite, impossible once the bite clock reaches 0.75.
        const float chance = std::max(1.0f - fishing.biteTime, 0.0f);
        if (RandomFloat(kHookDrawLow, kHookDrawHigh) <= chance)
        {
            fishing.fishHooked = true;
            const float speed = RandomFloat(kFishSpeedLow, kFishSpeedHigh);
            if (visuals.fishModel)
                visuals.fishModel->PlayAnimation(0, true, speed);
        }
    }
    BlendWithPole(*this, "FISHPULL", 1.0f, "IDLE");
    SetState(AiStates::kFishWait);
}

void Character::StopFishing()
{
    BlendWithPole(*this, "FISHPULL", 1.0f, "IDLE");
    SetState(AiStates::kFishReel);
}

void Character::UpdateReelingCatch(float, Level& level)
{
    Reel(*this, level, AiStates::kFishDone);
}

void Character::UpdateReelingIn(float, Level& level)
{
    Reel(*this, level, AiStates::kIdle);
}
