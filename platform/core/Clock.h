#pragma once

// Monotonic wall-clock time for timers and frame pacing.

// Seconds since an arbitrary fixed point, from a monotonic high-resolution counter.
double ClockSeconds();
void SleepMs(unsigned milliseconds);

// Tests replace the clock with their own function (nullptr restores the real one), so
// timers can be driven step by step without waiting.
using ClockSource = double (*)();
void SetClockSource(ClockSource source);
