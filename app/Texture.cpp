/*
 * Turns a picture file into a device texture that the object owns through one pointer. Loading
 * settles on a format the device takes, tries a compressed .DDS cache beside the source, and
 * otherwise reads the source and may write that cache for the next run. Conversion makes a second
 * texture, copies the picture over and swaps the pointer last, so a failure keeps the old one.
 * Merging alpha uses conversion to bring two pictures to one layout before walking their pixels,
 * so both must already hold a texture.
 */
#include "app/Texture.h"

#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "platform/device/GraphicsSystem.h"
#include "platform/device/TextureLoader.h"

Texture::Texture(bool compress) : compress(compress) {}

Texture::~Texture()
{
    ReleaseTexture();
}

// Clearing the pointer lets this run twice in a row, as it does when the destructor follows a
// failed load.
void Texture::ReleaseTexture()
{
    if (texture != nullptr)
        texture->Release();
    texture = nullptr;
}

HResult Texture::Load(GraphicsDevice* device, const std::string& fileName, bool useColorKey, Color colorKey)
{
    // The name is set before anything can fail, so a failed load still reports it. The file itself
    // is opened under the caller's spelling.
    name = StringToUpper(fileName);
    ReleaseTexture();
    loaded = false;
    hasAlpha = false;
    colorKeyed = false;
    if (device == nullptr)
        return kResultFail;

    PixelFormat colorFormat = PixelFormat::Unknown;
    PixelFormat alphaFormat = PixelFormat::A8R8G8B8;
    bool writeCache = false;
    // Opaque pictures use Dxt1, keyed ones Dxt3 or else Dxt2. Lacking Dxt1 turns compression off
    // for both kinds; lacking Dxt3 and Dxt2 turns it off just for a keyed load, as an opaque one
    // does not use alphaFormat. The member itself is cleared, so later calls on this object see it
    // off too.
    if (compress)
    {
        if (DeviceTakesTextureFormat(device, PixelFormat::Dxt1))
            colorFormat = PixelFormat::Dxt1;
        else
            compress = false;
        if (DeviceTakesTextureFormat(device, PixelFormat::Dxt3))
            alphaFormat = PixelFormat::Dxt3;
        else if (DeviceTakesTextureFormat(device, PixelFormat::Dxt2))
            alphaFormat = PixelFormat::Dxt2;
        else if (useColorKey)
            compress = false;
    }

    const std::string extension =
        fileName.size() > 3 ? StringToUpper(fileName.substr(fileName.size() - 3)) : "";
    std::string loadName = fileName;
    std::string cacheName;
    bool fromCache = false;
    // For wall.bmp the cache is wall.DDS, or wall_colorkey.DDS with a key, so the two versions do
    // not overwrite each other.
    if (compress && extension != "DDS")
    {
        // A name too short to carry an extension has no cache name of its own; it is
        // compressed on every load instead.
        if (fileName.size() >= 4)
        {
            // Four characters go before "_colorkey" so the dot goes with the extension.
            cacheName = useColorKey ? fileName.substr(0, fileName.size() - 4) + "_colorkey.DDS"
                                    : fileName.substr(0, fileName.size() - 3) + "DDS";
            if (FileExists(cacheName))
                fromCache = true;
            else
                writeCache = true;
        }
    }
    else
    {
        // A device with Dxt3 but no Dxt1 has already put Dxt3 into alphaFormat above; with
        // compression off that choice has to be undone.
        alphaFormat = PixelFormat::A8R8G8B8;
        colorFormat = PixelFormat::Unknown;
    }

    DeviceTexture* made = nullptr;
    if (fromCache)
    {
        // The cache already carries the key and its own layout.
        TextureLoadRequest request;
        if (Succeeded(CreateTextureFromFile(device, cacheName, request, &made)))
            loadName = cacheName;
        else
            writeCache = true; // a broken cache is rebuilt from its source
    }
    if (made == nullptr)
    {
        fromCache = false;
        TextureLoadRequest request;
        if (useColorKey)
        {
            // Makes hasAlpha true below whatever layout the device reports.
            colorKeyed = true;
            request.mipLevels = 1;
            request.format = alphaFormat;
            request.colorKey = colorKey;
        }
        else
        {
            request.format = colorFormat;
        }
        if (Failed(CreateTextureFromFile(device, loadName, request, &made)))
            return kResultFail;
    }
    // The object owns the reference from here on, so the failure path below goes through
    // ReleaseTexture.
    texture = made;

    SurfaceDesc desc;
    if (Failed(texture->GetLevelDesc(0, desc)))
    {
        ReleaseTexture();
        return kResultFail;
    }
    width = desc.width;
    height = desc.height;
    hasAlpha = FormatHasAlpha(desc.format) || colorKeyed;

    // A failed save goes unnoticed: the next run loads the source again and retries.
    if (compress && colorFormat == PixelFormat::Dxt1 && writeCache)
        SaveTextureToDdsFile(cacheName, texture);

    loaded = true;
    return kResultOk;
}

HResult Texture::CreateBlank(GraphicsDevice* device, uint32_t blankWidth, uint32_t blankHeight)
{
    // The old texture goes first, so a failure here must not leave it marked as loaded.
    ReleaseTexture();
    loaded = false;
    DeviceTexture* made = nullptr;
    if (Failed(CreateFittedTexture(device, blankWidth, blankHeight, 0, Usage::kNone, PixelFormat::A8R8G8B8,
                                   MemoryPool::Managed, &made)))
        return kResultFail;
    const auto opaqueBlack = [](const Vec2&, const Vec2&) { return ColorValue{0.0f, 0.0f, 0.0f, 1.0f}; };
    // The new texture stays in a local until it is filled; on failure it is released here and the
    // object keeps its null pointer.
    if (Failed(FillTexture(made, opaqueBlack)))
    {
        made->Release();
        return kResultFail;
    }
    texture = made;
    loaded = true;
    return kResultOk;
}

HResult Texture::Convert(GraphicsDevice* device, PixelFormat format, MemoryPool pool)
{
    SurfaceDesc desc;
    if (texture == nullptr || Failed(texture->GetLevelDesc(0, desc)))
        return kResultFail;
    DeviceTexture* made = nullptr;
    if (Failed(CreateFittedTexture(device, desc.width, desc.height, 0, Usage::kNone, format, pool, &made)))
        return kResultFail;
    if (Failed(CopyTextureLevel(made, 0, 0, texture, 0, 0)))
    {
        made->Release();
        return kResultFail;
    }
    // The old texture is the source of the copy and can go only after the copy has succeeded. Just
    // level 0 was copied, so the lower levels are filtered from it afterwards.
    ReleaseTexture();
    texture = made;
    FilterTexture(texture, 0);
    return kResultOk;
}

HResult Texture::ConvertFormat(GraphicsDevice* device, PixelFormat format)
{
    return Convert(device, format, MemoryPool::Managed);
}

// The system memory copy replaces the texture held so far; the object does not keep both.
HResult Texture::ConvertFormatInSystemMemory(GraphicsDevice* device, PixelFormat format)
{
    return Convert(device, format, MemoryPool::SystemMemory);
}

HResult Texture::MergeAlpha(GraphicsDevice* device, Texture* alpha, int32_t mipLevels)
{
    if (texture == nullptr || alpha == nullptr || alpha->texture == nullptr)
        return kResultFail;
    // An opaque picture may sit in a layout with no alpha bits to write, so it is unpacked to 32
    // bits first.
    if (!hasAlpha)
        ConvertFormat(device, PixelFormat::A8R8G8B8);

    SurfaceDesc desc;
    if (Failed(texture->GetLevelDesc(0, desc)))
        return kResultFail;
    width = desc.width;
    height = desc.height;
    SurfaceDesc alphaDesc;
    if (Failed(alpha->texture->GetLevelDesc(0, alphaDesc)))
        return kResultFail;
    if (alphaDesc.format != desc.format)
    {
        // The alpha picture is converted in place and keeps the new layout after the merge. Its
        // description is read again because its pointer may now lead to another texture.
        alpha->ConvertFormat(device, desc.format);
        if (Failed(alpha->texture->GetLevelDesc(0, alphaDesc)))
            return kResultFail;
    }
    // The loop reads and writes at the same x and y without scaling, so differing sizes are
    // refused.
    if (alphaDesc.width != desc.width || alphaDesc.height != desc.height)
        return kResultFail;

    LockedRect target;
    LockedRect source;
    if (Failed(texture->LockRect(0, target, nullptr, LockFlag::kNone)))
        return kResultFail;
    if (Failed(alpha->texture->LockRect(0, source, nullptr, LockFlag::kReadOnly)))
    {
        texture->UnlockRect(0);
        return kResultFail;
    }
    const bool mergeable = desc.format == PixelFormat::A8R8G8B8 || desc.format == PixelFormat::A4R4G4B4 ||
                           desc.format == PixelFormat::A1R5G5B5;
    for (uint32_t y = 0; mergeable && y < desc.height; ++y)
    {
        // Rows are found by each texture's own pitch, which can be larger than the width in bytes
        // and need not match the other's.
        uint8_t* to = static_cast<uint8_t*>(target.bits) + ptrdiff_t(y) * target.pitch;
        const uint8_t* from = static_cast<const uint8_t*>(source.bits) + ptrdiff_t(y) * source.pitch;
        for (uint32_t x = 0; x < desc.width; ++x)
        {
            switch (desc.format)
            {
            case PixelFormat::A8R8G8B8:
                // Texels lie in memory as blue, green, red, alpha: byte 1 is the source's green,
                // byte 3 the target's alpha.
                to[x * 4 + 3] = from[x * 4 + 1];
                break;
            case PixelFormat::A4R4G4B4:
            {
                // Green is the high half of the source's low byte. With 0xA3 there, green is 0xA
                // and a target of 0xF123 becomes 0xA123, stored as 0x23 and then 0xA1.
                const uint32_t pixel = to[x * 2] | (uint32_t(to[x * 2 + 1]) << 8);
                const uint32_t green = (from[x * 2] >> 4) & 0xF;
                const uint32_t merged = (pixel & 0x0FFF) | (green << 12);
                to[x * 2] = uint8_t(merged);
                to[x * 2 + 1] = uint8_t(merged >> 8);
                break;
            }
            // The top bit is the alpha. A blue of 17 clears it and 18 leaves it as it was; it is
            // not set here, so a texel that was already a hole stays one.
            case PixelFormat::A1R5G5B5:
                // Alpha pictures are grey, so their blue tells where the holes are.
                if ((from[x * 2] & 0x1F) < 18)
                    to[x * 2 + 1] &= 0x7F;
                break;
            default:
                break;
            }
        }
    }
    // Both locks end before the filtering and conversion below, which work on the same texture.
    alpha->texture->UnlockRect(0);
    texture->UnlockRect(0);

    if (mipLevels != 1)
        FilterTexture(texture, 0);
    hasAlpha = true;
    // Dxt3 keeps four bits of alpha per texel. If this conversion fails, the merged uncompressed
    // texture stays in place.
    if (compress && DeviceTakesTextureFormat(device, PixelFormat::Dxt3))
        ConvertFormat(device, PixelFormat::Dxt3);
    return kResultOk;
}
