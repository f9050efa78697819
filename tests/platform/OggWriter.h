#pragma once

#include <cstdint>
#include <vector>

// An Ogg Vorbis file of a mono 16-bit tone, encoded in memory for the music tests.
std::vector<uint8_t> MakeOggBytes(int sampleRate, int milliseconds);
