#pragma once

#include "engine/morph/AnimatedMeshChannel.h"
#include "platform/core/Math.h"

#include <string>
#include <vector>

// One tag point of an animated mesh: its name, its data text and one position and one
// rotation key per stored frame. Evaluating keeps the last rotation, position and
// transform, which a track without keys hands back unchanged (identity at first).
class TagTrack
{
  public:
    explicit TagTrack(std::string nameIn) : name(std::move(nameIn)) {}

    void AddPositionKey(const Vec3& p) { positionKeys.push_back(p); }
    void AddRotationKey(const Quat& q) { rotationKeys.push_back(q); }

    // Between two stored frames; frame numbers past the last key use the last key.
    void Evaluate(Matrix& out, int frameA, int frameB, float fraction);
    void EvaluatePosition(Vec3& out, int frameA, int frameB, float fraction);
    // The pose of a channel queue, blended the way the mesh blends its vertices.
    void GetBlendedTransform(Matrix& out, const AnimatedChannelQueue& channels);
    void GetBlendedPosition(Vec3& out, const AnimatedChannelQueue& channels);

    std::string name;
    std::string data;
    std::vector<Vec3> positionKeys;
    std::vector<Quat> rotationKeys;
    Quat rotation;
    Vec3 position;
    Matrix transform = MatrixIdentity();

  private:
    int Clamp(int frame) const;
    Vec3 PositionAt(const AnimatedMeshChannel& c) const;
    Quat RotationAt(const AnimatedMeshChannel& c) const;
};
