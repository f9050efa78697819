#include "platform/media/Mp3Length.h"

#include <algorithm>
#include <cstring>

namespace
{
struct FrameHeader
{
    uint32_t bytes = 0;
    uint32_t samples = 0;
    uint32_t sampleRate = 0;
    uint32_t sideInfo = 0; // bytes of layer III side information after the header
};

// Kilobits a second by [version is 1][layer index 0 = I, 1 = II, 2 = III][bitrate index].
constexpr uint16_t kBitrates[2][3][16] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
};
constexpr uint32_t kSampleRates[3] = {44100, 48000, 32000};

bool ReadHeader(const uint8_t* p, FrameHeader& out)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const uint32_t version = (p[1] >> 3) & 3;   // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const uint32_t layerBits = (p[1] >> 1) & 3; // 3 layer I, 2 layer II, 1 layer III
    const uint32_t bitrateIndex = p[2] >> 4;
    const uint32_t rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    const bool mpeg1 = version == 3;
    const uint32_t layer = 3 - layerBits; // 0 = I, 1 = II, 2 = III
    const uint32_t kbps = kBitrates[mpeg1 ? 1 : 0][layer][bitrateIndex];
    const uint32_t rate = kSampleRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const uint32_t padding = (p[2] >> 1) & 1;
    const bool mono = (p[3] >> 6) == 3;
    out.sampleRate = rate;
    if (layer == 0)
    {
        out.samples = 384;
        out.bytes = (12 * kbps * 1000 / rate + padding) * 4;
    }
    else
    {
        out.samples = (layer == 2 && !mpeg1) ? 576 : 1152;
        out.bytes = out.samples / 8 * kbps * 1000 / rate + padding;
    }
    out.sideInfo = layer != 2 ? 0 : mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return out.bytes >= 4;
}

bool IsSummaryFrame(const uint8_t* frame, const FrameHeader& header)
{
    const size_t at = 4 + header.sideInfo;
    if (header.bytes < at + 4)
        return false;
    return std::memcmp(frame + at, "Xing", 4) == 0 || std::memcmp(frame + at, "Info", 4) == 0 ||
           (header.bytes >= 36 + 4 && std::memcmp(frame + 36, "VBRI", 4) == 0);
}
} // namespace

double MeasureMp3Seconds(const uint8_t* data, size_t size)
{
    if (data == nullptr)
        return -1.0;
    size_t at = 0;
    // An ID3v2 tag: ten bytes of header, then a size in seven-bit bytes, a footer when flagged.
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0)
    {
        const uint64_t tag = (uint64_t(data[6] & 0x7F) << 21) | (uint64_t(data[7] & 0x7F) << 14) |
                             (uint64_t(data[8] & 0x7F) << 7) | uint64_t(data[9] & 0x7F);
        at = static_cast<size_t>(std::min<uint64_t>(size, 10 + tag + ((data[5] & 0x10) ? 10 : 0)));
    }
    uint64_t samples = 0;
    uint32_t sampleRate = 0;
    bool first = true;
    while (at + 4 <= size)
    {
        FrameHeader header;
        // A frame counts only when it fits and keeps the stream's sample rate; anything else is
        // skipped a byte at a time until the next frame.
        if (!ReadHeader(data + at, header) || header.bytes > size - at ||
            (sampleRate != 0 && header.sampleRate != sampleRate))
        {
            ++at;
            continue;
        }
        if (!(first && IsSummaryFrame(data + at, header)))
            samples += header.samples;
        first = false;
        sampleRate = header.sampleRate;
        at += header.bytes;
    }
    if (sampleRate == 0 || samples == 0)
        return -1.0;
    return static_cast<double>(samples) / sampleRate;
}
