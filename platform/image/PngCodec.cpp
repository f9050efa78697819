#include "platform/image/Image.h"

#include <png.h>

#include <cstring>

bool DecodePng(const uint8_t* data, size_t size, Image& out)
{
    out = Image{};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // 16-bit pictures without a gamma or sRGB chunk are what the usual paint and conversion
    // tools write for ordinary sRGB art; read as linear light they would come out brightened.
    png.flags = PNG_IMAGE_FLAG_16BIT_sRGB;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return false;
    // Palette pictures with a transparency chunk report alpha here too.
    const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Reading the header resets the flags, so the sRGB assumption goes in again here.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    // BGRA in memory is 0xAARRGGBB read as a little-endian word.
    png.format = PNG_FORMAT_BGRA;
    if (!ResizeImageStorage(out, png.width, png.height))
    {
        png_image_free(&png);
        return false;
    }
    if (!png_image_finish_read(&png, nullptr, out.pixels.data(), static_cast<png_int_32>(png.width * 4),
                               nullptr))
    {
        png_image_free(&png);
        out = Image{};
        return false;
    }
    out.hasAlpha = hasAlpha;
    return true;
}

bool EncodePng(const Image& image, std::vector<uint8_t>& out)
{
    out.clear();
    if (image.Empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = image.hasAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGRA & ~PNG_FORMAT_FLAG_ALPHA;
    std::vector<uint8_t> packed;
    const void* source = image.pixels.data();
    if (!image.hasAlpha)
    {
        packed.resize(image.pixels.size() * 3);
        for (size_t i = 0; i < image.pixels.size(); ++i)
        {
            packed[i * 3 + 0] = static_cast<uint8_t>(image.pixels[i]);
            packed[i * 3 + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
            packed[i * 3 + 2] = static_cast<uint8_t>(image.pixels[i] >> 16);
        }
        source = packed.data();
    }
    png_alloc_size_t needed = 0;
    if (!png_image_write_get_memory_size(png, needed, 0, source, 0, nullptr))
        return false;
    out.resize(needed);
    if (!png_image_write_to_memory(&png, out.data(), &needed, 0, source, 0, nullptr))
    {
        out.clear();
        return false;
    }
    out.resize(needed);
    return true;
}
