#pragma once

// The visible, living part of a spell in a level: an effect model that stands at a place, follows a
// character, or flies as a projectile and delivers its spell's payload to what it strikes.
//
// Ownership: the level's spell-instance list owns every instance. An instance owns its model and box, and
// ends the glows it spawned when it goes; the glows themselves, the particle and glow services, the spell,
// the caster and the target are references. The level clears `caster` and `target` when those characters
// leave it, so a missing character is an ordinary state: a follow effect then finishes, a projectile flies
// on toward the last point it aimed at.

#include "data/ModelAttachments.h"
#include "data/SpellSfx.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Character;
class GlowManager;
class Level;
class ModelInstance;
class ParticleLookup;
class SpellTemplate;
struct BoundingBox;
struct GameServices;
struct Glow;

class SpellInstance
{
  public:
    // The local box every instance culls and collides with.
    static constexpr float kBoxHalfSize = 10.0f;
    // Character projectiles aim this far past the aimed point, so that without a target they fly on.
    static constexpr float kCharacterAimReach = 1000.0f;
    // Degrees either way an erratic projectile's start heading is thrown off.
    static constexpr float kErraticSpread = 60.0f;
    // A projectile's hit radius without a target; with one, twice the target's radius.
    static constexpr float kHitRadius = 4.0f;
    // The projectile's test segment runs this high above its position.
    static constexpr float kSegmentLift = 3.0f;
    // A follow effect of a pet away in town stays with it, out of sight below the world.
    static constexpr float kAwayDrop = 10000.0f;

    // Loads the record's model through the bundle's cache (none without a cache or settings), takes the
    // start point and aim from the motion kind, plays animation 0 and attaches the model's effects.
    SpellInstance(const SpellSfx& visual, const GameServices& services, Character* caster, Character* target,
                  const Vec3& from, const Vec3& to, const SpellTemplate* spell);
    ~SpellInstance();
    SpellInstance(const SpellInstance&) = delete;
    SpellInstance& operator=(const SpellInstance&) = delete;

    // One frame: follows its character, or flies and strikes; ages the model and the remaining time.
    void Update(Level& level, float dt);

    // Reads the model's markers and tags whose names begin with PARTICLE or GLOW (any case) and whose data
    // text names a known type: particle points are kept, glows are spawned.
    void AttachModelEffects();
    // Emits the attached particles and moves the attached glows to their points under `world`.
    void UpdateAttachedEffects();
    // Ends every glow it spawned and forgets every attachment.
    void ReleaseEmitters();

    bool IsProjectile() const;
    bool IsLocationProjectile() const;
    bool IsCharacterProjectile() const;

    const SpellTemplate* spell = nullptr;
    Character* caster = nullptr;
    Character* target = nullptr;
    // Seconds left: 0 ends the instance at the list's next pass, a negative time never runs out.
    float remainingTime = 0.0f;
    Matrix world = MatrixIdentity();
    Vec3 position;
    Vec3 destination;
    float speed = 0.0f;
    float turnRate = 0.0f;
    float scale = 1.0f;
    std::unique_ptr<BoundingBox> box;
    std::unique_ptr<ModelInstance> model;
    // The instance goes although time remains.
    bool finished = false;
    bool looping = false;
    // SfxMotion.
    int32_t motionKind = 0;
    ParticleLookup* particles = nullptr;
    GlowManager* glows = nullptr;
    AttachedEffects attached;
    std::string modelPath;

  private:
    void FollowCharacter(const Character* followed);
    void Fly(Level& level, float dt);
    // The victim may be null: an area payload then strikes around the projectile.
    void ReleasePayload(Level& level, Character* victim);
    void Strike(Level& level, Character& victim);
};
