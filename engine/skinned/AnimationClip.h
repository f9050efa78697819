#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SkinnedMesh;

// One key track of a tag point (or of an animated mesh's node): a rotation and a position
// key per frame, evaluated between two keys by slerp and lerp. Key numbers are clamped by
// the position key count. A track without keys answers its last stored values.
class AnimationTrack
{
  public:
    explicit AnimationTrack(std::string trackName) : name(std::move(trackName)) {}

    void AddRotationKey(const Quat& q) { rotationKeys.push_back(q); }
    void AddPositionKey(const Vec3& p) { positionKeys.push_back(p); }

    Matrix& EvaluateMatrix(Matrix& out, std::uint32_t key0, std::uint32_t key1, float t);
    Quat& EvaluateRotation(Quat& out, std::uint32_t key0, std::uint32_t key1, float t);
    Vec3& EvaluatePosition(Vec3& out, std::uint32_t key0, std::uint32_t key1, float t);

    Quat rotation;
    Vec3 position;
    Matrix transform = MatrixIdentity();
    std::string name;
    std::string dataText;
    std::vector<Quat> rotationKeys;
    std::vector<Vec3> positionKeys;

  private:
    // Clamps both keys by the key count and refreshes the stored position; false without keys.
    bool Interpolate(std::uint32_t key0, std::uint32_t key1, float t, bool withRotation);
};

// One keyframe animation of a skinned model, read from a clip file ("V1.0"): per frame one
// local matrix per bone track, and one key track per tag point of the mesh. Shared through
// the resource cache by every model of the folder; reordered once by MatchTrackOrder, then
// only read.
//
// Load rejects a file whole: a missing file, or one whose counts run past its end, leaves
// the clip without frames or tracks (length 0), and Load answers false.
class AnimationClip
{
  public:
    // The mesh gives the tag points and the position scale; it must not be null.
    AnimationClip(std::string clipName, const std::string& path, const SkinnedMesh* mesh,
                  float framesPerSecondIn);
    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    bool Load(const std::string& path, const SkinnedMesh* mesh);

    // Exact, case-sensitive; -1 when no bone track has the name, and for an empty name.
    int FindTrackByName(const std::string& trackName) const;
    // Moves this clip's bone tracks to the positions the reference gives their names; tracks
    // the reference lacks are dropped, positions nothing fills hold the identity and an
    // empty name.
    void MatchTrackOrder(const AnimationClip& reference);

    // A tag index outside the tracks gives the identity, the origin, the identity rotation.
    Matrix& EvaluateTagMatrix(Matrix& out, std::size_t tag, std::uint32_t key0, std::uint32_t key1, float t);
    Quat& EvaluateTagRotation(Quat& out, std::size_t tag, std::uint32_t key0, std::uint32_t key1, float t);
    Vec3& EvaluateTagPosition(Vec3& out, std::size_t tag, std::uint32_t key0, std::uint32_t key1, float t);

    // Seconds: frame count / frames per second; 0 for a clip without frames.
    float Length() const;

    std::vector<std::unique_ptr<AnimationTrack>> tagTracks;
    std::vector<std::vector<Matrix>> boneFrames;
    std::vector<std::string> boneTrackNames;
    std::vector<std::int32_t> frameValues;
    float speedFactor = 1.0f;
    std::string name;
    std::int32_t headerValue = 0;
    std::uint32_t frameCount = 0;
    float framesPerSecond = 0.0f;
    std::uint32_t boneTrackCount = 0;

  private:
    void Clear();

    float baseFramesPerSecond;
};
