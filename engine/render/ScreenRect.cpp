/*
 * Finds the pixels a world box may touch and narrows a pass to them. BoxOnScreen gives the
 * rectangle; ViewportWithin and ProjectionWithin must then be given that same rectangle and the
 * same full viewport, since the smaller viewport and the stretched projection only cancel out as a
 * pair. An empty rectangle means there is nothing to draw and must not be passed on.
 */
#include "engine/render/ScreenRect.h"

#include <algorithm>
#include <cmath>

namespace
{
// Nearer the eye's plane than this, a corner's place on the screen is no longer to be trusted.
constexpr float kNearestW = 1e-4f;
} // namespace

ScreenRect BoxOnScreen(const Vec3& low, const Vec3& high, const Matrix& view, const Matrix& projection,
                       const DeviceViewport& viewport)
{
    const ScreenRect whole{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
    // Points are row vectors here, so the view comes first and the translation sits in row 3.
    const Matrix m = view * projection;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    for (int k = 0; k < 8; ++k)
    {
        const float x = (k & 1) ? high.x : low.x;
        const float y = (k & 2) ? high.y : low.y;
        const float z = (k & 4) ? high.z : low.z;
        const float cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
        const float cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
        const float cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
        // Dividing by a tiny or negative w would throw the corner far away or mirror it. The
        // negated test also catches a NaN.
        if (!(cw > kNearestW))
            return whole;
        const float sx =
            static_cast<float>(viewport.x) + (cx / cw + 1.0f) * 0.5f * static_cast<float>(viewport.width);
        // Clip y grows upwards and pixel rows downwards, hence the minus.
        const float sy =
            static_cast<float>(viewport.y) + (1.0f - cy / cw) * 0.5f * static_cast<float>(viewport.height);
        minX = k == 0 ? sx : std::min(minX, sx);
        maxX = k == 0 ? sx : std::max(maxX, sx);
        minY = k == 0 ? sy : std::min(minY, sy);
        maxY = k == 0 ? sy : std::max(maxY, sy);
    }
    // Clamped as floats first: a corner far off the screen lies beyond what a pixel number holds.
    const auto clampTo = [](float v, uint32_t from, uint32_t to)
    { return static_cast<uint32_t>(std::clamp(v, static_cast<float>(from), static_cast<float>(to))); };
    // Rounded outwards plus one pixel: extents 10.4 to 20.2 become 9 to 22 before the clamp.
    ScreenRect rect;
    rect.left = clampTo(std::floor(minX) - 1.0f, whole.left, whole.right);
    rect.right = clampTo(std::ceil(maxX) + 1.0f, whole.left, whole.right);
    rect.top = clampTo(std::floor(minY) - 1.0f, whole.top, whole.bottom);
    rect.bottom = clampTo(std::ceil(maxY) + 1.0f, whole.top, whole.bottom);
    // A box wholly to one side has both edges clamped to the same border and ends up with no width
    // or height.
    if (rect.Empty())
        return ScreenRect{};
    return rect;
}

DeviceViewport ViewportWithin(const DeviceViewport& viewport, const ScreenRect& rect)
{
    DeviceViewport cut = viewport;
    cut.x = rect.left;
    cut.y = rect.top;
    cut.width = rect.right - rect.left;
    cut.height = rect.bottom - rect.top;
    return cut;
}

// The rectangle must not be empty, as its width and height are divisors.
Matrix ProjectionWithin(const Matrix& projection, const DeviceViewport& viewport, const ScreenRect& rect)
{
    // The clip-space x and y stretched and moved so that the rectangle's edges land where the whole
    // viewport's did; depth and w stay.
    const float w = static_cast<float>(viewport.width);
    const float h = static_cast<float>(viewport.height);
    const float rw = static_cast<float>(rect.right - rect.left);
    const float rh = static_cast<float>(rect.bottom - rect.top);
    const float dx = static_cast<float>(viewport.x) - static_cast<float>(rect.left);
    const float dy = static_cast<float>(viewport.y) - static_cast<float>(rect.top);
    Matrix stretch = MatrixIdentity();
    // For a viewport 0 to 800 and a rectangle 200 to 400, the scale is 4 and the offset 1: clip x
    // -0.5 (pixel 200) goes to -1, and 0 (pixel 400) to 1.
    stretch.m[0][0] = w / rw;
    stretch.m[3][0] = (2.0f * dx + w) / rw - 1.0f;
    stretch.m[1][1] = h / rh;
    stretch.m[3][1] = 1.0f - (2.0f * dy + h) / rh;
    // Applied after the projection, row 3 is multiplied by w, so the offsets survive the
    // perspective divide unchanged.
    return projection * stretch;
}
