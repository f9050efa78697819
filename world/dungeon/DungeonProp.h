#pragma once

// One model placed in a level from a PROP entry of the level style, or from a PROP marker of the town: it may
// idle at random, open and close when a character comes near (OPEN, OPENED, CLOSE), carry a flickering or
// pulsing light projected onto the ground, emit particles and glows at points of its model, play a looping
// ambient sound and one-shot sounds as it opens and closes, and give the level's collision world a mesh.
//
// Contract:
// - The level owns its props. A prop keeps the services bundle, which outlives it; it reads its template
//   during construction only. It owns its model and box and holds one cache reference on each resource it
//   loaded (light texture, collision mesh, samples), which it gives back when it is destroyed.
// - Its glows belong to the glow manager and its ambient sound to the emitter list: destruction ends the
//   glows and removes the emitter, so a level deletes its props before the glow manager or the emitter list
//   is cleared.
// - Without a cache or settings there is no model: the prop has an empty box and never animates.

#include "app/CacheList.h"
#include "data/ModelAttachments.h"
#include "engine/scene/BoundingBox.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class CollisionMesh;
class GraphicsDevice;
class ModelInstance;
class PropTemplate;
class SceneLighting;
struct Frustum;
struct GameServices;
struct Glow;
struct SoundEmitter;

class DungeonProp
{
  public:
    // Rotation is about the vertical, in degrees.
    DungeonProp(const GameServices& services, const PropTemplate& source, const Vec3& position, float scale,
                float rotation);
    ~DungeonProp();
    DungeonProp(const DungeonProp&) = delete;
    DungeonProp& operator=(const DungeonProp&) = delete;

    // Once a frame: idles and moves its attachments while in view, animates, flickers its light and opens or
    // closes by what came near since the last update.
    void UpdateState(float dt);
    // A living character near the hero stands here.
    void CheckProximity(const Vec3& point);
    // The torch's reach: the tint fades with the square of the distance to the point, black at the radius.
    void DistanceFalloff(bool enabled, const Vec3& point, float radius);
    // For props of scene markers: the marker's orientation, its translation the prop's position.
    void SetTransform(const Matrix& matrix);
    void Draw(GraphicsDevice* device, SceneLighting* lighting, const Matrix& view, const Camera* camera);
    void DrawPlain(GraphicsDevice* device, const Matrix& view, const Frustum* frustum);
    void PlayRandomIdle();
    void AttachEffects();
    void UpdateAttachments();
    // What the collision world takes from the prop with its world matrix: null when it does not collide,
    // else its collision model's mesh, else its model's.
    const CollisionMesh* GetCollisionMesh() const;

    const GameServices& services;
    Vec3 position;
    Vec3 tint{1.0f, 1.0f, 1.0f};
    Matrix local = MatrixIdentity();
    Matrix world = MatrixIdentity();
    std::unique_ptr<BoundingBox> box;
    std::unique_ptr<ModelInstance> model;
    ResourceId collisionMesh = 0;
    bool collideable = true;
    bool castsShadow = true;
    ResourceId lightTexture = 0;
    bool hasLight = false;
    // 0 flickers; anything else pulses.
    int32_t lightPulse = 0;
    float lightRadius = 0.0f;
    float lightSize = 0.0f;
    // Radians about the vertical.
    float lightAngle = 0.0f;
    // Radians in [0, 2 pi).
    float lightPhase = 0.0f;
    float activateRadius = 16.0f;
    float deactivateRadius = 16.0f;
    bool visible = false;
    bool hasOpen = false;
    bool hasClose = false;
    bool open = false;
    bool triggered = false;
    bool structural = false;
    AttachedEffects attached;
    SoundEmitter* ambientEmitter = nullptr;
    ResourceId activateSample = 0;
    ResourceId deactivateSample = 0;
    int32_t soundVolume = 255;
    float soundRadius = 32.0f;
    std::vector<int32_t> idleAnimations;
    // The level's set-up has put the collision mesh into the collision world.
    bool inCollisionWorld = false;

  private:
    void PlaySample(ResourceId sample) const;
};
