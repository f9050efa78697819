/*
 * Resizes, halves and colour-keys 32-bit pictures on the CPU, one 8-bit channel at a time.
 * BuildMipChain takes its length limit from FullMipCount and makes each level by running
 * BoxDownsample on the one before, so rounding carries down the chain. ResizeLinear and
 * BoxDownsample build a new image and return early when the source is empty or storage is refused,
 * while ApplyColorKey works in place.
 */
#include "platform/image/ImageOps.h"

#include <algorithm>
#include <cmath>

uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    uint32_t side = std::max(width, height);
    uint32_t levels = 1;
    // The longer side decides: 256 x 64 gives 9 levels, and a side of 5 goes 5, 2, 1 for 3 levels.
    // A side of 0 still counts as one level.
    while (side > 1)
    {
        side >>= 1;
        ++levels;
    }
    return levels;
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    // The second test stops at the top bit. Without it a value above 0x80000000 would shift the
    // result to 0 and loop forever; such values return 0x80000000. An input of 5 gives 8, and 0
    // gives 1.
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

namespace
{
uint32_t Channel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}
} // namespace

Image ResizeLinear(const Image& source, uint32_t width, uint32_t height)
{
    Image result;
    if (source.Empty() || !ResizeImageStorage(result, width, height))
        return result;
    result.hasAlpha = source.hasAlpha;
    if (width == source.width && height == source.height)
    {
        result.pixels = source.pixels;
        return result;
    }
    // Source pixels per target pixel. Shrinking 4 columns to 2 gives 2, so the samples fall at 0.5
    // and 2.5, each halfway between two source columns.
    const float scaleX = float(source.width) / float(width);
    const float scaleY = float(source.height) / float(height);
    for (uint32_t y = 0; y < height; ++y)
    {
        // Sample at pixel centres so edges are not shifted by half a pixel.
        const float sy = std::clamp((float(y) + 0.5f) * scaleY - 0.5f, 0.0f, float(source.height - 1));
        const uint32_t y0 = uint32_t(sy);
        // On the last row there is no row below, so the same row is used twice; the clamp above
        // already makes fy 0 there.
        const uint32_t y1 = std::min(y0 + 1, source.height - 1);
        const float fy = sy - float(y0);
        for (uint32_t x = 0; x < width; ++x)
        {
            const float sx = std::clamp((float(x) + 0.5f) * scaleX - 0.5f, 0.0f, float(source.width - 1));
            const uint32_t x0 = uint32_t(sx);
            const uint32_t x1 = std::min(x0 + 1, source.width - 1);
            const float fx = sx - float(x0);
            const uint32_t p00 = source.At(x0, y0), p10 = source.At(x1, y0);
            const uint32_t p01 = source.At(x0, y1), p11 = source.At(x1, y1);
            uint32_t out = 0;
            // Alpha is blended like the colours, and the colours are not weighted by it.
            for (int shift = 0; shift < 32; shift += 8)
            {
                const float top = float(Channel(p00, shift)) * (1 - fx) + float(Channel(p10, shift)) * fx;
                const float bottom = float(Channel(p01, shift)) * (1 - fx) + float(Channel(p11, shift)) * fx;
                const float value = top * (1 - fy) + bottom * fy;
                out |= uint32_t(std::lround(std::clamp(value, 0.0f, 255.0f))) << shift;
            }
            result.At(x, y) = out;
        }
    }
    return result;
}

Image BoxDownsample(const Image& source)
{
    Image result;
    if (source.Empty())
        return result;
    const uint32_t width = std::max(1u, source.width / 2);
    const uint32_t height = std::max(1u, source.height / 2);
    if (!ResizeImageStorage(result, width, height))
        return result;
    result.hasAlpha = source.hasAlpha;
    // A side of 1 steps by 1, or the second sample would lie outside the picture. An odd side
    // rounds down: 5 columns give 2, read from columns 0 to 3.
    const uint32_t stepX = source.width > 1 ? 2 : 1;
    const uint32_t stepY = source.height > 1 ? 2 : 1;
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            uint32_t sums[4] = {0, 0, 0, 0};
            uint32_t count = 0;
            for (uint32_t dy = 0; dy < stepY; ++dy)
            {
                for (uint32_t dx = 0; dx < stepX; ++dx)
                {
                    const uint32_t p = source.At(x * stepX + dx, y * stepY + dy);
                    for (int c = 0; c < 4; ++c)
                        sums[c] += Channel(p, c * 8);
                    ++count;
                }
            }
            uint32_t out = 0;
            // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3. Four
            // times 255 still gives 255, so no channel spills into the next.
            for (int c = 0; c < 4; ++c)
                out |= ((sums[c] + count / 2) / count) << (c * 8);
            result.At(x, y) = out;
        }
    }
    return result;
}

std::vector<Image> BuildMipChain(const Image& top, uint32_t levels)
{
    std::vector<Image> chain;
    if (top.Empty())
        return chain;
    const uint32_t full = FullMipCount(top.width, top.height);
    // Past 1 x 1 BoxDownsample would only repeat the same pixel, so larger requests are cut to the
    // full chain.
    if (levels == 0 || levels > full)
        levels = full;
    chain.reserve(levels);
    chain.push_back(top);
    while (chain.size() < levels)
    {
        Image next = BoxDownsample(chain.back());
        chain.push_back(std::move(next));
    }
    return chain;
}

void ApplyColorKey(Image& image, uint32_t key)
{
    for (uint32_t& p : image.pixels)
    {
        // Alpha takes part in the comparison, so a key of 0xFFFF00FF leaves 0x00FF00FF alone.
        if (p == key)
            p = 0;
    }
}
