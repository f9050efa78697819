/*
 * Blends, copies and compares poses held as three parallel lists, where Blend derives a slot's
 * matrix from its rotation and translation. The constructor fixes the length; Blend and CopyFrom
 * write into existing slots without resizing.
 */
#include "engine/skinned/SkeletonPose.h"

#include <algorithm>
#include <cstring>

SkeletonPose::SkeletonPose(std::size_t entryCount)
    : matrices(entryCount), rotations(entryCount), positions(entryCount)
{
}

Matrix RotationTranslationMatrix(const Quat& rotation, const Vec3& position)
{
    Matrix m = MatrixRotationQuaternion(rotation);
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    m.m[3][3] = 1.0f;
    return m;
}

void SkeletonPose::Blend(const SkeletonPose& a, const SkeletonPose& b, float t)
{
    // The target's own size counts too: blending poses of 5 and 7 slots into one of 6 writes slots
    // 0 to 4.
    const std::size_t count = std::min({Size(), a.Size(), b.Size()});
    for (std::size_t i = 0; i < count; ++i)
    {
        rotations[i] = QuatSlerp(a.rotations[i], b.rotations[i], t);
        positions[i] = a.positions[i] + (b.positions[i] - a.positions[i]) * t;
        matrices[i] = RotationTranslationMatrix(rotations[i], positions[i]);
    }
}

void SkeletonPose::CopyFrom(const SkeletonPose& other)
{
    const std::size_t count = std::min(Size(), other.Size());
    std::copy_n(other.matrices.begin(), count, matrices.begin());
    std::copy_n(other.rotations.begin(), count, rotations.begin());
    std::copy_n(other.positions.begin(), count, positions.begin());
}

bool SkeletonPose::MatricesEqual(const SkeletonPose& other) const
{
    // The empty test keeps memcmp from being handed null pointers. Comparing bytes means 0.0 and
    // -0.0 count as different.
    return Size() == other.Size() && (matrices.empty() || std::memcmp(matrices.data(), other.matrices.data(),
                                                                      matrices.size() * sizeof(Matrix)) == 0);
}
