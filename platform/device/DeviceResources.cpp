/*
 * Implements the lifetime, locking and change tracking of textures and buffers whose contents are
 * kept in system memory. A lock checks its arguments, marks the level or buffer as locked and
 * returns a pointer into the stored bytes. The matching unlock marks those bytes dirty and raises
 * the content version, unless the lock was read-only. Textures track changes by whole level,
 * buffers by one merged byte range. Index buffers also use the unlock to refresh their index
 * bounds.
 */
#include "platform/device/DeviceResources.h"

#include <algorithm>
#include <cstring>

#include "platform/device/GraphicsDevice.h"

// The count starts at one, which belongs to the creator. A null owner is accepted; such a resource
// neither holds nor notifies a device.
DeviceResource::DeviceResource(GraphicsDevice* owner, ResourceType resourceType, MemoryPool memoryPool,
                               uint32_t resourceUsage)
    : device(owner), type(resourceType), pool(memoryPool), usage(resourceUsage)
{
    if (device)
        device->AddRef();
}

DeviceResource::~DeviceResource()
{
    // Backend objects go first, while the device (and its GL context) is certainly alive.
    backendData.reset();
    if (device)
    {
        // Must come before Release, which may give back the last reference to the device. The
        // derived parts of this object are already destroyed here, so the device can rely only on
        // the pointer and the base class accessors.
        device->OnResourceDestroyed(this);
        device->Release();
    }
}

uint32_t DeviceResource::AddRef()
{
    // A plain increment with no atomic step, so callers must not change the count from several
    // threads at once.
    return ++refCount;
}

uint32_t DeviceResource::Release()
{
    if (refCount == 0)
        return 0;
    // The result is kept in a local because refCount no longer exists after delete this.
    const uint32_t left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

// ---------------------------------------------------------------------------------------

uint32_t DeviceBaseTexture::FullChainLength(uint32_t width, uint32_t height)
{
    // Counts the top level, then one more for each halving until both sides are 1. A 256x64
    // texture gives 9 levels: the height reaches 1 first and stays there while the width goes on.
    uint32_t count = 1;
    while (width > 1 || height > 1)
    {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++count;
    }
    return count;
}

DeviceBaseTexture::DeviceBaseTexture(GraphicsDevice* owner, ResourceType resourceType, uint32_t width,
                                     uint32_t height, uint32_t levelsWanted, uint32_t faces,
                                     uint32_t resourceUsage, PixelFormat pixelFormat, MemoryPool memoryPool)
    : DeviceResource(owner, resourceType, memoryPool, resourceUsage), format(pixelFormat), faceCount(faces)
{
    const uint32_t full = FullChainLength(width, height);
    // Zero asks for the full chain, and a request longer than the chain is cut to it.
    levelCount = (levelsWanted == 0 || levelsWanted > full) ? full : levelsWanted;
    const bool keepBytes = (resourceUsage & Usage::kRenderTarget) == 0;
    levels.resize(static_cast<size_t>(levelCount) * faceCount);
    lockReadOnly.assign(levels.size(), 0);
    for (uint32_t face = 0; face < faceCount; ++face)
    {
        uint32_t w = width;
        uint32_t h = height;
        for (uint32_t level = 0; level < levelCount; ++level)
        {
            // All levels of one face lie together: with 3 levels per face, face 2 level 1 is entry
            // 7. lockReadOnly uses the same index.
            TextureLevel& entry = levels[static_cast<size_t>(face) * levelCount + level];
            entry.width = w;
            entry.height = h;
            entry.pitch = static_cast<int32_t>(RowPitchFor(format, w));
            if (keepBytes)
                entry.bytes.assign(static_cast<size_t>(entry.pitch) * RowCountFor(format, h), 0);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
}

TextureLevel* DeviceBaseTexture::GetLevel(uint32_t face, uint32_t level)
{
    if (face >= faceCount || level >= levelCount)
        return nullptr;
    return &levels[static_cast<size_t>(face) * levelCount + level];
}

const TextureLevel* DeviceBaseTexture::GetLevel(uint32_t face, uint32_t level) const
{
    if (face >= faceCount || level >= levelCount)
        return nullptr;
    return &levels[static_cast<size_t>(face) * levelCount + level];
}

// Clears only the dirty flags. Locks and the content version stay, so a level still locked for
// writing becomes dirty again at its unlock.
void DeviceBaseTexture::MarkAllClean()
{
    for (TextureLevel& level : levels)
        level.dirty = false;
}

// Reads face 0, since every face has the same level sizes. On a bad level desc is left untouched.
// The size is computed from pitch and rows, so a render target reports one too, although it stores
// no bytes.
HResult DeviceBaseTexture::GetLevelDesc(uint32_t level, SurfaceDesc& desc) const
{
    const TextureLevel* entry = GetLevel(0, level);
    if (!entry)
        return kDeviceErrorInvalidCall;
    desc = SurfaceDesc{};
    desc.format = format;
    desc.type = ResourceType::Surface;
    desc.usage = GetUsage();
    desc.pool = GetPool();
    desc.size = static_cast<uint32_t>(entry->pitch) * RowCountFor(format, entry->height);
    desc.width = entry->width;
    desc.height = entry->height;
    return kResultOk;
}

HResult DeviceBaseTexture::LockLevel(uint32_t face, uint32_t level, LockedRect& locked,
                                     const DeviceRect* rect, uint32_t flags)
{
    // Cleared before any check, so a failed lock leaves no stale pointer behind.
    locked = LockedRect{};
    TextureLevel* entry = GetLevel(face, level);
    if (!entry || entry->locked || IsRenderTarget() || entry->bytes.empty())
        return kDeviceErrorInvalidCall;
    size_t offset = 0;
    if (rect)
    {
        const int32_t w = static_cast<int32_t>(entry->width);
        const int32_t h = static_cast<int32_t>(entry->height);
        // Right and bottom are exclusive, and an empty or inverted rectangle is refused.
        if (rect->left < 0 || rect->top < 0 || rect->right > w || rect->bottom > h ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return kDeviceErrorInvalidCall;
        if (IsCompressedFormat(format))
        {
            // Only the top left corner decides the offset, so right and bottom may end off the
            // grid, as they do on a 2x2 level.
            if ((rect->left % 4) != 0 || (rect->top % 4) != 0)
                return kDeviceErrorInvalidCall;
            // Rows and columns are counted in blocks. For Dxt1, left 8 and top 4 give one pitch
            // plus 2 * 8 bytes.
            const size_t blockBytes = format == PixelFormat::Dxt1 ? 8 : 16;
            offset = static_cast<size_t>(rect->top / 4) * entry->pitch +
                     static_cast<size_t>(rect->left / 4) * blockBytes;
        }
        else
        {
            offset = static_cast<size_t>(rect->top) * entry->pitch +
                     static_cast<size_t>(rect->left) * BytesPerPixel(format);
        }
    }
    // Set only after every check has passed, so a refused call leaves the level free to lock.
    entry->locked = true;
    lockReadOnly[static_cast<size_t>(face) * levelCount + level] = (flags & LockFlag::kReadOnly) ? 1 : 0;
    locked.pitch = entry->pitch;
    locked.bits = entry->bytes.data() + offset;
    return kResultOk;
}

HResult DeviceBaseTexture::UnlockLevel(uint32_t face, uint32_t level)
{
    TextureLevel* entry = GetLevel(face, level);
    if (!entry || !entry->locked)
        return kDeviceErrorInvalidCall;
    entry->locked = false;
    if (!lockReadOnly[static_cast<size_t>(face) * levelCount + level])
    {
        // The locked rectangle is not remembered, so even a small write marks the whole level.
        entry->dirty = true;
        ++contentVersion;
    }
    return kResultOk;
}

DeviceTexture::DeviceTexture(GraphicsDevice* owner, uint32_t width, uint32_t height, uint32_t levels,
                             uint32_t resourceUsage, PixelFormat pixelFormat, MemoryPool memoryPool)
    : DeviceBaseTexture(owner, ResourceType::Texture, width, height, levels, 1, resourceUsage, pixelFormat,
                        memoryPool)
{
}

HResult DeviceTexture::LockRect(uint32_t level, LockedRect& locked, const DeviceRect* rect, uint32_t flags)
{
    return LockLevel(0, level, locked, rect, flags);
}

HResult DeviceTexture::UnlockRect(uint32_t level)
{
    return UnlockLevel(0, level);
}

DeviceCubeTexture::DeviceCubeTexture(GraphicsDevice* owner, uint32_t edgeLength, uint32_t levels,
                                     uint32_t resourceUsage, PixelFormat pixelFormat, MemoryPool memoryPool)
    : DeviceBaseTexture(owner, ResourceType::CubeTexture, edgeLength, edgeLength, levels, 6, resourceUsage,
                        pixelFormat, memoryPool)
{
}

HResult DeviceCubeTexture::LockRect(CubeFace face, uint32_t level, LockedRect& locked, const DeviceRect* rect,
                                    uint32_t flags)
{
    return LockLevel(static_cast<uint32_t>(face), level, locked, rect, flags);
}

HResult DeviceCubeTexture::UnlockRect(CubeFace face, uint32_t level)
{
    return UnlockLevel(static_cast<uint32_t>(face), level);
}

// ---------------------------------------------------------------------------------------

void DirtyRange::Add(uint32_t from, uint32_t to)
{
    if (to <= from)
        return;
    // Without this case the zero begin of an empty range would win the minimum, and adding 100 to
    // 200 would give 0 to 200. Otherwise the result spans both ranges and the gap between them:
    // 0-16 and 64-80 become 0-80.
    if (Empty())
    {
        begin = from;
        end = to;
        return;
    }
    begin = std::min(begin, from);
    end = std::max(end, to);
}

DeviceBuffer::DeviceBuffer(GraphicsDevice* owner, ResourceType resourceType, uint32_t length,
                           uint32_t resourceUsage, MemoryPool memoryPool)
    : DeviceResource(owner, resourceType, memoryPool, resourceUsage), bytes(length, 0)
{
    // The whole buffer starts dirty, so the first upload covers its zero-filled contents.
    dirty.Add(0, length);
}

HResult DeviceBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags)
{
    if (data)
        *data = nullptr;
    if (!data || locked)
        return kDeviceErrorInvalidCall;
    const uint64_t total = bytes.size();
    // Must precede the subtraction below, which would wrap for an offset past the end.
    if (offset > total)
        return kDeviceErrorInvalidCall;
    const uint64_t length = size == 0 ? total - offset : size;
    // The sum is 64-bit because offset 32 with size 0xFFFFFFF0 would wrap to 16 in 32 bits and
    // pass. Size 0 at the very end is refused, except in an empty buffer, where the pointer handed
    // out may be null.
    if (static_cast<uint64_t>(offset) + length > total || (size == 0 && offset == total && total != 0))
        return kDeviceErrorInvalidCall;
    locked = true;
    lockWrites = (flags & LockFlag::kReadOnly) == 0;
    lockBegin = offset;
    lockEnd = static_cast<uint32_t>(offset + length);
    *data = bytes.data() + offset;
    return kResultOk;
}

HResult DeviceBuffer::Unlock()
{
    if (!locked)
        return kDeviceErrorInvalidCall;
    locked = false;
    if (lockWrites)
    {
        // The full locked range counts as written, whatever the caller touched. OnWritten runs
        // last and sees the final bytes.
        dirty.Add(lockBegin, lockEnd);
        ++contentVersion;
        OnWritten(lockBegin, lockEnd);
    }
    return kResultOk;
}

VertexBuffer::VertexBuffer(GraphicsDevice* owner, uint32_t length, uint32_t resourceUsage,
                           uint32_t vertexFormat, MemoryPool memoryPool)
    : DeviceBuffer(owner, ResourceType::VertexBuffer, length, resourceUsage, memoryPool), fvf(vertexFormat)
{
}

VertexBufferDesc VertexBuffer::GetDesc() const
{
    VertexBufferDesc desc;
    desc.size = GetSize();
    desc.usage = GetUsage();
    desc.fvf = fvf;
    desc.pool = GetPool();
    return desc;
}

IndexBuffer::IndexBuffer(GraphicsDevice* owner, uint32_t length, uint32_t resourceUsage,
                         PixelFormat indexFormat, MemoryPool memoryPool)
    : DeviceBuffer(owner, ResourceType::IndexBuffer, length, resourceUsage, memoryPool), format(indexFormat)
{
}

// first counts indices, not bytes. With count 0 the results stay inverted, low at UINT32_MAX and
// high at 0.
void IndexBuffer::ScanIndices(uint32_t first, uint32_t count, uint32_t& low, uint32_t& high) const
{
    low = UINT32_MAX;
    high = 0;
    const uint8_t* data = GetData() + static_cast<size_t>(first) * GetIndexSize();
    if (GetIndexSize() == 2)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            uint16_t v;
            std::memcpy(&v, data + static_cast<size_t>(i) * 2, 2);
            low = std::min<uint32_t>(low, v);
            high = std::max<uint32_t>(high, v);
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t v;
        std::memcpy(&v, data + static_cast<size_t>(i) * 4, 4);
        low = std::min(low, v);
        high = std::max(high, v);
    }
}

void IndexBuffer::OnWritten(uint32_t begin, uint32_t end)
{
    const uint32_t size = GetIndexSize();
    const uint32_t first = begin / size;
    // Rounds outward to whole indices: bytes 3 to 7 of a 16-bit buffer rescan indices 1 to 3. The
    // clamp drops a trailing fragment too short to be an index.
    const uint32_t last = std::min((end + size - 1) / size, GetSize() / size);
    if (last <= first)
        return;
    uint32_t low = 0;
    uint32_t high = 0;
    ScanIndices(first, last - first, low, high);
    if (first == 0 && last == GetSize() / size)
    {
        lowest = low;
        highest = high;
        return;
    }
    // The untouched part may still hold the old extremes, so bounds only widen: 0-50 stays 0-50
    // after a partial write of 10-20.
    lowest = std::min(lowest, low);
    highest = std::max(highest, high);
}

IndexBufferDesc IndexBuffer::GetDesc() const
{
    IndexBufferDesc desc;
    desc.size = GetSize();
    desc.usage = GetUsage();
    desc.format = format;
    desc.pool = GetPool();
    return desc;
}
