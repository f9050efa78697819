#include "app/VideoTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Paths.h"
#include "platform/device/GraphicsDevice.h"
#include "platform/device/GraphicsSystem.h"
#include "platform/image/Image.h"
#include "platform/media/VideoFile.h"

namespace
{

// Whether the card can hold textures of this format while showing the current display mode. A device
// without a graphics object behind it (the loaders' tests) takes everything it can create.
bool DeviceTakes(GraphicsDevice* device, PixelFormat format)
{
    GraphicsSystem* system = device->GetGraphicsSystem();
    DisplayMode mode;
    if (!system || Failed(device->GetDisplayMode(mode)))
        return true;
    return Succeeded(
        system->CheckDeviceFormat(0, DeviceType::Hardware, mode.format, 0, ResourceType::Texture, format));
}

// A one-level managed texture that really has the asked-for layout (a 32-bit one may come back with or
// without its alpha byte), or null.
DeviceTexture* MakeTexture(GraphicsDevice* device, uint32_t width, uint32_t height, PixelFormat format)
{
    DeviceTexture* made = nullptr;
    if (Failed(device->CreateTexture(width, height, 1, 0, format, MemoryPool::Managed, &made)) || !made)
        return nullptr;
    SurfaceDesc desc;
    const bool usable = Succeeded(made->GetLevelDesc(0, desc)) && desc.width >= width &&
                        desc.height >= height &&
                        (format == PixelFormat::R5G6B5
                             ? desc.format == PixelFormat::R5G6B5
                             : desc.format == PixelFormat::A8R8G8B8 || desc.format == PixelFormat::X8R8G8B8);
    if (!usable)
    {
        made->Release();
        return nullptr;
    }
    return made;
}

} // namespace

VideoTexture::VideoTexture(const std::string& fileName, GraphicsDevice* device, bool loop)
    : name(fileName), loop(loop), stream(std::make_unique<VideoFile>())
{
    // Cache names are upper-cased; the file on disk keeps whatever case it was written in.
    const std::string path = FindOnDisk(fileName);
    if (path.empty() || !stream->Open(path))
    {
        stream.reset();
        return;
    }
    Open(device);
}

VideoTexture::~VideoTexture()
{
    Close();
    if (texture)
        texture->Release();
}

bool VideoTexture::Open(GraphicsDevice* device)
{
    if (!stream || !stream->IsOpen() || !device || open)
        return false;
    if (stream->GetScale() == 0)
        return false;
    frameCount = stream->GetFrameCount();

    const int w = stream->GetWidth();
    const int h = stream->GetHeight();
    if (w <= 0 || h <= 0 || !ImageSizeAllowed(static_cast<uint64_t>(w), static_cast<uint64_t>(h)))
        return false;
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);

    // Full-colour frames when both the decoder and the card take them, else 5-6-5 words.
    DeviceTexture* made = nullptr;
    if (DeviceTakes(device, PixelFormat::A8R8G8B8) && stream->SetOutputFormat(VideoPixelFormat::Argb8888))
    {
        made = MakeTexture(device, width, height, PixelFormat::A8R8G8B8);
        bytesPerPixel = 4;
    }
    if (!made && DeviceTakes(device, PixelFormat::R5G6B5) &&
        stream->SetOutputFormat(VideoPixelFormat::Rgb565))
    {
        made = MakeTexture(device, width, height, PixelFormat::R5G6B5);
        bytesPerPixel = 2;
    }
    if (!made)
        return false;

    rowSize = bytesPerPixel * width;
    stride = (rowSize + 3u) & ~3u;
    decoded.assign(static_cast<size_t>(stride) * height, 0);

    framesPerSecond = static_cast<uint16_t>(stream->GetRate() / stream->GetScale());
    // A rate below its scale plays nothing: the frame never comes due.
    frameDuration = framesPerSecond ? 1.0f / framesPerSecond : std::numeric_limits<float>::infinity();
    timer = frameDuration;
    copyRows = height;

    texture = made;
    open = true;
    return true;
}

void VideoTexture::Advance(float seconds)
{
    // A stream slower than a frame a second never comes due: its timer starts at infinity, and infinity
    // plus anything would still pass the test below.
    if (!open || !std::isfinite(seconds) || framesPerSecond == 0)
        return;
    timer += seconds;
    if (!(timer >= frameDuration))
        return;

    // The frames that play before the loop starts again; the stream's very last frame is never shown.
    const uint32_t period = frameCount > 1 ? frameCount - 1 : 1;
    // Every frame the time covers is stepped over at once: at a high enough rate one frame's time is
    // below the timer's float resolution, so taking frames off one by one would never end.
    const double duration = static_cast<double>(frameDuration);
    // The float sums of frame times fall a hair short of whole frames; that hair is not a frame owed.
    const double due = std::max(1.0, std::floor(static_cast<double>(timer) / duration + 1.0e-4));
    const double untilEnd = static_cast<double>(period - std::min(frame, period - 1));
    if (!loop && due >= untilEnd)
    {
        // Without a loop the video stops short of its last frame and shows nothing more.
        timer = static_cast<float>(std::max(0.0, static_cast<double>(timer) - untilEnd * duration));
        frame = period - 1;
        return;
    }
    const double next = std::fmod(static_cast<double>(frame) + due, static_cast<double>(period));
    frame = std::min(static_cast<uint32_t>(next), period - 1);
    // What is left is less than a frame's time; rounding must not leave a frame owed for the next call.
    double left = static_cast<double>(timer) - due * duration;
    if (!(left >= 0.0) || left >= duration)
        left = std::fmod(std::max(0.0, left), duration);
    timer = static_cast<float>(left);
    if (timer >= frameDuration)
        timer = 0.0f;

    DecodeFrame(frame);
    CopyToTexture(texture);
}

void VideoTexture::DecodeFrame(uint32_t index)
{
    if (!open || index >= frameCount)
        return;
    std::lock_guard<std::mutex> hold(frameLock);
    // A frame that fails to decode leaves the buffer as it was.
    stream->DecodeFrame(index, decoded.data(), stride);
}

void VideoTexture::CopyToTexture(DeviceTexture* target)
{
    if (!open || !target)
        return;
    SurfaceDesc desc;
    if (Failed(target->GetLevelDesc(0, desc)) || desc.width < width ||
        BytesPerPixel(desc.format) != bytesPerPixel)
        return;
    LockedRect locked;
    if (Failed(target->LockRect(0, locked, nullptr, 0)) || !locked.bits ||
        locked.pitch < static_cast<int32_t>(rowSize))
    {
        if (locked.bits)
            target->UnlockRect(0);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(frameLock);
        const uint32_t rows = std::min(copyRows, desc.height);
        auto* dst = static_cast<uint8_t*>(locked.bits);
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * locked.pitch,
                        decoded.data() + static_cast<size_t>(y) * stride, rowSize);
    }
    target->UnlockRect(0);
}

void VideoTexture::Close()
{
    std::lock_guard<std::mutex> hold(frameLock);
    stream.reset();
    decoded.clear();
    decoded.shrink_to_fit();
    open = false;
}
