#pragma once

#include "engine/skinned/AnimationChannel.h"
#include "engine/skinned/SkeletonPose.h"
#include "platform/core/Math.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class AnimationClip;
class DeviceCubeTexture;
class GraphicsDevice;
class RefManager;
class Settings;
class SkinnedMesh;

// One character's instance of a skeletal model: the shared mesh and clips (one cache
// reference each, given back on destruction), a queue of channels with the newest at the
// front, the blended pose the mesh is skinned with, and the key events passed during the
// last update. The resource cache makes one per request.
//
// Play replaces the queue; blend adds a channel that fades in over the older ones; queue
// adds a waiting channel that starts when the one behind it is about to end. No operation
// reports an error: an unknown index or name does nothing, queries answer false, 0 or -1.
class SkinnedModel
{
  public:
    // The shortest cross-fade a queued or blended channel gets.
    static constexpr float kMinimumBlendTime = 0.0001f;

    SkinnedModel(RefManager& cache, Settings* settings);
    ~SkinnedModel();
    SkinnedModel(const SkinnedModel&) = delete;
    SkinnedModel& operator=(const SkinnedModel&) = delete;

    bool Load(GraphicsDevice* device, const std::string& modelPath, const std::string& modelFolder,
              const std::string& listPath);
    bool ReadAnimationList(const std::string& path);
    void AddKey(std::size_t clipIndex, const std::string& keyName, float time);

    void PlayAnimation(int index, bool loop, float speed);
    void QueueAnimation(int index, bool loop, float blendTime, float speed);
    void BlendToAnimation(int index, bool loop, float blendTime, float speed);
    void PlayAnimationByName(const std::string& name, bool loop, float speed);
    void QueueAnimationByName(const std::string& name, bool loop, float blendTime, float speed);
    void BlendToAnimationByName(const std::string& name, bool loop, float blendTime, float speed);
    // A stopped channel at a time given in the clip's source frames (clamped to its last
    // stored frame), and the pose composed from it.
    void SetPoseAtTime(int index, float time);
    void ClearChannels();
    void ClearQueuedAnimations();
    void CopyAnimationState(const SkinnedModel& other);
    void Update(float dt);
    void ComposePose();

    int FindAnimation(const std::string& name) const;
    bool HasAnimation(const std::string& name) const { return FindAnimation(name) > -1; }
    // No range check: callers stay inside the list.
    const std::string& AnimationName(int index) const;
    float AnimationLength(int index) const;
    float GetAnimationLengthByName(const std::string& name) const
    {
        return AnimationLength(FindAnimation(name));
    }
    bool IsPlaying() const;
    bool IsAnimationIndexPlaying(int index) const;
    bool IsAnimationPlaying(const std::string& name) const
    {
        return IsAnimationIndexPlaying(FindAnimation(name));
    }
    bool IsAnimationIndexQueued(int index) const;
    bool IsAnimationQueued(const std::string& name) const
    {
        return IsAnimationIndexQueued(FindAnimation(name));
    }

    // The tag point over the channels; before any channel (a model without clips) the rest
    // transform, the identity.
    Matrix& GetTagTransform(Matrix& out, int tag) const;
    Vec3& GetTagPosition(Vec3& out, int tag) const;
    std::size_t GetTagCount() const;
    const std::string& GetTagName(std::size_t i) const;
    const std::string& GetTagData(std::size_t i) const;
    const Vec3* GetBoundsMin() const;
    const Vec3* GetBoundsMax() const;

    void Render(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection, bool skin);
    void RenderEnvMapped(GraphicsDevice* device, const Matrix& modelView, DeviceCubeTexture* cubeTexture,
                         const Vec3& lightDirection, bool skin);
    void RenderAdditive(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection,
                        bool skin);
    void RenderSimple(GraphicsDevice* device, const Matrix& modelView, bool skin);

    SkinnedMesh* mesh = nullptr;
    std::unique_ptr<SkeletonPose> pose;
    std::vector<AnimationClip*> clips;
    std::deque<std::unique_ptr<AnimationChannel>> channels;
    std::vector<std::string> firedKeys;
    std::vector<std::vector<std::string>> keyNames;
    std::vector<std::vector<float>> keyTimes;

  private:
    // A channel of clip i at that speed; null for an index outside the list or a clip
    // without frames.
    std::unique_ptr<AnimationChannel> MakeChannel(int index, bool loop, float speed) const;
    // The first channel from the front that is not waiting (0 when all are).
    std::size_t FirstActiveChannel() const;

    RefManager& cache;
    Settings* settings;
};
