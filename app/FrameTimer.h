#pragma once

// The one process-wide timer. The application asks it once per frame for the frame's time
// step; game code that needs absolute time asks it too, so a stopped timer (paused game)
// stops everything at once.
enum FrameTimerCommand : int
{
    kTimerReset = 0,
    kTimerStart = 1,
    kTimerStop = 2,
    kTimerAdvance = 3,
    kTimerGetAbsoluteTime = 4,
    kTimerGetAppTime = 5,
    kTimerGetElapsedTime = 6,
};

// Seconds for the query commands, 0 for the others, -1 for an unknown command.
double FrameTimer(int command);
