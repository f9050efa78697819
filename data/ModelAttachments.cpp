#include "data/ModelAttachments.h"

#include "app/StringUtils.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/model/ModelHandle.h"
#include "engine/scene/Marker.h"

#include <optional>
#include <string>

namespace
{
// Where a tag's glow waits until its first update.
constexpr Vec3 kOutOfSight{0.0f, -10000.0f, 0.0f};

std::optional<AttachmentKind> KindOf(const std::string& name)
{
    const std::string upper = StringToUpper(name);
    if (upper.rfind("PARTICLE", 0) == 0)
        return AttachmentKind::Particle;
    if (upper.rfind("GLOW", 0) == 0)
        return AttachmentKind::Glow;
    return std::nullopt;
}

void AddPoint(std::vector<AttachmentPoint>& points, const std::string& name, const std::string& data,
              int32_t index, const Marker* marker, const ParticleLookup* particles, const GlowManager* glows)
{
    const std::optional<AttachmentKind> kind = KindOf(name);
    if (!kind)
        return;
    int32_t type = -1;
    if (*kind == AttachmentKind::Particle && particles)
        type = particles->FindByName(data);
    else if (*kind == AttachmentKind::Glow && glows)
        type = glows->FindByName(data);
    if (type >= 0)
        points.push_back({*kind, index, type, marker});
}
} // namespace

std::vector<AttachmentPoint> FindAttachmentPoints(const ModelHandle& model, const ParticleLookup* particles,
                                                  const GlowManager* glows)
{
    std::vector<AttachmentPoint> points;
    for (int i = 0; i < model.GetMarkerCount(); ++i)
        if (const Marker* marker = model.GetMarker(i))
            AddPoint(points, marker->name, marker->dataText, i, marker, particles, glows);
    for (int i = 0; i < model.GetTagCount(); ++i)
        AddPoint(points, model.GetTagName(i), model.GetTagData(i), i, nullptr, particles, glows);
    return points;
}

void ModelEffects::Attach(const ModelHandle& model, const ParticleLookup* particles, GlowManager* glows)
{
    for (const AttachmentPoint& point : FindAttachmentPoints(model, particles, glows))
    {
        if (point.kind == AttachmentKind::Particle && point.marker)
        {
            markerParticlePositions.push_back(point.marker->position);
            markerParticleMatrices.push_back(point.marker->matrix);
            markerParticleTypes.push_back(point.type);
        }
        else if (point.kind == AttachmentKind::Particle)
        {
            tagParticleTags.push_back(point.index);
            tagParticleTypes.push_back(point.type);
        }
        // A glow whose emitter is off is not born; the two lists stay in step without it.
        else if (point.marker)
        {
            if (Glow* glow = glows->Spawn(point.type, point.marker->position, 1.0f))
            {
                markerGlows.push_back(glow);
                markerGlowPositions.push_back(point.marker->position);
            }
        }
        else if (Glow* glow = glows->Spawn(point.type, kOutOfSight, 1.0f))
        {
            tagGlows.push_back(glow);
            tagGlowTags.push_back(point.index);
        }
    }
}

void ModelEffects::Update(ModelHandle& model, const Matrix& world, ParticleLookup* particles)
{
    Matrix tag;
    for (size_t i = 0; i < tagGlows.size(); ++i)
    {
        const Matrix& at = model.GetTagTransform(tag, tagGlowTags[i]);
        tagGlows[i]->position = Vec3TransformCoord({at.m[3][0], at.m[3][1], at.m[3][2]}, world);
    }
    for (size_t i = 0; i < markerGlows.size(); ++i)
        markerGlows[i]->position = Vec3TransformCoord(markerGlowPositions[i], world);
    if (!particles)
        return;
    for (size_t i = 0; i < markerParticleTypes.size(); ++i)
    {
        Matrix at = markerParticleMatrices[i];
        const Vec3 place = Vec3TransformCoord(markerParticlePositions[i], world);
        at.m[3][0] = place.x;
        at.m[3][1] = place.y;
        at.m[3][2] = place.z;
        particles->EmitAtTransform(markerParticleTypes[i], at, Vec3{}, 1.0f);
    }
    for (size_t i = 0; i < tagParticleTypes.size(); ++i)
        particles->EmitAtTransform(tagParticleTypes[i],
                                   model.GetTagTransform(tag, tagParticleTags[i]) * world, Vec3{}, 1.0f);
}

void ModelEffects::Clear()
{
    for (Glow* glow : tagGlows)
        glow->ended = true;
    for (Glow* glow : markerGlows)
        glow->ended = true;
    tagGlows.clear();
    markerGlows.clear();
    tagGlowTags.clear();
    markerGlowPositions.clear();
    markerParticlePositions.clear();
    markerParticleMatrices.clear();
    markerParticleTypes.clear();
    tagParticleTags.clear();
    tagParticleTypes.clear();
}
