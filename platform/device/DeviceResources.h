#pragma once

// Textures and buffers made by a GraphicsDevice. Every resource keeps a system-memory copy
// of its contents, so a lock hands out plain memory, a device reset loses nothing, and a
// backend uploads only what an unlock marked as changed. Resources are reference counted:
// the creator holds one reference and gives it back with Release; each resource holds a
// reference to its device, so the device outlives everything it made.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/device/GraphicsTypes.h"

class GraphicsDevice;

// What a backend attaches to a resource (the GL objects). Destroyed with the resource,
// while the device is still alive.
class ResourceBackendData
{
  public:
    virtual ~ResourceBackendData() = default;
};

class DeviceResource
{
  public:
    DeviceResource(const DeviceResource&) = delete;
    DeviceResource& operator=(const DeviceResource&) = delete;

    uint32_t AddRef();
    // Gives one reference back; the resource is deleted when none is left. Returns the
    // references left.
    uint32_t Release();

    ResourceType GetType() const { return type; }
    MemoryPool GetPool() const { return pool; }
    uint32_t GetUsage() const { return usage; }
    GraphicsDevice* GetDevice() const { return device; }

    // Backend bookkeeping.
    ResourceBackendData* GetBackendData() const { return backendData.get(); }
    void SetBackendData(std::unique_ptr<ResourceBackendData> data) { backendData = std::move(data); }

  protected:
    DeviceResource(GraphicsDevice* device, ResourceType type, MemoryPool pool, uint32_t usage);
    virtual ~DeviceResource();

  private:
    GraphicsDevice* device;
    ResourceType type;
    MemoryPool pool;
    uint32_t usage;
    uint32_t refCount = 1;
    std::unique_ptr<ResourceBackendData> backendData;
};

// One mip level of one face: its size and bytes.
struct TextureLevel
{
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pitch = 0;
    std::vector<uint8_t> bytes;
    bool locked = false;
    bool dirty = true;
};

class DeviceBaseTexture : public DeviceResource
{
  public:
    PixelFormat GetFormat() const { return format; }
    uint32_t GetLevelCount() const { return levelCount; }
    uint32_t GetFaceCount() const { return faceCount; }
    HResult GetLevelDesc(uint32_t level, SurfaceDesc& desc) const;

    // Bumped on every unlock that may have written; a backend compares it to what it uploaded.
    uint64_t GetContentVersion() const { return contentVersion; }
    // Level access for backends and the device's own copies (null when out of range).
    TextureLevel* GetLevel(uint32_t face, uint32_t level);
    const TextureLevel* GetLevel(uint32_t face, uint32_t level) const;
    void MarkAllClean();

    // A render target's contents live with the backend: its levels cannot be locked.
    bool IsRenderTarget() const { return (GetUsage() & Usage::kRenderTarget) != 0; }

    // Number of levels in a full chain down to 1x1.
    static uint32_t FullChainLength(uint32_t width, uint32_t height);

  protected:
    DeviceBaseTexture(GraphicsDevice* device, ResourceType type, uint32_t width, uint32_t height,
                      uint32_t levels, uint32_t faces, uint32_t usage, PixelFormat format, MemoryPool pool);

    HResult LockLevel(uint32_t face, uint32_t level, LockedRect& locked, const DeviceRect* rect,
                      uint32_t flags);
    HResult UnlockLevel(uint32_t face, uint32_t level);

  private:
    PixelFormat format;
    uint32_t levelCount;
    uint32_t faceCount;
    std::vector<TextureLevel> levels; // face-major
    std::vector<uint8_t> lockReadOnly;
    uint64_t contentVersion = 1;
};

class DeviceTexture : public DeviceBaseTexture
{
  public:
    DeviceTexture(GraphicsDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                  PixelFormat format, MemoryPool pool);

    // Locks a level, or a rectangle of it (rectangles of compressed levels must sit on the
    // 4x4 block grid). A level is locked at most once at a time.
    HResult LockRect(uint32_t level, LockedRect& locked, const DeviceRect* rect, uint32_t flags);
    HResult UnlockRect(uint32_t level);
};

class DeviceCubeTexture : public DeviceBaseTexture
{
  public:
    DeviceCubeTexture(GraphicsDevice* device, uint32_t edgeLength, uint32_t levels, uint32_t usage,
                      PixelFormat format, MemoryPool pool);

    HResult LockRect(CubeFace face, uint32_t level, LockedRect& locked, const DeviceRect* rect,
                     uint32_t flags);
    HResult UnlockRect(CubeFace face, uint32_t level);
};

// Byte range written since the backend last uploaded.
struct DirtyRange
{
    uint32_t begin = 0;
    uint32_t end = 0;
    bool Empty() const { return end <= begin; }
    void Add(uint32_t from, uint32_t to);
    void Clear() { begin = end = 0; }
};

class DeviceBuffer : public DeviceResource
{
  public:
    uint32_t GetSize() const { return static_cast<uint32_t>(bytes.size()); }
    // Locks size bytes from offset (size 0 = to the end). A range outside the buffer fails
    // and hands out nothing.
    HResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    HResult Unlock();
    bool IsLocked() const { return locked; }

    const uint8_t* GetData() const { return bytes.data(); }
    uint64_t GetContentVersion() const { return contentVersion; }
    DirtyRange& GetDirtyRange() { return dirty; }

  protected:
    DeviceBuffer(GraphicsDevice* device, ResourceType type, uint32_t length, uint32_t usage, MemoryPool pool);
    // An unlock wrote these bytes.
    virtual void OnWritten(uint32_t, uint32_t) {}

  private:
    std::vector<uint8_t> bytes;
    bool locked = false;
    bool lockWrites = false;
    uint32_t lockBegin = 0;
    uint32_t lockEnd = 0;
    DirtyRange dirty;
    uint64_t contentVersion = 1;
};

class VertexBuffer : public DeviceBuffer
{
  public:
    VertexBuffer(GraphicsDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool);
    VertexBufferDesc GetDesc() const;
    uint32_t GetFvf() const { return fvf; }

  private:
    uint32_t fvf;
};

class IndexBuffer : public DeviceBuffer
{
  public:
    IndexBuffer(GraphicsDevice* device, uint32_t length, uint32_t usage, PixelFormat format, MemoryPool pool);
    IndexBufferDesc GetDesc() const;
    PixelFormat GetFormat() const { return format; }
    uint32_t GetIndexSize() const { return format == PixelFormat::Index32 ? 4u : 2u; }
    // Bounds of every index the buffer holds, worked out at the unlocks that wrote: at
    // least as wide as the truth (a partial rewrite only widens them; a whole one makes
    // them exact), so a draw whose vertices cover them needs no look at its indices.
    uint32_t GetLowestIndex() const { return lowest; }
    uint32_t GetHighestIndex() const { return highest; }
    // The lowest and highest of count indices from the first (caller checks the range).
    void ScanIndices(uint32_t first, uint32_t count, uint32_t& low, uint32_t& high) const;

  protected:
    void OnWritten(uint32_t begin, uint32_t end) override;

  private:
    PixelFormat format;
    uint32_t lowest = 0;
    uint32_t highest = 0;
};
