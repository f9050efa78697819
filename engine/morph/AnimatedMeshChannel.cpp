#include "engine/morph/AnimatedMeshChannel.h"

#include <cmath>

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
    // A long pause (or a tiny frame time) must not cost one step per frame passed: whole
    // loops of a looping channel are taken off at once.
    // A span the wrong way round wraps on every step.
    const int span = lastFrame > firstFrame ? lastFrame - firstFrame : 1;
    if (looping)
    {
        const double steps = std::floor(static_cast<double>(elapsed) / frameTime);
        if (steps > 2.0 * span + 2.0)
        {
            const double loops = std::floor((steps - span - 1.0) / span);
            elapsed = static_cast<float>(elapsed - loops * span * static_cast<double>(frameTime));
            looped = true;
        }
    }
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
