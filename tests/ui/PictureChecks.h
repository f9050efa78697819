#pragma once

// What the picture tests read of a frame drawn on the GL device: the channels of a pixel, and how many pixels
// of a box are of a colour the test picks.

#include "support/GlTestDevice.h"

#include <cstdint>
#include <vector>

struct Rgb
{
    int r, g, b;
};

inline Rgb ChannelsOf(uint32_t argb)
{
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

// Pixels of the box [x0, x1) x [y0, y1) whose colour the test picks.
template <class Pick>
int CountPixels(const GlTestDevice& gl, const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1,
                Pick pick)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pick(ChannelsOf(gl.Pixel(pixels, static_cast<uint32_t>(x), static_cast<uint32_t>(y)))))
                ++count;
    return count;
}
