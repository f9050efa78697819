#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DeviceTexture;
class GraphicsDevice;
class VideoFile;

// An AVI video played frame by frame into a texture, looping. Materials show one in place of their main or
// second texture; the resource cache owns and shares them by name and advances them once per frame.
class VideoTexture
{
  public:
    // Opens the file's video stream and, when that works, Open(device). A video that does not open stays
    // closed: it is never advanced, decoded or copied.
    VideoTexture(const std::string& fileName, GraphicsDevice* device, bool loop);
    ~VideoTexture();
    VideoTexture(const VideoTexture&) = delete;
    VideoTexture& operator=(const VideoTexture&) = delete;

    // Sets up the decoder output, the frame buffer, the timing and the texture.
    bool Open(GraphicsDevice* device);
    // Moves the timer on; when a frame is due, steps (skipping frames the time covered) and shows the last.
    void Advance(float seconds);
    // Decodes one frame into the frame buffer; an index past the stream is ignored.
    void DecodeFrame(uint32_t index);
    // Copies the frame buffer into level 0 of `target`.
    void CopyToTexture(DeviceTexture* target);
    void Close();

    const std::string& GetName() const { return name; }
    bool IsOpen() const { return open; }
    bool IsLooping() const { return loop; }
    DeviceTexture* GetTexture() const { return texture; }
    uint16_t GetWidth() const { return width; }
    uint16_t GetHeight() const { return height; }
    uint16_t GetFramesPerSecond() const { return framesPerSecond; }
    float GetFrameDuration() const { return frameDuration; }
    uint32_t GetFrame() const { return frame; }
    uint32_t GetFrameCount() const { return frameCount; }
    // Bytes per texel of the texture: 4, or 2 when frames come as 5-6-5 words.
    uint32_t GetBytesPerPixel() const { return bytesPerPixel; }

  private:
    std::string name;
    bool loop = true;
    bool open = false;
    uint16_t framesPerSecond = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t frame = 0;
    uint32_t frameCount = 0;
    float timer = 0.0f;
    float frameDuration = 0.0f;
    DeviceTexture* texture = nullptr;
    uint32_t copyRows = 0;
    // Held while a frame is decoded into the buffer and while the buffer is copied out.
    std::mutex frameLock;
    std::unique_ptr<VideoFile> stream;
    // One decoded frame, top row first; rows are `stride` bytes apart, padded to whole 32-bit words.
    std::vector<uint8_t> decoded;
    uint32_t rowSize = 0;
    uint32_t stride = 0;
    uint32_t bytesPerPixel = 0;
};
