/*
 * Reads the steady clock as fractional seconds unless a replacement source is set; SleepMs ignores
 * that source and really blocks the calling thread.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <thread>

namespace
{
ClockSource g_source = nullptr;
}

double ClockSeconds()
{
    if (g_source)
        return g_source();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetClockSource(ClockSource source)
{
    g_source = source;
}
