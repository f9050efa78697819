#pragma once

#include <cstdint>
#include <vector>

namespace formats
{
// A plain PCM WAV file ("RIFF"/"WAVE", a 16-byte "fmt " chunk, one "data" chunk) of
// 16-bit samples, channels interleaved.
std::vector<std::uint8_t> WriteWav(const std::vector<std::int16_t>& samples, int sampleRate, int channels);
} // namespace formats
