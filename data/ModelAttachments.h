#pragma once

// The points artists mark on a model for effects to stream or shine from: markers of a static mesh and tags
// of an animated model whose names begin with "PARTICLE" or "GLOW" (in any case) and whose data text names
// the particle or glow type. Items, spell effects and creatures attach the same points by this one rule.

#include <cstdint>
#include <vector>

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
