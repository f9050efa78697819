/*
 * Answers the graphics system's questions from a list of adapter configs and makes devices that
 * draw nothing. A caller picks an adapter by its index, asks about modes, formats and samples,
 * then calls CreateDevice, which fills in missing parameters and hands the device its own copy of
 * the config. The device leaves most work to BasicDevice and adds a settable validation answer and
 * a simulated loss. That loss lasts from SimulateDeviceLost until OnReset clears it.
 */
#include "tests/support/NullDevice.h"

#include <algorithm>
#include <cstring>

namespace
{

bool Contains(const std::vector<PixelFormat>& formats, PixelFormat format)
{
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

} // namespace

// The base class takes its caps from the parameter, not from the member config, because bases are
// constructed before members.
NullDevice::NullDevice(GraphicsSystem* system, const NullAdapterConfig& adapterConfig,
                       const DeviceCreationParameters& creation, const PresentParameters& params)
    : BasicDevice(system, creation, params, adapterConfig.caps), config(adapterConfig)
{
}

// The device has no graphics system behind it, so its system pointer is null and the creation
// parameters keep their defaults.
NullDevice* NullDevice::CreateStandalone(const NullAdapterConfig& config, uint32_t backBufferWidth,
                                         uint32_t backBufferHeight)
{
    return new NullDevice(nullptr, config, DeviceCreationParameters{},
                          StandaloneParameters(config, backBufferWidth, backBufferHeight));
}

// Static, because it supplies an argument for the constructor and so runs before there is a
// device.
PresentParameters NullDevice::StandaloneParameters(const NullAdapterConfig& config, uint32_t backBufferWidth,
                                                   uint32_t backBufferHeight)
{
    PresentParameters params;
    params.backBufferWidth = backBufferWidth;
    params.backBufferHeight = backBufferHeight;
    params.backBufferFormat = config.desktop.format;
    return params;
}

HResult NullDevice::ValidateDevice(uint32_t* passes)
{
    // The test's function sees the current device state and replaces the base answer entirely,
    // including what is written to passes.
    if (config.validate)
        return config.validate(GetState(), passes);
    return BasicDevice::ValidateDevice(passes);
}

HResult NullDevice::TestCooperativeLevel()
{
    // A lost device reports at once that it is ready to be reset, with no period in which a reset
    // would be refused. Present reports the loss itself, so a caller's recovery loop sees both
    // codes.
    return lost ? kDeviceErrorDeviceNotReset : kResultOk;
}

HResult NullDevice::Present()
{
    return lost ? kDeviceErrorDeviceLost : BasicDevice::Present();
}

HResult NullDevice::OnReset(PresentParameters& params)
{
    // One zero replaces both sizes: a request for 800 x 0 on a 640 x 480 device gives 640 x 480.
    // CreateDevice instead fills each size on its own.
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0)
    {
        params.backBufferWidth = GetPresentParameters().backBufferWidth;
        params.backBufferHeight = GetPresentParameters().backBufferHeight;
    }
    if (params.backBufferFormat == PixelFormat::Unknown)
        params.backBufferFormat = config.desktop.format;
    // Ends the simulated loss, so Present and TestCooperativeLevel succeed again.
    lost = false;
    return kResultOk;
}

// ---------------------------------------------------------------------------------------

NullGraphicsSystem::NullGraphicsSystem(std::vector<NullAdapterConfig> adapterList)
    : adapters(std::move(adapterList))
{
}

uint32_t NullGraphicsSystem::GetAdapterCount()
{
    return static_cast<uint32_t>(adapters.size());
}

HResult NullGraphicsSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier& identifier)
{
    // Cleared before the index is checked, so a failed call leaves no old text behind.
    identifier = AdapterIdentifier{};
    if (adapter >= adapters.size())
        return kDeviceErrorInvalidCall;
    CopyFixedText(identifier.description, sizeof identifier.description, adapters[adapter].description);
    CopyFixedText(identifier.driver, sizeof identifier.driver, adapters[adapter].driver);
    return kResultOk;
}

uint32_t NullGraphicsSystem::GetAdapterModeCount(uint32_t adapter)
{
    // An unknown adapter has no modes, so a loop over the count simply does not run.
    return adapter < adapters.size() ? static_cast<uint32_t>(adapters[adapter].modes.size()) : 0;
}

HResult NullGraphicsSystem::EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode& displayMode)
{
    // The adapter is tested first, since the second test indexes the list with it.
    if (adapter >= adapters.size() || mode >= adapters[adapter].modes.size())
        return kDeviceErrorInvalidCall;
    displayMode = adapters[adapter].modes[mode];
    return kResultOk;
}

HResult NullGraphicsSystem::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode)
{
    if (adapter >= adapters.size())
        return kDeviceErrorInvalidCall;
    displayMode = adapters[adapter].desktop;
    return kResultOk;
}

HResult NullGraphicsSystem::CheckDeviceType(uint32_t adapter, DeviceType type, PixelFormat displayFormat,
                                            PixelFormat backBufferFormat, bool windowed)
{
    // Only the hardware device type exists here. The other queries that take a type refuse the
    // rest in the same way.
    if (adapter >= adapters.size() || type != DeviceType::Hardware)
        return kDeviceErrorInvalidCall;
    const NullAdapterConfig& config = adapters[adapter];
    // Applies to windowed and full screen alike, before the display format is considered.
    if (!Contains(config.backBufferFormats, backBufferFormat))
        return kDeviceErrorNotAvailable;
    // A window shows the desktop's format; full screen, only modes the adapter lists.
    if (windowed)
        return displayFormat == config.desktop.format ? kResultOk : kDeviceErrorNotAvailable;
    // Size and refresh rate play no part: one listed mode in the format is enough. With the
    // default config, R5G6B5 passes as a back buffer format but fails as a display format.
    for (const DisplayMode& mode : config.modes)
        if (mode.format == displayFormat)
            return kResultOk;
    return kDeviceErrorNotAvailable;
}

HResult NullGraphicsSystem::CheckDeviceFormat(uint32_t adapter, DeviceType type, PixelFormat, uint32_t usage,
                                              ResourceType resourceType, PixelFormat checkFormat)
{
    if (adapter >= adapters.size() || type != DeviceType::Hardware)
        return kDeviceErrorInvalidCall;
    const NullAdapterConfig& config = adapters[adapter];
    // The usage flags decide before the resource type does. With both flags set, only the depth
    // list counts.
    if (usage & Usage::kDepthStencil)
        return Contains(config.depthFormats, checkFormat) ? kResultOk : kDeviceErrorNotAvailable;
    if (usage & Usage::kRenderTarget)
        return Contains(config.renderTargetFormats, checkFormat) ? kResultOk : kDeviceErrorNotAvailable;
    // Without those flags, only textures, cube textures and surfaces are looked up. Other resource
    // types are reported as not available.
    if (resourceType == ResourceType::Texture || resourceType == ResourceType::CubeTexture ||
        resourceType == ResourceType::Surface)
        return Contains(config.textureFormats, checkFormat) ? kResultOk : kDeviceErrorNotAvailable;
    return kDeviceErrorNotAvailable;
}

HResult NullGraphicsSystem::CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, PixelFormat, bool,
                                                       MultiSampleType multiSampleType)
{
    if (adapter >= adapters.size() || type != DeviceType::Hardware)
        return kDeviceErrorInvalidCall;
    const uint32_t samples = static_cast<uint32_t>(multiSampleType);
    if (samples == 0)
        return kResultOk;
    // The enum's value is read as a sample count. With the default maximum of 4, the values 2, 3
    // and 4 pass while 1 and 5 do not; with a maximum of 0 or 1, only the zero handled above
    // passes.
    return samples >= 2 && samples <= adapters[adapter].maxMultiSamples ? kResultOk
                                                                        : kDeviceErrorNotAvailable;
}

HResult NullGraphicsSystem::CheckDepthStencilMatch(uint32_t adapter, DeviceType type, PixelFormat,
                                                   PixelFormat, PixelFormat depthStencilFormat)
{
    if (adapter >= adapters.size() || type != DeviceType::Hardware)
        return kDeviceErrorInvalidCall;
    // Any listed depth format matches every adapter and render target format.
    return Contains(adapters[adapter].depthFormats, depthStencilFormat) ? kResultOk
                                                                        : kDeviceErrorNotAvailable;
}

HResult NullGraphicsSystem::GetDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps& caps)
{
    if (adapter >= adapters.size() || type != DeviceType::Hardware)
        return kDeviceErrorInvalidCall;
    caps = adapters[adapter].caps;
    // The ordinal follows the position in the list, so adapters sharing the same configured caps
    // still report their own index.
    caps.adapterOrdinal = adapter;
    return kResultOk;
}

HResult NullGraphicsSystem::CreateDevice(uint32_t adapter, DeviceType type, Window* focusWindow,
                                         uint32_t behaviorFlags, PresentParameters& params,
                                         GraphicsDevice** device)
{
    // Without a place to store the device nothing can be made. Past this check the result is set
    // to null first, so each later failure leaves the caller with null.
    if (!device)
        return kDeviceErrorInvalidCall;
    *device = nullptr;
    if (adapter >= adapters.size() || type != DeviceType::Hardware)
        return kDeviceErrorInvalidCall;
    const NullAdapterConfig& config = adapters[adapter];
    // The parameters are the caller's own object, so the defaults chosen here are visible to it
    // afterwards. A request for 800 x 0 becomes 800 x 480.
    if (params.backBufferWidth == 0)
        params.backBufferWidth = 640;
    if (params.backBufferHeight == 0)
        params.backBufferHeight = 480;
    if (params.backBufferFormat == PixelFormat::Unknown)
        params.backBufferFormat = config.desktop.format;
    // The depth format matters only when the device is to make its own depth buffer.
    if (params.enableAutoDepthStencil && !Contains(config.depthFormats, params.autoDepthStencilFormat))
        return kDeviceErrorInvalidCall;
    // The device copies the config, so a later change through Adapter affects only devices created
    // after it.
    DeviceCreationParameters creation;
    creation.adapterOrdinal = adapter;
    creation.deviceType = type;
    creation.focusWindow = focusWindow;
    creation.behaviorFlags = behaviorFlags;
    *device = new NullDevice(this, config, creation, params);
    return kResultOk;
}
