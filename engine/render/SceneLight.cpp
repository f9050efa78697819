/*
 * Turns a light record into the device light that SceneLighting later hands to the graphics
 * device. Construction copies the fields and builds it at once; a later change to them reaches
 * deviceLight only when BuildDeviceLight runs again.
 */
#include "engine/render/SceneLight.h"

#include <utility>

SceneLight::SceneLight(std::string name, int32_t kind, float range, const Vec3& position,
                       const Vec3& direction, const Vec3& colour)
    : kind(kind), name(std::move(name)), position(position), direction(direction), colour(colour),
      range(range)
{
    BuildDeviceLight();
}

void SceneLight::BuildDeviceLight()
{
    DeviceLight light;
    light.diffuse = light.specular = light.ambient = ColorValue{};
    light.position = light.direction = Vec3{};
    switch (kind)
    {
    case LightKind::kSpot:
    case LightKind::kSpotAlternate:
        // The unit vector is written back to the record, since later transforms start from the
        // record and not from deviceLight.
        direction = Vec3Normalize(direction);
        light.type = LightType::Spot;
        light.position = position;
        light.direction = direction;
        light.range = range;
        light.theta = 0.5f;
        light.phi = 1.0f;
        light.falloff = 1.0f;
        light.attenuation0 = 1.0f;
        break;
    case LightKind::kDirectional:
    case LightKind::kDirectionalAlternate:
        // Stored as 2 so that SceneLighting, which compares with kDirectional alone, finds lights
        // of kind 4 too.
        kind = LightKind::kDirectional;
        direction = Vec3Normalize(direction);
        light.type = LightType::Directional;
        light.direction = direction;
        light.range = range;
        light.falloff = 1.0f;
        break;
    default:
        light.type = LightType::Point;
        light.position = position;
        light.range = range;
        light.falloff = 1.0f;
        light.attenuation0 = 1.0f;
        break;
    }
    // Ambient stays zero here: background light comes from the device-wide ambient state.
    light.diffuse = ColorValue{colour.x, colour.y, colour.z, 0.0f};
    light.specular = light.diffuse;
    deviceLight = light;
}
