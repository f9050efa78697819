#pragma once

#include <cstdint>
#include <vector>

namespace formats
{
// An 8-bit RGBA picture, rows top to bottom.
struct RgbaImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width x height x 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* At(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// The PNG file of the picture, RGBA or, with alpha dropped, RGB, made by the platform's
// encoder (EncodePng). No time or text chunks, so equal pictures give equal bytes. Empty on
// failure.
std::vector<std::uint8_t> WritePng(const RgbaImage& image, bool withAlpha = true);
} // namespace formats
