#pragma once

#include <cstdint>
#include <vector>

namespace formats
{
// An Ogg Vorbis file of mono 16-bit samples, encoded at a low variable bit rate: music and the narrator's
// lines. The same samples give the same bytes on one build of the encoder library; another version of it
// may choose other bits, so no test pins the bytes, only that the game's player reads them.
std::vector<std::uint8_t> WriteOggVorbis(const std::vector<std::int16_t>& samples, int sampleRate);
} // namespace formats
