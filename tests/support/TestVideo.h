#pragma once

#include <cstdint>
#include <string>

// Writes small AVI files for the video tests, so no binary fixture has to be checked in.
struct TestVideoSpec
{
    int width = 16;
    int height = 16;
    int frames = 15;
    // The stream runs at rate / scale frames per second.
    int rate = 15;
    int scale = 1;
    // "mpeg4" gives a compressed stream with a key frame every `keyInterval` frames; "rawvideo" stores
    // uncompressed 24-bit frames, exact to the byte.
    std::string codec = "mpeg4";
    int keyInterval = 5;
};

// Every pixel of frame i has red TestVideoRed(i); green is TestVideoTopGreen in the upper half of the picture
// and TestVideoBottomGreen in the lower half; blue is TestVideoBlue.
inline int TestVideoRed(int frame)
{
    return (frame * 16) % 256;
}
constexpr int TestVideoTopGreen = 200;
constexpr int TestVideoBottomGreen = 40;
constexpr int TestVideoBlue = 100;

// Returns false (and leaves no usable file) when the encoder or the container cannot be set up.
bool WriteTestVideo(const std::string& path, const TestVideoSpec& spec);

// The frame number whose red level is nearest to `red` (lossy codecs move the levels a little).
int TestVideoFrameFromRed(int red);
