/*
 * Supplies texture tests with a device on the null graphics system and with image files held as
 * strings. The PNG and DDS helpers build an Image in memory, encode it to bytes and return those
 * as a string, which is the form TempFolder::Write takes. ReadFileBytes and FileIsThere look at
 * the disk afterwards.
 */
#include "support/TextureFixtures.h"

#include "platform/image/SurfaceCodec.h"

#include <filesystem>
#include <fstream>
#include <iterator>

// Changes only the texture formats of a default adapter; the other constructor takes a whole
// adapter configuration. In both, device is filled through the last argument of CreateDevice.
TextureTestDevice::TextureTestDevice(std::vector<PixelFormat> textureFormats)
{
    NullAdapterConfig config;
    config.textureFormats = std::move(textureFormats);
    system = std::make_unique<NullGraphicsSystem>(std::vector<NullAdapterConfig>{config});
    PresentParameters params;
    system->CreateDevice(0, DeviceType::Hardware, nullptr, 0, params, &device);
}

TextureTestDevice::TextureTestDevice(const NullAdapterConfig& config)
{
    system = std::make_unique<NullGraphicsSystem>(std::vector<NullAdapterConfig>{config});
    PresentParameters params;
    system->CreateDevice(0, DeviceType::Hardware, nullptr, 0, params, &device);
}

TextureTestDevice::~TextureTestDevice()
{
    // The destructor's body runs before the members are destroyed, so the device is released while
    // its graphics system still exists.
    if (device != nullptr)
        device->Release();
}

// Calls pixel once for each position, row by row from the top, with x first; the result is stored
// unchanged, whatever alpha says.
Image MakeImage(uint32_t width, uint32_t height, bool alpha,
                const std::function<uint32_t(uint32_t, uint32_t)>& pixel)
{
    Image image;
    ResizeImageStorage(image, width, height);
    image.hasAlpha = alpha;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image.At(x, y) = pixel(x, y);
    return image;
}

std::string PngFileBytes(const Image& image)
{
    std::vector<uint8_t> bytes;
    EncodePng(image, bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::string PngBytes(uint32_t width, uint32_t height, uint32_t argb)
{
    Image image;
    ResizeImageStorage(image, width, height, argb);
    return PngFileBytes(image);
}

// Each face is one flat colour with a single mip level, so there is exactly one surface per face,
// in face order.
std::string DdsFileBytes(uint32_t format, uint32_t width, uint32_t height,
                         const std::vector<uint32_t>& faceColors, bool cube)
{
    DdsTexture dds;
    dds.format = format;
    dds.width = width;
    dds.height = height;
    dds.levels = 1;
    dds.cube = cube;
    for (uint32_t face = 0; face < dds.FaceCount(); ++face)
    {
        // Colours repeat when there are fewer than faces: two colours go 0, 1, 0, 1 and so on. The
        // list must not be empty, as the remainder would then divide by zero.
        const uint32_t color = faceColors[face % faceColors.size()];
        Image image = MakeImage(width, height, true, [color](uint32_t, uint32_t) { return color; });
        std::vector<uint8_t> level;
        surface::Encode(format, image, level);
        dds.surfaces.push_back(level);
    }
    std::vector<uint8_t> bytes;
    WriteDds(dds, bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::string ReadFileBytes(const std::string& path)
{
    // A file that can't be opened reads as an empty string, just like an empty file; FileIsThere
    // tells the two apart when the file is missing.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileIsThere(const std::string& path)
{
    return std::filesystem::exists(path);
}
