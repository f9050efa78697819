#pragma once

#include "engine/skinned/SkeletonPose.h"

#include <cstdint>
#include <memory>

class AnimationClip;
class BoneHierarchy;

// One playing (or queued) animation of a skinned model: where it is in its clip, the poses
// of the frame it is on, of the frame it moves towards and their blend, and its fade. The
// model makes, starts, updates and removes channels; a channel only ever changes itself.
// A channel needs a clip with at least one frame.
struct AnimationChannel
{
    AnimationChannel(int animationIndexIn, BoneHierarchy* hierarchyIn, AnimationClip* clipIn,
                     int restartFrameIn, int endFrameIn, float framesPerSecondIn, float secondsPerFrameIn,
                     bool loopIn);
    // A copy of every field, posing through another hierarchy with poses of its own.
    AnimationChannel(const AnimationChannel& other, BoneHierarchy* hierarchyIn);
    AnimationChannel(const AnimationChannel&) = delete;
    AnimationChannel& operator=(const AnimationChannel&) = delete;

    void BuildCurrentPose();
    void BuildNextPose();
    void BuildResultPose();
    void Start();
    void Update(float dt);

    AnimationClip* clip;
    BoneHierarchy* hierarchy;
    int animationIndex;
    int restartFrame;
    int endFrame;
    int currentFrame;
    int nextFrame;
    std::unique_ptr<SkeletonPose> currentPose;
    std::unique_ptr<SkeletonPose> nextPose;
    std::unique_ptr<SkeletonPose> resultPose;
    float framesPerSecond;
    float inFrameFraction = 0.0f;
    float secondsPerFrame;
    float timeInFrame = 0.0f;
    bool loop;
    bool playing = false;
    bool queued = false;
    bool wrapped = false;
    bool finished = false;
    bool fadeDone = false;
    float fadeRemaining = 0.0f;
    float fadeTotal = 0.0f;
    float fadeFactor = 0.0f;

  private:
    void BuildPoseAt(SkeletonPose& pose, int frame) const;
    void MakePoses();
};
