/*
 * Turns the named markers and tags of a model into particles and glows that move with it.
 * FindAttachmentPoints collects the points, Attach sorts them into four lists by kind and by
 * marker or tag, and Update or MoveGlows then places the glows through the raw pointers those
 * lists keep. Attach adds to what is already there, so Release has to come first when one model
 * replaces another.
 */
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
std::optional<AttachmentKind> KindOf(const std::string& name)
{
    // rfind from position 0 can only match at the start: "glow_left" counts as a glow, "MyGlow"
    // does not.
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
    // The type is still -1 when the matching service is null, so a missing service and an unknown
    // data text are dropped by this one test.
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

void AttachedEffects::Attach(const ModelHandle& model, const ParticleLookup* particles, GlowManager* glows)
{
    // Glow points come back only when glows is non-null, so the Spawn calls need no test of their
    // own.
    for (const AttachmentPoint& point : FindAttachmentPoints(model, particles, glows))
    {
        if (point.kind == AttachmentKind::Particle && point.marker)
            markerParticles.push_back({point.marker->position, point.marker->matrix, point.type});
        else if (point.kind == AttachmentKind::Particle)
            tagParticles.push_back({point.index, point.type});
        else if (point.marker)
        {
            if (Glow* glow = glows->Spawn(point.type, point.marker->position, 1.0f))
                markerGlows.push_back({glow, point.marker->position, point.index});
        }
        else if (Glow* glow = glows->Spawn(point.type, kHiddenGlow, 1.0f))
            tagGlows.push_back({glow, point.index});
    }
}

void AttachedEffects::Release()
{
    // The manager deletes ended glows at its next update, so the pointers must be forgotten in the
    // same call that sets the flag.
    for (const MarkerGlow& g : markerGlows)
        g.glow->ended = true;
    for (const TagGlow& g : tagGlows)
        g.glow->ended = true;
    markerParticles.clear();
    tagParticles.clear();
    markerGlows.clear();
    tagGlows.clear();
}

void AttachedEffects::MoveGlows(const Vec3& to)
{
    // Only the glow moves; the stored g.position stays in model space, so the next Update puts the
    // glow back on its marker.
    for (const MarkerGlow& g : markerGlows)
        g.glow->position = to;
    for (const TagGlow& g : tagGlows)
        g.glow->position = to;
}

void AttachedEffects::Update(ModelHandle& model, const Matrix& world, ParticleLookup* particles)
{
    Matrix tag;
    for (const TagGlow& g : tagGlows)
    {
        const Matrix& at = model.GetTagTransform(tag, g.tag);
        g.glow->position = Vec3TransformCoord({at.m[3][0], at.m[3][1], at.m[3][2]}, world);
    }
    for (const MarkerGlow& g : markerGlows)
        g.glow->position = Vec3TransformCoord(g.position, world);
    if (!particles)
        return;
    for (const MarkerParticle& p : markerParticles)
    {
        // The marker's own rotation is kept and only the translation row is replaced, whereas a
        // tag below has its whole matrix multiplied by world.
        Matrix at = p.frame;
        const Vec3 place = Vec3TransformCoord(p.position, world);
        at.m[3][0] = place.x;
        at.m[3][1] = place.y;
        at.m[3][2] = place.z;
        particles->EmitAtTransform(p.type, at, Vec3{}, 1.0f);
    }
    for (const TagParticle& p : tagParticles)
        particles->EmitAtTransform(p.type, model.GetTagTransform(tag, p.tag) * world, Vec3{}, 1.0f);
}
