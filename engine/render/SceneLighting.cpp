/*
 * Holds a scene's lights and default material and hands both to the device. The setters change
 * stored values only, so a new ambient or specular colour shows from the next Apply on. Apply
 * works from each light's own record and writes the transformed result to its deviceLight, so
 * calls with different matrices do not build on one another.
 */
#include "engine/render/SceneLighting.h"

#include "app/Settings.h"
#include "platform/device/GraphicsDevice.h"

SceneLighting::SceneLighting(Settings* settings) : settings(settings)
{
    defaultMaterial.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    defaultMaterial.ambient = {0.15f, 0.15f, 0.15f, 1.0f};
    defaultMaterial.specular = {0.4f, 0.4f, 0.4f, 0.0f};
    defaultMaterial.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    defaultMaterial.power = 10.0f;
}

SceneLighting::~SceneLighting()
{
    lights.Clear();
}

// The material's alpha is kept. The product is cut off, not rounded: a red of 0.15 gives 38.25 and
// so a grey of 38.
void SceneLighting::SetAmbient(float red, float green, float blue)
{
    defaultMaterial.ambient.r = red;
    defaultMaterial.ambient.g = green;
    defaultMaterial.ambient.b = blue;
    // One grey level for all three: the device ambient follows the red channel.
    ambientRed = ambientGreen = ambientBlue = static_cast<int32_t>(red * 255.0f);
}

void SceneLighting::SetSpecular(float red, float green, float blue)
{
    defaultMaterial.specular.r = red;
    defaultMaterial.specular.g = green;
    defaultMaterial.specular.b = blue;
}

// Newest first in the list, so within one pass of Apply the earliest added lights are the first to
// go without a slot.
SceneLight* SceneLighting::AddLight(SceneLight* light)
{
    lights.AddToFront(light);
    return light;
}

// The walk does not stop at the first match; each later one overwrites it, and the result is kept
// for a call that finds none.
Vec3 SceneLighting::GetSunDirection()
{
    for (auto* node = lights.Head(); node; node = node->next)
        if (node->element->kind == LightKind::kDirectional)
            sunDirection = node->element->direction;
    return sunDirection;
}

void SceneLighting::Apply(GraphicsDevice* device, const Matrix& matrix)
{
    device->SetMaterial(defaultMaterial);
    device->SetRenderState(RenderState::Ambient, MakeColorArgb(0, static_cast<uint32_t>(ambientRed),
                                                               static_cast<uint32_t>(ambientGreen),
                                                               static_cast<uint32_t>(ambientBlue)));
    // Brings world positions into the matrix's own space: with a matrix that only moves by (10, 0,
    // 0), a light at (12, 0, 0) is set at (2, 0, 0).
    const Matrix inverse = MatrixInverse(matrix);
    const int limit = settings->GetInt(IntSetting::MaxLights);
    if (limit <= 0)
        return;
    const uint32_t count = static_cast<uint32_t>(limit);
    uint32_t index = 0;
    // Directional lights have a pass of their own so that they get slots before point and spot
    // lights compete for the rest.
    for (auto* node = lights.Head(); node; node = node->next)
    {
        SceneLight& light = *node->element;
        if (light.kind != LightKind::kDirectional)
            continue;
        const Vec3 direction = Vec3TransformNormal(light.direction, inverse);
        if (index < count)
        {
            light.deviceLight.direction = direction;
            device->SetLight(index, light.deviceLight);
            device->LightEnable(index, true);
            ++index;
        }
    }
    for (auto* node = lights.Head(); node; node = node->next)
    {
        SceneLight& light = *node->element;
        if (light.kind != LightKind::kPoint && light.kind != LightKind::kSpot &&
            light.kind != LightKind::kSpotAlternate)
            continue;
        const Vec3 position = Vec3TransformCoord(light.position, inverse);
        const Vec3 direction = Vec3TransformNormal(light.direction, inverse);
        if (index < count)
        {
            light.deviceLight.position = position;
            light.deviceLight.direction = direction;
            device->SetLight(index, light.deviceLight);
            device->LightEnable(index, true);
            ++index;
        }
    }
    // One slot past the limit is switched off as well, as the game has always done.
    for (uint32_t slot = index; slot <= count; ++slot)
        device->LightEnable(slot, false);
}
