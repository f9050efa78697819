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

// The particles and glows of a model shown on its own, placed by one world matrix: what its marked points
// stream and shine while it is shown. The glows belong to the glow manager; the lists only point at them.
class ModelEffects
{
  public:
    // Every marked point the services know: a glow is spawned at once (a tag's out of sight until the first
    // update places it), a particle type is kept to be emitted every update. Points already attached stay.
    void Attach(const ModelHandle& model, const ParticleLookup* particles, GlowManager* glows);
    // The glows follow their points and every particle point emits once, the model placed by `world`.
    void Update(ModelHandle& model, const Matrix& world, ParticleLookup* particles);
    // Every glow ends (the manager deletes it at its next update) and every list empties.
    void Clear();

    std::vector<Glow*> tagGlows;
    std::vector<Glow*> markerGlows;
    std::vector<int32_t> tagGlowTags;
    std::vector<Vec3> markerGlowPositions;
    std::vector<Vec3> markerParticlePositions;
    std::vector<Matrix> markerParticleMatrices;
    std::vector<int32_t> markerParticleTypes;
    std::vector<int32_t> tagParticleTags;
    std::vector<int32_t> tagParticleTypes;
};
