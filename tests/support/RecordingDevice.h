/*
 * Declares a device that can stand wherever a NullDevice is used and keeps a text log of the calls
 * made on it. A test makes one, lets the code under test draw with it, then reads the lines
 * through GetLog or takes them with TakeLog. The log and the resource numbering are separate
 * state: emptying the first doesn't restart the second. The two name functions at the end are free
 * functions, so they can be used without a device.
 */
#pragma once

// A null device that writes one line per call into a log, so draw-order and state-sequence
// tests run without a GPU. Every call is logged as made, redundant ones included, with
// its enum names and numbers, e.g. "SetRenderState SrcBlend 5" or
// "DrawPrimitive TriangleStrip 0 2". Calls that only read state are not logged.

#include <string>
#include <vector>

#include "tests/support/NullDevice.h"

// An override added here should call the NullDevice method first and then write one line, as the
// others do; without that call the base would no longer see it.
class RecordingDevice : public NullDevice
{
  public:
    RecordingDevice(GraphicsSystem* system, const NullAdapterConfig& config,
                    const DeviceCreationParameters& creation, const PresentParameters& params);

    // A recording device without a graphics object. Holds one reference.
    static RecordingDevice* CreateStandalone(const NullAdapterConfig& config = NullAdapterConfig{},
                                             uint32_t backBufferWidth = 640, uint32_t backBufferHeight = 480);

    // Returns a reference to the live log, so later calls add to what the caller sees, and TakeLog
    // or ClearLog empties it. Copy it to keep a snapshot.
    const std::vector<std::string>& GetLog() const { return log; }
    // Hands over the lines so far and starts an empty log, which lets a test check one step at a
    // time.
    std::vector<std::string> TakeLog();
    // Useful for dropping set-up lines before the part under test. Tags go on counting: after two
    // resources, the next is still "#3".
    void ClearLog() { log.clear(); }

    HResult Reset(PresentParameters& params) override;
    HResult Present() override;
    void KeepNextFrontBuffer() override;
    void SetGammaRamp(uint32_t flags, const GammaRamp& ramp) override;
    HResult SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, DeviceTexture* picture) override;
    void SetCursorPosition(int x, int y, uint32_t flags) override;
    bool ShowCursor(bool show) override;

    // These four number what they create, in one shared sequence, so the order of creation calls
    // decides the tags in later lines.
    HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          PixelFormat format, MemoryPool pool, DeviceTexture** texture) override;
    HResult CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage, PixelFormat format,
                              MemoryPool pool, DeviceCubeTexture** texture) override;
    HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                               VertexBuffer** buffer) override;
    HResult CreateIndexBuffer(uint32_t length, uint32_t usage, PixelFormat format, MemoryPool pool,
                              IndexBuffer** buffer) override;

    HResult BeginRenderTarget(DeviceTexture* target, PixelFormat depthFormat) override;
    HResult BeginRenderTargetCube(DeviceCubeTexture* target, CubeFace face, PixelFormat depthFormat) override;
    HResult EndRenderTarget() override;

    HResult BeginScene() override;
    HResult EndScene() override;
    HResult Clear(uint32_t count, const ClearRect* rects, uint32_t flags, Color color, float z,
                  uint32_t stencil) override;
    HResult SetViewport(const DeviceViewport& viewport) override;

    HResult SetTransform(TransformType type, const Matrix& matrix) override;
    HResult MultiplyTransform(TransformType type, const Matrix& matrix) override;
    HResult SetMaterial(const DeviceMaterial& material) override;
    HResult SetLight(uint32_t index, const DeviceLight& light) override;
    HResult LightEnable(uint32_t index, bool enable) override;
    HResult SetClipPlane(uint32_t index, const float plane[4]) override;
    HResult SetRenderState(RenderState renderState, uint32_t value) override;
    HResult SetTextureStageState(uint32_t stage, TextureStageState stageState, uint32_t value) override;
    HResult SetTexture(uint32_t stage, DeviceBaseTexture* texture) override;
    HResult ValidateDevice(uint32_t* passes) override;

    HResult SetVertexFormat(uint32_t fvf) override;
    HResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override;
    HResult SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) override;
    HResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    HResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                 uint32_t startIndex, uint32_t primitiveCount) override;
    HResult DrawPrimitiveUser(PrimitiveType type, uint32_t primitiveCount, const void* vertexData,
                              uint32_t vertexStride) override;
    HResult DrawIndexedPrimitiveUser(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                     uint32_t primitiveCount, const void* indexData, PixelFormat indexFormat,
                                     const void* vertexData, uint32_t vertexStride) override;

    // Resources are logged by the order they were made in: "#1", "#2", ...; null is "null".
    std::string ResourceTag(const DeviceResource* resource) const;

  protected:
    // Keeps `made` free of pointers to resources that are gone. Nothing is written to the log
    // here.
    void OnResourceGone(DeviceResource* resource) override;

  private:
    void Write(std::string line);
    // Takes a pointer without adding a reference, so being numbered doesn't keep a resource alive.
    void Remember(const DeviceResource* resource);

    // One entry per logged call, oldest first.
    std::vector<std::string> log;
    // Index plus one is the tag. Entries are never removed, only set to null, so the list grows
    // with each resource made.
    std::vector<const DeviceResource*> made;
};

// Gives the enumerator's own name as used in the log, or "?" for a value it doesn't list.
const char* PrimitiveTypeName(PrimitiveType type);
const char* TransformTypeName(TransformType type);
