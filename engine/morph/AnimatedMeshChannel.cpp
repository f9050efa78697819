#include "engine/morph/AnimatedMeshChannel.h"

#include "engine/mesh/LoopTime.h"

void AnimatedMeshChannel::Update(float dt)
{
    if (!started)
        return;
    looped = false;

    if (fadeInTimeLeft > 0.0f)
    {
        weight = 0.0f;
        fadeInTimeLeft -= dt;
        if (fadeInDuration != 0.0f)
            weight = fadeInTimeLeft / fadeInDuration;
        if (fadeInTimeLeft <= 0.0f)
        {
            // The frames hold still in the update that ends the fade-in.
            fadeInDone = true;
            weight = 0.0f;
            fadeInTimeLeft = 0.0f;
            return;
        }
    }

    elapsed += dt;
    if (lastFrame == firstFrame)
    {
        elapsed = 0.0f;
        currentFrame = nextFrame = firstFrame;
        fraction = rate * elapsed;
        return;
    }
    // A speed of 0, a negative one or one that is not a number gives a frame time that
    // never runs out here; stepping on it would never end.
    if (!(frameTime > 0.0f) || elapsed < frameTime)
    {
        fraction = rate * elapsed;
        return;
    }
    // A span the wrong way round wraps on every step.
    const int span = lastFrame > firstFrame ? lastFrame - firstFrame : 1;
    if (looping && TakeWholeLoopsOff(elapsed, frameTime, span))
        looped = true;
    while (elapsed >= frameTime)
    {
        currentFrame = nextFrame;
        elapsed -= frameTime;
        nextFrame = currentFrame + 1;
        if (nextFrame >= lastFrame)
        {
            if (looping)
            {
                nextFrame = firstFrame;
                looped = true;
            }
            else
            {
                nextFrame = lastFrame;
                finished = true;
                started = false;
                return;
            }
        }
    }
    fraction = rate * elapsed;
}
