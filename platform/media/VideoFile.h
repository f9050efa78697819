#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Pixel layouts a decoded video frame can be delivered in. Both are little-endian packed words, the same
// layouts as the 32-bit and 16-bit texture formats the device offers.
enum class VideoPixelFormat
{
    Argb8888, // 32 bits: blue, green, red, alpha bytes in memory
    Rgb565,   // 16 bits: red in bits 15-11, green in 10-5, blue in 4-0
};

// Reads the first video stream of an AVI file and decodes single frames by index. Any codec the system's
// decoders know works. A damaged or truncated file either fails to open or fails single frames; it never
// takes the program down.
class VideoFile
{
  public:
    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Opens the file's first video stream and its decoder; false leaves the object closed.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;

    // Length of the stream in frames, as the file's stream header gives it.
    uint32_t GetFrameCount() const;
    // The stream runs at rate / scale frames per second.
    uint32_t GetRate() const;
    uint32_t GetScale() const;
    int GetWidth() const;
    int GetHeight() const;

    // Chooses the layout DecodeFrame writes; false when frames cannot be converted to it.
    bool SetOutputFormat(VideoPixelFormat format);
    VideoPixelFormat GetOutputFormat() const;

    // Decodes frame `index` into `pixels`: GetHeight() rows from the top, `stride` bytes apart, each at least
    // GetWidth() pixels of the output format. False when the frame cannot be read or decoded; the buffer may
    // then hold a partial or older frame.
    bool DecodeFrame(uint32_t index, uint8_t* pixels, size_t stride);

  private:
    struct State;
    std::unique_ptr<State> state;
};
