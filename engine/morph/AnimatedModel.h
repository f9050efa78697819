#pragma once

#include "engine/morph/AnimatedMeshChannel.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimatedMesh;
class CubeTexture;
class GraphicsDevice;
class RefManager;
class Settings;

// One animation of an animated model's list: a span of the mesh's stored frames, its speed
// in stored frames per second and its key events (times in stored frames).
struct AnimationRecord
{
    AnimationRecord(std::string nameIn, std::uint32_t sourceFrames, std::uint32_t first, std::uint32_t last,
                    float speedIn)
        : name(std::move(nameIn)), firstFrame(first), lastFrame(last), sourceFrameCount(sourceFrames),
          speed(speedIn)
    {
    }

    void AddKey(const std::string& keyName, float time)
    {
        keyNames.push_back(keyName);
        keyTimes.push_back(time);
    }

    std::vector<std::string> keyNames;
    std::vector<float> keyTimes;
    std::string name;
    std::uint32_t firstFrame = 0;
    std::uint32_t lastFrame = 0;
    std::uint32_t sourceFrameCount = 0;
    float speed = 0.0f;
};

// The per-instance animation state of a model drawn from an animated mesh: the mesh is
// shared through the resource cache (one reference, given back on destruction), the
// animations are read from the model's own list, and the channel queue (newest first) and
// the key events of the last update belong to this model alone.
//
// Playing replaces the queue by one channel, blending puts a fading channel in front,
// queueing puts a waiting channel in front that starts when the one behind it is nearly
// done. An unknown index or name makes every play do nothing; queries answer false, 0 or
// -1. A model without a list has no animations and an empty queue.
class AnimatedModel
{
  public:
    AnimatedModel(RefManager& cache, const Settings& settings);
    ~AnimatedModel();
    AnimatedModel(const AnimatedModel&) = delete;
    AnimatedModel& operator=(const AnimatedModel&) = delete;

    void Load(GraphicsDevice* device, const std::string& modelPath, std::string modelFolder,
              std::string listPath);
    // False when no file of that name exists (no animations then, not even the default).
    bool ReadAnimationList(const std::string& path);

    void PlayAnimation(int index, bool looping, float speedFactor);
    void PlayAnimationByName(const std::string& name, bool looping, float speedFactor);
    void QueueAnimation(int index, bool looping, float crossFade, float speedFactor);
    void QueueAnimationByName(const std::string& name, bool looping, float crossFade, float speedFactor);
    void BlendToAnimation(int index, bool looping, float crossFade, float speedFactor);
    void BlendToAnimationByName(const std::string& name, bool looping, float crossFade, float speedFactor);
    // Freezes the model on one moment (in source frames) of an animation.
    void SetPoseAtTime(int index, float time);
    void ClearQueuedAnimations();
    void ClearChannels();
    void CopyAnimationState(const AnimatedModel& other);
    void Update(float dt);

    int FindAnimation(const std::string& name) const;
    bool HasAnimation(const std::string& name) const { return FindAnimation(name) > -1; }
    const std::string& AnimationName(int index) const { return animations[static_cast<size_t>(index)]->name; }
    float AnimationLength(int index) const;
    float AnimationLengthByName(const std::string& name) const
    {
        return AnimationLength(FindAnimation(name));
    }
    int GetAnimationCount() const { return static_cast<int>(animations.size()); }
    bool IsPlaying() const;
    bool IsAnimationIndexPlaying(int index) const;
    bool IsAnimationPlaying(const std::string& name) const;
    bool IsAnimationQueued(int index) const;
    bool IsAnimationQueuedByName(const std::string& name) const;

    void Render(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection, bool update);
    void RenderWithCubeMap(GraphicsDevice* device, const Matrix& modelView, CubeTexture* environment,
                           const Vec3& lightDirection, bool update);
    void RenderAdditive(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection,
                        bool update);
    void RenderSimple(GraphicsDevice* device, const Matrix& modelView, bool update);

    void GetTagTransform(Matrix& out, std::uint32_t i);
    void GetTagPosition(Vec3& out, std::uint32_t i);
    const std::string& GetTagName(std::uint32_t i) const;
    const std::string& GetTagData(std::uint32_t i) const;
    std::uint32_t GetTagCount() const;
    Vec3 GetBoundsMin() const;
    Vec3 GetBoundsMax() const;

    AnimatedMesh* GetMesh() const { return mesh; }
    const std::vector<std::unique_ptr<AnimationRecord>>& Animations() const { return animations; }

    // Read and emptied directly by the model handle.
    AnimatedChannelQueue channels;
    std::vector<std::string> firedKeys;

  private:
    bool ValidIndex(int index) const { return index >= 0 && static_cast<size_t>(index) < animations.size(); }
    AnimatedMeshChannel MakeChannel(int index, bool looping, float speedFactor) const;
    void ConvertFrames(int first, int last, std::uint32_t& storedFirst, std::uint32_t& storedLast) const;
    float StoredKeyTime(float frame) const;

    RefManager& cache;
    const Settings& settings;
    AnimatedMesh* mesh = nullptr;
    std::vector<std::unique_ptr<AnimationRecord>> animations;
};
