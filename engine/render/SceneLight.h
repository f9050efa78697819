#pragma once

// The light record of meshes, scenes, collision models and tile models, and the device
// light built from it. Kinds: 0 point, 1 and 3 spot, 2 directional; a 4 in a file is a
// directional light too and is stored as 2.

#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/device/GraphicsTypes.h"

namespace LightKind
{
inline constexpr int32_t kPoint = 0;
inline constexpr int32_t kSpot = 1;
inline constexpr int32_t kDirectional = 2;
inline constexpr int32_t kSpotAlternate = 3;
inline constexpr int32_t kDirectionalAlternate = 4;
} // namespace LightKind

class SceneLight
{
  public:
    SceneLight(std::string name, int32_t kind, float range, const Vec3& position, const Vec3& direction,
               const Vec3& colour);

    void BuildDeviceLight();

    std::string dataText;
    DeviceLight deviceLight;
    int32_t kind;
    std::string name;
    Vec3 position;
    Vec3 direction;
    Vec3 colour;
    float range;
};
