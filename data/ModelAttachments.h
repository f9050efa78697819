#pragma once

// The points artists mark on a model for effects to stream or shine from: markers of a static mesh and tags
// of an animated model whose names begin with "PARTICLE" or "GLOW" (in any case) and whose data text names
// the particle or glow type. Items, spell effects and creatures attach the same points by this one rule.

#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

struct Glow;
class GlowManager;
class Marker;
class ModelHandle;
class ParticleLookup;
struct Glow;

enum class AttachmentKind
{
    Particle,
    Glow,
};

struct AttachmentPoint
{
    AttachmentKind kind;
    // The marker's or the tag's index in the model.
    int32_t index;
    // The particle or glow type the data text names.
    int32_t type;
    // The static mesh's marker; null for a tag.
    const Marker* marker;
};

// Every such marker, then every such tag, in the model's order. A point whose type the services do not know
// (or whose service is missing) is left out; so is any other name.
std::vector<AttachmentPoint> FindAttachmentPoints(const ModelHandle& model, const ParticleLookup* particles,
                                                  const GlowManager* glows);

// What a model streams and shines from its points, kept alike by the creature, the item, the prop and the
// spell effect that wear it. Each wearer places them its own way every frame (under its world, its
// orientation or its tags); the points and the glows' lifetime are the same for all. The glows belong to
// their manager, which deletes an ended glow at its next update.
struct AttachedEffects
{
    // A tag's glow is born here, out of sight, until its wearer first places it.
    static constexpr Vec3 kHiddenGlow{0.0f, -10000.0f, 0.0f};

    struct MarkerParticle
    {
        Vec3 position;
        Matrix frame;
        int32_t type = -1;
    };
    struct TagParticle
    {
        int32_t tag = -1;
        int32_t type = -1;
        bool operator==(const TagParticle&) const = default;
    };
    struct MarkerGlow
    {
        Glow* glow = nullptr;
        Vec3 position;
        int32_t marker = -1;
    };
    struct TagGlow
    {
        Glow* glow = nullptr;
        int32_t tag = -1;
    };

    // Adds the model's points: particle points are kept, a marker's glow is born at its marker and a tag's
    // at kHiddenGlow. A glow the manager does not bear (its emitter is off) is left out with its point.
    void Attach(const ModelHandle& model, const ParticleLookup* particles, GlowManager* glows);
    // Ends every glow and forgets every point.
    void Release();
    // Puts every glow at one place while the wearer is out of the world.
    void MoveGlows(const Vec3& to);
    // For a model shown on its own and placed by one world matrix: the glows follow their points and every
    // particle point emits once.
    void Update(ModelHandle& model, const Matrix& world, ParticleLookup* particles);

    std::vector<MarkerParticle> markerParticles;
    std::vector<TagParticle> tagParticles;
    std::vector<MarkerGlow> markerGlows;
    std::vector<TagGlow> tagGlows;
};
