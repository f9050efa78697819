/*
 * Turns a list of equally sized images, four bytes a pixel, into a complete AVI file held in one
 * byte vector. Chunks are opened with a zero size and closed by patching that size in place, so
 * nested lists must be closed innermost first, after their whole body has been appended. The
 * headers go out first, then the frames, whose positions are collected on the way and written as
 * the index at the end.
 */
#include "tools/formats/AviWriter.h"

#include <cstring>

namespace formats
{
namespace
{
// Least significant byte first, whatever the machine's own byte order: 0x10 goes out as 10 00 00
// 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
// A chunk's size is written once its body is in place.
size_t OpenChunk(std::vector<std::uint8_t>& out, const char* tag)
{
    PutTag(out, tag);
    Put32(out, 0);
    // The offset of the body, not of the tag; CloseChunk finds the size field in the four bytes
    // before it.
    return out.size();
}
void CloseChunk(std::vector<std::uint8_t>& out, size_t bodyStart)
{
    const auto size = static_cast<std::uint32_t>(out.size() - bodyStart);
    for (int i = 0; i < 4; ++i)
        out[bodyStart - 4 + static_cast<size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    // Chunks start on even offsets, so an odd body gets one zero byte that its own size leaves
    // out: 5 bytes are stored as size 5 and take up 6. The enclosing list is closed later and does
    // count that byte.
    if (size % 2 != 0)
        out.push_back(0);
}
size_t OpenList(std::vector<std::uint8_t>& out, const char* list, const char* kind)
{
    const size_t start = OpenChunk(out, list);
    // The kind tag is part of the body, so the list's size includes its four bytes.
    PutTag(out, kind);
    return start;
}
} // namespace

std::vector<std::uint8_t> WriteAvi(const std::vector<RgbaImage>& frames, std::uint32_t framesPerSecond)
{
    if (frames.empty() || framesPerSecond == 0 || frames[0].width <= 0 || frames[0].height <= 0)
        return {};
    const auto width = static_cast<std::uint32_t>(frames[0].width);
    const auto height = static_cast<std::uint32_t>(frames[0].height);
    for (const RgbaImage& frame : frames)
        if (frame.width != frames[0].width || frame.height != frames[0].height)
            return {};
    // Rounds up to a multiple of four: a width of 5 needs 15 bytes and takes 16, a width of 4
    // needs 12 and stays at 12.
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const std::uint32_t frameBytes = rowBytes * height;
    const auto count = static_cast<std::uint32_t>(frames.size());

    std::vector<std::uint8_t> out;
    const size_t riff = OpenList(out, "RIFF", "AVI ");
    const size_t header = OpenList(out, "LIST", "hdrl");
    const size_t avih = OpenChunk(out, "avih");
    // Whole-number division: 30 frames a second gives 33333 here, while the rate and scale in the
    // stream header keep the exact 30.
    Put32(out, 1000000 / framesPerSecond); // microseconds a frame
    Put32(out, frameBytes * framesPerSecond);
    Put32(out, 0);    // padding granularity
    Put32(out, 0x10); // has an index
    Put32(out, count);
    Put32(out, 0); // initial frames
    Put32(out, 1); // streams
    Put32(out, frameBytes);
    Put32(out, width);
    Put32(out, height);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    CloseChunk(out, avih);

    const size_t stream = OpenList(out, "LIST", "strl");
    const size_t strh = OpenChunk(out, "strh");
    PutTag(out, "vids");
    PutTag(out, "DIB ");
    Put32(out, 0); // flags
    Put16(out, 0); // priority
    Put16(out, 0); // language
    Put32(out, 0); // initial frames
    Put32(out, 1); // scale
    Put32(out, framesPerSecond);
    Put32(out, 0); // start
    Put32(out, count);
    Put32(out, frameBytes);
    Put32(out, 0xFFFFFFFFu); // quality: the default
    Put32(out, 0);           // sample size: frames vary
    // The frame rectangle: left, top, right, bottom.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint16_t>(width));
    Put16(out, static_cast<std::uint16_t>(height));
    CloseChunk(out, strh);
    const size_t strf = OpenChunk(out, "strf");
    // Size of the bitmap header that follows, this field included.
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height); // positive: rows bottom-up
    Put16(out, 1);      // planes
    Put16(out, 24);     // bits a pixel
    Put32(out, 0);      // uncompressed
    Put32(out, frameBytes);
    // Resolution and palette counts, left at zero.
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    CloseChunk(out, strf);
    CloseChunk(out, stream);
    CloseChunk(out, header);

    const size_t movi = OpenList(out, "LIST", "movi");
    // The first offset is 4, just past the "movi" tag, and each later one lies 8 + frameBytes
    // further on: a chunk's tag and size, then its pixels.
    std::vector<std::uint32_t> offsets;
    for (const RgbaImage& frame : frames)
    {
        // Offsets in the index count from the "movi" tag.
        offsets.push_back(static_cast<std::uint32_t>(out.size() - movi));
        const size_t chunk = OpenChunk(out, "00db");
        // The test comes before the decrement, so the unsigned counter runs from height - 1 down
        // to 0 without wrapping.
        for (std::uint32_t row = height; row-- > 0;)
        {
            // Source rows have no padding: row 2 of an image 10 pixels wide starts at byte 80.
            const std::uint8_t* source = frame.pixels.data() + static_cast<size_t>(row) * width * 4;
            for (std::uint32_t x = 0; x < width; ++x)
            {
                // Red and blue change places and the fourth byte is dropped.
                out.push_back(source[x * 4 + 2]);
                out.push_back(source[x * 4 + 1]);
                out.push_back(source[x * 4]);
            }
            for (std::uint32_t pad = width * 3; pad < rowBytes; ++pad)
                out.push_back(0);
        }
        CloseChunk(out, chunk);
    }
    CloseChunk(out, movi);

    // The index stands beside the "movi" list, not in it, so that list has to be closed first.
    const size_t index = OpenChunk(out, "idx1");
    for (const std::uint32_t offset : offsets)
    {
        PutTag(out, "00db");
        Put32(out, 0x10); // a key frame
        Put32(out, offset);
        Put32(out, frameBytes);
    }
    CloseChunk(out, index);
    CloseChunk(out, riff);
    return out;
}
} // namespace formats
