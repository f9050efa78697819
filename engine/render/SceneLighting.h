#pragma once

// The lights and default surface material applied before lit geometry is drawn. Adding a
// light hands it over: the set deletes its lights when it is destroyed. Apply sets the
// directional lights first, then point and spot lights, up to "MAXLIGHTS", each expressed
// in the space of the matrix given (the inverse of that matrix is applied to them), and
// leaves the transformed values in the lights until the next Apply.

#include <cstdint>

#include "app/PointerList.h"
#include "engine/render/SceneLight.h"
#include "platform/core/Math.h"
#include "platform/device/GraphicsTypes.h"

class GraphicsDevice;
class Settings;

class SceneLighting
{
  public:
    explicit SceneLighting(Settings* settings);
    ~SceneLighting();
    SceneLighting(const SceneLighting&) = delete;
    SceneLighting& operator=(const SceneLighting&) = delete;

    void SetAmbient(float red, float green, float blue);
    void SetSpecular(float red, float green, float blue);
    SceneLight* AddLight(SceneLight* light);
    // The direction of the directional light nearest the tail (the earliest added); the
    // previous answer (initially straight down) when there is none.
    Vec3 GetSunDirection();
    void Apply(GraphicsDevice* device, const Matrix& matrix);

    int32_t ambientRed = 20;
    int32_t ambientGreen = 20;
    int32_t ambientBlue = 20;
    DeviceMaterial defaultMaterial;
    Settings* settings;
    PointerList<SceneLight> lights;
    Vec3 sunDirection{0.0f, -1.0f, 0.0f};
};
