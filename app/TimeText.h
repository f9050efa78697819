#pragma once

#include <cstdint>
#include <string>

// The texts of a time in seconds that the interface and the menus show. Each splits the time by division,
// so any value shows at once: a negative time or NaN reads as nothing, one beyond any real play time
// (infinity included) as the longest time the texts count to.

// Whole seconds, truncated toward zero.
int64_t WholeSeconds(double seconds);
// The hero's time played: "1hrs 2mins 5secs", the hours never wrapped.
std::string PlayTimeText(float seconds);
// A time left: "1:02:05", the minutes and seconds with two digits.
std::string ClockText(float seconds);
