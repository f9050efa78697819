#pragma once

// The device over OpenGL on an SDL window. The scene is drawn into a back buffer of our
// own (a framebuffer with the requested depth-stencil format and multisampling) whose row
// 0 is the top row, the way the game's textures and screen coordinates count; Present
// copies it to a front copy (read by screenshots) and shows that, upright and through the
// gamma ramp, in the window. Fixed-function state becomes generated programs, one per
// state combination, cached by key; GL state is only touched when it differs.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/device/BasicDevice.h"
#include "platform/device/FixedFunctionShader.h"

class GlProgramCache;
struct GlContextInfo;

// What the GL driver offers, read once per graphics object.
struct GlContextInfo
{
    std::string renderer;
    std::string vendor;
    std::string version;
    int maxTextureSize = 2048;
    int maxSamples = 0;
    bool compressedBlocks = false; // block-compressed uploads
    uint64_t videoMemoryBytes = 256ull << 20;
};

class GlDevice : public BasicDevice
{
  public:
    // Makes the GL context on the window and the back buffer; null with the reason in error.
    static GlDevice* Create(GraphicsSystem* system, const GlContextInfo& info,
                            const DeviceCreationParameters& creation, PresentParameters& params,
                            std::string& error);

    // Distinct programs generated so far, and draws since creation that had to switch
    // program (for the cache reports).
    size_t GetProgramCount() const;
    uint64_t GetProgramSwitchCount() const { return programSwitches; }
    // The key the next draw with this vertex format would use.
    ProgramKey CurrentProgramKey(uint32_t fvf) const { return BuildProgramKey(GetState(), fvf); }

    HResult Reset(PresentParameters& params) override;

    // Makes this device's GL context current (resources call it before deleting GL objects).
    bool MakeCurrent();

  protected:
    void OnRenderStateChanged(RenderState state) override;
    void OnStageStateChanged(uint32_t stage, TextureStageState state) override;
    void OnTextureChanged(uint32_t stage) override;
    void OnTransformChanged(TransformType type) override;
    void OnLightingChanged() override;
    void OnViewportChanged() override;
    void OnClipPlaneChanged() override;
    HResult OnDraw(const DrawCall& call) override;
    HResult OnClear(uint32_t count, const ClearRect* rects, uint32_t flags, Color color, float z,
                    uint32_t stencil) override;
    HResult OnPresent() override;
    HResult OnReset(PresentParameters& params) override;
    HResult OnBeginRenderTarget(DeviceBaseTexture* target, CubeFace face, PixelFormat depthFormat) override;
    HResult OnEndRenderTarget() override;
    HResult OnReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;
    void OnGammaRampChanged() override;
    void OnCursorChanged() override;
    void OnResourceGone(DeviceResource* resource) override;
    uint32_t VideoMemoryBytes() override;

  private:
    GlDevice(GraphicsSystem* system, const GlContextInfo& info, const DeviceCreationParameters& creation,
             const PresentParameters& params, void* context);
    ~GlDevice() override;

    bool BuildBackBuffer(std::string& error);
    void ReleaseBackBuffer();
    bool BuildPresentProgram();
    void ApplyPresentationMode(const PresentParameters& params);
    void BindTargetFramebuffer();
    uint32_t InCurrentTarget() const;
    void ApplyRasterState();
    void ApplyTextures(const ProgramKey& key);
    void UploadTexture(DeviceBaseTexture* texture);
    uint32_t SamplerFor(uint32_t stage, const DeviceBaseTexture* texture);
    uint32_t BufferObjectFor(DeviceBuffer* buffer, uint32_t target);
    void SetupVertexAttributes(const VertexLayout& layout, uint32_t stride, uintptr_t base);
    void InvalidateGlState();

    GlContextInfo info;
    void* context = nullptr;
    std::unique_ptr<GlProgramCache> programs;

    // Back buffer, its resolved front copy, and the window pass.
    uint32_t backFramebuffer = 0;
    uint32_t backColor = 0;
    uint32_t backDepth = 0;
    uint32_t frontFramebuffer = 0;
    uint32_t frontTexture = 0;
    uint32_t presentProgram = 0;
    uint32_t gammaTexture = 0;
    bool frontValid = false;
    uint32_t backWidth = 0;
    uint32_t backHeight = 0;

    uint32_t vertexArray = 0;
    uint32_t uniformBuffer = 0;
    uint32_t streamVertexBuffer = 0;
    uint32_t streamIndexBuffer = 0;
    std::unordered_map<uint64_t, uint32_t> samplers;

    // What the GL context currently holds, to skip redundant calls.
    bool rasterDirty = true;
    bool uniformsDirty = true;
    bool programDirty = true;
    bool attributesDirty = true;
    bool gammaDirty = true;
    uint32_t currentProgram = 0;
    ProgramKey lastKey;
    uint32_t lastKeyFvf = 0xFFFFFFFFu;
    uint32_t boundArrayBuffer = 0;
    uint32_t lastAttribFvf = 0;
    uint32_t lastAttribStride = 0;
    uintptr_t lastAttribBase = 0;
    uint32_t enabledAttributes = 0;
    uint32_t boundTextures[kShaderStages] = {};
    uint32_t boundTextureTargets[kShaderStages] = {};
    uint32_t boundSamplers[kShaderStages] = {};
    uint64_t programSwitches = 0;
    uint32_t targetFramebuffer = 0; // the render target's framebuffer while one is begun
    uint32_t currentFace = 0;
};
