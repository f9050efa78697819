/*
 * Builds a prop record from the fields the reader already has, moving the strings in; light,
 * sound, stairs and buffer fields keep the header's defaults.
 */
#include "world/style/PropTemplate.h"

#include <utility>

// Each by-value string is moved once, so its parameter is spent afterwards.
PropTemplate::PropTemplate(std::string name, std::string model, std::string collision, bool collideable,
                           bool shadow, bool rotateable, uint32_t minBunch, uint32_t maxBunch,
                           const Vec3& minOffset, const Vec3& maxOffset, float baseRotation,
                           float scaleVariation)
    : model(std::move(model)), collision(std::move(collision)), name(std::move(name)), rotateable(rotateable),
      collideable(collideable), shadow(shadow), baseRotation(baseRotation), scaleVariation(scaleVariation),
      minBunch(minBunch), maxBunch(maxBunch), minOffset(minOffset), maxOffset(maxOffset)
{
}
