#pragma once

#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The influences of one skinned vertex: per influence a bone (index into the hierarchy's
// bone table), the vertex position and normal in that bone's space, and a weight used as
// stored (weights are never normalised).
struct SkinVertex
{
    void AddInfluence(std::int32_t bone, float weight, const Vec3& position, const Vec3& normal)
    {
        bones.push_back(bone);
        weights.push_back(weight);
        positions.push_back(position);
        normals.push_back(normal);
    }
    std::size_t InfluenceCount() const { return bones.size(); }

    std::vector<std::int32_t> bones;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<float> weights;
};
