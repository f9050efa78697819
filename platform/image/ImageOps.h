#pragma once

#include "platform/image/Image.h"

#include <vector>

// Number of levels of a full mip chain down to 1 x 1.
uint32_t FullMipCount(uint32_t width, uint32_t height);

// Resamples with bilinear filtering; used to bring pictures to the sizes the device takes.
Image ResizeLinear(const Image& source, uint32_t width, uint32_t height);

// The next mip level: every pixel the average of the 2 x 2 block above it (a 1-wide side
// averages only along the other axis).
Image BoxDownsample(const Image& source);

// Level 0 is `top`; `levels` 0 means a full chain.
std::vector<Image> BuildMipChain(const Image& top, uint32_t levels);

// Every pixel equal to `key` (all four channels) becomes transparent black; run before any
// filtering so the key colour never bleeds into its neighbours.
void ApplyColorKey(Image& image, uint32_t key);

// The smallest power of two not below `value` (at least 1).
uint32_t NextPowerOfTwo(uint32_t value);
