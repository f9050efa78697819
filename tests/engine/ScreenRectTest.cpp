// A pass cut to part of the screen puts every point where the whole screen would, and the part a box
// covers holds all of the box.
#include "engine/render/ScreenRect.h"

#include <gtest/gtest.h>

namespace
{
// Converts degrees to radians, the unit MatrixPerspectiveFovLH takes its field of view in.
constexpr float kDegrees = 0.01745329252f;

// x and y are in pixels of the render target, not of the viewport, and z is the depth after the
// viewport's range has been applied.
struct OnScreen
{
    float x, y, z;
};

// Where the viewport shows a point: D3D's mapping of clip space onto the viewport's pixels.
OnScreen Place(const Vec3& p, const Matrix& view, const Matrix& projection, const DeviceViewport& viewport)
{
    // Points are row vectors here, so the view comes first in the product and the translation is
    // read from row 3.
    const Matrix m = view * projection;
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    // Clip space has y pointing up and pixels have it pointing down: y / w = 1 lands on viewport.y
    // and -1 on viewport.y + height. The division needs a point in front of the eye, where w is
    // positive.
    return {static_cast<float>(viewport.x) + (x / w + 1.0f) * 0.5f * static_cast<float>(viewport.width),
            static_cast<float>(viewport.y) + (1.0f - y / w) * 0.5f * static_cast<float>(viewport.height),
            viewport.minZ + z / w * (viewport.maxZ - viewport.minZ)};
}

struct Looking
{
    Matrix view = MatrixLookAtLH({-6.0f, 7.0f, -26.0f}, {-5.0f, 4.5f, 2.0f}, {0.0f, 1.0f, 0.0f});
    Matrix projection = MatrixPerspectiveFovLH(45.0f * kDegrees, 1024.0f / 768.0f, 10.0f, 256.0f);
    DeviceViewport viewport{0, 0, 1024, 768, 0.0f, 1.0f};
};

TEST(ScreenRect, ACutPassPutsEveryPointWhereTheWholeScreenDoes)
{
    const Looking look;
    // A half-screen viewport as well, which the running game draws its world into beside a panel.
    const DeviceViewport half{512, 0, 512, 768, 0.0f, 1.0f};
    struct Case
    {
        DeviceViewport viewport;
        ScreenRect rect;
    };
    // The cases are no cut at all, a cut in the middle, a strip 24 by 9 pixels in the top right
    // corner, and a cut of the half-screen viewport. Rectangles count from the corner of the
    // render target, so in the last case left is 600, not 600 - 512 = 88.
    for (const Case& c : {Case{look.viewport, {0, 0, 1024, 768}}, Case{look.viewport, {163, 402, 530, 700}},
                          Case{look.viewport, {1000, 0, 1024, 9}}, Case{half, {600, 100, 700, 767}}})
    {
        SCOPED_TRACE(testing::Message()
                     << c.rect.left << " " << c.rect.top << " " << c.rect.right << " " << c.rect.bottom);
        const DeviceViewport cut = ViewportWithin(c.viewport, c.rect);
        EXPECT_EQ(cut.x, c.rect.left);
        EXPECT_EQ(cut.y, c.rect.top);
        EXPECT_EQ(cut.width, c.rect.right - c.rect.left);
        EXPECT_EQ(cut.height, c.rect.bottom - c.rect.top);
        // Takes the uncut viewport, because the rectangle has to be placed within it. For left =
        // 163 of 1024, the clip x of 2 * 163 / 1024 - 1 = -0.682 has to become -1, the left edge
        // of the cut.
        const Matrix within = ProjectionWithin(look.projection, c.viewport, c.rect);
        // Points on and off the cut part of the screen alike.
        for (const Vec3& p : {Vec3{0.0f, 0.0f, 0.0f}, Vec3{-7.3f, 0.0f, 6.1f}, Vec3{40.0f, 20.0f, 90.0f},
                              Vec3{-30.0f, -5.0f, 10.0f}})
        {
            // Projection and viewport change together: the narrowed projection gives the right
            // pixel only with the cut viewport.
            const OnScreen whole = Place(p, look.view, look.projection, c.viewport);
            const OnScreen part = Place(p, look.view, within, cut);
            EXPECT_NEAR(part.x, whole.x, 2e-3f);
            EXPECT_NEAR(part.y, whole.y, 2e-3f);
            // Depth has the tighter bound because a cut moves x and y alone; passes drawn with and
            // without one can then share a depth buffer.
            EXPECT_NEAR(part.z, whole.z, 1e-6f);
        }
    }
}

TEST(ScreenRect, TheRectangleOfABoxHoldsAllOfItInsideTheViewport)
{
    const Looking look;
    const Vec3 low{-7.3f, 0.0f, -6.1f};
    const Vec3 high{6.1f, 0.0f, 6.1f};
    const ScreenRect rect = BoxOnScreen(low, high, look.view, look.projection, look.viewport);
    // Stops here when empty, since the size check at the end multiplies differences of unsigned
    // edges.
    ASSERT_FALSE(rect.Empty());
    EXPECT_LE(rect.right, 1024u);
    EXPECT_LE(rect.bottom, 768u);
    for (int k = 0; k < 8; ++k)
    {
        // Bits 0, 1 and 2 of k pick the high or low x, y and z. The box is flat, so the eight
        // corners are four points, each visited twice. Corners are enough, because a box in front
        // of the eye projects into the hull of its corners.
        const Vec3 corner{(k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y, (k & 4) ? high.z : low.z};
        const OnScreen at = Place(corner, look.view, look.projection, look.viewport);
        EXPECT_GE(at.x, static_cast<float>(rect.left));
        EXPECT_LE(at.x, static_cast<float>(rect.right));
        EXPECT_GE(at.y, static_cast<float>(rect.top));
        EXPECT_LE(at.y, static_cast<float>(rect.bottom));
    }
    // Far smaller than the screen: the ground round the hero's mark.
    EXPECT_LT((rect.right - rect.left) * (rect.bottom - rect.top), 1024u * 768u / 4);
}

TEST(ScreenRect, ABoxBesideTheViewIsNothingAndOneBehindTheEyeIsTheWholeViewport)
{
    const Looking look;
    struct Case
    {
        // Names the case in a failure message.
        const char* what;
        Vec3 low, high;
        bool empty, whole;
    };
    // The eye is at (-6, 7, -26), so the second box encloses it and the third lies wholly behind
    // it. Dividing by w gives no usable bounds there, and the answer expected is the full viewport
    // rather than a rectangle that might cut something off.
    for (const Case& c :
         {Case{"far off to the left", {-400.0f, 0.0f, 0.0f}, {-390.0f, 1.0f, 10.0f}, true, false},
          Case{"round the eye", {-10.0f, 0.0f, -30.0f}, {0.0f, 10.0f, -20.0f}, false, true},
          Case{"behind the eye", {-8.0f, 5.0f, -40.0f}, {-4.0f, 9.0f, -36.0f}, false, true}})
    {
        SCOPED_TRACE(c.what);
        const ScreenRect rect = BoxOnScreen(c.low, c.high, look.view, look.projection, look.viewport);
        EXPECT_EQ(rect.Empty(), c.empty);
        const bool whole = rect.left == 0 && rect.top == 0 && rect.right == 1024 && rect.bottom == 768;
        EXPECT_EQ(whole, c.whole);
    }
}
} // namespace
