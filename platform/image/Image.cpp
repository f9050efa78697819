/*
 * Allocates picture storage within the size limits, and hands file bytes to the decoder their
 * signature selects.
 */
#include "platform/image/Image.h"

#include <cstring>

bool ResizeImageStorage(Image& image, uint32_t width, uint32_t height, uint32_t fill)
{
    image.width = 0;
    image.height = 0;
    image.pixels.clear();
    if (!ImageSizeAllowed(width, height))
        return false;
    // The sides are set only after the allocation succeeds, so they never describe pixels that are
    // not there.
    image.pixels.assign(static_cast<size_t>(width) * height, fill);
    image.width = width;
    image.height = height;
    return true;
}

bool DecodeImage(const uint8_t* data, size_t size, Image& out)
{
    out = Image{};
    // Four bytes cover the two-byte signature tests below; the PNG test checks for its own eight.
    if (data == nullptr || size < 4)
        return false;
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(data, pngSignature, 8) == 0)
        return DecodePng(data, size, out);
    if (data[0] == 0xFF && data[1] == 0xD8)
        return DecodeJpeg(data, size, out);
    if (data[0] == 'B' && data[1] == 'M')
        return DecodeBmp(data, size, out);
    return DecodeTga(data, size, out);
}
