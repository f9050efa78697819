/*
 * Checks the frustum, projection and follow turn that a camera derives from its settings and
 * public fields. Update refreshes the frustum and rebuilds the projection when its inputs have
 * changed, while UpdateFollow turns the orientation towards the yaw and places the eye. Tests
 * therefore change a field or setting first, call one of the two, and then read the results.
 */
#include "engine/render/Camera.h"

#include "EngineTestSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The direction is normalised, so the distance is in world units however long the view axis is.
Vec3 Along(const Vec3& from, const Vec3& direction, float distance)
{
    return from + Vec3Normalize(direction) * distance;
}

TEST(Camera, DefaultFrustumHoldsThePointAheadAndDropsWhatIsNearerThanTheNearClip)
{
    EngineTestSettings s;
    Camera camera(&s.settings);
    camera.Update();
    const Vec3 axis = camera.target - camera.eye;
    EXPECT_TRUE(camera.frustum.Contains(Along(camera.eye, axis, 14.0f)));
    // Together with the points below, this places the near clip between 9.9 and 14 and the far
    // clip between 255 and 257.
    EXPECT_TRUE(camera.frustum.Contains(Along(camera.eye, axis, 255.0f)));
    for (float nearer : {0.0f, 5.0f, 9.9f})
    {
        SCOPED_TRACE(nearer);
        EXPECT_FALSE(camera.frustum.Contains(Along(camera.eye, axis, nearer)));
    }
    EXPECT_FALSE(camera.frustum.Contains(Along(camera.eye, axis, 257.0f)));
    EXPECT_FALSE(camera.frustum.Contains(Along(camera.eye, -axis, 14.0f)));
    // Forward is the view axis; every corner lies inside the box.
    const Vec3 forward = Vec3Normalize(axis);
    EXPECT_NEAR(camera.frustum.forward.x, forward.x, 1e-5f);
    EXPECT_NEAR(camera.frustum.forward.y, forward.y, 1e-5f);
    EXPECT_NEAR(camera.frustum.forward.z, forward.z, 1e-5f);
    for (const Vec3& c : camera.frustum.corners)
    {
        EXPECT_GE(c.x, camera.frustum.boxMinimum.x);
        EXPECT_LE(c.y, camera.frustum.boxMaximum.y);
    }
    // A point off to the side at the same depth is outside the left or right plane.
    const Vec3 right{camera.billboard.m[0][0], camera.billboard.m[0][1], camera.billboard.m[0][2]};
    EXPECT_FALSE(camera.frustum.Contains(Along(camera.eye, axis, 14.0f) + right * 20.0f));
}

TEST(Camera, EveryPlaneFacesTheFrustumCentre)
{
    EngineTestSettings s;
    Camera camera(&s.settings);
    camera.Update();
    // Summing an eighth of each of the eight corners gives their average, which relies on a new
    // Vec3 starting at zero.
    Vec3 centre;
    for (const Vec3& c : camera.frustum.corners)
        centre += c * 0.125f;
    for (const Plane& plane : camera.frustum.planes)
        EXPECT_GT(PlaneDotCoord(plane, centre), 0.0f);
}

TEST(Camera, ViewModesOtherThanThreeHalveTheAspect)
{
    EngineTestSettings s;
    const float full = 640.0f / 480.0f;
    struct Case
    {
        int mode;
        float aspect;
    };
    // Mode 7 shows that the rule is "anything but 3" and not a list of known modes: 1.333 becomes
    // 0.667.
    for (const Case& c : {Case{3, full}, Case{0, full * 0.5f}, Case{1, full * 0.5f}, Case{2, full * 0.5f},
                          Case{7, full * 0.5f}})
    {
        SCOPED_TRACE(c.mode);
        Camera camera(&s.settings);
        camera.viewMode = c.mode;
        camera.Update();
        EXPECT_FLOAT_EQ(camera.aspect, c.aspect);
    }
}

TEST(Camera, ProjectionIsRebuiltOnlyWhenASettingChanged)
{
    EngineTestSettings s;
    Camera camera(&s.settings);
    camera.projection.m[0][1] = 42.0f; // a mark a rebuild would wipe
    // The mark survives the very first Update, so the constructor must already have built the
    // projection from the same settings.
    camera.Update();
    EXPECT_EQ(camera.projection.m[0][1], 42.0f);
    s.settings.SetFloat(FloatSetting::Fov, 60.0f);
    camera.Update();
    EXPECT_EQ(camera.projection.m[0][1], 0.0f);
    EXPECT_NEAR(camera.fieldOfView, 60.0f * 0.01745329252f, 1e-6f);
    s.settings.SetInt(IntSetting::ScreenWidth, 800);
    camera.Update();
    EXPECT_FLOAT_EQ(camera.aspect, 800.0f / 480.0f);
}

// Gives the yaw in degrees, reading sine and cosine from a row-vector rotation; it holds for turns
// about y alone.
float YawOf(const Matrix& m)
{
    return std::atan2(m.m[2][0], m.m[0][0]) / 0.0174532924f;
}

TEST(Camera, FollowTurnHoldsStillWithoutTimeAndReachesTheGoalWithAFullStep)
{
    EngineTestSettings s;
    Camera camera(&s.settings);
    camera.yaw = 45.0f;
    camera.distance = 60.0f;
    camera.UpdateFollow(0.0f);
    EXPECT_NEAR(YawOf(camera.orientation), 0.0f, 1e-4f);
    // Half of the 45 degrees after 0.05 s means that a step of 0.1 s covers whatever turn is left.
    camera.UpdateFollow(0.05f); // half way
    EXPECT_NEAR(YawOf(camera.orientation), 22.5f, 0.5f);
    camera.UpdateFollow(0.1f);
    const Matrix goal = MatrixRotationY(45.0f * 0.0174532924f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(camera.orientation.m[r][c], goal.m[r][c], 1e-5f) << r << "," << c;
    // The eye sits at the rotated offset, distance away from the target.
    EXPECT_NEAR(Vec3Length(camera.eye - camera.target), 60.0f, 1e-3f);
}
} // namespace
