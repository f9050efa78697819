#pragma once

// The light and shadow maps of the overhead pass laid over the world from their projector. Between Begin and
// End, stage 0 takes the map, its coordinates are the camera-space positions carried into the projector's
// clip space and on to the map's texels, and what is drawn multiplies the scene twice over: white in the map
// doubles, mid-grey leaves the scene as it is. End puts back the states every later pass expects.

#include "platform/core/Math.h"

class DeviceTexture;
class GraphicsDevice;
class Material;

// A render target when the material has one, else its texture.
DeviceTexture* ProjectedTexture(const Material* material);
// Wide covers the larger area of the lowest shadow detail.
Matrix ProjectorProjection(bool orthographic, bool wide);
void BeginProjectedLight(GraphicsDevice* device, DeviceTexture* texture, const Matrix& view,
                         const Matrix& projectorView, const Matrix& toTexels, bool orthographic, bool wide);
void EndProjectedLight(GraphicsDevice* device);
