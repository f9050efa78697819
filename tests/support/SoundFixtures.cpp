/*
 * Makes a sine tone, wraps samples in a 44-byte WAV header and saves bytes to disk. WriteWavFile
 * chains the three steps, passing the same rate and channel count to the tone and to the header so
 * that the two agree. The Put helpers append to the vector, so the order of the calls is the
 * layout of the file.
 */
#include "support/SoundFixtures.h"

#include <cmath>
#include <fstream>

std::vector<int16_t> MakeTone(int sampleRate, int channels, int milliseconds, double frequency)
{
    // Multiplies before dividing, and a part of a frame is dropped: 22050 Hz for 1 ms gives 22
    // frames, 44100 Hz for 10 ms gives 441.
    const long frames = static_cast<long>(sampleRate) * milliseconds / 1000;
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames * channels));
    const double step = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    for (long frame = 0; frame < frames; ++frame)
    {
        // The peak of 8000 stays well inside the 16-bit range, and every channel of a frame gets
        // this same value.
        const auto value =
            static_cast<int16_t>(std::lround(std::sin(step * static_cast<double>(frame)) * 8000.0));
        for (int channel = 0; channel < channels; ++channel)
        {
            samples.push_back(value);
        }
    }
    return samples;
}

namespace
{
// Low byte first, as RIFF wants, whatever the byte order of the machine: 0x01020304 is stored as
// 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Copies exactly four characters without the terminator, so the tag must have at least four.
void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
} // namespace

std::vector<uint8_t> MakeWavBytes(const std::vector<int16_t>& samples, int sampleRate, int channels)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const auto blockAlign = static_cast<uint16_t>(channels * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 4 bytes for "WAVE", 8 + 16 for the fmt
    // chunk and 8 for the data chunk's header make 36, then the samples.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, static_cast<uint32_t>(sampleRate));
    PutU32(out, static_cast<uint32_t>(sampleRate) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (int16_t sample : samples)
    {
        PutU16(out, static_cast<uint16_t>(sample));
    }
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

bool WriteWavFile(const std::string& path, int sampleRate, int channels, int milliseconds)
{
    return WriteBytes(path, MakeWavBytes(MakeTone(sampleRate, channels, milliseconds), sampleRate, channels));
}
