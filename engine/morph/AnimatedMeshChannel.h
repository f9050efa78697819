#pragma once

#include <deque>

// One playing, waiting or frozen animation of an animated (.ams) model: a span of the
// mesh's stored frames walked at a rate, with an optional fade-in over the channels
// behind it. The model keeps its channels newest first; the mesh reads them to pose its
// vertices and tag points.
//
// A channel steps to its next frame once the time since the current frame began is at
// least the frame time. (The skinned channel waits for strictly more; the two are kept
// apart on purpose, each in its own class.)
struct AnimatedMeshChannel
{
    int animationIndex = 0;
    int firstFrame = 0;
    int lastFrame = 0;
    int currentFrame = 0;
    int nextFrame = 0;
    float rate = 0.0f;      // stored frames per second
    float fraction = 0.0f;  // from the current towards the next frame, = rate x elapsed
    float frameTime = 0.0f; // seconds per stored frame
    float elapsed = 0.0f;   // seconds since the current frame began
    bool looping = false;
    bool started = false;
    bool waiting = false;
    bool finished = false;
    bool fadeInDone = false;
    bool looped = false;
    float fadeInTimeLeft = 0.0f;
    float fadeInDuration = 0.0f;
    // Share of the older channels' pose: 1 when a fade-in begins, 0 when it is over.
    float weight = 0.0f;

    // Advances a started channel by dt seconds.
    void Update(float dt);
};

// Index 0 is the front: the newest channel.
using AnimatedChannelQueue = std::deque<AnimatedMeshChannel>;
