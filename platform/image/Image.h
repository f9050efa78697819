#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One decoded picture in memory, every pixel packed as 0xAARRGGBB so it matches the
// colour values the game passes around (colour keys, fill colours) without shuffling.
struct Image
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
    // The file carried its own alpha channel; pictures without one decode with alpha 0xFF.
    bool hasAlpha = false;

    bool Empty() const { return width == 0 || height == 0; }
    uint32_t& At(uint32_t x, uint32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Corrupt headers must not make us allocate gigabytes: nothing the game ships comes close.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = 16ull * 1024 * 1024;

inline bool ImageSizeAllowed(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Sets the image to width x height, every pixel `fill`; false (and an empty image) when the
// size is out of bounds.
bool ResizeImageStorage(Image& image, uint32_t width, uint32_t height, uint32_t fill = 0);

// Decoders for the picture files the art uses. Each returns false on a truncated or corrupt
// file and leaves `out` empty; none of them trusts a size field before checking it.
bool DecodePng(const uint8_t* data, size_t size, Image& out);
bool DecodeJpeg(const uint8_t* data, size_t size, Image& out);
bool DecodeBmp(const uint8_t* data, size_t size, Image& out);
bool DecodeTga(const uint8_t* data, size_t size, Image& out);

// Picks the decoder by the file's leading bytes rather than its name, so a JPEG saved with
// a .png name still loads. TGA has no signature and is tried last.
bool DecodeImage(const uint8_t* data, size_t size, Image& out);

// Writes a PNG (used by tests and tools to make fixtures).
bool EncodePng(const Image& image, std::vector<uint8_t>& out);
