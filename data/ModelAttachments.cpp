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
