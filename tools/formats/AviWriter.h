#pragma once

#include "tools/formats/PngWriter.h"

#include <cstdint>
#include <vector>

namespace formats
{
// An uncompressed video file (".avi"): a RIFF "AVI " list with the main header, one video stream of
// bottom-up 24-bit frames (blue, green, red; rows padded to four bytes) at the given frames a second, the
// "movi" list of "00db" chunks and the "idx1" index. Every frame must have the first frame's size; empty
// for no frames, a frame of another size, or no rate.
std::vector<std::uint8_t> WriteAvi(const std::vector<RgbaImage>& frames, std::uint32_t framesPerSecond);
} // namespace formats
