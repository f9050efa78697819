#include "app/TimeText.h"

#include <cmath>

namespace
{
// About 292 million years: far past any play time, and its hours still fit the counters.
constexpr double kLongestTime = 9.2e15;
} // namespace

int64_t WholeSeconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    return static_cast<int64_t>(std::trunc(std::fmin(seconds, kLongestTime)));
}

std::string PlayTimeText(float seconds)
{
    const int64_t whole = WholeSeconds(seconds);
    return std::to_string(whole / 3600) + "hrs " + std::to_string(whole / 60 % 60) + "mins " +
           std::to_string(whole % 60) + "secs";
}

std::string ClockText(float seconds)
{
    const int64_t whole = WholeSeconds(seconds);
    const auto two = [](int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    return std::to_string(whole / 3600) + ":" + two(whole / 60 % 60) + ":" + two(whole % 60);
}
