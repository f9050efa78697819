/*
 * Keeps one stopwatch for the whole program, driven by command codes, so all callers share its
 * base, stop and last-elapsed times.
 */
#include "app/FrameTimer.h"

#include "platform/core/Clock.h"

namespace
{
struct TimerState
{
    double baseTime = 0.0;
    double lastElapsedTime = 0.0;
    double stopTime = 0.0;
    bool stopped = false;
};
TimerState g_timer;
} // namespace

double FrameTimer(int command)
{
    TimerState& t = g_timer;
    // While stopped, time stands at the stop time; starting and the absolute-time query
    // always look at the clock.
    double now;
    if (t.stopped && command != kTimerStart && command != kTimerGetAbsoluteTime)
        now = t.stopTime;
    else
        now = ClockSeconds();

    switch (command)
    {
    case kTimerReset:
        t.baseTime = now;
        t.lastElapsedTime = now;
        t.stopTime = 0.0;
        t.stopped = false;
        return 0.0;
    case kTimerStart:
        // Moves the base by the length of the stop, so app time continues where it stood: base 10,
        // stopped at 15 and started at 20 gives base 15 and app time 5.
        if (t.stopped)
            t.baseTime += now - t.stopTime;
        t.stopTime = 0.0;
        t.lastElapsedTime = now;
        t.stopped = false;
        return 0.0;
    case kTimerStop:
        t.stopTime = now;
        t.lastElapsedTime = now;
        t.stopped = true;
        return 0.0;
    case kTimerAdvance:
        // Shows only while stopped, when the stop time serves as now.
        t.stopTime += 0.1;
        return 0.0;
    case kTimerGetAbsoluteTime:
        return now;
    case kTimerGetAppTime:
        return now - t.baseTime;
    case kTimerGetElapsedTime:
    {
        // Each query restarts the interval, so a second caller gets only the time since the first.
        const double elapsed = now - t.lastElapsedTime;
        t.lastElapsedTime = now;
        return elapsed;
    }
    default:
        return -1.0;
    }
}
