#pragma once

// The fixed-function rendering device every renderer draws through. Conventions, whatever
// the backend: row vectors with the translation in row 4, left-handed projections with clip
// z in [0, w], counter-clockwise culling by default, texture origin at the top left, colours
// 0xAARRGGBB, pre-transformed vertices in back-buffer pixels with pixel centres on whole
// coordinates, lights in world space transformed by the view matrix in force at draw time.
//
// The device is reference counted like its resources: the creator holds one reference and
// every live resource holds one, so Release reports the references that are still out.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/device/DeviceCaps.h"
#include "platform/device/DeviceResources.h"
#include "platform/device/GraphicsTypes.h"

class GraphicsSystem;

class GraphicsDevice
{
  public:
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    uint32_t AddRef();
    // Gives one reference back; the device is deleted when none is left. Returns the
    // references left (each live resource holds one).
    uint32_t Release();

    // --- device, presentation ---------------------------------------------------------
    virtual HResult TestCooperativeLevel() = 0;
    virtual uint32_t GetAvailableTextureMem() = 0; // bytes
    virtual HResult GetDeviceCaps(DeviceCaps& caps) = 0;
    virtual HResult GetDisplayMode(DisplayMode& mode) = 0;
    virtual HResult GetCreationParameters(DeviceCreationParameters& params) = 0;
    virtual GraphicsSystem* GetGraphicsSystem() = 0;
    // New back-buffer size, format, multisampling, vsync or window mode. Resources survive.
    virtual HResult Reset(PresentParameters& params) = 0;
    virtual HResult Present() = 0;
    virtual HResult GetBackBufferDesc(SurfaceDesc& desc) = 0;
    virtual HResult GetDepthStencilDesc(SurfaceDesc& desc) = 0;
    // The last presented frame as 0xAARRGGBB pixels, top row first, alpha 0xFF. A frame
    // can go to the window without a copy the device can read back: ask for one with
    // KeepNextFrontBuffer before its Present, or the read may answer kDeviceErrorNotAvailable.
    virtual HResult GetFrontBufferData(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) = 0;
    // The next Present keeps a copy of the frame it shows for GetFrontBufferData.
    virtual void KeepNextFrontBuffer() = 0;
    virtual void SetGammaRamp(uint32_t flags, const GammaRamp& ramp) = 0;
    virtual void GetGammaRamp(GammaRamp& ramp) = 0;

    // --- resources ----------------------------------------------------------------------
    // levels 0 = a full chain. Usage::kRenderTarget makes a texture that BeginRenderTarget can
    // draw into; it cannot be locked.
    virtual HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  PixelFormat format, MemoryPool pool, DeviceTexture** texture) = 0;
    virtual HResult CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage,
                                      PixelFormat format, MemoryPool pool, DeviceCubeTexture** texture) = 0;
    virtual HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                                       VertexBuffer** buffer) = 0;
    virtual HResult CreateIndexBuffer(uint32_t length, uint32_t usage, PixelFormat format, MemoryPool pool,
                                      IndexBuffer** buffer) = 0;

    // --- render targets -------------------------------------------------------------------
    // Draws into level 0 of a render-target texture (a face of a cube) until EndRenderTarget,
    // with a depth buffer of its own when depthFormat is a depth format. The viewport becomes
    // the whole target; EndRenderTarget restores the back buffer and its viewport. Sampled
    // later, the target reads the right way up.
    virtual HResult BeginRenderTarget(DeviceTexture* target, PixelFormat depthFormat) = 0;
    virtual HResult BeginRenderTargetCube(DeviceCubeTexture* target, CubeFace face,
                                          PixelFormat depthFormat) = 0;
    virtual HResult EndRenderTarget() = 0;

    // --- frame ------------------------------------------------------------------------------
    virtual HResult BeginScene() = 0;
    virtual HResult EndScene() = 0;
    // rects null (or count 0) clears the whole viewport; flags are ClearFlag bits.
    virtual HResult Clear(uint32_t count, const ClearRect* rects, uint32_t flags, Color color, float z,
                          uint32_t stencil) = 0;
    virtual HResult SetViewport(const DeviceViewport& viewport) = 0;
    virtual HResult GetViewport(DeviceViewport& viewport) = 0;

    // --- fixed-function state ------------------------------------------------------------------
    virtual HResult SetTransform(TransformType type, const Matrix& matrix) = 0;
    virtual HResult GetTransform(TransformType type, Matrix& matrix) = 0;
    // matrix := given * current
    virtual HResult MultiplyTransform(TransformType type, const Matrix& matrix) = 0;
    virtual HResult SetMaterial(const DeviceMaterial& material) = 0;
    virtual HResult GetMaterial(DeviceMaterial& material) = 0;
    // Any index may hold a light; at most caps.maxActiveLights are lit at once.
    virtual HResult SetLight(uint32_t index, const DeviceLight& light) = 0;
    virtual HResult GetLight(uint32_t index, DeviceLight& light) = 0;
    virtual HResult LightEnable(uint32_t index, bool enable) = 0;
    virtual HResult GetLightEnable(uint32_t index, bool& enabled) = 0;
    // Plane coefficients (a, b, c, d) in world space.
    virtual HResult SetClipPlane(uint32_t index, const float plane[4]) = 0;
    virtual HResult GetClipPlane(uint32_t index, float plane[4]) = 0;
    virtual HResult SetRenderState(RenderState state, uint32_t value) = 0;
    virtual HResult GetRenderState(RenderState state, uint32_t& value) = 0;
    virtual HResult SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual HResult GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t& value) = 0;
    // The device does not hold a reference: a texture that is released unbinds itself.
    virtual HResult SetTexture(uint32_t stage, DeviceBaseTexture* texture) = 0;
    virtual HResult GetTexture(uint32_t stage, DeviceBaseTexture*& texture) = 0;
    // The number of passes the current texture-stage set-up needs, or an error when it
    // cannot be drawn.
    virtual HResult ValidateDevice(uint32_t* passes) = 0;

    // --- vertices and drawing -------------------------------------------------------------------
    virtual HResult SetVertexFormat(uint32_t fvf) = 0;
    virtual HResult GetVertexFormat(uint32_t& fvf) = 0;
    virtual HResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) = 0;
    // baseVertexIndex is added to every index of the indexed draws.
    virtual HResult SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) = 0;
    virtual HResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual HResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                         uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Draws from caller memory; the stream source and indices are unset afterwards.
    virtual HResult DrawPrimitiveUser(PrimitiveType type, uint32_t primitiveCount, const void* vertexData,
                                      uint32_t vertexStride) = 0;
    virtual HResult DrawIndexedPrimitiveUser(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                             uint32_t primitiveCount, const void* indexData,
                                             PixelFormat indexFormat, const void* vertexData,
                                             uint32_t vertexStride) = 0;

    // --- cursor ---------------------------------------------------------------------------------
    // The device's own cursor. Its picture is copied from level 0 of an A8R8G8B8 texture of at
    // most 256 x 256 (alpha 0 is see-through); the hot spot must lie inside it. Positions are
    // in the client area. ShowCursor returns whether the cursor was shown before.
    virtual HResult SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, DeviceTexture* picture) = 0;
    virtual void SetCursorPosition(int x, int y, uint32_t flags) = 0;
    virtual bool ShowCursor(bool show) = 0;

    // --- profiling ------------------------------------------------------------------------------
    // Names the pass the draws that follow belong to (the world's main pass, the fog, ...), for a
    // profiler that listens on the device; a device nobody listens to does nothing with it.
    virtual void MarkPass(const char* name) = 0;

    // --- caches -------------------------------------------------------------------------------
    // The game has moved on to another place (a level entry): what the device built for the draws of the
    // old one and does not meet again in the next frames may go, so a stay in town does not hold the
    // dungeon's. A device that builds nothing per set-up has nothing to let go.
    virtual void TrimCaches() {}

    // --- bookkeeping for resources (called by DeviceResource) ----------------------------------
    virtual void OnResourceDestroyed(DeviceResource* resource) = 0;

  protected:
    GraphicsDevice() = default;
    virtual ~GraphicsDevice() = default;

  private:
    uint32_t refCount = 1;
};
