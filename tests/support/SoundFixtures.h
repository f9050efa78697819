#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sound files made on the spot for tests.

// 16-bit PCM samples of a sine tone, interleaved when there is more than one channel.
std::vector<int16_t> MakeTone(int sampleRate, int channels, int milliseconds, double frequency = 440.0);

// The bytes of a plain PCM WAV file holding the given 16-bit samples.
std::vector<uint8_t> MakeWavBytes(const std::vector<int16_t>& samples, int sampleRate, int channels);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteWavFile(const std::string& path, int sampleRate, int channels, int milliseconds);
