/*
 * Builds the view and projection matrices and from them the frustum used for culling. UpdateFollow
 * first turns the camera part of the way towards the wanted yaw and places the eye, then runs
 * Update, which refreshes projection, view and frustum in that order because the frustum is
 * derived from the other two. Target, distance and yaw have to be set before the call.
 */
#include "engine/render/Camera.h"

#include "app/Geometry.h"
#include "app/Settings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegreesToRadians = 0.01745329252f;
// The follow camera settles with this rate per second.
constexpr float kFollowRate = 10.0f;

// Unordered (NaN) comparisons count as a change.
bool Differs(float a, float b)
{
    return !(a == b);
}
} // namespace

bool Frustum::Contains(const Vec3& point) const
{
    for (const Plane& plane : planes)
        if (PlaneDotCoord(plane, point) < 0.0f)
            return false;
    return true;
}

Camera::Camera(Settings* settings) : settings(settings)
{
    UpdateProjection();
    UpdateView();
}

void Camera::UpdateProjection()
{
    const float width = static_cast<float>(settings->GetInt(IntSetting::ScreenWidth));
    const float height = static_cast<float>(settings->GetInt(IntSetting::ScreenHeight));
    // With half the width in use the aspect halves too: 1600 by 900 gives 800 / 900, about 0.89,
    // instead of 1.78.
    const float newAspect = viewMode == kViewModeFull ? width / height : (width * 0.5f) / height;
    const float newFov = settings->GetFloat(FloatSetting::Fov) * kDegreesToRadians;
    const float newNear = settings->GetFloat(FloatSetting::NearClip);
    const float newFar = settings->GetFloat(FloatSetting::FarClip);
    // The stored values start at 0, so the constructor's call gets past this test with any real
    // settings.
    if (!Differs(newAspect, aspect) && !Differs(newNear, nearClip) && !Differs(newFar, farClip) &&
        !Differs(newFov, fieldOfView))
        return;
    aspect = newAspect;
    nearClip = newNear;
    farClip = newFar;
    fieldOfView = newFov;
    projection = MatrixPerspectiveFovLH(fieldOfView, aspect, nearClip, farClip);
}

void Camera::UpdateView()
{
    view = MatrixLookAtLH(eye, target, up);
    // Transposing the rotation part of a view matrix inverts it, which turns a quad to face the
    // camera. The eye translation must not take part, so the fourth row and column are cleared.
    billboard = MatrixTranspose(view);
    billboard.m[0][3] = billboard.m[1][3] = billboard.m[2][3] = 0.0f;
    billboard.m[3][0] = billboard.m[3][1] = billboard.m[3][2] = 0.0f;
}

void Camera::UpdateFrustum(Frustum& frustum, const Matrix& view, const Matrix& projection)
{
    static constexpr Vec3 kClipCorners[8] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0},
                                             {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
    // Takes the corners of the clip volume, whose depth runs from 0 to 1, back into world space.
    const Matrix inverse = MatrixInverse(MatrixMultiply(view, projection));
    // The third column of a view matrix is the viewing direction in world space.
    frustum.forward = {view.m[0][2], view.m[1][2], view.m[2][2]};
    for (int i = 0; i < 8; ++i)
        frustum.corners[i] = Vec3TransformCoord(kClipCorners[i], inverse);
    frustum.boxMinimum = frustum.corners[0];
    frustum.boxMaximum = frustum.corners[0];
    for (int i = 1; i < 8; ++i)
        GrowBox(frustum.boxMinimum, frustum.boxMaximum, frustum.corners[i]);

    // With the corner order above each triple winds so that the normal points inward.
    static constexpr int kPlaneCorners[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4},
                                                {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};
    const Vec3* c = frustum.corners;
    for (int i = 0; i < 6; ++i)
        frustum.planes[i] =
            PlaneFromPoints(c[kPlaneCorners[i][0]], c[kPlaneCorners[i][1]], c[kPlaneCorners[i][2]]);
}

void Camera::Update()
{
    UpdateProjection();
    UpdateView();
    UpdateFrustum(view, projection);
}

void Camera::UpdateFollow(float seconds)
{
    Vec3 offset = Vec3Normalize(offsetDirection) * distance;
    const Matrix goal = MatrixRotationY(yaw * 0.0174532924f);
    // The turn still missing between the present orientation and the goal.
    const Matrix remaining = MatrixMultiply(MatrixInverse(orientation), goal);
    const Quat q = QuatRotationMatrix(remaining);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Length is about 1 for a rotation, so a frame of 0.016 seconds covers 16 percent of the
    // missing turn, and 0.1 seconds or more reaches the goal. The limit of 1 prevents overshooting
    // after a long frame.
    const float step = length > 0.0f ? std::min(seconds * kFollowRate / length, 1.0f) : 1.0f;
    orientation = MatrixMultiply(orientation, MatrixRotationQuaternion(QuatSlerp(Quat{}, q, step)));
    offset = Vec3TransformNormal(offset, orientation);
    eye = target + offset;
    Update();
}
