/*
 * Answers questions about displays and renderer limits, and hands out devices. Adapter and mode
 * queries go to SDL on the spot, while driver limits come from a probe that runs on first need and
 * leaves its results in contextInfo. Format checks rest mostly on fixed lists, with the probe
 * settling compressed textures and sample counts. CreateDevice ties these together: it checks its
 * arguments, makes sure the probe has run and passes the probe's context on to the device.
 */
#include "platform/gl/GlGraphicsSystem.h"

// Must stand before the GL headers, which declare the newer entry points as functions only when it
// is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Window.h"

namespace
{

// Goes by bit count alone and ignores channel order. SDL counts 24 bits for a 32-bit pixel with an
// unused byte, so 24 and 32 give the same answer.
PixelFormat DisplayFormatOf(uint32_t sdlFormat)
{
    switch (SDL_BITSPERPIXEL(sdlFormat))
    {
    case 15:
        return PixelFormat::X1R5G5B5;
    case 16:
        return PixelFormat::R5G6B5;
    case 24:
    case 32:
        return PixelFormat::X8R8G8B8;
    default:
        return PixelFormat::Unknown;
    }
}

// The same set DisplayFormatOf can return, less Unknown, so a display mode of unknown format fails
// the checks that use this.
bool IsDisplayFormat(PixelFormat format)
{
    return format == PixelFormat::X8R8G8B8 || format == PixelFormat::R5G6B5 ||
           format == PixelFormat::X1R5G5B5;
}

// The display formats plus the two with alpha, A8R8G8B8 and A1R5G5B5. Render targets and
// multisampling are checked against this list too.
bool IsBackBufferFormat(PixelFormat format)
{
    return format == PixelFormat::A8R8G8B8 || format == PixelFormat::X8R8G8B8 ||
           format == PixelFormat::R5G6B5 || format == PixelFormat::X1R5G5B5 ||
           format == PixelFormat::A1R5G5B5;
}

// CreateDevice relies on this for the automatic depth buffer, so a format added here must be one
// the device can build.
bool IsSupportedDepthFormat(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::D16:
    case PixelFormat::D15S1:
    case PixelFormat::D24X8:
    case PixelFormat::D24S8:
    case PixelFormat::D24X4S4:
    case PixelFormat::D32:
        return true;
    default:
        return false;
    }
}

// glGetString returns null on failure, for instance with no context current, and a std::string
// must not be built from null.
std::string GlString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

} // namespace

std::unique_ptr<GraphicsSystem> CreateGraphicsSystem()
{
    return std::make_unique<GlGraphicsSystem>();
}

GlGraphicsSystem::GlGraphicsSystem()
{
    // Failure is not fatal. GetAdapterCount then reports 0, so each call that takes an adapter
    // fails its range check.
    videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!videoStarted)
        LogLine(std::string("Video could not start: ") + SDL_GetError());
}

// Video is left running, as the window leaves it (see Window).
GlGraphicsSystem::~GlGraphicsSystem()
{
    // CreateDevice clears this when it gives the context away, so only one still held here is
    // deleted.
    if (spareContext)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(spareContext));
}

void GlGraphicsSystem::Probe()
{
    if (probed)
        return;
    // Set before the attempt, so a failed probe is not repeated; later callers work with
    // contextInfo as it stands.
    probed = true;
    if (!videoStarted)
        return;
    std::unique_ptr<Window> window = Window::Create("probe", 16, 16, WindowFlag::kHidden);
    if (!window)
    {
        LogLine("The graphics probe found no display: " + Window::LastError());
        return;
    }
    // SDL reads these attributes when a context is created, so they come first. They are global
    // and stay set for contexts made later.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    // Creating a context also makes it current, so the caller's context and window are noted here
    // and put back at the end.
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_CreateContext(window->GetSdlWindow());
    if (!context)
    {
        LogLine(std::string("The graphics probe could not make a GL context: ") + SDL_GetError());
        return;
    }
    contextInfo.renderer = GlString(GL_RENDERER);
    contextInfo.vendor = GlString(GL_VENDOR);
    contextInfo.version = GlString(GL_VERSION);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &contextInfo.maxTextureSize);
    // Keeps the reported limit between 256 and 16384, so a driver that offers 32768 counts as
    // 16384.
    contextInfo.maxTextureSize = std::clamp(contextInfo.maxTextureSize, 256, 16384);
    glGetIntegerv(GL_MAX_SAMPLES, &contextInfo.maxSamples);
    contextInfo.compressedBlocks = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") == SDL_TRUE;
    // Video memory: the renderer query where the driver has it, else a modest guess.
    using QueryRenderer = int (*)(int attribute, unsigned int* value);
    // A GLX extension, so it is looked up at run time. Unless it is found, succeeds and gives more
    // than zero, videoMemoryBytes keeps its default.
    auto query = reinterpret_cast<QueryRenderer>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned int megabytes = 0;
    constexpr int kRendererVideoMemory = 0x8187;
    if (query && query(kRendererVideoMemory, &megabytes) && megabytes > 0)
        contextInfo.videoMemoryBytes = static_cast<uint64_t>(megabytes) << 20;
    // A rasteriser on the processor has no video memory of its own (the query answers with the
    // machine's memory), so it reports none, as a card-less machine does; the detail tier then
    // takes its guess for an unknown card rather than a large card's presets.
    if (IsSoftwareRasteriser(contextInfo.renderer))
        contextInfo.videoMemoryBytes = 0;
    // Also releases the probe's context from its window, which is destroyed on return while the
    // context lives on as the spare.
    SDL_GL_MakeCurrent(previousWindow, previous);
    spareContext = context;
}

// The first call may create a window and a context, so it costs far more than later ones.
const GlContextInfo& GlGraphicsSystem::GetContextInfo()
{
    Probe();
    return contextInfo;
}

// Only hardware devices are on offer. Callers report any other type as an invalid call, just like
// an adapter out of range.
bool GlGraphicsSystem::ValidAdapter(uint32_t adapter, DeviceType type)
{
    return type == DeviceType::Hardware && adapter < GetAdapterCount();
}

uint32_t GlGraphicsSystem::GetAdapterCount()
{
    if (!videoStarted)
        return 0;
    const int count = SDL_GetNumVideoDisplays();
    // SDL reports failure as a negative number, which a bare cast would turn into billions of
    // adapters.
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

HResult GlGraphicsSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier& identifier)
{
    // Cleared first, so a refused adapter leaves a blank identifier rather than old contents.
    identifier = AdapterIdentifier{};
    if (adapter >= GetAdapterCount())
        return kDeviceErrorInvalidCall;
    Probe();
    const char* display = SDL_GetDisplayName(static_cast<int>(adapter));
    // The renderer's name is preferred; the display's name stands in when the probe found none,
    // and a fixed word when SDL has no name either.
    CopyFixedText(identifier.description, sizeof identifier.description,
                  contextInfo.renderer.empty() ? std::string(display ? display : "display")
                                               : contextInfo.renderer);
    CopyFixedText(identifier.driver, sizeof identifier.driver,
                  contextInfo.vendor + " " + contextInfo.version);
    return kResultOk;
}

uint32_t GlGraphicsSystem::GetAdapterModeCount(uint32_t adapter)
{
    if (adapter >= GetAdapterCount())
        return 0;
    const int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

// Modes count from 0 to one less than GetAdapterModeCount. SDL refuses an index beyond that, and
// displayMode is written only on success.
HResult GlGraphicsSystem::EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode& displayMode)
{
    if (adapter >= GetAdapterCount())
        return kDeviceErrorInvalidCall;
    SDL_DisplayMode sdlMode;
    if (SDL_GetDisplayMode(static_cast<int>(adapter), static_cast<int>(mode), &sdlMode) != 0)
        return kDeviceErrorInvalidCall;
    displayMode = DisplayMode{static_cast<uint32_t>(sdlMode.w), static_cast<uint32_t>(sdlMode.h),
                              static_cast<uint32_t>(sdlMode.refresh_rate), DisplayFormatOf(sdlMode.format)};
    return kResultOk;
}

// Gives the desktop's own mode, even while a full-screen window has switched the display to
// another.
HResult GlGraphicsSystem::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode)
{
    if (adapter >= GetAdapterCount())
        return kDeviceErrorInvalidCall;
    SDL_DisplayMode sdlMode;
    if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &sdlMode) != 0)
        return kDeviceErrorInvalidCall;
    displayMode = DisplayMode{static_cast<uint32_t>(sdlMode.w), static_cast<uint32_t>(sdlMode.h),
                              static_cast<uint32_t>(sdlMode.refresh_rate), DisplayFormatOf(sdlMode.format)};
    return kResultOk;
}

// The unnamed last argument has no say. A bad adapter or type is an invalid call and an unfit
// format is merely not available, so a caller can tell them apart.
HResult GlGraphicsSystem::CheckDeviceType(uint32_t adapter, DeviceType type, PixelFormat displayFormat,
                                          PixelFormat backBufferFormat, bool)
{
    if (!ValidAdapter(adapter, type))
        return kDeviceErrorInvalidCall;
    // The back buffer is ours, so any of the usual formats shows on any display format.
    return IsDisplayFormat(displayFormat) && IsBackBufferFormat(backBufferFormat) ? kResultOk
                                                                                  : kDeviceErrorNotAvailable;
}

HResult GlGraphicsSystem::CheckDeviceFormat(uint32_t adapter, DeviceType type, PixelFormat adapterFormat,
                                            uint32_t usage, ResourceType resourceType,
                                            PixelFormat checkFormat)
{
    if (!ValidAdapter(adapter, type) || !IsDisplayFormat(adapterFormat))
        return kDeviceErrorInvalidCall;
    Probe();
    // Depth usage is tested before render target usage, so it decides when both bits are set.
    // Depth formats pass as surfaces only, not as textures.
    if (usage & Usage::kDepthStencil)
        return IsSupportedDepthFormat(checkFormat) && resourceType == ResourceType::Surface
                   ? kResultOk
                   : kDeviceErrorNotAvailable;
    if (usage & Usage::kRenderTarget)
        return IsBackBufferFormat(checkFormat) && resourceType != ResourceType::VolumeTexture
                   ? kResultOk
                   : kDeviceErrorNotAvailable;
    // Volume textures stop here whatever their format.
    if (resourceType != ResourceType::Texture && resourceType != ResourceType::CubeTexture &&
        resourceType != ResourceType::Surface)
        return kDeviceErrorNotAvailable;
    switch (checkFormat)
    {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::R8G8B8:
    case PixelFormat::A8B8G8R8:
    case PixelFormat::R5G6B5:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::X4R4G4B4:
    case PixelFormat::A2B10G10R10:
    case PixelFormat::A2R10G10B10:
    case PixelFormat::A16B16G16R16:
    case PixelFormat::G16R16:
    case PixelFormat::A8:
    case PixelFormat::L8:
    case PixelFormat::A8L8:
    case PixelFormat::Dxt1:
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
        return kResultOk; // blocks decode in software when the driver lacks them
    // Unlike the block formats above, these two need the extension the probe looked for; without
    // it the caller has to choose another format.
    case PixelFormat::Dxt4:
    case PixelFormat::Dxt5:
        return contextInfo.compressedBlocks ? kResultOk : kDeviceErrorNotAvailable;
    default:
        return kDeviceErrorNotAvailable;
    }
}

HResult GlGraphicsSystem::CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type,
                                                     PixelFormat surfaceFormat, bool,
                                                     MultiSampleType multiSampleType)
{
    if (!ValidAdapter(adapter, type))
        return kDeviceErrorInvalidCall;
    Probe();
    const uint32_t samples = static_cast<uint32_t>(multiSampleType);
    // Zero means no multisampling and passes for any format. One is refused, and 2 to 16 pass up
    // to the driver's limit: with maxSamples 8, a request for 4 or 8 passes and 16 does not.
    if (samples == 0)
        return kResultOk;
    if (samples == 1 || samples > 16 ||
        (!IsBackBufferFormat(surfaceFormat) && !IsSupportedDepthFormat(surfaceFormat)))
        return kDeviceErrorNotAvailable;
    // A negative limit is raised to 0 before the cast, which would otherwise make it huge and let
    // each count through.
    return samples <= static_cast<uint32_t>(std::max(contextInfo.maxSamples, 0)) ? kResultOk
                                                                                 : kDeviceErrorNotAvailable;
}

// Bit depths are not compared, so any supported depth format goes with any back buffer format,
// such as D24S8 with R5G6B5.
HResult GlGraphicsSystem::CheckDepthStencilMatch(uint32_t adapter, DeviceType type, PixelFormat adapterFormat,
                                                 PixelFormat renderTargetFormat,
                                                 PixelFormat depthStencilFormat)
{
    if (!ValidAdapter(adapter, type))
        return kDeviceErrorInvalidCall;
    return IsDisplayFormat(adapterFormat) && IsBackBufferFormat(renderTargetFormat) &&
                   IsSupportedDepthFormat(depthStencilFormat)
               ? kResultOk
               : kDeviceErrorNotAvailable;
}

HResult GlGraphicsSystem::GetDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps& caps)
{
    if (!ValidAdapter(adapter, type))
        return kDeviceErrorInvalidCall;
    Probe();
    caps = EmulatedDeviceCaps(static_cast<uint32_t>(contextInfo.maxTextureSize));
    // Filled in after the assignment above, which replaces the whole structure.
    caps.adapterOrdinal = adapter;
    return kResultOk;
}

// On success the raw pointer passes to the caller and no copy is kept here. Once the first check
// is past, a failure leaves it null.
HResult GlGraphicsSystem::CreateDevice(uint32_t adapter, DeviceType type, Window* focusWindow,
                                       uint32_t behaviorFlags, PresentParameters& params,
                                       GraphicsDevice** device)
{
    if (!device)
        return kDeviceErrorInvalidCall;
    *device = nullptr;
    lastError.clear();
    if (!ValidAdapter(adapter, type))
    {
        lastError = "no such adapter";
        return kDeviceErrorInvalidCall;
    }
    if (params.enableAutoDepthStencil && !IsSupportedDepthFormat(params.autoDepthStencilFormat))
    {
        lastError = "depth-stencil format not supported";
        return kDeviceErrorInvalidCall;
    }
    Probe();
    DeviceCreationParameters creation;
    creation.adapterOrdinal = adapter;
    creation.deviceType = type;
    creation.focusWindow = focusWindow;
    creation.behaviorFlags = behaviorFlags;
    // Cleared before the attempt and whatever its outcome, so the destructor cannot delete a
    // context a device has taken. A second device gets null here.
    void* context = spareContext;
    spareContext = nullptr;
    GlDevice* made = GlDevice::Create(this, contextInfo, creation, params, context, lastError);
    if (!made)
        return kDeviceErrorNotAvailable;
    *device = made;
    return kResultOk;
}
