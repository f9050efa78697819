#pragma once

// Drawing a pass over part of the screen only: the pixels a world box covers, and the viewport and
// projection that fill just those pixels exactly as the full viewport and projection fill them, so a pass
// that leaves the rest of the frame as it is costs only the part of the screen where it changes something.

#include "platform/core/Math.h"
#include "platform/device/GraphicsTypes.h"

#include <cstdint>

// Pixels from left to right and from top to bottom, the right and bottom ones not included, in the device's
// own coordinates.
struct ScreenRect
{
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
};

// The part of the viewport the box low-high covers through view and projection, a pixel wider all round;
// empty when it lies beside the viewport; the whole viewport when some of the box is behind the eye.
ScreenRect BoxOnScreen(const Vec3& low, const Vec3& high, const Matrix& view, const Matrix& projection,
                       const DeviceViewport& viewport);

// The viewport cut to the rectangle (which must lie inside it), depths kept.
DeviceViewport ViewportWithin(const DeviceViewport& viewport, const ScreenRect& rect);

// With the viewport cut to the rectangle, this projection puts every point on the pixel the given one puts
// it on in the whole viewport, at the same depth.
Matrix ProjectionWithin(const Matrix& projection, const DeviceViewport& viewport, const ScreenRect& rect);
