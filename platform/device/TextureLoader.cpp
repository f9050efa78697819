/*
 * Turns .dds files and decoded pictures into device textures, and moves single texture levels
 * between device memory and plain images. Loading runs in one direction: the bytes become a source
 * picture, size and format are fitted to what the device takes, the texture is created, and each
 * face is then filled either with stored levels or with a rebuilt mip chain. Level traffic in both
 * directions goes through one locked row-by-row transfer, so reading, writing, copying, filtering,
 * filling and capturing share its checks. Saving runs the other way, from captured levels to a
 * .dds file, and is limited to folders under the program directory. Nothing is kept between calls,
 * and failures come back as kResultFail.
 */
#include "platform/device/TextureLoader.h"

#include "platform/core/Paths.h"
#include "platform/device/GraphicsSystem.h"
#include "platform/image/ImageOps.h"
#include "platform/image/SurfaceCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{
uint32_t Code(PixelFormat format)
{
    return static_cast<uint32_t>(format);
}

// Sends the lock to the cube or flat texture class according to the runtime type. Other resource
// types, volumes included, are refused, so the static casts match the object.
HResult LockLevel(DeviceBaseTexture* texture, uint32_t face, uint32_t level, LockedRect& locked,
                  uint32_t flags)
{
    if (texture->GetType() == ResourceType::CubeTexture)
    {
        if (face >= 6)
            return kResultFail;
        return static_cast<DeviceCubeTexture*>(texture)->LockRect(static_cast<CubeFace>(face), level, locked,
                                                                  nullptr, flags);
    }
    // A flat texture has face 0 only; any other face is an error rather than being ignored.
    if (face != 0 || texture->GetType() != ResourceType::Texture)
        return kResultFail;
    return static_cast<DeviceTexture*>(texture)->LockRect(level, locked, nullptr, flags);
}

// Checks neither type nor face, so call it only after LockLevel succeeded with the same arguments.
void UnlockLevel(DeviceBaseTexture* texture, uint32_t face, uint32_t level)
{
    if (texture->GetType() == ResourceType::CubeTexture)
        static_cast<DeviceCubeTexture*>(texture)->UnlockRect(static_cast<CubeFace>(face), level);
    else
        static_cast<DeviceTexture*>(texture)->UnlockRect(level);
}

// On failure width and height keep their old values. The texture must not be null; callers test
// that first.
bool LevelSize(DeviceBaseTexture* texture, uint32_t level, uint32_t& width, uint32_t& height)
{
    SurfaceDesc desc;
    if (Failed(texture->GetLevelDesc(level, desc)))
        return false;
    width = desc.width;
    height = desc.height;
    return true;
}

// Copies tightly packed level bytes in or out of a locked level, row by row.
HResult TransferLevel(DeviceBaseTexture* texture, uint32_t face, uint32_t level, std::vector<uint8_t>& packed,
                      bool write)
{
    uint32_t width = 0, height = 0;
    if (texture == nullptr || !LevelSize(texture, level, width, height))
        return kResultFail;
    const uint32_t format = Code(texture->GetFormat());
    if (!surface::IsSupported(format))
        return kResultFail;
    // Sizes come from the codec because a compressed format stores one row per line of 4x4 blocks,
    // so neither count follows directly from the pixel width and height.
    const size_t pitch = surface::RowPitch(format, width);
    const uint32_t rows = surface::RowCount(format, height);
    // Checked before the lock: the copy below reads pitch * rows bytes from packed and would run
    // past a shorter buffer.
    if (write && packed.size() != pitch * rows)
        return kResultFail;
    if (!write)
        packed.assign(pitch * rows, 0);
    LockedRect locked;
    if (Failed(LockLevel(texture, face, level, locked, write ? LockFlag::kNone : LockFlag::kReadOnly)))
        return kResultFail;
    // The device may pad its rows, but a row shorter than the packed one would make the copy spill
    // into the next. The level is already locked here, so this exit has to unlock it too.
    if (locked.bits == nullptr || size_t(std::abs(locked.pitch)) < pitch)
    {
        UnlockLevel(texture, face, level);
        return kResultFail;
    }
    auto* bits = static_cast<uint8_t*>(locked.bits);
    for (uint32_t row = 0; row < rows; ++row)
    {
        // The signed cast keeps a negative pitch working: with a pitch of -256, row 2 starts 512
        // bytes before bits. Unsigned arithmetic would give a huge forward offset instead.
        uint8_t* line = bits + ptrdiff_t(row) * locked.pitch;
        if (write)
            std::memcpy(line, packed.data() + row * pitch, pitch);
        else
            std::memcpy(packed.data() + row * pitch, line, pitch);
    }
    UnlockLevel(texture, face, level);
    return kResultOk;
}

// Replaces bytes with the file's content. An empty file counts as success and leaves bytes empty,
// so it is up to the decoder to reject it.
bool ReadWholeFile(const std::string& fileName, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::FILE* file = OpenGameFile(fileName, "rb");
    if (file == nullptr)
        return false;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end of the file and on a read error; only ferror tells a
    // complete file from a cut one.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// What a file holds before it becomes a texture: a .dds file's levels as stored, or a
// decoded picture.
struct SourcePicture
{
    // Decides which of dds and image is filled. The format and size below are set in both cases,
    // so callers can plan the texture without looking at the kind.
    bool isDds = false;
    DdsTexture dds;
    Image image;
    PixelFormat format = PixelFormat::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The signature decides, not the file name. Data that starts with the .dds mark but fails to parse
// is an error and is not tried as a picture.
bool ReadSource(const uint8_t* data, size_t size, SourcePicture& source)
{
    if (data != nullptr && size >= 4 && std::memcmp(data, "DDS ", 4) == 0)
    {
        if (!ReadDds(data, size, source.dds))
            return false;
        source.isDds = true;
        source.format = static_cast<PixelFormat>(source.dds.format);
        source.width = source.dds.width;
        source.height = source.dds.height;
        return true;
    }
    if (!DecodeImage(data, size, source.image))
        return false;
    // The picture is already decoded; this is only the texture format suggested when the request
    // names none.
    source.format = source.image.hasAlpha ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
    source.width = source.image.width;
    source.height = source.image.height;
    return true;
}

// Level 0 of one face of the source as pixels.
bool SourceTop(const SourcePicture& source, uint32_t face, Image& out)
{
    if (!source.isDds)
    {
        // A copy, because WriteChain applies the colour key to its picture and the same source may
        // serve several faces.
        out = source.image;
        return true;
    }
    const std::vector<uint8_t>& level = source.dds.Surface(face, 0);
    return surface::Decode(source.dds.format, source.dds.width, source.dds.height, level.data(), level.size(),
                           out);
}

// Fills levels [firstLevel, levels) of a face from a picture the size of level 0.
HResult WriteChain(DeviceBaseTexture* texture, uint32_t face, Image top, uint32_t firstLevel, Color colorKey)
{
    uint32_t width = 0, height = 0;
    if (!LevelSize(texture, 0, width, height))
        return kResultFail;
    // A key of 0 means no keying; opaque black as a key is 0xFF000000. Keying comes before
    // resizing, since filtering would mix key pixels with their neighbours and they would no
    // longer hold the key colour.
    if (colorKey != 0)
    {
        ApplyColorKey(top, colorKey);
        top.hasAlpha = true;
    }
    if (top.width != width || top.height != height)
        top = ResizeLinear(top, width, height);
    if (top.Empty())
        return kResultFail;
    // The chain starts at level 0 even when firstLevel is higher, because each smaller level
    // derives from the top. The levels before firstLevel are built but not written, which leaves
    // the stored ones in place.
    const std::vector<Image> chain = BuildMipChain(top, texture->GetLevelCount());
    for (uint32_t level = firstLevel; level < chain.size(); ++level)
    {
        if (Failed(WriteTextureLevel(texture, face, level, chain[level])))
            return kResultFail;
    }
    return kResultOk;
}

// Stored levels go over unchanged when nothing about them has to change; the levels the file
// lacks are built from its top level.
HResult FillFromSource(DeviceBaseTexture* texture, const SourcePicture& source, Color colorKey)
{
    uint32_t width = 0, height = 0;
    if (!LevelSize(texture, 0, width, height))
        return kResultFail;
    const uint32_t faces = texture->GetFaceCount();
    // Raw bytes fit only if format and size both match and no key has to be applied. Otherwise
    // each level goes through decoding and encoding, which loses quality in compressed formats.
    const bool verbatim = source.isDds && colorKey == 0 && texture->GetFormat() == source.format &&
                          width == source.width && height == source.height;
    for (uint32_t face = 0; face < faces; ++face)
    {
        // A cube file fills a cube texture face by face. A flat source gives its single face to
        // every target face, and a cube file loaded into a flat texture gives face 0.
        const uint32_t sourceFace = source.isDds && source.dds.cube ? face : 0;
        uint32_t firstBuilt = 0;
        if (verbatim)
        {
            // The smaller count wins, as either side may have more levels. For a file with 3
            // levels and a texture with 9, levels 0 to 2 are copied and WriteChain builds 3 to 8.
            firstBuilt = std::min(source.dds.levels, texture->GetLevelCount());
            for (uint32_t level = 0; level < firstBuilt; ++level)
            {
                std::vector<uint8_t> bytes = source.dds.Surface(sourceFace, level);
                if (Failed(TransferLevel(texture, face, level, bytes, true)))
                    return kResultFail;
            }
            if (firstBuilt == texture->GetLevelCount())
                continue;
        }
        Image top;
        if (!SourceTop(source, sourceFace, top))
            return kResultFail;
        if (Failed(WriteChain(texture, face, std::move(top), firstBuilt, colorKey)))
            return kResultFail;
    }
    return kResultOk;
}

// The wanted format must pass two tests: the codec has to be able to encode it, and the device has
// to accept it. Returns Unknown when no candidate is taken, which callers treat as failure.
PixelFormat PickFormat(GraphicsDevice* device, PixelFormat wanted)
{
    if (surface::IsSupported(Code(wanted)) && DeviceTakesTextureFormat(device, wanted))
        return wanted;
    // Nearest layout the device takes, keeping alpha when the wanted one had it.
    static const PixelFormat withAlpha[] = {PixelFormat::A8R8G8B8, PixelFormat::A4R4G4B4,
                                            PixelFormat::A1R5G5B5};
    // The alpha layout comes last here, used only when the device takes neither opaque one.
    static const PixelFormat opaque[] = {PixelFormat::X8R8G8B8, PixelFormat::R5G6B5, PixelFormat::A8R8G8B8};
    const bool alpha = surface::HasAlpha(Code(wanted));
    for (PixelFormat candidate : alpha ? withAlpha : opaque)
    {
        if (DeviceTakesTextureFormat(device, candidate))
            return candidate;
    }
    return PixelFormat::Unknown;
}
} // namespace

// Works in place and never yields 0. Without a device or its caps, only the minimum of 1 is
// applied.
void FitTextureSize(GraphicsDevice* device, bool cube, uint32_t& width, uint32_t& height)
{
    width = std::max(1u, width);
    height = std::max(1u, height);
    DeviceCaps caps;
    if (device == nullptr || Failed(device->GetDeviceCaps(caps)))
        return;
    const bool pow2 = (caps.textureCaps & (cube ? TextureCap::kCubeMapPow2 : TextureCap::kPow2)) != 0;
    // The order matters: round up, make square, then cap. With power-of-two and square-only caps
    // and a limit of 256 each way, 300x100 becomes 512x128, then 512x512, then 256x256.
    if (pow2)
    {
        width = NextPowerOfTwo(width);
        height = NextPowerOfTwo(height);
    }
    if (cube || (caps.textureCaps & TextureCap::kSquareOnly))
        width = height = std::max(width, height);
    if (caps.maxTextureWidth > 0)
        width = std::min(width, caps.maxTextureWidth);
    if (caps.maxTextureHeight > 0)
        height = std::min(height, caps.maxTextureHeight);
    // The two limits may differ, so a cube edge is made equal again: limits of 512 and 256 turn
    // 512x512 into 512x256 and then 256x256.
    if (cube)
        width = height = std::min(width, height);
}

// Asks about a plain texture on adapter 0, against the display format in use now, so the answer
// can change with the display mode.
bool DeviceTakesTextureFormat(GraphicsDevice* device, PixelFormat format)
{
    if (device == nullptr)
        return false;
    GraphicsSystem* system = device->GetGraphicsSystem();
    DisplayMode mode;
    // A device made without a graphics object has nobody to ask; its own create call decides.
    if (system == nullptr)
        return true;
    if (Failed(device->GetDisplayMode(mode)))
        return false;
    return Succeeded(system->CheckDeviceFormat(0, DeviceType::Hardware, mode.format, Usage::kNone,
                                               ResourceType::Texture, format));
}

// Size, level count and format may all differ from what was asked, so read them back from the
// texture instead of assuming the request was met.
HResult CreateFittedTexture(GraphicsDevice* device, uint32_t width, uint32_t height, uint32_t levels,
                            uint32_t usage, PixelFormat format, MemoryPool pool, DeviceTexture** texture)
{
    if (texture == nullptr)
        return kResultFail;
    *texture = nullptr;
    if (device == nullptr)
        return kResultFail;
    FitTextureSize(device, false, width, height);
    const uint32_t full = FullMipCount(width, height);
    // The full chain is counted for the fitted size, not the requested one. Both 0 and a count
    // beyond the chain mean all levels.
    levels = (levels == 0 || levels > full) ? full : levels;
    format = PickFormat(device, format);
    if (format == PixelFormat::Unknown)
        return kResultFail;
    return Failed(device->CreateTexture(width, height, levels, usage, format, pool, texture)) ? kResultFail
                                                                                              : kResultOk;
}

// On success the caller owns the texture and must release it. The output pointer is cleared first,
// so it stays null on any later failure.
HResult CreateTextureFromMemory(GraphicsDevice* device, const uint8_t* data, size_t size,
                                const TextureLoadRequest& request, DeviceTexture** texture)
{
    if (texture == nullptr)
        return kResultFail;
    *texture = nullptr;
    SourcePicture source;
    if (device == nullptr || !ReadSource(data, size, source))
        return kResultFail;
    // Zero or Unknown in the request means that value comes from the source; each is decided
    // separately, so a request may set the width and keep the source's height.
    const PixelFormat format = request.format == PixelFormat::Unknown ? source.format : request.format;
    DeviceTexture* made = nullptr;
    if (Failed(CreateFittedTexture(device, request.width ? request.width : source.width,
                                   request.height ? request.height : source.height, request.mipLevels,
                                   request.usage, format, request.pool, &made)))
        return kResultFail;
    if (Failed(FillFromSource(made, source, request.colorKey)))
    {
        // Some levels may already be written, so the texture is dropped rather than handed out
        // half filled.
        made->Release();
        return kResultFail;
    }
    *texture = made;
    return kResultOk;
}

HResult CreateTextureFromFile(GraphicsDevice* device, const std::string& fileName,
                              const TextureLoadRequest& request, DeviceTexture** texture)
{
    if (texture == nullptr)
        return kResultFail;
    *texture = nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes))
        return kResultFail;
    return CreateTextureFromMemory(device, bytes.data(), bytes.size(), request, texture);
}

// Accepts only .dds files that hold a cube; an ordinary picture fails even though the flat loader
// would take it. Ownership and the cleared output pointer work as in CreateTextureFromMemory.
HResult CreateCubeTextureFromFile(GraphicsDevice* device, const std::string& fileName,
                                  const TextureLoadRequest& request, DeviceCubeTexture** texture)
{
    if (texture == nullptr)
        return kResultFail;
    *texture = nullptr;
    std::vector<uint8_t> bytes;
    SourcePicture source;
    if (device == nullptr || !ReadWholeFile(fileName, bytes) ||
        !ReadSource(bytes.data(), bytes.size(), source) || !source.isDds || !source.dds.cube)
        return kResultFail;
    uint32_t edge = request.width ? request.width : source.width;
    // FitTextureSize needs two sides. In cube mode it leaves both equal, so only the edge is used
    // afterwards.
    uint32_t unused = edge;
    FitTextureSize(device, true, edge, unused);
    const uint32_t full = FullMipCount(edge, edge);
    const uint32_t levels = (request.mipLevels == 0 || request.mipLevels > full) ? full : request.mipLevels;
    const PixelFormat format =
        PickFormat(device, request.format == PixelFormat::Unknown ? source.format : request.format);
    DeviceCubeTexture* made = nullptr;
    if (format == PixelFormat::Unknown ||
        Failed(device->CreateCubeTexture(edge, levels, request.usage, format, request.pool, &made)))
        return kResultFail;
    if (Failed(FillFromSource(made, source, request.colorKey)))
    {
        made->Release();
        return kResultFail;
    }
    *texture = made;
    return kResultOk;
}

// Yields decoded pixels whatever the texture's format. The output is emptied first, so a failure
// before decoding leaves no old picture in it.
HResult ReadTextureLevel(DeviceBaseTexture* texture, uint32_t face, uint32_t level, Image& out)
{
    out = Image{};
    std::vector<uint8_t> packed;
    uint32_t width = 0, height = 0;
    if (texture == nullptr || !LevelSize(texture, level, width, height) ||
        Failed(TransferLevel(texture, face, level, packed, false)))
        return kResultFail;
    return surface::Decode(Code(texture->GetFormat()), width, height, packed.data(), packed.size(), out)
               ? kResultOk
               : kResultFail;
}

// The image must have exactly the level's size; nothing is scaled here, so callers resize
// beforehand.
HResult WriteTextureLevel(DeviceBaseTexture* texture, uint32_t face, uint32_t level, const Image& image)
{
    uint32_t width = 0, height = 0;
    if (texture == nullptr || !LevelSize(texture, level, width, height) || image.width != width ||
        image.height != height)
        return kResultFail;
    std::vector<uint8_t> packed;
    if (!surface::Encode(Code(texture->GetFormat()), image, packed))
        return kResultFail;
    return TransferLevel(texture, face, level, packed, true);
}

// Going through pixels lets the two levels differ in format and size. The source is unlocked
// before the target is locked, so both may belong to the same texture.
HResult CopyTextureLevel(DeviceBaseTexture* target, uint32_t targetFace, uint32_t targetLevel,
                         DeviceBaseTexture* source, uint32_t sourceFace, uint32_t sourceLevel)
{
    Image pixels;
    uint32_t width = 0, height = 0;
    // A null source needs no test here, because ReadTextureLevel refuses it.
    if (target == nullptr || !LevelSize(target, targetLevel, width, height) ||
        Failed(ReadTextureLevel(source, sourceFace, sourceLevel, pixels)))
        return kResultFail;
    if (pixels.width != width || pixels.height != height)
        pixels = ResizeLinear(pixels, width, height);
    return WriteTextureLevel(target, targetFace, targetLevel, pixels);
}

// Rebuilds the levels below sourceLevel on each face and leaves sourceLevel itself alone. If it is
// the last level, there is nothing to write and the call succeeds.
HResult FilterTexture(DeviceBaseTexture* texture, uint32_t sourceLevel)
{
    if (texture == nullptr || sourceLevel >= texture->GetLevelCount())
        return kResultFail;
    for (uint32_t face = 0; face < texture->GetFaceCount(); ++face)
    {
        Image current;
        if (Failed(ReadTextureLevel(texture, face, sourceLevel, current)))
            return kResultFail;
        for (uint32_t level = sourceLevel + 1; level < texture->GetLevelCount(); ++level)
        {
            // Each step halves the picture in memory instead of reading back the level just
            // written, so encoding losses do not add up down the chain.
            current = BoxDownsample(current);
            if (Failed(WriteTextureLevel(texture, face, level, current)))
                return kResultFail;
        }
    }
    return kResultOk;
}

// Calls fill once per texel of each level and face. The face is not passed on, so the faces of a
// cube are given the same coordinates.
HResult FillTexture(DeviceBaseTexture* texture, const TextureFillFunction& fill)
{
    if (texture == nullptr || !fill)
        return kResultFail;
    // Clamping comes first so that a channel cannot spill into its neighbour when packed. 0.5
    // gives 127.5, which rounds to 128.
    auto toByte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (uint32_t face = 0; face < texture->GetFaceCount(); ++face)
    {
        for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
        {
            uint32_t width = 0, height = 0;
            Image pixels;
            if (!LevelSize(texture, level, width, height) || !ResizeImageStorage(pixels, width, height))
                return kResultFail;
            const Vec2 texel{1.0f / float(width), 1.0f / float(height)};
            for (uint32_t y = 0; y < height; ++y)
            {
                for (uint32_t x = 0; x < width; ++x)
                {
                    // Samples lie at texel centres: in a level 4 texels wide, x runs 0.125, 0.375,
                    // 0.625, 0.875. The texel size passed along grows on smaller levels, so fill
                    // can adapt its detail.
                    const Vec2 centre{(float(x) + 0.5f) * texel.x, (float(y) + 0.5f) * texel.y};
                    const ColorValue c = fill(centre, texel);
                    // Packed as 0xAARRGGBB: r 1, g 0.5, b 0, a 1 gives 0xFFFF8000.
                    pixels.At(x, y) =
                        (toByte(c.a) << 24) | (toByte(c.r) << 16) | (toByte(c.g) << 8) | toByte(c.b);
                }
            }
            if (Failed(WriteTextureLevel(texture, face, level, pixels)))
                return kResultFail;
        }
    }
    return kResultOk;
}

// Copies the stored bytes without decoding, so compressed levels keep their exact content. On
// failure out is empty, never partly filled.
HResult CaptureTexture(DeviceBaseTexture* texture, DdsTexture& out)
{
    out = DdsTexture{};
    uint32_t width = 0, height = 0;
    if (texture == nullptr || !LevelSize(texture, 0, width, height))
        return kResultFail;
    out.format = Code(texture->GetFormat());
    out.width = width;
    out.height = height;
    out.levels = texture->GetLevelCount();
    out.cube = texture->GetType() == ResourceType::CubeTexture;
    // The surfaces are appended with all levels of one face before the next face. The cube flag is
    // set before the face count is asked for.
    for (uint32_t face = 0; face < out.FaceCount(); ++face)
    {
        for (uint32_t level = 0; level < out.levels; ++level)
        {
            std::vector<uint8_t> bytes;
            if (Failed(TransferLevel(texture, face, level, bytes, false)))
            {
                out = DdsTexture{};
                return kResultFail;
            }
            out.surfaces.push_back(std::move(bytes));
        }
    }
    return kResultOk;
}

namespace
{
namespace fs = std::filesystem;

// The folder a name lands in, as spelled on disk; empty when it does not exist or the name
// climbs with "..".
std::string FolderOnDisk(const std::string& fileName, std::string& leaf)
{
    const std::string cleaned = CleanPathSeparators(fileName);
    if (cleaned.empty() || cleaned.back() == '/')
        return std::string();
    if (ClimbsWithDotDot(cleaned))
        return std::string();
    const size_t slash = cleaned.rfind('/');
    leaf = slash == std::string::npos ? cleaned : cleaned.substr(slash + 1);
    // A bare name belongs to the current folder and "/a.dds" to the root; "shots/a.dds" splits
    // into "shots" and "a.dds".
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : cleaned.substr(0, slash));
    if (leaf.empty() || leaf == ".")
        return std::string();
    return FindOnDisk(folder);
}

// Makes a path absolute and resolves links, so a link inside the program folder that leads
// elsewhere is judged by its destination. Any error gives an empty path, which FolderInside
// refuses.
fs::path Canonical(const std::string& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return fs::path();
    fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error)
        return fs::path();
    canonical = canonical.lexically_normal();
    // A trailing slash adds an empty last component. Left on the root, it would match no subfolder
    // in FolderInside, so it is removed, except from a bare root path.
    if (!canonical.has_filename() && canonical.has_parent_path() && canonical != canonical.root_path())
        canonical = canonical.parent_path();
    return canonical;
}

// Compares whole components, not characters: with root /game, /game/shots is inside and /game2 is
// not. The root counts as inside itself.
bool FolderInside(const fs::path& folder, const fs::path& root)
{
    if (folder.empty() || root.empty())
        return false;
    auto [rootEnd, folderAt] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    (void)folderAt;
    return rootEnd == root.end();
}
} // namespace

// The file need not exist, but its folder must.
bool IsInsideProgramFolder(const std::string& fileName)
{
    std::string leaf;
    const std::string folder = FolderOnDisk(fileName, leaf);
    return !folder.empty() && FolderInside(Canonical(folder), Canonical(ProgramDirectory()));
}

HResult SaveTextureToDdsFile(const std::string& fileName, DeviceBaseTexture* texture)
{
    std::string leaf;
    const std::string folder = FolderOnDisk(fileName, leaf);
    // The destination is judged before the texture is read, so a refused name costs no locks and
    // creates no file.
    if (folder.empty() || !FolderInside(Canonical(folder), Canonical(ProgramDirectory())))
        return kResultFail;
    DdsTexture captured;
    std::vector<uint8_t> bytes;
    if (Failed(CaptureTexture(texture, captured)) || !WriteDds(captured, bytes))
        return kResultFail;
    // An existing file of the same name in another case is replaced rather than doubled.
    std::string target = FindOnDisk(folder + "/" + leaf);
    if (target.empty())
        target = folder + "/" + leaf;
    // The data goes to a side file first, and the target is touched only by the rename after a
    // complete write. A failed save therefore leaves an earlier file as it was.
    const std::string temporary = target + ".tmp";
    // Through the path service, so its listing of the folder knows the copy at once.
    std::FILE* file = OpenGameFile(temporary, "wb");
    if (file == nullptr)
        return kResultFail;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write, and its result counts: buffered data may reach the disk
    // only here, so a full disk can show up first in fclose.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !RenameGameFile(temporary, target))
    {
        RemoveGameFile(temporary);
        return kResultFail;
    }
    return kResultOk;
}
