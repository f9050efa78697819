/*
 * Steps a pair of frames through a clip and blends their poses. Update turns elapsed time into
 * currentFrame, nextFrame and inFrameFraction, and the Build methods fill three poses from those
 * fields through the hierarchy. The result comes last, because between two different frames it
 * blends the other two poses. Building a pose overwrites the hierarchy's bones, so what a channel
 * keeps is its poses, not the state of the bones.
 */
#include "engine/skinned/AnimationChannel.h"

#include "engine/mesh/LoopTime.h"
#include "engine/skinned/AnimationClip.h"
#include "engine/skinned/Bone.h"

AnimationChannel::AnimationChannel(int animationIndexIn, BoneHierarchy* hierarchyIn, AnimationClip* clipIn,
                                   int restartFrameIn, int endFrameIn, float framesPerSecondIn,
                                   float secondsPerFrameIn, bool loopIn)
    : clip(clipIn), hierarchy(hierarchyIn), animationIndex(animationIndexIn), restartFrame(restartFrameIn),
      endFrame(endFrameIn), currentFrame(restartFrameIn), nextFrame(restartFrameIn),
      framesPerSecond(framesPerSecondIn), secondsPerFrame(secondsPerFrameIn), loop(loopIn)
{
    MakePoses();
}

AnimationChannel::AnimationChannel(const AnimationChannel& other, BoneHierarchy* hierarchyIn)
    : clip(other.clip), hierarchy(hierarchyIn), animationIndex(other.animationIndex),
      restartFrame(other.restartFrame), endFrame(other.endFrame), currentFrame(other.currentFrame),
      nextFrame(other.nextFrame), framesPerSecond(other.framesPerSecond),
      inFrameFraction(other.inFrameFraction), secondsPerFrame(other.secondsPerFrame),
      timeInFrame(other.timeInFrame), loop(other.loop), playing(other.playing), queued(other.queued),
      wrapped(other.wrapped), finished(other.finished), fadeDone(other.fadeDone),
      fadeRemaining(other.fadeRemaining), fadeTotal(other.fadeTotal), fadeFactor(other.fadeFactor)
{
    MakePoses();
}

void AnimationChannel::MakePoses()
{
    // One slot per bone track; BoneHierarchy::BuildPose writes nothing when that is fewer than its
    // bones.
    const std::size_t slots = clip ? clip->boneTrackCount : 0;
    currentPose = std::make_unique<SkeletonPose>(slots);
    nextPose = std::make_unique<SkeletonPose>(slots);
    resultPose = std::make_unique<SkeletonPose>(slots);
    BuildNextPose();
    BuildCurrentPose();
    BuildResultPose();
}

void AnimationChannel::BuildPoseAt(SkeletonPose& pose, int frame) const
{
    // A frame outside the clip leaves the pose as it was. The negative test comes before the cast,
    // which would turn -1 into a huge index.
    if (!clip || !hierarchy || frame < 0 || static_cast<std::size_t>(frame) >= clip->boneFrames.size())
        return;
    hierarchy->BuildPose(pose, clip->boneFrames[frame]);
}

void AnimationChannel::BuildCurrentPose()
{
    BuildPoseAt(*currentPose, currentFrame);
}

void AnimationChannel::BuildNextPose()
{
    BuildPoseAt(*nextPose, nextFrame);
}

void AnimationChannel::BuildResultPose()
{
    if (currentFrame == nextFrame)
        BuildPoseAt(*resultPose, currentFrame);
    else
        resultPose->Blend(*currentPose, *nextPose, inFrameFraction);
}

void AnimationChannel::Start()
{
    playing = true;
    queued = false;
    currentFrame = 0;
    // With an endFrame of 1 or less both numbers stay 0, and the result is that frame unblended.
    nextFrame = endFrame > 1 ? 1 : 0;
    BuildNextPose();
    BuildCurrentPose();
    BuildResultPose();
}

void AnimationChannel::Update(float dt)
{
    const int startCurrent = currentFrame;
    const int startNext = nextFrame;
    const float startFraction = inFrameFraction;
    wrapped = false;
    if (!playing)
    {
        BuildCurrentPose();
        BuildNextPose();
        BuildResultPose();
        return;
    }
    // The update that ends a fade returns before time advances, so the poses stay as they were.
    // With fadeTotal 0.5, fadeRemaining 0.2 and dt 0.1 the factor becomes 0.1 / 0.5 = 0.2.
    if (fadeRemaining > 0.0f)
    {
        fadeFactor = 1.0f;
        fadeRemaining -= dt;
        if (fadeTotal != 0.0f)
            fadeFactor = fadeRemaining / fadeTotal;
        if (fadeRemaining <= 0.0f)
        {
            fadeFactor = 0.0f;
            fadeRemaining = 0.0f;
            fadeDone = true;
            return;
        }
    }
    timeInFrame += dt;
    if (loop && TakeWholeLoopsOff(timeInFrame, secondsPerFrame, endFrame - restartFrame))
        wrapped = true;
    // A frame time that is not positive (a speed of 0 or less) never steps, rather than
    // stepping for ever.
    while (secondsPerFrame > 0.0f && timeInFrame > secondsPerFrame)
    {
        currentFrame = nextFrame;
        timeInFrame -= secondsPerFrame;
        nextFrame = currentFrame + 1;
        if (nextFrame < endFrame)
            continue;
        // With restartFrame 0 and endFrame 3 the pairs run 0-1, 1-2, 2-0: the last frame blends
        // back into the first, and wrapped is set on reaching frame 2.
        if (loop)
        {
            nextFrame = restartFrame;
            wrapped = true;
            continue;
        }
        currentFrame = nextFrame = endFrame - 1;
        finished = true;
        playing = false;
        inFrameFraction = 0.0f;
        if (currentFrame != startCurrent)
            BuildCurrentPose();
        if (nextFrame != startNext)
            BuildNextPose();
        if (currentFrame != startCurrent || nextFrame != startNext || inFrameFraction != startFraction)
            BuildResultPose();
        return;
    }
    // Stays within 0 to 1 as long as the two rates are reciprocal: at 20 frames per second, 0.12 s
    // takes two steps of 0.05 and leaves 0.02, a fraction of 0.4.
    inFrameFraction = framesPerSecond * timeInFrame;
    BuildCurrentPose();
    BuildNextPose();
    BuildResultPose();
}
