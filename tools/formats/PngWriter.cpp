#include "tools/formats/PngWriter.h"

#include "platform/image/Image.h"

namespace formats
{
std::vector<std::uint8_t> WritePng(const RgbaImage& image, bool withAlpha)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return {};
    // The platform's encoder is the one PNG writer of the project; this only repacks the
    // byte-wise picture the content modules draw into its 0xAARRGGBB words.
    Image packed;
    if (!ResizeImageStorage(packed, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height)))
        return {};
    packed.hasAlpha = withAlpha;
    for (std::size_t i = 0; i < packed.pixels.size(); ++i)
    {
        const std::uint8_t* p = &image.pixels[i * 4];
        const std::uint32_t alpha = withAlpha ? p[3] : 0xFFu;
        packed.pixels[i] = (alpha << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    std::vector<std::uint8_t> out;
    if (!EncodePng(packed, out))
        return {};
    return out;
}
} // namespace formats
