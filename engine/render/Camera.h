#pragma once

// The scene camera: view, projection and the frustum the renderers cull against. The game
// drives it as a follow camera (UpdateFollow); the front end places eye and target itself
// (Update). Callers write eye, target, offsetDirection, distance, yaw and viewMode directly
// and read the matrices and the frustum directly. The camera owns nothing; the settings
// outlive it.

#include <cstdint>

#include "platform/core/Math.h"

class Settings;

// Eight world-space corners, six inward planes, the corners' box and the view direction.
// Corners: near left-bottom, near right-bottom, near left-top, near right-top, then the
// same four on the far plane. Planes: near, far, left, right, top, bottom; a point is
// inside a plane when a*x + b*y + c*z + d >= 0.
struct Frustum
{
    Vec3 corners[8];
    Plane planes[6];
    Vec3 boxMinimum;
    Vec3 boxMaximum;
    Vec3 forward{0.0f, 0.0f, 1.0f};

    // True when the point is on the inner side of all six planes.
    bool Contains(const Vec3& point) const;
};

// 3 fills the screen width; any other mode covers half of it (a side panel is open).
inline constexpr int32_t kViewModeFull = 3;

class Camera
{
  public:
    explicit Camera(Settings* settings);

    // Rebuilds the projection only when a setting it is made from changed.
    void UpdateProjection();
    void UpdateView();
    // Fills the frustum record it is applied to; other owners pass their off-screen matrices.
    static void UpdateFrustum(Frustum& frustum, const Matrix& view, const Matrix& projection);
    void UpdateFrustum(const Matrix& view, const Matrix& projection)
    {
        UpdateFrustum(frustum, view, projection);
    }
    void Update();
    void UpdateFollow(float seconds);

    // The planes are only meaningful after the first Update or UpdateFollow.
    Frustum frustum;
    Settings* settings;
    Matrix view;
    Matrix projection;
    Matrix billboard;
    Matrix orientation = MatrixIdentity();
    Vec3 eye{0.0f, 1.0f, -1.0f};
    Vec3 target{0.0f, 0.0f, 0.0f};
    Vec3 offsetDirection{0.0f, 1.0f, -1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    float aspect = 0.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float fieldOfView = 0.0f;
    float distance = 100.0f;
    float yaw = 0.0f;
    int32_t viewMode = kViewModeFull;
};
