/*
 * Builds one placed model with its box, collision mesh, light, sounds and effects, then runs it
 * frame by frame. CheckProximity only raises the triggered flag; the next UpdateState turns it
 * into opening or closing and clears it, so characters have to be reported before each update.
 * Draw marks the prop visible, which lets UpdateState idle and move its attachments.
 * DistanceFalloff stores a tint that Draw writes into the materials. The orientation (local) is
 * kept apart from the position, and world joins the two for the box, the particles and the glows.
 */
#include "world/dungeon/DungeonProp.h"

#include "app/FileUtils.h"
#include "app/Geometry.h"
#include "app/Material.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/SoundEmitterList.h"
#include "app/StringUtils.h"
#include "data/GameServices.h"
#include "data/ModelAttachments.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/Marker.h"
#include "engine/static/StaticMesh.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "world/style/PropTemplate.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 2.0f * math::kPi;
constexpr Color kArtColourKey = 0xFFFF00FFu;

// Only the text is raised to upper case, so the prefix must already be in capitals. The search is
// pinned to position 0: "Idle2" matches "IDLE", "MyIdle" does not.
bool StartsWith(const std::string& text, const char* prefix)
{
    return StringToUpper(text).rfind(prefix, 0) == 0;
}

// Vectors are rows here, so the translation is the fourth row; rotation and scale stay as they
// were.
void SetTranslation(Matrix& m, const Vec3& p)
{
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}

// Tests the box's world corners, so the box has to be transformed again whenever the prop moves.
bool Outside(const Frustum& frustum, const BoundingBox& box)
{
    return BoxInFrustum(frustum.planes, box.worldCorners) == FrustumResult::Outside;
}
} // namespace

// The order matters: the model gives the bounds, hasOpen decides whether they are doubled, the
// finished box is moved into the world, and the effects come last because placing them needs both
// the model and the world matrix.
DungeonProp::DungeonProp(const GameServices& servicesIn, const PropTemplate& source, const Vec3& where,
                         float scale, float rotation)
    : services(servicesIn), position(where)
{
    RefManager* cache = services.cache;
    GraphicsDevice* device = services.device;

    // A light needs both the flag and a texture name; without either, hasLight stays false and
    // UpdateState skips the light.
    if (source.hasLight && !source.lightName.empty())
    {
        hasLight = true;
        if (cache)
            lightTexture =
                cache->AddColorKeyedTexture(device, source.lightName, true, kArtColourKey, false, true);
        lightRadius = source.lightRadius;
        lightPulse = source.lightPulse;
        lightSize = 2.0f * lightRadius;
    }
    collideable = source.collideable;
    castsShadow = source.shadow;
    structural = source.structural;

    if (cache && services.settings)
    {
        // The animation list lies beside the model; a model named without a folder has it beside itself too.
        const std::string folder = GetPathDirectory(source.model);
        const std::string listFolder = folder == source.model ? std::string() : folder;
        model = std::make_unique<ModelInstance>(device, *cache, *services.settings, source.model,
                                                source.texturePath,
                                                ProgramDirectory() + listFolder + "animation.dat");
        for (int i = 0; i < model->GetAnimationCount(); ++i)
            if (StartsWith(model->GetAnimationName(i), "IDLE"))
                idleAnimations.push_back(i);
        // Copies of one model can start on different idles. RandomInt includes its upper end,
        // hence the size less one: three idles give 0 to 2.
        if (!idleAnimations.empty())
            model->PlayAnimation(idleAnimations[static_cast<size_t>(
                                     RandomInt(0, static_cast<int>(idleAnimations.size()) - 1))],
                                 true, 1.0f);
        hasOpen = model->HasAnimation("OPEN");
        hasClose = model->HasAnimation("CLOSE");
    }

    Vec3 low = model ? model->GetBoundsMin() : Vec3{};
    Vec3 high = model ? model->GetBoundsMax() : Vec3{};
    if (cache && !source.collision.empty())
    {
        collisionMesh = cache->AddStaticMesh(device, source.collision, "", true, false, false);
        // The collision model's box replaces the visible model's; if the mesh did not load, the
        // model's bounds remain in use.
        if (const StaticMesh* mesh = FromId<StaticMesh>(collisionMesh))
        {
            low = mesh->boxMin;
            high = mesh->boxMax;
        }
    }
    // Wide enough for any turn about the vertical, and down to the ground.
    const Vec3 nearCorner{low.x, 0.0f, low.z};
    // Both corners are copied before the box grows, so the second extension works from the
    // original corner and not from the already widened box.
    const Vec3 farCorner{high.x, 0.0f, high.z};
    ExtendBoxBySquareXZ(low, high, nearCorner.x, 0.0f, nearCorner.z);
    ExtendBoxBySquareXZ(low, high, farCorner.x, 0.0f, farCorner.z);
    // An opening lid or door swings out of the closed model's bounds.
    if (hasOpen)
    {
        // The doubling is about the model's origin: a side from -2 to 3 becomes -4 to 6.
        low *= 2.0f;
        high *= 2.0f;
    }
    box = std::make_unique<BoundingBox>();
    box->Set(low, high);
    // Scale comes first, then the turn, with degrees made radians (90 becomes pi / 2). No position
    // goes in, because Draw and the particle code add it themselves.
    local = MatrixScaling(scale, scale, scale) * MatrixRotationY(rotation * math::kPi / 180.0f);
    world = local * MatrixTranslation(position.x, position.y, position.z);
    box->Transform(world);

    // An animated model has no mesh to collide with of its own.
    if (collisionMesh == 0 && !(model && model->GetStaticMesh()))
        collideable = false;

    activateRadius = source.activateRadius;
    deactivateRadius = source.deactivateRadius;
    soundVolume = source.baseSoundVolume;
    soundRadius = source.baseSoundRadius;
    if (!source.ambientSound.empty() && services.soundEmitters)
        ambientEmitter = services.soundEmitters->Add(position, source.ambientSound, soundVolume, soundRadius);
    // An empty name leaves the sample id at 0, which PlaySample takes as silence.
    if (cache)
    {
        if (!source.activateSound.empty())
            activateSample = cache->AddSample(source.activateSound, false);
        if (!source.deactivateSound.empty())
            deactivateSample = cache->AddSample(source.deactivateSound, false);
    }

    // The attachments must be collected before they can be placed. Placing them now puts the glows
    // at the prop even before it is first drawn.
    AttachEffects();
    UpdateAttachments();
}

// The services are checked again because a prop may have been built without them. Each non-zero id
// released here matches one reference taken in the constructor.
DungeonProp::~DungeonProp()
{
    if (services.soundEmitters && ambientEmitter)
        services.soundEmitters->Remove(ambientEmitter);
    if (RefManager* cache = services.cache)
    {
        cache->ReleaseSample(activateSample);
        cache->ReleaseSample(deactivateSample);
        cache->ReleaseTexture(lightTexture);
        cache->ReleaseStaticMesh(collisionMesh);
    }
    model.reset();
    box.reset();
    attached.Release();
}

void DungeonProp::AttachEffects()
{
    if (model)
        attached.Attach(*model, services.particles, services.glows);
}

// Marker attachments are fixed points in model space and need only the world matrix. Tag
// attachments are asked of the model on each call, so they follow its current pose.
void DungeonProp::UpdateAttachments()
{
    if (!model)
        return;
    if (ParticleLookup* particles = services.particles)
    {
        for (const AttachedEffects::MarkerParticle& p : attached.markerParticles)
        {
            // The frame is turned and scaled by local alone; its translation row is then
            // overwritten with the marker's point in world space, so a translation held in the
            // frame has no effect.
            Matrix at = p.frame * local;
            SetTranslation(at, Vec3TransformCoord(p.position, world));
            particles->EmitAtTransform(p.type, at, Vec3{}, 1.0f);
        }
        for (const AttachedEffects::TagParticle& p : attached.tagParticles)
        {
            Matrix tag;
            particles->EmitAtTransform(p.type, model->GetTagTransform(tag, p.tag) * world, Vec3{}, 1.0f);
        }
    }
    // Glows are moved outside the particle check, so they follow the prop even when there is no
    // particle service.
    for (const AttachedEffects::TagGlow& g : attached.tagGlows)
    {
        Vec3 tag;
        g.glow->position = Vec3TransformCoord(model->GetTagPosition(tag, g.tag), world);
    }
    for (const AttachedEffects::MarkerGlow& g : attached.markerGlows)
        g.glow->position = Vec3TransformCoord(g.position, world);
}

// The last pick is not remembered, so the same idle can come up twice running.
void DungeonProp::PlayRandomIdle()
{
    if (!model || idleAnimations.empty())
        return;
    const int pick = RandomInt(0, static_cast<int>(idleAnimations.size()) - 1);
    model->QueueAnimation(idleAnimations[static_cast<size_t>(pick)], true, 0.2f, 1.0f);
}

void DungeonProp::UpdateState(float dt)
{
    // With an even spread, 5 in 1000 is about one update in 200, or some three seconds between
    // idles at 60 updates a second. Attachments are placed before the model advances, so tags are
    // read from the pose of the previous update.
    if (visible)
    {
        // The draw only happens when the model plays its one idle channel with nothing waiting behind it.
        if (!hasOpen && model && model->GetChannelCount() == 1 && GameRand() % 1000 < 5)
            PlayRandomIdle();
        UpdateAttachments();
    }
    // A prop that can open keeps animating out of view, so a door is where it should be when seen again.
    if ((visible || hasOpen) && model)
        model->Update(dt);

    if (hasLight)
    {
        const bool flicker = lightPulse == 0;
        if (flicker)
        {
            // A flicker runs at an uneven 2 to 5 radians a second. On about three updates in ten
            // the phase also jumps by up to 0.2 either way, and that jump does not depend on dt.
            lightPhase += RandomFloat(2.0f, 5.0f) * dt;
            if (RandomFloat(0.0f, 10.0f) > 7.0f)
                lightPhase += RandomFloat(-0.2f, 0.2f);
        }
        else
        {
            // The size follows the absolute sine, which repeats every pi, so at half a radian a
            // second one swell and fade takes about 6.3 seconds.
            lightPhase += 0.5f * dt;
        }
        // A long frame may carry the phase round several turns: one step brings it back.
        if (lightPhase >= kTwoPi)
            lightPhase = std::fmod(lightPhase, kTwoPi);
        // The light never shrinks below its diameter. With radius 8 it runs from 16 to 26 when
        // flickering and from 16 to 31 when pulsing.
        lightSize = 2.0f * lightRadius + std::fabs(std::sin(lightPhase)) * (flicker ? 10.0f : 15.0f);
        // The nested sine stays within one, so the light sways at most one degree to either side.
        // A pulsing light keeps its angle.
        if (flicker)
            lightAngle = std::sin(10.0f * std::sin(lightPhase)) * math::kPi / 180.0f;
    }

    if (model)
    {
        // The open flag and the queue test together keep a character who stays near from queuing
        // OPEN again on every update.
        if (!open && triggered && hasOpen && !model->IsAnimationQueued("OPEN"))
        {
            open = true;
            // OPENED waits behind OPEN and holds the open pose until CLOSE is queued.
            model->QueueAnimationByName("OPEN", false, 0.0f, 1.0f);
            model->QueueAnimationByName("OPENED", true, 0.0f, 1.0f);
            PlaySample(activateSample);
        }
        else if (open && !triggered && hasClose && !model->IsAnimationQueued("CLOSE"))
        {
            // This is the one place that clears the flag, so a prop with OPEN but no CLOSE stays
            // open for good once triggered.
            open = false;
            model->QueueAnimationByName("CLOSE", false, 0.0f, 1.0f);
            model->QueueAnimationByName("IDLE", true, 0.0f, 1.0f);
            PlaySample(deactivateSample);
        }
    }
    // The trigger lasts for one update: when nobody reports near again, the next update closes the
    // prop.
    triggered = false;
}

void DungeonProp::PlaySample(ResourceId sample) const
{
    if (sample != 0 && services.soundEmitters)
        services.soundEmitters->PlaySoundAt(sample, position, soundVolume, soundRadius);
}

// Called once per character, and it only ever sets the flag, so one character in reach is enough
// to hold a door open. The two radii stop it from flapping: with 10 and 14, someone at 12 keeps an
// open door open but does not open a closed one.
void DungeonProp::CheckProximity(const Vec3& point)
{
    if (!hasOpen && !hasClose)
        return;
    const float d = HorizontalDistance(point, position);
    if (d <= activateRadius)
        triggered = true;
    else if (d <= deactivateRadius && open)
        triggered = true;
}

void DungeonProp::DistanceFalloff(bool enabled, const Vec3& point, float radius)
{
    // White is written back rather than left alone, because an earlier call may have darkened the
    // prop.
    if (!enabled || structural)
    {
        tint = {1.0f, 1.0f, 1.0f};
        return;
    }
    // A radius of nothing leaves every point at or beyond it.
    if (!(radius > 0.0f))
    {
        // Leaving here avoids dividing by zero below; the negated test also sends a radius that is
        // not a number this way.
        tint = {0.0f, 0.0f, 0.0f};
        return;
    }
    // Clamping the distance keeps the tint from going negative. With radius 10, a distance of 5
    // gives 1 - 0.25 = 0.75.
    const float d = std::min(HorizontalDistance(point, position), radius);
    const float f = 1.0f - (d / radius) * (d / radius);
    tint = {f, f, f};
}

// Position is not written here. The draws use local with position while the box and attachments
// use world, so the matrix must carry the prop's own position or the picture and the box come
// apart.
void DungeonProp::SetTransform(const Matrix& matrix)
{
    local = matrix;
    SetTranslation(local, Vec3{});
    world = matrix;
    if (box)
        box->Transform(matrix);
}

void DungeonProp::Draw(GraphicsDevice* device, SceneLighting* lighting, const Matrix& view,
                       const Camera* camera)
{
    // A null camera means no culling. A culled prop returns before visible is set.
    if (!model || (camera && Outside(camera->frustum, *box)))
        return;
    const Matrix w = local * MatrixTranslation(position.x, position.y, position.z);
    visible = true;
    // The materials are the cache's, shared by every prop of the model: each prop writes its tint as it
    // draws.
    for (int slot = 0; slot < model->GetMaterialCount(); ++slot)
        if (Material* material = model->GetMaterialTexture(slot))
        {
            // Only the colour is replaced; the diffuse alpha stays as the material has it.
            material->deviceMaterial.diffuse.r = tint.x;
            material->deviceMaterial.diffuse.g = tint.y;
            material->deviceMaterial.diffuse.b = tint.z;
        }
    Vec3 light{0.0f, -1.0f, 0.0f};
    if (lighting)
    {
        lighting->Apply(device, w);
        // The inverse brings the sun's direction into the model's own space, so a turned prop is
        // still lit from the same side of the world.
        light = Vec3TransformNormal(lighting->GetSunDirection(), MatrixInverse(w));
    }
    model->Render(device, w * view, light, true);
}

// Neither applies lighting nor writes the tint, so the shared materials keep whatever the last
// Draw put there. It does not mark the prop visible either.
void DungeonProp::DrawPlain(GraphicsDevice* device, const Matrix& view, const Frustum* frustum)
{
    if (!model || (frustum && Outside(*frustum, *box)))
        return;
    model->RenderSimple(device, local * MatrixTranslation(position.x, position.y, position.z) * view, true);
}

// The pointer is borrowed from the static mesh that owns it and must not be used after that mesh
// is gone. A loaded collision model settles the answer, even if it has no collision mesh to give.
const CollisionMesh* DungeonProp::GetCollisionMesh() const
{
    if (!collideable)
        return nullptr;
    if (const StaticMesh* mesh = FromId<StaticMesh>(collisionMesh))
        return mesh->collisionMesh.get();
    if (model && model->GetStaticMesh())
        return model->GetStaticMesh()->collisionMesh.get();
    return nullptr;
}
