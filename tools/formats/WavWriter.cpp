/*
 * Builds the WAV in memory front to back, its sizes computed from the sample count first.
 */
#include "tools/formats/WavWriter.h"

#include "app/ByteWriter.h"

namespace formats
{
std::vector<std::uint8_t> WriteWav(const std::vector<std::int16_t>& samples, int sampleRate, int channels)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto blockAlign = static_cast<std::uint16_t>(channels * 2);
    ByteWriter out;
    // 36 counts the bytes after this size field besides the samples: 4 + 24 ("fmt " chunk) + 8
    // (data header).
    out.Bytes("RIFF", 4).U32(36 + dataBytes).Bytes("WAVE", 4);
    out.Bytes("fmt ", 4).U32(16).U16(1).U16(static_cast<std::uint16_t>(channels));
    // Bytes per second: 44100 Hz stereo gives 44100 * 4 = 176400.
    out.U32(static_cast<std::uint32_t>(sampleRate)).U32(static_cast<std::uint32_t>(sampleRate) * blockAlign);
    out.U16(blockAlign).U16(16);
    out.Bytes("data", 4).U32(dataBytes);
    for (const std::int16_t s : samples)
        out.I16(s);
    return out.Take();
}
} // namespace formats
