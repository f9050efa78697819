/*
 * Keeps the state of a fixed-function graphics device and checks calls before anything is drawn.
 * Setters store accepted values in one shared DeviceState, and most then count the change and tell
 * the drawing side through an On... method. The draw calls fill in a DrawCall from the bound
 * buffers or from caller memory and pass it to CheckAndDraw, which works out the vertices it
 * touches and refuses reads past the known limits before OnDraw gets it. Resources are created
 * here and counted, and OnResourceDestroyed takes them out of the state again. Scenes and render
 * targets come in begin and end pairs that do not nest.
 */
#include "platform/device/BasicDevice.h"

#include <algorithm>
#include <cstring>

namespace
{

// Far beyond what any scene uses; keeps a garbage index from allocating gigabytes.
constexpr uint32_t kMaxLightIndex = 4096;
// A fixed ceiling on texture edges, applied besides the limits in caps; whichever is smaller
// decides.
constexpr uint32_t kMaxTextureEdge = 16384;

// An enum can hold a number that none of its names has, so the raw value is tested before the type
// is used to work out vertex counts.
bool IsValidPrimitive(PrimitiveType type)
{
    const uint32_t value = static_cast<uint32_t>(type);
    return value >= 1 && value <= 6;
}

// Maps a transform type to a small slot number: 0 to 2 for world, view and projection, 3 to 10 for
// the eight texture matrices. Texture2, for example, gives 3 + 2 = 5. Other types give -1.
int TransformSlot(TransformType type)
{
    switch (type)
    {
    case TransformType::World:
        return 0;
    case TransformType::View:
        return 1;
    case TransformType::Projection:
        return 2;
    default:
        break;
    }
    const uint32_t value = static_cast<uint32_t>(type);
    // The subtraction below relies on Texture0 to Texture7 having consecutive values.
    if (value >= static_cast<uint32_t>(TransformType::Texture0) &&
        value <= static_cast<uint32_t>(TransformType::Texture7))
        return 3 + static_cast<int>(value - static_cast<uint32_t>(TransformType::Texture0));
    return -1;
}

// Returns a pointer into the given state, so a write through it changes the state directly,
// without counting or telling anyone; SetTransform does both itself. Null for a type that has no
// slot.
Matrix* TransformStorage(DeviceState& state, TransformType type)
{
    const int slot = TransformSlot(type);
    if (slot < 0)
        return nullptr;
    if (slot == 0)
        return &state.world;
    if (slot == 1)
        return &state.view;
    if (slot == 2)
        return &state.projection;
    // Takes off the three fixed slots again: slot 5 is textureTransforms[2].
    return &state.textureTransforms[static_cast<size_t>(slot - 3)];
}

bool IsTextureFormat(PixelFormat format)
{
    return BytesPerPixel(format) != 0 || IsCompressedFormat(format);
}

// An argument is a source selector plus two optional modifiers, complement and alpha replicate. A
// bit outside these, or a selector above kTemp, makes it invalid.
bool ValidArgument(uint32_t arg)
{
    if ((arg & ~(TextureArg::kSelectMask | TextureArg::kComplement | TextureArg::kAlphaReplicate)) != 0)
        return false;
    return (arg & TextureArg::kSelectMask) <= TextureArg::kTemp;
}

} // namespace

// Checks the stages in order and returns the error of the first rule that is broken. On success
// passes becomes 1; on an error it stays at the 0 written first. The pointer may be null when the
// caller wants only the result.
HResult ValidateTextureStages(const DeviceState& state, const DeviceCaps& caps, uint32_t* passes)
{
    if (passes)
        *passes = 0;
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
    {
        const auto& s = state.stageStates[stage];
        const uint32_t colorOp = s[static_cast<size_t>(TextureStageState::ColorOp)];
        // The first disabled colour operation ends the chain, so whatever later stages hold is not
        // looked at and cannot fail the check.
        if (colorOp == static_cast<uint32_t>(TextureOp::Disable))
            break;
        // Stages count from 0: with a limit of 4, stages 0 to 3 pass and an active stage 4 is one
        // too many. This comes after the disabled test, so a chain of exactly the limit is fine.
        if (stage >= caps.maxTextureBlendStages)
            return kDeviceErrorTooManyOperations;
        const uint32_t alphaOp = s[static_cast<size_t>(TextureStageState::AlphaOp)];
        // The range test has to stand before the capability lookup, because the stored value is an
        // arbitrary number and only 1 to 26 may be turned into an operation bit.
        if (colorOp < 1 || colorOp > 26 ||
            (caps.textureOpCaps & TextureOpCap::Bit(static_cast<TextureOp>(colorOp))) == 0)
            return kDeviceErrorUnsupportedColorOperation;
        // An alpha operation left disabled under an active colour operation passes the
        // alpha on unchanged; the game's detection set-ups rely on that validating.
        if (alphaOp < 1 || alphaOp > 26 ||
            (caps.textureOpCaps & TextureOpCap::Bit(static_cast<TextureOp>(alphaOp))) == 0)
            return kDeviceErrorUnsupportedAlphaOperation;
        // Each mask says which arguments the operation reads, so that a leftover bad value in an
        // unread argument does not fail the stage.
        const uint32_t colorReads = TextureOpArgumentsRead(static_cast<TextureOp>(colorOp));
        const uint32_t alphaReads = TextureOpArgumentsRead(static_cast<TextureOp>(alphaOp));
        // The order Arg1, Arg2, Arg0 must match bits 0, 1 and 2 of the read masks. With a mask of
        // 3, the loop below checks Arg1 and Arg2 and skips Arg0.
        const uint32_t colorArgs[3] = {s[static_cast<size_t>(TextureStageState::ColorArg1)],
                                       s[static_cast<size_t>(TextureStageState::ColorArg2)],
                                       s[static_cast<size_t>(TextureStageState::ColorArg0)]};
        const uint32_t alphaArgs[3] = {s[static_cast<size_t>(TextureStageState::AlphaArg1)],
                                       s[static_cast<size_t>(TextureStageState::AlphaArg2)],
                                       s[static_cast<size_t>(TextureStageState::AlphaArg0)]};
        for (int i = 0; i < 3; ++i)
        {
            if ((colorReads & (1u << i)) && !ValidArgument(colorArgs[i]))
                return kDeviceErrorUnsupportedColorArg;
            if ((alphaReads & (1u << i)) && !ValidArgument(alphaArgs[i]))
                return kDeviceErrorUnsupportedColorArg;
        }
        const uint32_t texCoordIndex = s[static_cast<size_t>(TextureStageState::TexCoordIndex)];
        // The state packs two things: which generator makes the coordinates, and which coordinate
        // set, 0 to 7, is used.
        if ((texCoordIndex & TexCoordIndex::kGeneratorMask) > TexCoordIndex::kCameraSpaceReflectionVector ||
            (texCoordIndex & TexCoordIndex::kSetMask) >= 8)
            return kDeviceErrorInvalidCall;
        const uint32_t transformFlags = s[static_cast<size_t>(TextureStageState::TextureTransformFlags)];
        // The low three bits may be 0 to 4, with the projected flag set or not; 5 to 7 and other
        // bits are refused.
        if ((transformFlags & ~(TextureTransform::kProjected | 7u)) != 0 || (transformFlags & 7u) > 4)
            return kDeviceErrorInvalidCall;
    }
    if (passes)
        *passes = 1;
    return kResultOk;
}

// Starts with the ramp and the render states at their defaults. The presentation parameters must
// be stored before ResetStates runs, as it takes the viewport size and the depth default from
// them.
BasicDevice::BasicDevice(GraphicsSystem* graphicsSystem, const DeviceCreationParameters& creationParams,
                         const PresentParameters& params, const DeviceCaps& deviceCaps)
    : system(graphicsSystem), creation(creationParams), presentParams(params), caps(deviceCaps)
{
    for (uint32_t i = 0; i < 256; ++i)
    {
        // Multiplying by 257 spreads 8 bits evenly over 16, giving a ramp that changes nothing: 0
        // stays 0, 128 becomes 32896 and 255 becomes exactly 65535.
        const uint16_t value = static_cast<uint16_t>(i * 257);
        gammaRamp.red[i] = value;
        gammaRamp.green[i] = value;
        gammaRamp.blue[i] = value;
    }
    ResetStates();
}

// Puts the whole drawing state back to defaults, for a new device and after a successful Reset. It
// writes the state directly: no On... method is called and the change counters do not move. The
// gamma ramp and the cursor are not part of it and keep their values.
void BasicDevice::ResetStates()
{
    // Some render state defaults depend on whether the device has its own depth buffer, so the
    // flag is handed to the default lookup.
    const bool autoDepth = presentParams.enableAutoDepthStencil;
    for (uint32_t i = 0; i < kRenderStateCount; ++i)
        state.renderStates[i] = RenderStateDefault(static_cast<RenderState>(i), autoDepth);
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
        for (uint32_t i = 0; i < kTextureStageStateCount; ++i)
            state.stageStates[stage][i] = TextureStageStateDefault(stage, static_cast<TextureStageState>(i));
    // The bindings are only dropped here; the textures and buffers themselves live on and must be
    // bound again by their users.
    state.textures.fill(nullptr);
    state.world = MatrixIdentity();
    state.view = MatrixIdentity();
    state.projection = MatrixIdentity();
    state.textureTransforms.fill(MatrixIdentity());
    state.material = DeviceMaterial{};
    state.lights.clear();
    state.lightEnabled.clear();
    for (auto& plane : state.clipPlanes)
        plane.fill(0.0f);
    state.viewport =
        DeviceViewport{0, 0, presentParams.backBufferWidth, presentParams.backBufferHeight, 0.0f, 1.0f};
    state.fvf = 0;
    state.streamSource = nullptr;
    state.streamStride = 0;
    state.indices = nullptr;
    state.baseVertexIndex = 0;
}

// Answers OK unconditionally, so a caller polling for a lost device carries on at once.
HResult BasicDevice::TestCooperativeLevel()
{
    return kResultOk;
}
uint32_t BasicDevice::GetAvailableTextureMem()
{
    return VideoMemoryBytes();
}

HResult BasicDevice::GetDeviceCaps(DeviceCaps& out)
{
    out = caps;
    return kResultOk;
}

// Reports the mode from the presentation parameters, so the size is that of the back buffer, not
// one asked of the display.
HResult BasicDevice::GetDisplayMode(DisplayMode& mode)
{
    mode = DisplayMode{presentParams.backBufferWidth, presentParams.backBufferHeight,
                       presentParams.fullScreenRefreshRateHz, presentParams.backBufferFormat};
    return kResultOk;
}

HResult BasicDevice::GetCreationParameters(DeviceCreationParameters& params)
{
    params = creation;
    return kResultOk;
}

GraphicsSystem* BasicDevice::GetGraphicsSystem()
{
    return system;
}

// Takes on new presentation parameters. If OnReset refuses them, the old parameters and drawing
// states stay in force, but an open scene or render target has already been closed by then.
HResult BasicDevice::Reset(PresentParameters& params)
{
    // An open target is ended while the old set-up still exists. Left open, it would make
    // BeginTarget refuse each later target.
    if (renderTarget)
        EndRenderTarget();
    inScene = false;
    const HResult result = OnReset(params);
    if (Failed(result))
        return result;
    // OnReset receives params by a non-const reference and may have altered them, so they are
    // stored only after it returns. ResetStates follows because it reads the stored copy.
    presentParams = params;
    ResetStates();
    return kResultOk;
}

// The keepFrontBuffer flag is cleared after OnPresent, which can still see it, and is cleared
// whether presenting worked or not: it holds for one frame.
HResult BasicDevice::Present()
{
    const HResult result = OnPresent();
    keepFrontBuffer = false;
    return result;
}

HResult BasicDevice::GetBackBufferDesc(SurfaceDesc& desc)
{
    desc = SurfaceDesc{};
    desc.format = presentParams.backBufferFormat;
    desc.usage = Usage::kRenderTarget;
    desc.width = presentParams.backBufferWidth;
    desc.height = presentParams.backBufferHeight;
    desc.multiSampleType = presentParams.multiSampleType;
    desc.size = RowPitchFor(desc.format, desc.width) * desc.height;
    return kResultOk;
}

// The depth buffer shares the size and multisampling of the back buffer. Without an automatic one
// the call fails and leaves desc at its defaults, not at what the caller had in it.
HResult BasicDevice::GetDepthStencilDesc(SurfaceDesc& desc)
{
    desc = SurfaceDesc{};
    if (!presentParams.enableAutoDepthStencil)
        return kDeviceErrorNotAvailable;
    desc.format = presentParams.autoDepthStencilFormat;
    desc.usage = Usage::kDepthStencil;
    desc.width = presentParams.backBufferWidth;
    desc.height = presentParams.backBufferHeight;
    desc.multiSampleType = presentParams.multiSampleType;
    desc.size = RowPitchFor(desc.format, desc.width) * desc.height;
    return kResultOk;
}

// The plain answer: a picture of back buffer size filled with opaque black (alpha 255, colour 0).
HResult BasicDevice::OnReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    width = presentParams.backBufferWidth;
    height = presentParams.backBufferHeight;
    pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    return kResultOk;
}

HResult BasicDevice::GetFrontBufferData(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    return OnReadFrontBuffer(pixels, width, height);
}

// The first parameter is ignored. The ramp is stored before the notification, so that
// OnGammaRampChanged finds the new one in gammaRamp.
void BasicDevice::SetGammaRamp(uint32_t, const GammaRamp& ramp)
{
    gammaRamp = ramp;
    OnGammaRampChanged();
}

// Copies the top level of a texture as the cursor picture, so the texture may be changed or
// destroyed afterwards. The picture must be A8R8G8B8, from 1 to 256 pixels on each side, with the
// hot spot inside it: 31 is the last valid position for a width of 32. On failure the previous
// cursor stays.
HResult BasicDevice::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, DeviceTexture* picture)
{
    constexpr uint32_t kLargestCursor = 256;
    SurfaceDesc desc;
    if (!picture || Failed(picture->GetLevelDesc(0, desc)) || desc.format != PixelFormat::A8R8G8B8 ||
        desc.width == 0 || desc.height == 0 || desc.width > kLargestCursor || desc.height > kLargestCursor ||
        hotSpotX >= desc.width || hotSpotY >= desc.height)
        return kDeviceErrorInvalidCall;
    LockedRect locked;
    // Besides the lock itself, the pitch is checked: a row shorter than width times 4 bytes would
    // make the copy below read beyond it.
    if (Failed(picture->LockRect(0, locked, nullptr, LockFlag::kReadOnly)) || !locked.bits ||
        locked.pitch < static_cast<int32_t>(desc.width * 4))
    {
        // A lock that did deliver memory must be given back before leaving, or the texture would
        // stay locked.
        if (locked.bits)
            picture->UnlockRect(0);
        return kDeviceErrorInvalidCall;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(desc.width) * desc.height);
    // Rows are copied one at a time since the pitch may exceed the picture's width. A 32 pixel row
    // takes 128 bytes; with a pitch of 256 the remaining 128 are skipped.
    for (uint32_t y = 0; y < desc.height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * desc.width],
                    static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch,
                    desc.width * 4);
    picture->UnlockRect(0);
    cursor.pixels = std::move(pixels);
    cursor.width = desc.width;
    cursor.height = desc.height;
    cursor.hotSpotX = hotSpotX;
    cursor.hotSpotY = hotSpotY;
    OnCursorChanged();
    return kResultOk;
}

// Only records the position; unlike the picture and the visibility, a move sends no
// OnCursorChanged.
void BasicDevice::SetCursorPosition(int x, int y, uint32_t)
{
    cursor.x = x;
    cursor.y = y;
}

// Returns the earlier visibility, so a caller can put it back later. Asking for the current value
// sends no notification.
bool BasicDevice::ShowCursor(bool show)
{
    const bool before = cursor.shown;
    cursor.shown = show;
    if (before != show)
        OnCursorChanged();
    return before;
}

void BasicDevice::GetGammaRamp(GammaRamp& ramp)
{
    ramp = gammaRamp;
}

// Checks the request against the fixed limits and the device's own, then makes the texture. On
// refusal the caller's pointer is null rather than stale. The new object gets this device as its
// owner, which is what SetTexture and BeginTarget compare later.
HResult BasicDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   PixelFormat format, MemoryPool pool, DeviceTexture** texture)
{
    if (!texture)
        return kDeviceErrorInvalidCall;
    *texture = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureEdge || height > kMaxTextureEdge ||
        !IsTextureFormat(format))
        return kDeviceErrorInvalidCall;
    if (width > caps.maxTextureWidth || height > caps.maxTextureHeight)
        return kDeviceErrorInvalidCall;
    // A render target must be in the default pool and uncompressed.
    if ((usage & Usage::kRenderTarget) && (pool != MemoryPool::Default || IsCompressedFormat(format)))
        return kDeviceErrorInvalidCall;
    // Refuses more levels than the size can be halved into. Zero levels passes this test.
    if (levels > DeviceBaseTexture::FullChainLength(width, height))
        return kDeviceErrorInvalidCall;
    *texture = new DeviceTexture(this, width, height, levels, usage, format, pool);
    // OnResourceDestroyed lowers this count again, so each successful creation has to raise it
    // exactly once.
    ++liveResources;
    return kResultOk;
}

// Follows the rules of CreateTexture with one edge length for both directions, which is why only
// the width limit in caps is asked.
HResult BasicDevice::CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage,
                                       PixelFormat format, MemoryPool pool, DeviceCubeTexture** texture)
{
    if (!texture)
        return kDeviceErrorInvalidCall;
    *texture = nullptr;
    if (edgeLength == 0 || edgeLength > kMaxTextureEdge || edgeLength > caps.maxTextureWidth ||
        !IsTextureFormat(format))
        return kDeviceErrorInvalidCall;
    if ((usage & Usage::kRenderTarget) && (pool != MemoryPool::Default || IsCompressedFormat(format)))
        return kDeviceErrorInvalidCall;
    if (levels > DeviceBaseTexture::FullChainLength(edgeLength, edgeLength))
        return kDeviceErrorInvalidCall;
    *texture = new DeviceCubeTexture(this, edgeLength, levels, usage, format, pool);
    ++liveResources;
    return kResultOk;
}

HResult BasicDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                                        VertexBuffer** buffer)
{
    if (!buffer)
        return kDeviceErrorInvalidCall;
    *buffer = nullptr;
    // The limit is 256 << 20 bytes, that is 268435456 or 256 MiB.
    if (length == 0 || length > (256u << 20))
        return kDeviceErrorInvalidCall;
    // A vertex format of 0 is accepted and means that none is declared for the buffer. Draws use
    // the format set by SetVertexFormat in either case.
    if (fvf != 0 && !DescribeVertexFormat(fvf).valid)
        return kDeviceErrorInvalidCall;
    *buffer = new VertexBuffer(this, length, usage, fvf, pool);
    ++liveResources;
    return kResultOk;
}

HResult BasicDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, PixelFormat format, MemoryPool pool,
                                       IndexBuffer** buffer)
{
    if (!buffer)
        return kDeviceErrorInvalidCall;
    *buffer = nullptr;
    if (length == 0 || length > (256u << 20) ||
        (format != PixelFormat::Index16 && format != PixelFormat::Index32))
        return kDeviceErrorInvalidCall;
    *buffer = new IndexBuffer(this, length, usage, format, pool);
    ++liveResources;
    return kResultOk;
}

// Common part of both kinds of render target. The target must belong to this device and no other
// may be open, since there is room for just one saved viewport.
HResult BasicDevice::BeginTarget(DeviceBaseTexture* target, CubeFace face, PixelFormat depthFormat)
{
    if (!target || target->GetDevice() != this || !target->IsRenderTarget() || renderTarget)
        return kDeviceErrorInvalidCall;
    if (depthFormat != PixelFormat::Unknown && !IsDepthFormat(depthFormat))
        return kDeviceErrorInvalidCall;
    // The drawing side goes first: if it fails, neither the target nor the viewport has been
    // touched and the back buffer stays current.
    const HResult result = OnBeginRenderTarget(target, face, depthFormat);
    if (Failed(result))
        return result;
    renderTarget = target;
    savedViewport = state.viewport;
    const TextureLevel* level = target->GetLevel(0, 0);
    // The viewport is opened to the whole top level, so a 256 by 256 target gets 0, 0, 256, 256.
    // The old one, saved above, comes back in EndRenderTarget.
    state.viewport = DeviceViewport{0, 0, level->width, level->height, 0.0f, 1.0f};
    OnViewportChanged();
    return kResultOk;
}

HResult BasicDevice::BeginRenderTarget(DeviceTexture* target, PixelFormat depthFormat)
{
    return BeginTarget(target, CubeFace::PositiveX, depthFormat);
}

HResult BasicDevice::BeginRenderTargetCube(DeviceCubeTexture* target, CubeFace face, PixelFormat depthFormat)
{
    // A cube has faces 0 to 5; the raw number is tested because a cast could produce others.
    if (static_cast<uint32_t>(face) > 5)
        return kDeviceErrorInvalidCall;
    return BeginTarget(target, face, depthFormat);
}

// Returns to the back buffer. The target is dropped and the viewport restored even when
// OnEndRenderTarget fails, so the device cannot get stuck in a target; the failure is still
// returned. Viewport changes made while the target was open are lost.
HResult BasicDevice::EndRenderTarget()
{
    if (!renderTarget)
        return kDeviceErrorInvalidCall;
    const HResult result = OnEndRenderTarget();
    renderTarget = nullptr;
    state.viewport = savedViewport;
    OnViewportChanged();
    return result;
}

HResult BasicDevice::BeginScene()
{
    if (inScene)
        return kDeviceErrorInvalidCall;
    inScene = true;
    return kResultOk;
}

HResult BasicDevice::EndScene()
{
    if (!inScene)
        return kDeviceErrorInvalidCall;
    inScene = false;
    return kResultOk;
}

HResult BasicDevice::Clear(uint32_t count, const ClearRect* rects, uint32_t flags, Color color, float z,
                           uint32_t stencil)
{
    if ((flags & ~(ClearFlag::kTarget | ClearFlag::kZBuffer | ClearFlag::kStencil)) != 0 ||
        (count > 0 && !rects))
        return kDeviceErrorInvalidCall;
    if (z < 0.0f || z > 1.0f)
        return kDeviceErrorInvalidCall;
    return OnClear(rects ? count : 0, rects, flags, color, z, stencil);
}

// Accepts only a non-empty viewport lying wholly inside the current surface, which is the open
// render target if there is one and the back buffer otherwise.
HResult BasicDevice::SetViewport(const DeviceViewport& viewport)
{
    uint32_t targetWidth = presentParams.backBufferWidth;
    uint32_t targetHeight = presentParams.backBufferHeight;
    if (renderTarget)
    {
        const TextureLevel* level = renderTarget->GetLevel(0, 0);
        targetWidth = level->width;
        targetHeight = level->height;
    }
    // The sums are made in 64 bits because they could wrap in 32: x = 4294967295 with width 2
    // would come out as 1 and seem to fit.
    const uint64_t right = static_cast<uint64_t>(viewport.x) + viewport.width;
    const uint64_t bottom = static_cast<uint64_t>(viewport.y) + viewport.height;
    // The depth test is written as a negated condition so that a NaN, for which every comparison
    // is false, is refused as well.
    if (viewport.width == 0 || viewport.height == 0 || right > targetWidth || bottom > targetHeight ||
        !(viewport.minZ >= 0.0f && viewport.maxZ <= 1.0f && viewport.minZ <= viewport.maxZ))
        return kDeviceErrorInvalidCall;
    state.viewport = viewport;
    ++stateChanges;
    OnViewportChanged();
    return kResultOk;
}

HResult BasicDevice::GetViewport(DeviceViewport& viewport)
{
    viewport = state.viewport;
    return kResultOk;
}

// Stores the matrix and reports it, unless it is byte for byte the one already there. The byte
// comparison sees 0.0 and -0.0 as different, which costs at most a needless notification.
HResult BasicDevice::SetTransform(TransformType type, const Matrix& matrix)
{
    Matrix* target = TransformStorage(state, type);
    if (!target)
        return kDeviceErrorInvalidCall;
    if (std::memcmp(target->m, matrix.m, sizeof matrix.m) == 0)
        return kResultOk;
    *target = matrix;
    ++stateChanges;
    OnTransformChanged(type);
    return kResultOk;
}

HResult BasicDevice::GetTransform(TransformType type, Matrix& matrix)
{
    Matrix* source = TransformStorage(state, type);
    if (!source)
        return kDeviceErrorInvalidCall;
    matrix = *source;
    return kResultOk;
}

// Puts the new matrix on the left of the stored one and goes through SetTransform, so a product
// equal to the stored matrix counts as no change.
HResult BasicDevice::MultiplyTransform(TransformType type, const Matrix& matrix)
{
    Matrix* target = TransformStorage(state, type);
    if (!target)
        return kDeviceErrorInvalidCall;
    return SetTransform(type, MatrixMultiply(matrix, *target));
}

HResult BasicDevice::SetMaterial(const DeviceMaterial& material)
{
    if (std::memcmp(&state.material, &material, sizeof material) == 0)
        return kResultOk;
    state.material = material;
    ++stateChanges;
    OnMaterialChanged();
    return kResultOk;
}

HResult BasicDevice::GetMaterial(DeviceMaterial& material)
{
    material = state.material;
    return kResultOk;
}

// Stores a light and grows the list when needed. With two lights present, setting index 5 makes
// six entries; those between hold default lights and are disabled.
HResult BasicDevice::SetLight(uint32_t index, const DeviceLight& light)
{
    if (index >= kMaxLightIndex)
        return kDeviceErrorInvalidCall;
    const uint32_t type = static_cast<uint32_t>(light.type);
    if (type < 1 || type > 3)
        return kDeviceErrorInvalidCall;
    if (index >= state.lights.size())
    {
        // Both lists must keep the same length, as other methods check an index against lights and
        // then use it on lightEnabled.
        state.lights.resize(index + 1);
        state.lightEnabled.resize(index + 1, false);
    }
    state.lights[index] = light;
    // A disabled light has no effect on the picture, so its change stays silent. LightEnable sends
    // the notification when it is switched on.
    if (state.lightEnabled[index])
    {
        ++stateChanges;
        OnLightingChanged();
    }
    return kResultOk;
}

HResult BasicDevice::GetLight(uint32_t index, DeviceLight& light)
{
    if (index >= state.lights.size())
        return kDeviceErrorInvalidCall;
    light = state.lights[index];
    return kResultOk;
}

HResult BasicDevice::LightEnable(uint32_t index, bool enable)
{
    if (index >= kMaxLightIndex)
        return kDeviceErrorInvalidCall;
    // Enabling a light that was never set lights it with the default white directional light.
    if (index >= state.lights.size())
    {
        // This also happens when an unknown light is switched off: the entry then exists, so
        // GetLight succeeds for it, but nothing is reported as it was disabled already.
        state.lights.resize(index + 1);
        state.lightEnabled.resize(index + 1, false);
    }
    if (state.lightEnabled[index] == enable)
        return kResultOk;
    state.lightEnabled[index] = enable;
    ++stateChanges;
    OnLightingChanged();
    return kResultOk;
}

HResult BasicDevice::GetLightEnable(uint32_t index, bool& enabled)
{
    if (index >= state.lights.size())
        return kDeviceErrorInvalidCall;
    enabled = state.lightEnabled[index];
    return kResultOk;
}

// Copies the four numbers, so the caller's array need not outlive the call. There is no test for
// an equal plane: each accepted call counts as a change.
HResult BasicDevice::SetClipPlane(uint32_t index, const float plane[4])
{
    if (index >= state.clipPlanes.size() || !plane)
        return kDeviceErrorInvalidCall;
    std::copy(plane, plane + 4, state.clipPlanes[index].begin());
    ++stateChanges;
    OnClipPlaneChanged();
    return kResultOk;
}

HResult BasicDevice::GetClipPlane(uint32_t index, float plane[4])
{
    if (index >= state.clipPlanes.size() || !plane)
        return kDeviceErrorInvalidCall;
    std::copy(state.clipPlanes[index].begin(), state.clipPlanes[index].end(), plane);
    return kResultOk;
}

// Setting a value again returns early, before the counter and OnRenderStateChanged, so callers may
// repeat states freely at little cost. The values themselves are not checked, only the state's
// index.
HResult BasicDevice::SetRenderState(RenderState renderState, uint32_t value)
{
    const uint32_t index = static_cast<uint32_t>(renderState);
    if (index >= kRenderStateCount)
        return kDeviceErrorInvalidCall;
    if (state.renderStates[index] == value)
        return kResultOk;
    state.renderStates[index] = value;
    ++stateChanges;
    OnRenderStateChanged(renderState);
    return kResultOk;
}

HResult BasicDevice::GetRenderState(RenderState renderState, uint32_t& value)
{
    const uint32_t index = static_cast<uint32_t>(renderState);
    if (index >= kRenderStateCount)
        return kDeviceErrorInvalidCall;
    value = state.renderStates[index];
    return kResultOk;
}

HResult BasicDevice::SetTextureStageState(uint32_t stage, TextureStageState stageState, uint32_t value)
{
    const uint32_t index = static_cast<uint32_t>(stageState);
    if (stage >= kMaxTextureStages || index >= kTextureStageStateCount)
        return kDeviceErrorInvalidCall;
    if (state.stageStates[stage][index] == value)
        return kResultOk;
    state.stageStates[stage][index] = value;
    ++stateChanges;
    OnStageStateChanged(stage, stageState);
    return kResultOk;
}

HResult BasicDevice::GetTextureStageState(uint32_t stage, TextureStageState stageState, uint32_t& value)
{
    const uint32_t index = static_cast<uint32_t>(stageState);
    if (stage >= kMaxTextureStages || index >= kTextureStageStateCount)
        return kDeviceErrorInvalidCall;
    value = state.stageStates[stage][index];
    return kResultOk;
}

// Null empties the stage. A texture of another device is refused. OnResourceDestroyed empties the
// stage when its texture goes away, so the stored pointer does not dangle.
HResult BasicDevice::SetTexture(uint32_t stage, DeviceBaseTexture* texture)
{
    if (stage >= kMaxTextureStages || (texture && texture->GetDevice() != this))
        return kDeviceErrorInvalidCall;
    if (state.textures[stage] == texture)
        return kResultOk;
    state.textures[stage] = texture;
    ++stateChanges;
    ++textureChanges;
    OnTextureChanged(stage);
    return kResultOk;
}

HResult BasicDevice::GetTexture(uint32_t stage, DeviceBaseTexture*& texture)
{
    texture = nullptr;
    if (stage >= kMaxTextureStages)
        return kDeviceErrorInvalidCall;
    texture = state.textures[stage];
    return kResultOk;
}

HResult BasicDevice::ValidateDevice(uint32_t* passes)
{
    return ValidateTextureStages(state, caps, passes);
}

// Sends no notification, as SetStreamSource and SetIndices do not either: the draw methods read
// these values afresh for each draw.
HResult BasicDevice::SetVertexFormat(uint32_t fvf)
{
    if (!DescribeVertexFormat(fvf).valid)
        return kDeviceErrorInvalidCall;
    state.fvf = fvf;
    return kResultOk;
}

HResult BasicDevice::GetVertexFormat(uint32_t& fvf)
{
    fvf = state.fvf;
    return kResultOk;
}

// Stream 0 is the only one. The stride is not judged here, because the vertex format may still
// change; CheckAndDraw compares the two at the draw.
HResult BasicDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride)
{
    if (stream != 0 || (buffer && buffer->GetDevice() != this))
        return kDeviceErrorInvalidCall;
    state.streamSource = buffer;
    state.streamStride = stride;
    return kResultOk;
}

HResult BasicDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex)
{
    if (buffer && buffer->GetDevice() != this)
        return kDeviceErrorInvalidCall;
    state.indices = buffer;
    state.baseVertexIndex = baseVertexIndex;
    return kResultOk;
}

// The one way from the draw methods to OnDraw. It fills in the format, the vertex count and the
// range of vertices used, and refuses a draw that would go past the known limits. A draw of zero
// primitives succeeds without reaching OnDraw or the counters, but its primitive type must still
// be valid.
HResult BasicDevice::CheckAndDraw(DrawCall& call)
{
    if (!IsValidPrimitive(call.type))
        return kDeviceErrorInvalidCall;
    if (call.primitiveCount == 0)
        return kResultOk;
    // A maxPrimitiveCount of 0 means that the device states no limit.
    if (call.primitiveCount > caps.maxPrimitiveCount && caps.maxPrimitiveCount != 0)
        return kDeviceErrorInvalidCall;
    const VertexLayout layout = DescribeVertexFormat(state.fvf);
    // The stride may be larger than the format needs, with unused bytes between vertices, but not
    // smaller, or neighbouring vertices would overlap.
    if (!layout.valid || call.stride < layout.stride)
        return kDeviceErrorInvalidCall;
    call.fvf = state.fvf;
    call.vertexCount = VertexCountForPrimitives(call.type, call.primitiveCount);

    uint64_t vertexLimit = call.memoryVertexLimit; // vertices the source holds
    if (call.vertexBuffer)
    {
        // A buffer someone is still writing to must be unlocked before it can be drawn from.
        if (call.vertexBuffer->IsLocked())
            return kDeviceErrorInvalidCall;
        // For a stride of 32 and a format of 20 bytes, a buffer of 116 bytes holds 3 whole strides
        // and 20 bytes more, so the limit is 4. With 100 bytes the rest is only 4 and the limit
        // stays 3.
        vertexLimit = call.vertexBuffer->GetSize() / call.stride;
        // A last vertex shorter than the stride still counts when its own parts fit.
        if (call.vertexBuffer->GetSize() % call.stride >= layout.stride)
            ++vertexLimit;
    }

    if (!call.indexed)
    {
        // The end is one past the last vertex. Six vertices from vertex 4 on end at 10, so the
        // source must hold at least 10.
        const uint64_t end = static_cast<uint64_t>(call.firstVertex) + call.vertexCount;
        if (end > vertexLimit)
            return kDeviceErrorInvalidCall;
        call.vertexRangeBegin = call.firstVertex;
        call.vertexRangeEnd = static_cast<uint32_t>(end);
    }
    else
    {
        // These start at the opposite extremes so that the first index read replaces both.
        uint32_t lowest = UINT32_MAX;
        uint32_t highest = 0;
        if (call.indexBuffer)
        {
            if (call.indexBuffer->IsLocked())
                return kDeviceErrorInvalidCall;
            // Here vertexCount is the number of indices read. Twelve 16-bit indices from index 6
            // on end at byte (6 + 12) * 2 = 36, which may equal the buffer's size but not exceed
            // it.
            const uint64_t endByte =
                (static_cast<uint64_t>(call.startIndex) + call.vertexCount) * call.indexSize;
            if (endByte > call.indexBuffer->GetSize())
                return kDeviceErrorInvalidCall;
            // The buffer's bounds, kept at unlock, settle most draws at once; only a draw
            // whose vertices do not cover them looks at its own indices.
            lowest = call.indexBuffer->GetLowestIndex();
            // When these bounds suffice, the range given to OnDraw is that of the whole index
            // buffer and may be wider than what this draw uses.
            highest = call.indexBuffer->GetHighestIndex();
            if (static_cast<uint64_t>(highest) + call.firstVertex + 1 > vertexLimit)
                call.indexBuffer->ScanIndices(call.startIndex, call.vertexCount, lowest, highest);
        }
        else
        {
            const uint8_t* indexBytes = call.indexMemory;
            if (!indexBytes)
                return kDeviceErrorInvalidCall;
            // Every index is checked, so no draw ever reads past its vertices.
            for (uint32_t i = 0; i < call.vertexCount; ++i)
            {
                uint32_t index = 0;
                if (call.indexSize == 2)
                {
                    uint16_t v;
                    // The bytes are copied out because the caller's index memory need not be
                    // aligned for 16-bit or 32-bit reads.
                    std::memcpy(&v, indexBytes + static_cast<size_t>(i) * 2, 2);
                    index = v;
                }
                else
                {
                    std::memcpy(&index, indexBytes + static_cast<size_t>(i) * 4, 4);
                }
                lowest = std::min(lowest, index);
                highest = std::max(highest, index);
            }
        }
        // The base vertex is added to both bounds: indices 0 to 23 with a base of 100 use vertices
        // 100 to 123, so the range is 100 to 124 with the end excluded. The sum is made in 64
        // bits, and the test below ensures that it fits the 32-bit fields.
        const uint64_t begin = static_cast<uint64_t>(lowest) + call.firstVertex;
        const uint64_t end = static_cast<uint64_t>(highest) + call.firstVertex + 1;
        if (end > vertexLimit || end > UINT32_MAX)
            return kDeviceErrorInvalidCall;
        call.vertexRangeBegin = static_cast<uint32_t>(begin);
        call.vertexRangeEnd = static_cast<uint32_t>(end);
    }
    const HResult result = OnDraw(call);
    if (Succeeded(result))
    {
        // Only draws that OnDraw accepted are counted, so the totals leave out refused ones.
        ++drawCount;
        primitiveCount += call.primitiveCount;
    }
    return result;
}

// Draws from the bound stream. The caller's range is not checked here but in CheckAndDraw, against
// the size of the buffer.
HResult BasicDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!state.streamSource)
        return kDeviceErrorInvalidCall;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.stride = state.streamStride;
    call.vertexBuffer = state.streamSource;
    call.firstVertex = startVertex;
    return CheckAndDraw(call);
}

// The two unnamed parameters, the caller's own statement of the vertex range, are ignored:
// CheckAndDraw takes the range from the indices.
HResult BasicDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t, uint32_t, uint32_t startIndex,
                                          uint32_t primitiveCount)
{
    if (!state.streamSource || !state.indices)
        return kDeviceErrorInvalidCall;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.stride = state.streamStride;
    call.vertexBuffer = state.streamSource;
    // For indexed draws firstVertex carries the base that is added to each index, not a starting
    // point.
    call.firstVertex = state.baseVertexIndex;
    call.indexed = true;
    call.indexBuffer = state.indices;
    call.indexSize = state.indices->GetIndexSize();
    call.startIndex = startIndex;
    return CheckAndDraw(call);
}

HResult BasicDevice::DrawPrimitiveUser(PrimitiveType type, uint32_t primitiveCount, const void* vertexData,
                                       uint32_t vertexStride)
{
    if (!vertexData)
        return kDeviceErrorInvalidCall;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.stride = vertexStride;
    call.vertexMemory = static_cast<const uint8_t*>(vertexData);
    const HResult result = CheckAndDraw(call);
    // Drawing from caller memory leaves no stream bound, whether the draw worked or not.
    // SetStreamSource must be called again before the next DrawPrimitive, which otherwise fails.
    state.streamSource = nullptr;
    state.streamStride = 0;
    return result;
}

// Draws with both vertices and indices in caller memory. With minIndex 10 and numVertices 20 the
// limit is 30, so index 29 is the last one accepted. Afterwards both the stream and the index
// buffer are unbound; a call refused for its arguments at the top leaves them as they were.
HResult BasicDevice::DrawIndexedPrimitiveUser(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                              uint32_t primitiveCount, const void* indexData,
                                              PixelFormat indexFormat, const void* vertexData,
                                              uint32_t vertexStride)
{
    if (!vertexData || !indexData ||
        (indexFormat != PixelFormat::Index16 && indexFormat != PixelFormat::Index32))
        return kDeviceErrorInvalidCall;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.stride = vertexStride;
    call.vertexMemory = static_cast<const uint8_t*>(vertexData);
    call.indexed = true;
    call.indexMemory = static_cast<const uint8_t*>(indexData);
    call.indexSize = indexFormat == PixelFormat::Index32 ? 4u : 2u;
    // Caller memory has no size of its own: the vertices the caller declares are the limit.
    call.memoryVertexLimit = static_cast<uint64_t>(minIndex) + numVertices;
    const HResult result = CheckAndDraw(call);
    state.streamSource = nullptr;
    state.streamStride = 0;
    state.indices = nullptr;
    return result;
}

// Removes a dying resource from the state, so that no later draw or getter uses its pointer. It is
// compared by address only.
void BasicDevice::OnResourceDestroyed(DeviceResource* resource)
{
    // The loop does not stop at the first match because one texture may be bound to several
    // stages, and each needs its own notification.
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
    {
        if (state.textures[stage] == resource)
        {
            state.textures[stage] = nullptr;
            OnTextureChanged(stage);
        }
    }
    if (state.streamSource == resource)
        state.streamSource = nullptr;
    if (state.indices == resource)
        state.indices = nullptr;
    // Ending the target also brings back the saved viewport. This stands before OnResourceGone, so
    // the drawing side has left the target by the time it is told that the resource is gone.
    if (renderTarget == resource)
        EndRenderTarget();
    OnResourceGone(resource);
    // The test keeps the count from dropping below zero.
    if (liveResources > 0)
        --liveResources;
}
