/*
 * Walks adapters, display modes and format pairings, asking the graphics system what works and
 * dropping whatever misses the constraints. Enumerate goes through each adapter's modes,
 * EnumerateDevices reads the hardware caps, and EnumerateCombos tries every pairing and has the
 * Build methods fill its option lists. Results travel upwards only when non-empty: a combination
 * needs a depth format and a sample type, a device needs a combination, an adapter needs a device.
 * The order of the candidate tables matters, because settings selection starts from the front of
 * these lists.
 */
#include "app/DeviceEnumeration.h"

uint32_t BehaviorFlagsFor(VertexProcessingType type)
{
    switch (type)
    {
    case VertexProcessingType::Software:
        return CreateFlag::kSoftwareVertexProcessing;
    case VertexProcessingType::Mixed:
        return CreateFlag::kMixedVertexProcessing;
    case VertexProcessingType::Hardware:
        return CreateFlag::kHardwareVertexProcessing;
    case VertexProcessingType::PureHardware:
        // Pure device only refines hardware vertex processing, so both flags go together.
        return CreateFlag::kHardwareVertexProcessing | CreateFlag::kPureDevice;
    }
    return 0;
}

// Gives the narrowest colour channel, so one number can be held against a minimum for all three:
// 5-6-5 counts as 5 and 3-3-2 as 2. Unlisted formats give 0 and fail any positive minimum.
int ColorChannelBits(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::R8G8B8:
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
        return 8;
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
        return 5;
    case PixelFormat::A4R4G4B4:
    case PixelFormat::X4R4G4B4:
        return 4;
    case PixelFormat::R3G3B2:
    case PixelFormat::A8R3G3B2:
        return 2;
    case PixelFormat::A2B10G10R10:
        return 10;
    default:
        return 0;
    }
}

// Formats with an X channel fall through to 0, since those bits hold no alpha.
int AlphaChannelBits(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::A8R3G3B2:
        return 8;
    case PixelFormat::A1R5G5B5:
        return 1;
    case PixelFormat::A4R4G4B4:
        return 4;
    case PixelFormat::A2B10G10R10:
        return 2;
    default:
        return 0;
    }
}

// Only stores the limits; no device is queried until Enumerate runs. The constraints stay public
// and are read during that run, so a caller can relax one and enumerate again.
DeviceEnumeration::DeviceEnumeration(GraphicsSystem* graphicsSystem, int minFullscreenWidth,
                                     int minFullscreenHeight, int minColorChannelBits,
                                     int minAlphaChannelBits, int minDepthBits, int minStencilBits)
    : graphics(graphicsSystem)
{
    constraints.minFullscreenWidth = minFullscreenWidth;
    constraints.minFullscreenHeight = minFullscreenHeight;
    constraints.minColorChannelBits = minColorChannelBits;
    constraints.minAlphaChannelBits = minAlphaChannelBits;
    constraints.minDepthBits = minDepthBits;
    constraints.minStencilBits = minStencilBits;
    // While this stays false, mixed processing is never listed, even on hardware that could do it.
    constraints.mixedVertexProcessingOffered = false;
}

HResult DeviceEnumeration::Enumerate()
{
    if (!graphics)
        return kResultFail;
    const uint32_t adapterCount = graphics->GetAdapterCount();
    for (uint32_t ordinal = 0; ordinal < adapterCount; ++ordinal)
    {
        // Adapters, devices and combinations each live in their own heap object, so the raw
        // pointers kept by the chosen settings stay valid when these vectors grow.
        auto adapter = std::make_unique<AdapterInfo>();
        adapter->adapterOrdinal = ordinal;
        graphics->GetAdapterIdentifier(ordinal, 0, adapter->identifier);

        // One entry per listed mode: a format is examined once for every mode
        // that uses it.
        std::vector<PixelFormat> adapterFormats;
        const uint32_t modeCount = graphics->GetAdapterModeCount(ordinal);
        for (uint32_t i = 0; i < modeCount; ++i)
        {
            DisplayMode mode;
            if (Failed(graphics->EnumAdapterModes(ordinal, i, mode)))
                continue;
            // Both sides are compared as signed numbers, so a negative minimum lets any size
            // through.
            if (static_cast<int64_t>(mode.width) < constraints.minFullscreenWidth ||
                static_cast<int64_t>(mode.height) < constraints.minFullscreenHeight ||
                ColorChannelBits(mode.format) < constraints.minColorChannelBits)
                continue;
            adapter->displayModes.push_back(mode);
            adapterFormats.push_back(mode.format);
        }

        // Needs the finished format list. A failed caps query ends the whole run here, leaving
        // adapters already appended in place.
        const HResult result = EnumerateDevices(*adapter, adapterFormats);
        if (Failed(result))
            return result;
        // Skipped adapters leave no gap, so an index into this list can differ from the adapter's
        // ordinal; device calls must use adapterOrdinal.
        if (!adapter->devices.empty())
            adapters.push_back(std::move(adapter));
    }
    return kResultOk;
}

HResult DeviceEnumeration::EnumerateDevices(AdapterInfo& adapter,
                                            const std::vector<PixelFormat>& adapterFormats)
{
    // Only the hardware device: a software rasterizer is no way to play.
    auto device = std::make_unique<DeviceInfo>();
    device->adapterOrdinal = adapter.adapterOrdinal;
    device->deviceType = DeviceType::Hardware;
    const HResult result =
        graphics->GetDeviceCaps(adapter.adapterOrdinal, DeviceType::Hardware, device->caps);
    if (Failed(result))
        return result;
    EnumerateCombos(*device, adapterFormats);
    if (!device->combos.empty())
        adapter.devices.push_back(std::move(device));
    return kResultOk;
}

// Tries up to ten combinations per display format: five back-buffer formats, each full-screen and
// then windowed.
void DeviceEnumeration::EnumerateCombos(DeviceInfo& device, const std::vector<PixelFormat>& adapterFormats)
{
    static constexpr PixelFormat kBackBufferFormats[] = {
        PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5,
        PixelFormat::A1R5G5B5, PixelFormat::X1R5G5B5,
    };
    for (const PixelFormat adapterFormat : adapterFormats)
    {
        for (const PixelFormat backBufferFormat : kBackBufferFormats)
        {
            // With a minimum of 1, only A8R8G8B8 and A1R5G5B5 remain; with 0, all five do.
            if (AlphaChannelBits(backBufferFormat) < constraints.minAlphaChannelBits)
                continue;
            for (const bool windowed : {false, true})
            {
                if (Failed(graphics->CheckDeviceType(device.adapterOrdinal, device.deviceType, adapterFormat,
                                                     backBufferFormat, windowed)))
                    continue;
                auto combo = std::make_unique<DeviceCombo>();
                // These fields must be set before the Build calls, which read them for their
                // device queries and the windowed test.
                combo->adapterOrdinal = device.adapterOrdinal;
                combo->deviceType = device.deviceType;
                combo->adapterFormat = adapterFormat;
                combo->backBufferFormat = backBufferFormat;
                combo->windowed = windowed;
                BuildDepthStencilFormats(*combo);
                // Selection takes front() of the depth and sample lists unchecked, so a
                // combination with either one empty must not be stored.
                if (combo->depthStencilFormats.empty())
                    continue;
                BuildMultiSampleTypes(*combo);
                if (combo->multiSampleTypes.empty())
                    continue;
                BuildVertexProcessingTypes(device, *combo);
                BuildPresentIntervals(device, *combo);
                device.combos.push_back(std::move(combo));
            }
        }
    }
}

void DeviceEnumeration::BuildDepthStencilFormats(DeviceCombo& combo)
{
    // Order of preference: D16 comes first, so it is the default wherever it passes the tests
    // below.
    static constexpr PixelFormat kCandidates[] = {
        PixelFormat::D16,   PixelFormat::D15S1,   PixelFormat::D24X8,
        PixelFormat::D24S8, PixelFormat::D24X4S4, PixelFormat::D32,
    };
    for (const PixelFormat candidate : kCandidates)
    {
        // A stencil minimum of 8, for example, leaves only D24S8 from this table.
        if (static_cast<int>(DepthBitsOf(candidate)) < constraints.minDepthBits ||
            static_cast<int>(StencilBitsOf(candidate)) < constraints.minStencilBits)
            continue;
        if (Failed(graphics->CheckDeviceFormat(combo.adapterOrdinal, combo.deviceType, combo.adapterFormat,
                                               Usage::kDepthStencil, ResourceType::Surface, candidate)))
            continue;
        // A format the adapter supports can still be unusable with this particular back buffer,
        // hence the second query.
        if (Failed(graphics->CheckDepthStencilMatch(combo.adapterOrdinal, combo.deviceType,
                                                    combo.adapterFormat, combo.backBufferFormat, candidate)))
            continue;
        combo.depthStencilFormats.push_back(candidate);
    }
}

void DeviceEnumeration::BuildMultiSampleTypes(DeviceCombo& combo)
{
    // Zero is tried first so that no multisampling, where accepted, sits at the front; selection
    // looks for two samples from index 1 onwards.
    for (uint32_t samples = 0; samples <= 16; ++samples)
    {
        if (samples == 1)
            continue;
        const auto type = static_cast<MultiSampleType>(samples);
        if (Succeeded(graphics->CheckDeviceMultiSampleType(combo.adapterOrdinal, combo.deviceType,
                                                           combo.backBufferFormat, combo.windowed, type)))
            combo.multiSampleTypes.push_back(type);
    }
}

void DeviceEnumeration::BuildVertexProcessingTypes(const DeviceInfo& device, DeviceCombo& combo)
{
    // Runs from most to least preferred. Pure device counts only alongside hardware transform and
    // light.
    if (device.caps.devCaps & DevCap::kHardwareTransformAndLight)
    {
        if (device.caps.devCaps & DevCap::kPureDevice)
            combo.vertexProcessingTypes.push_back(VertexProcessingType::PureHardware);
        combo.vertexProcessingTypes.push_back(VertexProcessingType::Hardware);
        if (constraints.mixedVertexProcessingOffered)
            combo.vertexProcessingTypes.push_back(VertexProcessingType::Mixed);
    }
    // Added whatever the caps say, so the list is never empty and front() always has an entry.
    combo.vertexProcessingTypes.push_back(VertexProcessingType::Software);
}

void DeviceEnumeration::BuildPresentIntervals(const DeviceInfo& device, DeviceCombo& combo)
{
    static constexpr uint32_t kCandidates[] = {
        PresentInterval::kImmediate, PresentInterval::kDefault, PresentInterval::kOne,
        PresentInterval::kTwo,       PresentInterval::kThree,   PresentInterval::kFour,
    };
    for (const uint32_t interval : kCandidates)
    {
        // Waiting for more than one refresh makes no sense in a window.
        if (combo.windowed && (interval == PresentInterval::kTwo || interval == PresentInterval::kThree ||
                               interval == PresentInterval::kFour))
            continue;
        // The default interval skips the caps test, so every combination offers at least that one;
        // the others need their bit set in the caps mask.
        if (interval != PresentInterval::kDefault && (device.caps.presentationIntervals & interval) == 0)
            continue;
        combo.presentIntervals.push_back(interval);
    }
}
