#pragma once

#include <cstddef>
#include <cstdint>

// The playing time of an MPEG audio stream in seconds, from walking its frame headers, or -1
// when no frame is found. A variable-rate file without a summary header gives the mixer only
// its first frame's rate to go by, so its reported length can be far off; this one is exact.
double MeasureMp3Seconds(const uint8_t* data, size_t size);
