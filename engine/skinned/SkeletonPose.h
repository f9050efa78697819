#pragma once

#include "platform/core/Math.h"

#include <cstddef>
#include <vector>

// One pose of a skeleton: per track slot the bone's model-space matrix, its rotation and its
// translation, three lists of one length. Matrices start all zero, so a pose that nothing
// filled never equals a built one and never moves a skin away from its rest pose by chance.
class SkeletonPose
{
  public:
    explicit SkeletonPose(std::size_t entryCount);

    std::size_t Size() const { return matrices.size(); }

    // Per slot: rotations slerped and positions lerped by t, the matrix rebuilt from both
    // (no scale survives). Slots the shorter input lacks are left as they are.
    void Blend(const SkeletonPose& a, const SkeletonPose& b, float t);
    // Copies the slots both poses have.
    void CopyFrom(const SkeletonPose& other);
    // Same size, and every matrix equal byte for byte.
    bool MatricesEqual(const SkeletonPose& other) const;

    std::vector<Matrix> matrices;
    std::vector<Quat> rotations;
    std::vector<Vec3> positions;
};

// The rotation and translation rebuilt into one matrix, translation in the last row.
Matrix RotationTranslationMatrix(const Quat& rotation, const Vec3& position);
