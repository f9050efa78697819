#pragma once

// The device over OpenGL on an SDL window. The gamma ramp counts in full-screen presentation
// only (a windowed swap chain has none): there the display applies it itself where the window
// system offers that (while the window has the input focus), and a gamma pass over the frame
// stands in where it does not. When the window's own buffers match the back buffer (size,
// colour and depth-stencil bits, no multisampling) and no gamma pass is needed, the scene is
// drawn straight into the window with an upper-left clip origin, and Present only swaps. Otherwise it is
// drawn into a back buffer of our own (a framebuffer with the requested depth-stencil format and
// multisampling) whose row 0 is the top row, the way the game's textures and screen coordinates count, and
// Present shows it upright in one blit, or through a gamma pass. Either way the rasteriser sees the same
// rows, so both give the same pixels. The front copy (read by screenshots) is made when asked for before a
// Present, or from our own back buffer while it still holds the frame. Fixed-function state
// becomes generated programs, one per state combination, cached by key; GL state is only
// touched when it differs.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/device/BasicDevice.h"
#include "platform/device/FixedFunctionShader.h"

class GlProgramCache;
struct GlContextInfo;
struct GlProgram;

// What the context holds for the raster state, so a draw sends only real differences.
// Nothing in it is trusted until known is set (after creation, presenting or reading
// the front copy, which change state behind it).
struct GlRasterShadow
{
    bool known = false;
    uint32_t blend = 0;
    uint32_t blendSrc = 0;
    uint32_t blendDst = 0;
    uint32_t blendEquation = 0;
    uint32_t depthTest = 0;
    uint32_t depthFunc = 0;
    uint32_t depthMask = 0;
    uint32_t cull = 0;
    uint32_t cullFace = 0;
    uint32_t stencilTest = 0;
    uint32_t stencilFunc = 0;
    uint32_t stencilRef = 0;
    uint32_t stencilMask = 0;
    uint32_t stencilFail = 0;
    uint32_t stencilZFail = 0;
    uint32_t stencilPass = 0;
    uint32_t stencilWriteMask = 0;
    uint32_t colorMask = 0;
    uint32_t polygonMode = 0;
    uint32_t polygonOffset = 0;
    uint32_t polygonOffsetUnits = 0;
    float pointSize = 0.0f;
    uint32_t multisample = 0;
    uint32_t clipPlanes = 0;
    uint32_t scissor = 0;
};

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

// Whether the renderer string names a rasteriser that runs on the processor.
bool IsSoftwareRasteriser(const std::string& renderer);

// Storage for what draws from caller memory bring along: written front to back over a
// frame without waiting for the GPU (each draw gets bytes no queued draw reads), and given
// fresh storage when full and at each frame's start.
struct GlStreamRing
{
    uint32_t buffer = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

class GlDevice : public BasicDevice
{
  public:
    // Makes the GL context on the window and the back buffer; null with the reason in error.
    // A spare context made on a window like this one is taken over (and deleted if it
    // cannot draw into this window) instead of making another.
    static GlDevice* Create(GraphicsSystem* system, const GlContextInfo& info,
                            const DeviceCreationParameters& creation, PresentParameters& params,
                            void* spareContext, std::string& error);

    // Distinct programs generated so far, and draws since creation that had to switch
    // program (for the cache reports).
    size_t GetProgramCount() const;
    uint64_t GetProgramSwitchCount() const { return programSwitches; }
    // Bytes copied from caller memory into the stream rings since creation.
    uint64_t GetStreamedBytes() const { return streamedBytes; }
    // Changed buffers sent again since creation.
    uint64_t GetBufferUpdateCount() const { return bufferUpdates; }
    // Texture contents sent since creation (first uploads and changed ones).
    uint64_t GetTextureUploadCount() const { return textureUploads; }
    // The key the next draw with this vertex format would use.
    ProgramKey CurrentProgramKey(uint32_t fvf) const { return BuildProgramKey(GetState(), fvf); }

    const std::string& GetRenderer() const { return info.renderer; }
    // Whether texels of the format go to the driver block-compressed (else decoded at upload).
    bool SendsBlocks(PixelFormat format) const;

    // The frame in progress (or the last one presented) is drawn straight into the window.
    bool DrawsStraightToWindow() const { return drawToWindow; }
    // Whether the frames go through our own back buffer, whose colour alone takes the draws that use no
    // depth: on from creation on a software rasteriser, off elsewhere. The window's own path can be tested
    // with it off there too. Builds the back buffer again; whether it could.
    bool SetDepthlessTarget(bool on);

    HResult Reset(PresentParameters& params) override;
    // The programs not drawn with in this many frames after a trim are deleted at its end.
    static constexpr uint64_t kTrimFrames = 300;
    void TrimCaches() override;

    // Makes this device's GL context current (resources call it before deleting GL objects).
    bool MakeCurrent();
    // Waits until everything drawn so far is done, so a profiler's clock holds the work of the draws it
    // times rather than of their queueing.
    void Finish();

  protected:
    void OnRenderStateChanged(RenderState state) override;
    void OnStageStateChanged(uint32_t stage, TextureStageState state) override;
    void OnTextureChanged(uint32_t stage) override;
    void OnTransformChanged(TransformType type) override;
    void OnLightingChanged() override;
    void OnMaterialChanged() override;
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
    bool BuildOwnBackBuffer(std::string& error);
    bool BuildFrontCopy();
    void ReleaseBackBuffer();
    void ReleaseOwnBackBuffer();
    bool BuildPresentProgram();
    void WarmUpPrograms();
    void ApplyPresentationMode(const PresentParameters& params);
    // The frame's target for the next draw or clear; depthless when it neither tests nor writes depth or
    // stencil, which may then go to our back buffer's colour alone.
    void BindTargetFramebuffer(bool depthless = false);
    void CopyBackToFront();
    uint32_t InCurrentTarget();
    // The framebuffer this frame's back buffer is: the window (0) or our own.
    uint32_t BackBufferTarget();
    bool WindowSuitsBackBuffer();
    // Whether this frame goes through the gamma pass; hands the ramp to the display first
    // where it can take it, and gives the display its own back when no ramp counts.
    bool GammaPassWanted();
    void SetClipOrigin(bool upperLeft);
    // The viewport for the bound target: the window counts its rows from the bottom.
    void ApplyViewport();
    void ApplyRasterState();
    void ApplyTextures(const ProgramKey& key);
    void UploadDrawValues(GlProgram& program);
    // A trim's frames are over: the programs none of them drew with go.
    void DropProgramsOfATrim();
    const VertexLayout& LayoutFor(uint32_t fvf);
    void UploadTexture(DeviceBaseTexture* texture);
    uint32_t SamplerFor(uint32_t stage, const DeviceBaseTexture* texture);
    uint32_t BufferObjectFor(DeviceBuffer* buffer, uint32_t target);
    void SetupVertexAttributes(const VertexLayout& layout, uint32_t stride, uintptr_t base);
    // Copies bytes into the ring at an offset that is a multiple of align; the offset.
    uint32_t StreamWrite(GlStreamRing& ring, uint32_t target, const uint8_t* data, size_t bytes,
                         uint32_t align);
    void InvalidateGlState();

    GlContextInfo info;
    // A software rasteriser decodes block-compressed texels again at every texel it samples: it gets
    // them decoded once, at upload, where the no-blocks path can decode them.
    bool decodeBlocks = false;
    // A software rasteriser fills draws by a far faster path while no depth buffer is bound (the interface,
    // the menus' screens, a full-screen overlay): there the back buffer is our own, and the draws that use no
    // depth go to its colour alone.
    bool depthlessTarget = false;
    void* context = nullptr;
    std::unique_ptr<GlProgramCache> programs;

    // Back buffer, its resolved front copy, and the window pass.
    uint32_t backFramebuffer = 0;
    uint32_t backColor = 0;
    uint32_t backDepth = 0;
    uint32_t backTexture = 0;    // the colour, when not multisampled
    uint32_t backColourOnly = 0; // a framebuffer of that colour without the depth buffer
    uint32_t frontFramebuffer = 0;
    uint32_t frontTexture = 0;
    uint32_t presentProgram = 0;
    uint32_t gammaTexture = 0;
    // The front copy holds the last presented frame.
    bool frontValid = false;
    // The last presented frame still sits in our back buffer and has no front copy yet:
    // a read makes one until the next frame draws over it.
    bool frontInBack = false;
    bool gammaIdentity = true;
    // This frame goes through the gamma pass (settled with the back buffer). The display
    // applies the current ramp itself, its window system refused one, or its own ramp was
    // changed and is owed back.
    bool rampPass = false;
    bool displayRampSet = false;
    bool displayRampRefused = false;
    bool displayRampTouched = false;
    // The window's buffers could be the back buffer (settled with the back buffer), this
    // frame's back buffer is the window, and that choice is made for the frame in progress
    // (at its first use of the back buffer, so a gamma change between frames counts).
    bool windowSuitsBack = false;
    bool drawToWindow = false;
    bool backChosen = false;
    bool clipOriginKnown = false;
    bool clipUpperLeft = false;
    void* clipControl = nullptr; // glClipControl when the context has it
    uint32_t backWidth = 0;
    uint32_t backHeight = 0;

    uint32_t vertexArray = 0;
    GlStreamRing streamVertices;
    GlStreamRing streamIndices;
    std::unordered_map<uint64_t, uint32_t> samplers;

    // What the GL context currently holds, to skip redundant calls.
    GlRasterShadow raster;
    bool rasterDirty = true;
    bool uniformsDirty = true;
    bool programDirty = true;
    bool attributesDirty = true;
    bool gammaDirty = true;
    uint32_t currentProgram = 0;
    GlProgram* currentEntry = nullptr;
    ProgramKey lastKey;
    // The kind of texture each stage had when the key was last built: a new texture of
    // the same kind leaves the key as it is.
    uint8_t keyTextureKinds[kShaderStages] = {};
    // Per-draw values: a version per group, bumped when a state feeding it changes, and
    // the values worked out for the version they were last filled at.
    uint64_t sharedVersion = 1;
    uint64_t sharedFilled = 0;
    std::unique_ptr<ShaderUniforms> shared = std::make_unique<ShaderUniforms>();
    uint64_t transformVersion = 1;
    uint64_t factorVersion = 1;
    uint64_t materialVersion = 1;
    uint64_t worldViewFilled = 0;
    uint64_t normalMatrixFilled = 0;
    float worldView[16] = {};
    float normalMatrix[16] = {};
    uint32_t layoutFvf = 0xFFFFFFFFu;
    VertexLayout layoutCache;
    uint32_t arrayBinding = 0xFFFFFFFFu;   // GL_ARRAY_BUFFER
    uint32_t elementBinding = 0xFFFFFFFFu; // GL_ELEMENT_ARRAY_BUFFER of the one vertex array
    bool samplerDirty[kShaderStages] = {true, true, true};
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
    uint64_t presentedFrames = 0;
    // The frame a trim was asked in, and the frame its programs are looked at (0: no trim waits).
    uint64_t trimFrom = 0;
    uint64_t trimDue = 0;
    uint64_t streamedBytes = 0;
    uint64_t bufferUpdates = 0;
    uint64_t textureUploads = 0;
    uint32_t targetFramebuffer = 0xFFFFFFFFu; // the bound target framebuffer (0: the window)
    uint32_t currentFace = 0;
};
