#pragma once

// The part of a device that needs no GPU: it keeps every state with its default, makes the
// memory-backed resources, checks every draw against the bound buffers, and answers the
// validation of texture-stage set-ups. Backends (GL, null) derive from it and draw.
// A state set to the value it already has changes nothing and reaches no backend hook.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/device/GraphicsDevice.h"

// One checked draw, handed to the backend with everything resolved.
struct DrawCall
{
    PrimitiveType type = PrimitiveType::TriangleList;
    uint32_t primitiveCount = 0;
    uint32_t vertexCount = 0; // vertices the primitives read (non-indexed) or indexes (indexed)
    uint32_t fvf = 0;
    uint32_t stride = 0;
    // Vertex source: a bound buffer (with a byte offset of the first vertex) or caller memory.
    VertexBuffer* vertexBuffer = nullptr;
    const uint8_t* vertexMemory = nullptr;
    uint32_t firstVertex = 0;      // non-indexed: first vertex; indexed: added to every index
    uint32_t vertexRangeBegin = 0; // vertices the draw may touch
    uint32_t vertexRangeEnd = 0;
    bool indexed = false;
    IndexBuffer* indexBuffer = nullptr;
    const uint8_t* indexMemory = nullptr;
    uint32_t indexSize = 2;
    uint32_t startIndex = 0;
    // Vertices caller memory holds (what the caller declared; unlimited for plain draws).
    uint64_t memoryVertexLimit = UINT64_MAX;
};

// The fixed-function state of a device.
struct DeviceState
{
    std::array<uint32_t, kRenderStateCount> renderStates{};
    std::array<std::array<uint32_t, kTextureStageStateCount>, kMaxTextureStages> stageStates{};
    std::array<DeviceBaseTexture*, kMaxTextureStages> textures{};
    Matrix world;
    Matrix view;
    Matrix projection;
    std::array<Matrix, 8> textureTransforms;
    DeviceMaterial material;
    std::vector<DeviceLight> lights;
    std::vector<bool> lightEnabled;
    std::array<std::array<float, 4>, 6> clipPlanes{};
    DeviceViewport viewport;
    uint32_t fvf = 0;
    VertexBuffer* streamSource = nullptr;
    uint32_t streamStride = 0;
    IndexBuffer* indices = nullptr;
    uint32_t baseVertexIndex = 0;
};

// The number of passes a texture-stage set-up needs on the emulated device, or the error
// a device would give. Operations the shaders do not generate fail.
HResult ValidateTextureStages(const DeviceState& state, const DeviceCaps& caps, uint32_t* passes);

// Hears the pass names the drawing code marks; what it does with them (time them, count them) is its own.
class PassListener
{
  public:
    virtual void OnPass(const char* name) = 0;

  protected:
    ~PassListener() = default;
};

class BasicDevice : public GraphicsDevice
{
  public:
    const DeviceState& GetState() const { return state; }
    const PresentParameters& GetPresentParameters() const { return presentParams; }
    // Resources made by this device that are still alive.
    uint32_t GetLiveResourceCount() const { return liveResources; }
    // Draw calls that passed the checks since creation.
    uint64_t GetDrawCount() const { return drawCount; }
    // Primitives those draws made.
    uint64_t GetPrimitiveCount() const { return primitiveCount; }
    // Sets since creation that changed a state (a redundant set changes nothing and is not counted),
    // and of them the texture changes.
    uint64_t GetStateChangeCount() const { return stateChanges; }
    uint64_t GetTextureChangeCount() const { return textureChanges; }
    // Null stops the listening; the device does not own the listener.
    void SetPassListener(PassListener* listener) { passListener = listener; }
    void MarkPass(const char* name) override
    {
        if (passListener)
            passListener->OnPass(name);
    }

    HResult TestCooperativeLevel() override;
    uint32_t GetAvailableTextureMem() override;
    HResult GetDeviceCaps(DeviceCaps& caps) override;
    HResult GetDisplayMode(DisplayMode& mode) override;
    HResult GetCreationParameters(DeviceCreationParameters& params) override;
    GraphicsSystem* GetGraphicsSystem() override;
    HResult Reset(PresentParameters& params) override;
    HResult Present() override;
    HResult GetBackBufferDesc(SurfaceDesc& desc) override;
    HResult GetDepthStencilDesc(SurfaceDesc& desc) override;
    HResult GetFrontBufferData(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;
    void KeepNextFrontBuffer() override { keepFrontBuffer = true; }
    void SetGammaRamp(uint32_t flags, const GammaRamp& ramp) override;
    void GetGammaRamp(GammaRamp& ramp) override;
    HResult SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, DeviceTexture* picture) override;
    void SetCursorPosition(int x, int y, uint32_t flags) override;
    bool ShowCursor(bool show) override;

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
    HResult GetViewport(DeviceViewport& viewport) override;

    HResult SetTransform(TransformType type, const Matrix& matrix) override;
    HResult GetTransform(TransformType type, Matrix& matrix) override;
    HResult MultiplyTransform(TransformType type, const Matrix& matrix) override;
    HResult SetMaterial(const DeviceMaterial& material) override;
    HResult GetMaterial(DeviceMaterial& material) override;
    HResult SetLight(uint32_t index, const DeviceLight& light) override;
    HResult GetLight(uint32_t index, DeviceLight& light) override;
    HResult LightEnable(uint32_t index, bool enable) override;
    HResult GetLightEnable(uint32_t index, bool& enabled) override;
    HResult SetClipPlane(uint32_t index, const float plane[4]) override;
    HResult GetClipPlane(uint32_t index, float plane[4]) override;
    HResult SetRenderState(RenderState renderState, uint32_t value) override;
    HResult GetRenderState(RenderState renderState, uint32_t& value) override;
    HResult SetTextureStageState(uint32_t stage, TextureStageState stageState, uint32_t value) override;
    HResult GetTextureStageState(uint32_t stage, TextureStageState stageState, uint32_t& value) override;
    HResult SetTexture(uint32_t stage, DeviceBaseTexture* texture) override;
    HResult GetTexture(uint32_t stage, DeviceBaseTexture*& texture) override;
    HResult ValidateDevice(uint32_t* passes) override;

    HResult SetVertexFormat(uint32_t fvf) override;
    HResult GetVertexFormat(uint32_t& fvf) override;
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

    void OnResourceDestroyed(DeviceResource* resource) override;

  protected:
    BasicDevice(GraphicsSystem* system, const DeviceCreationParameters& creation,
                const PresentParameters& params, const DeviceCaps& caps);

    // Puts every state back to its default (creation and reset).
    void ResetStates();
    DeviceState& MutableState() { return state; }
    const DeviceCaps& Caps() const { return caps; }
    void SetCaps(const DeviceCaps& newCaps) { caps = newCaps; }
    void SetPresentParameters(const PresentParameters& params) { presentParams = params; }
    bool InScene() const { return inScene; }
    bool InRenderTarget() const { return renderTarget != nullptr; }
    DeviceBaseTexture* CurrentRenderTarget() const { return renderTarget; }
    // The stored gamma ramp (identity until set).
    const GammaRamp& CurrentGammaRamp() const { return gammaRamp; }
    // KeepNextFrontBuffer was asked since the last Present (OnPresent reads it).
    bool FrontBufferCopyWanted() const { return keepFrontBuffer; }

  public:
    // The device cursor as last set: 0xAARRGGBB pixels, top row first.
    struct CursorState
    {
        std::vector<uint32_t> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t hotSpotX = 0;
        uint32_t hotSpotY = 0;
        int x = 0;
        int y = 0;
        bool shown = false;
    };
    const CursorState& GetCursor() const { return cursor; }

  protected:
    // Backend hooks. The state has already changed when they run.
    virtual void OnRenderStateChanged(RenderState) {}
    virtual void OnStageStateChanged(uint32_t, TextureStageState) {}
    virtual void OnTextureChanged(uint32_t) {}
    virtual void OnTransformChanged(TransformType) {}
    virtual void OnLightingChanged() {}
    // The material alone changed (lights and lighting states did not).
    virtual void OnMaterialChanged() { OnLightingChanged(); }
    virtual void OnViewportChanged() {}
    virtual void OnClipPlaneChanged() {}
    virtual HResult OnDraw(const DrawCall&) { return kResultOk; }
    virtual HResult OnClear(uint32_t, const ClearRect*, uint32_t, Color, float, uint32_t)
    {
        return kResultOk;
    }
    virtual HResult OnPresent() { return kResultOk; }
    virtual HResult OnReset(PresentParameters&) { return kResultOk; }
    virtual HResult OnBeginRenderTarget(DeviceBaseTexture*, CubeFace, PixelFormat) { return kResultOk; }
    virtual HResult OnEndRenderTarget() { return kResultOk; }
    virtual HResult OnReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
    virtual void OnGammaRampChanged() {}
    virtual void OnCursorChanged() {}
    virtual void OnResourceGone(DeviceResource*) {}
    virtual uint32_t VideoMemoryBytes() { return 64u << 20; }

  private:
    HResult CheckAndDraw(DrawCall& call);
    HResult BeginTarget(DeviceBaseTexture* target, CubeFace face, PixelFormat depthFormat);

    GraphicsSystem* system;
    DeviceCreationParameters creation;
    PresentParameters presentParams;
    DeviceCaps caps;
    DeviceState state;
    GammaRamp gammaRamp;
    CursorState cursor;
    bool inScene = false;
    bool keepFrontBuffer = false;
    DeviceBaseTexture* renderTarget = nullptr;
    DeviceViewport savedViewport;
    uint32_t liveResources = 0;
    uint64_t drawCount = 0;
    uint64_t primitiveCount = 0;
    uint64_t stateChanges = 0;
    uint64_t textureChanges = 0;
    PassListener* passListener = nullptr;
};
