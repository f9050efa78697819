#pragma once

#include <algorithm>
#include <cmath>

// Takes every whole loop off the time a looping animation channel still has to step, so one
// update steps at most one frame more than a loop whatever its speed: stepping frame by frame
// through a time many loops long costs a turn per frame, and once a frame is shorter than half
// a float step of that time the subtraction changes nothing at all. What stays is at least one
// frame, so a channel still moves off its start; whole loops end on the frame they began on.
// The remainder is exact (fmod). True when loops were taken off.
inline bool TakeWholeLoopsOff(float& time, float frameTime, int loopFrames)
{
    const float loopTime = frameTime * static_cast<float>(std::max(loopFrames, 1));
    if (!(frameTime > 0.0f) || !(time > frameTime + loopTime))
        return false;
    time = frameTime + std::fmod(time - frameTime, loopTime);
    return true;
}
