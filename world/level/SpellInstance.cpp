/*
 * Runs a spell's visual in a level frame by frame and lets projectiles deliver the payload. The
 * constructor settles the start, the aim and the model; Update then follows a character or calls
 * Fly, which decides when ReleasePayload picks the victims that Strike hits. The matrix `world`
 * ties this together: its third row is the heading Fly reads and steering turns, its last row is
 * the place, and the box and attached effects are moved by it. Movement therefore has to come
 * before the effects in a frame. An instance does not delete itself: it signals its end through
 * `remainingTime` or `finished`.
 */
#include "world/level/SpellInstance.h"

#include "app/RandomUtils.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/GameServices.h"
#include "data/ModelAttachments.h"
#include "data/SpellTables.h"
#include "data/SpellTemplate.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/model/ModelInstance.h"
#include "engine/scene/BoundingBox.h"
#include "engine/scene/Marker.h"
#include "world/level/Level.h"
#include "world/level/SpellInstanceList.h"
#include "world/level/SpellPayload.h"

#include <cmath>

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

void SetTranslation(Matrix& m, const Vec3& p)
{
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}

Vec3 TranslationOf(const Matrix& m)
{
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

Vec3 Horizontal(const Vec3& v)
{
    return {v.x, 0.0f, v.z};
}

// A model turned so its +z axis points from `from` at `to`. A point straight above, below or on `from`
// gives no heading to take, and a look-at there would be all zeros (or, all but straight, blow up in the
// normalising): the model then faces +z.
Matrix AimRotation(const Vec3& from, const Vec3& to)
{
    const Vec3 aim = to - from;
    // The limit is relative to the distance, so it works near and far alike: an aim of (0.001, 50,
    // 0) has 0.001 sideways against a limit of 0.005 and counts as straight up.
    const bool hasHeading = Vec3Length(Horizontal(aim)) > 1e-4f * Vec3Length(aim);
    const Vec3 aimed = hasHeading ? to : from + Vec3{0.0f, 0.0f, 1.0f};
    // A look-at matrix turns the world into the viewer's frame; the transpose of its rotation is
    // the inverse, which turns the model into the world instead.
    Matrix r = MatrixTranspose(MatrixLookAtLH(from, aimed, {0.0f, 1.0f, 0.0f}));
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    // Transposing moved the look-at's translation into this column. Left there, it would spoil
    // every product with the matrix.
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    return r;
}

Matrix Scaling(float s)
{
    return MatrixScaling(s, s, s);
}

Matrix TranslationTo(const Vec3& p)
{
    return MatrixTranslation(p.x, p.y, p.z);
}

bool Fits(Alignment wanted, const Character& c)
{
    return wanted == Alignment::All || c.GetAlignment() == wanted;
}
} // namespace

SpellInstanceList::~SpellInstanceList()
{
    DeleteAll();
}

void SpellInstanceList::DeleteAll()
{
    Clear();
}

SpellInstance::SpellInstance(const SpellSfx& visual, const GameServices& services, Character* caster,
                             Character* target, const Vec3& from, const Vec3& to, const SpellTemplate* spell)
    : spell(spell), caster(caster), target(target), remainingTime(visual.duration), position(from),
      destination(to), speed(visual.speed), turnRate(visual.param), looping(visual.lasting),
      motionKind(visual.motion), particles(services.particles), glows(services.glows), modelPath(visual.model)
{
    // Without a model, an instance that does not loop is finished at its first Update.
    if (services.cache && services.settings)
        model = std::make_unique<ModelInstance>(services.device, *services.cache, *services.settings,
                                                modelPath, "", "");
    // Stationary kinds replace the given start point with the character's place. Follow kinds take
    // just the scale here; their place is set by FollowCharacter from the first Update on.
    switch (static_cast<SfxMotion>(motionKind))
    {
    case SfxMotion::StationaryTarget:
        if (target)
            position = target->placement.position;
        break;
    case SfxMotion::StationaryOwner:
        if (caster)
            position = caster->placement.position;
        break;
    case SfxMotion::FollowOwner:
        if (caster)
            scale = caster->visuals.scale;
        break;
    case SfxMotion::FollowTarget:
        if (target)
            scale = target->visuals.scale;
        break;
    default:
        break;
    }
    world = Scaling(scale) * TranslationTo(position);
    // A shot from the origin at (10, 0, 0) gets the destination (1000, 0, 0), so it passes the
    // aimed point. With a target, Fly overwrites this in its first frame.
    if (IsCharacterProjectile())
        destination = position + Vec3Normalize(destination - position) * kCharacterAimReach;
    if (IsProjectile())
    {
        // The order matters with row vectors: the model is scaled, then turned, and moved to its
        // place last.
        world = Scaling(scale) * AimRotation(position, destination) * TranslationTo(position);
        if (motionKind == static_cast<int32_t>(SfxMotion::ProjectileLocationErratic) ||
            motionKind == static_cast<int32_t>(SfxMotion::ProjectileCharacterErratic))
        {
            const float angle = RandomFloat(-kErraticSpread, kErraticSpread);
            // A rotation multiplied on the right turns about the world's origin. The translation
            // is taken out first and put back after, or the projectile would be swung to another
            // place in the level.
            SetTranslation(world, {});
            world = world * MatrixRotationY(angle * kDegreesToRadians);
            SetTranslation(world, position);
        }
    }
    box = std::make_unique<BoundingBox>();
    box->Set({-kBoxHalfSize, -kBoxHalfSize, -kBoxHalfSize}, {kBoxHalfSize, kBoxHalfSize, kBoxHalfSize});
    box->Transform(world);
    if (model)
        model->PlayAnimation(0, looping, 1.0f);
    // Has to follow the creation of the model, whose markers and tags it reads.
    AttachModelEffects();
}

SpellInstance::~SpellInstance()
{
    // Ends the spawned glows, which are not owned here and would otherwise go on shining without
    // their spell.
    ReleaseEmitters();
}

bool SpellInstance::IsProjectile() const
{
    return IsLocationProjectile() || IsCharacterProjectile();
}

bool SpellInstance::IsLocationProjectile() const
{
    return motionKind == static_cast<int32_t>(SfxMotion::ProjectileLocation) ||
           motionKind == static_cast<int32_t>(SfxMotion::ProjectileLocationErratic);
}

bool SpellInstance::IsCharacterProjectile() const
{
    return motionKind == static_cast<int32_t>(SfxMotion::ProjectileCharacter) ||
           motionKind == static_cast<int32_t>(SfxMotion::ProjectileCharacterErratic);
}

void SpellInstance::Update(Level& level, float dt)
{
    if (motionKind == static_cast<int32_t>(SfxMotion::FollowOwner))
        FollowCharacter(caster);
    else if (motionKind == static_cast<int32_t>(SfxMotion::FollowTarget))
        FollowCharacter(target);
    // A projectile moves while time is above zero, so one created with a negative time stays where
    // it is.
    if (IsProjectile() && remainingTime > 0.0f)
        Fly(level, dt);
    if (model)
        model->Update(dt);
    if (remainingTime > 0.0f)
    {
        remainingTime -= dt;
        // Zero signals the end while a negative time means endless, so an overshoot has to be
        // clamped: 0.01 left minus a frame of 0.016 would give -0.006 and never run out.
        if (remainingTime <= 0.0f)
            remainingTime = 0.0f;
    }
    // A visual that does not loop lives as long as its animation 0 plays, whatever time remains; a
    // model without channels has nothing to play and ends at once.
    if (!looping && (!model || model->GetChannelCount() == 0 || !model->IsAnimationIndexPlaying(0)))
        finished = true;
    UpdateAttachedEffects();
}

void SpellInstance::FollowCharacter(const Character* followed)
{
    if (!followed)
    {
        finished = true;
        return;
    }
    Vec3 at = followed->placement.position;
    if (followed->ai.aiState == AiStates::kInTown)
        at.y -= kAwayDrop;
    // Replaces the place alone, so the scale taken from the character at the start is kept. The
    // field `position` is not updated for follow effects.
    SetTranslation(world, at);
    box->Transform(world);
    if (!followed->IsAlive())
        finished = true;
}

void SpellInstance::Fly(Level& level, float dt)
{
    float hitRadius = kHitRadius;
    // The aim is refreshed each frame, so the projectile homes on a moving target. Once the target
    // is cleared, the last destination stays and the default radius applies.
    if (target)
    {
        destination = target->placement.position;
        hitRadius = 2.0f * target->placement.collisionRadius;
    }
    // Flight is level, since the height part of the heading is dropped. Normalising also removes
    // the model's scale, which would otherwise multiply the speed.
    Vec3 heading = Vec3Normalize(Horizontal({world.m[2][0], world.m[2][1], world.m[2][2]}));
    if (heading == Vec3{})
        heading = {0.0f, 0.0f, 1.0f};
    const Vec3 step = heading * (speed * dt);
    const Vec3 lift{0.0f, kSegmentLift, 0.0f};
    const Vec3 from = position + lift;
    // The segment covers the whole step of this frame, so a fast projectile cannot jump over an
    // obstacle: at speed 300 and a frame of 0.05 it tests 15 units.
    const Vec3 to = position + step + lift;

    bool released = false;
    Character* victim = nullptr;
    Vec3 point, normal, colour;
    int32_t material = 0;
    Character* struck = nullptr;
    // The scene stops any projectile, but a location projectile alone releases its payload there;
    // a character projectile just ends.
    if (level.Raycast(from, to, point, normal, material, colour, struck, false))
    {
        remainingTime = 0.0f;
        released = IsLocationProjectile();
    }
    struck = nullptr;
    // Tested even after a hit on the scene, so a character on the same segment still becomes the
    // victim.
    if (level.IntersectCharactersSegment(from, to, point, normal, material, struck) && struck)
    {
        victim = struck;
        if (spell && caster)
            released = true;
    }
    position = position + step;

    const Vec3 goal = Horizontal(destination - position);
    const float goalLength = Vec3Length(goal);
    // No victim is needed here: with none, an area payload strikes around the projectile's own
    // position.
    if (IsLocationProjectile() && goalLength <= hitRadius && spell && caster)
        released = true;
    // Reaching the target ends the flight and puts it in place of any other character struck on
    // the same segment.
    if (target && goalLength <= hitRadius)
    {
        remainingTime = 0.0f;
        if (spell && caster)
        {
            victim = target;
            released = true;
        }
    }
    // Update takes dt off after the flight, so this is the last frame in which the payload can go:
    // with 0.01 left and a frame of 0.016, the time is gone afterwards.
    if (IsLocationProjectile() && remainingTime > 0.0f && remainingTime <= dt)
        released = true;
    // The tests above just raise a flag, so several of them holding in one frame still release the
    // payload once.
    if (released)
        ReleasePayload(level, victim);

    // On its goal there is nothing to turn toward: the projectile keeps its heading.
    if (goalLength > 0.0f)
        SteerToward(world, position, turnRate, goal * (1.0f / goalLength), dt);
    else
        SetTranslation(world, position);
    box->Transform(world);
}

void SpellInstance::ReleasePayload(Level& level, Character* victim)
{
    if (!spell)
        return;
    Alignment wanted = static_cast<Alignment>(spell->targetAlignment);
    // The template's alignment is seen from the good side. An evil caster swaps it: a spell meant
    // for Evil then strikes Good, while All stays as it is.
    if (caster && caster->GetAlignment() == Alignment::Evil)
    {
        if (wanted == Alignment::Good)
            wanted = Alignment::Evil;
        else if (wanted == Alignment::Evil)
            wanted = Alignment::Good;
    }
    const bool area = spell->target == static_cast<int32_t>(SpellTargetKind::Area) ||
                      spell->target == static_cast<int32_t>(SpellTargetKind::Projectile);
    if (!area)
    {
        // Returning before the time is cleared lets a projectile that struck an unfitting
        // character on its way fly on.
        if (!victim || !Fits(wanted, *victim))
            return;
        remainingTime = 0.0f;
        Strike(level, *victim);
        return;
    }
    // An unfitting victim holds back the whole area payload, not just the blow on itself.
    if (victim && !Fits(wanted, *victim))
        return;
    const Vec3 centre = victim ? victim->placement.position : position;
    remainingTime = 0.0f;
    std::vector<Character*> candidates;
    level.CharactersInRadius(centre, spell->range, candidates);
    // Played once at the centre, ahead of the blows and even when no candidate turns out to fit.
    CastPayloadSfx(*spell, level, caster, centre);
    // A blow on one candidate may take another out of the level; it is passed over then.
    for (Character* candidate : candidates)
        if (level.ContainsCharacter(candidate) && candidate->IsAlive() && Fits(wanted, *candidate))
            Strike(level, *candidate);
}

// Needs a spell; ReleasePayload, which calls it, has already returned without one.
void SpellInstance::Strike(Level& level, Character& victim)
{
    if (CanAffect(*spell, caster, &victim))
        ApplyPayload(*spell, level, caster, &victim, true);
    else
        ShowSpellFailed(level, caster, victim, false);
    // The victim learns of the attack even when the payload could not affect it; a blow within the
    // same alignment is not reported.
    if (caster && victim.GetAlignment() != caster->GetAlignment())
        victim.OnAttackedBy(caster);
}

void SpellInstance::AttachModelEffects()
{
    if (model)
        attached.Attach(*model, particles, glows);
}

void SpellInstance::UpdateAttachedEffects()
{
    if (!model)
        return;
    Matrix tag;
    if (particles)
    {
        for (const AttachedEffects::MarkerParticle& p : attached.markerParticles)
        {
            // A marker's frame and position are in the model's space, so they are joined into one
            // matrix before `world` carries them into the level.
            Matrix at = p.frame;
            SetTranslation(at, p.position);
            particles->EmitAtTransform(p.type, at * world, Vec3{}, 1.0f);
        }
        for (const AttachedEffects::TagParticle& p : attached.tagParticles)
            particles->EmitAtTransform(p.type, model->GetTagTransform(tag, p.tag) * world, Vec3{}, 1.0f);
    }
    // Glows last from frame to frame and are moved, while the particles above are emitted anew at
    // each call.
    for (const AttachedEffects::TagGlow& g : attached.tagGlows)
        g.glow->position = TranslationOf(model->GetTagTransform(tag, g.tag) * world);
    // A glow whose marker is not found keeps its last position.
    for (const AttachedEffects::MarkerGlow& g : attached.markerGlows)
        if (const Marker* marker = model->GetMarker(g.marker))
            g.glow->position = Vec3TransformCoord(marker->position, world);
}

void SpellInstance::ReleaseEmitters()
{
    attached.Release();
}
