// How the frame picks its windowed and full-screen device settings from the
// device enumeration, and which full-screen sizes it can offer.
#include "app/AppFramework.h"

#include "platform/core/Log.h"

#include <string>

namespace
{

struct FullscreenChoice
{
    AdapterInfo* adapter = nullptr;
    DeviceInfo* device = nullptr;
    DeviceCombo* combo = nullptr;
    DisplayMode desktop;
};

// The best full-screen combination over every adapter: one that shows its
// adapter's desktop format unconverted beats one that matches the desktop
// format, which beats anything else.
FullscreenChoice FindBestFullscreenCombo(DeviceEnumeration& enumeration)
{
    FullscreenChoice best;
    for (auto& adapter : enumeration.adapters)
    {
        DisplayMode desktop;
        if (Failed(enumeration.graphics->GetAdapterDisplayMode(adapter->adapterOrdinal, desktop)))
            continue;
        for (auto& device : adapter->devices)
        {
            if (device->deviceType != DeviceType::Hardware)
                continue;
            for (auto& combo : device->combos)
            {
                if (combo->windowed)
                    continue;
                const bool matchesDesktop = combo->adapterFormat == desktop.format;
                const bool exact = matchesDesktop && combo->backBufferFormat == combo->adapterFormat;
                if (!best.combo || (best.combo->adapterFormat != desktop.format && matchesDesktop) || exact)
                {
                    best = {adapter.get(), device.get(), combo.get(), desktop};
                    if (exact)
                        return best;
                }
            }
        }
    }
    return best;
}

} // namespace

bool AppFramework::FindBestWindowedSettings()
{
    if (!enumeration || enumeration->adapters.empty())
        return false;
    DisplayMode desktop;
    if (Failed(graphics->GetAdapterDisplayMode(0, desktop)))
        return false;

    // The first windowed combination on the desktop format, unless one shows
    // the desktop format unconverted.
    AdapterInfo* bestAdapter = nullptr;
    DeviceInfo* bestDevice = nullptr;
    DeviceCombo* bestCombo = nullptr;
    bool exactFound = false;
    for (auto& adapter : enumeration->adapters)
    {
        for (auto& device : adapter->devices)
        {
            if (device->deviceType != DeviceType::Hardware)
                continue;
            for (auto& combo : device->combos)
            {
                if (exactFound || !combo->windowed || combo->adapterFormat != desktop.format)
                    continue;
                exactFound = combo->backBufferFormat == combo->adapterFormat;
                if (!bestCombo || exactFound)
                {
                    bestAdapter = adapter.get();
                    bestDevice = device.get();
                    bestCombo = combo.get();
                }
            }
        }
    }
    if (!bestCombo)
        return false;

    WindowedDeviceSettings& block = deviceSettings.windowed;
    block.adapter = bestAdapter;
    block.device = bestDevice;
    block.combo = bestCombo;
    block.displayMode = desktop;
    block.width = clientRect.Width();
    block.height = clientRect.Height();
    block.depthStencilFormat = bestCombo->depthStencilFormats.front();
    block.multiSampleType = bestCombo->multiSampleTypes.front();
    block.vertexProcessingType = bestCombo->vertexProcessingTypes.front();
    block.presentInterval = PresentInterval::kDefault;
    deviceSettings.IsWindowed = true;

    windowedMultiSampleInUse = false;
    antialiasSwitchable = (bestDevice->caps.rasterCaps & RasterCap::kStretchBltMultiSample) == 0;
    if (!antialiasSwitchable && !fixedDeviceStartsMultiSampled)
        multiSampleWanted = false;
    for (size_t i = 1; i < bestCombo->multiSampleTypes.size(); ++i)
    {
        if (bestCombo->multiSampleTypes[i] != MultiSampleType::Samples2)
            continue;
        windowed2SampleAvailable = true;
        if (multiSampleWanted)
        {
            windowedMultiSampleInUse = true;
            block.multiSampleType = MultiSampleType::Samples2;
        }
        break;
    }
    return true;
}

bool AppFramework::FindBestFullscreenSettings()
{
    if (!enumeration)
        return false;
    const FullscreenChoice best = FindBestFullscreenCombo(*enumeration);
    if (!best.combo)
        return false;

    // The requested size at the desktop's refresh rate if there is one, else at
    // its highest rate; without the size, the last mode of the requested width,
    // else the first mode in the format. Once the requested size is found, a
    // later mode that merely shares its width (or the same size at a lower rate)
    // never displaces it: the player would get a size or rate they did not ask
    // for while the one they chose is on offer.
    DisplayMode mode;
    bool exactSize = false;
    for (const DisplayMode& candidate : best.adapter->displayModes)
    {
        if (candidate.format != best.combo->adapterFormat)
            continue;
        const bool sameSize = static_cast<int64_t>(candidate.width) == screenWidth &&
                              static_cast<int64_t>(candidate.height) == screenHeight;
        if (sameSize && candidate.refreshRate == best.desktop.refreshRate)
        {
            mode = candidate;
            break;
        }
        if (sameSize)
        {
            if (!exactSize || candidate.refreshRate > mode.refreshRate)
                mode = candidate;
            exactSize = true;
        }
        else if (!exactSize && static_cast<int64_t>(candidate.width) == screenWidth)
        {
            mode = candidate;
        }
        else if (mode.width == 0)
        {
            mode = candidate;
        }
    }

    FullscreenDeviceSettings& block = deviceSettings.fullscreen;
    block.adapter = best.adapter;
    block.device = best.device;
    block.combo = best.combo;
    block.displayMode = mode;
    block.depthStencilFormat = best.combo->depthStencilFormats.front();
    block.multiSampleType = best.combo->multiSampleTypes.front();
    block.vertexProcessingType = best.combo->vertexProcessingTypes.front();
    block.presentInterval = PresentInterval::kImmediate;
    deviceSettings.IsWindowed = false;

    fullscreenMultiSampleInUse = false;
    antialiasSwitchable = (best.device->caps.rasterCaps & RasterCap::kStretchBltMultiSample) == 0;
    if (!antialiasSwitchable && !fixedDeviceStartsMultiSampled)
        multiSampleWanted = false;
    for (size_t i = 1; i < best.combo->multiSampleTypes.size(); ++i)
    {
        if (best.combo->multiSampleTypes[i] != MultiSampleType::Samples2)
            continue;
        fullscreen2SampleAvailable = true;
        if (multiSampleWanted)
        {
            fullscreenMultiSampleInUse = true;
            block.multiSampleType = MultiSampleType::Samples2;
        }
        break;
    }
    return true;
}

// What the choice had to go on, for the error stream: the message box alone cannot tell a display
// without modes from a desktop in a format no combination shows.
void AppFramework::LogNoSettings()
{
    DisplayMode desktop;
    const bool hasDesktop = graphics && !Failed(graphics->GetAdapterDisplayMode(0, desktop));
    std::string text = "No usable display settings: desktop ";
    text += hasDesktop ? std::to_string(desktop.width) + "x" + std::to_string(desktop.height) + " format " +
                             std::to_string(static_cast<int>(desktop.format))
                       : std::string("unknown");
    for (const auto& adapter : enumeration->adapters)
    {
        size_t combos = 0, windowed = 0;
        for (const auto& device : adapter->devices)
            for (const auto& combo : device->combos)
            {
                ++combos;
                windowed += combo->windowed ? 1 : 0;
            }
        text += "; adapter " + std::to_string(adapter->adapterOrdinal) + ": " +
                std::to_string(adapter->displayModes.size()) + " modes, " + std::to_string(combos) +
                " combinations (" + std::to_string(windowed) + " windowed)";
    }
    LogLine(text);
}

HResult AppFramework::ChooseInitialSettings()
{
    if (!enumeration)
        return AppError::kNoCompatibleDevices;
    for (;;)
    {
        const bool fullscreenFound = FindBestFullscreenSettings();
        const bool windowedFound = FindBestWindowedSettings();
        if (startFullscreen && fullscreenFound)
            deviceSettings.IsWindowed = false;
        if (!windowedFound && fullscreenFound)
            deviceSettings.IsWindowed = false;
        if (windowedFound || (fullscreenFound && startFullscreen))
            return kResultOk;
        // A card without a stencil buffer still plays: only the effects that
        // need one go.
        if (enumeration->constraints.minStencilBits <= 0)
        {
            LogNoSettings();
            return AppError::kNoCompatibleDevices;
        }
        enumeration->constraints.minStencilBits = 0;
        enumeration->Enumerate();
    }
}

bool AppFramework::HasDisplayMode(int width, int height)
{
    if (!enumeration)
        return false;
    const FullscreenChoice best = FindBestFullscreenCombo(*enumeration);
    if (!best.combo)
        return false;
    // Any refresh rate will do: judging the size by how its rate compares with
    // the modes listed before it would call a size missing that the options
    // screen could perfectly well offer.
    for (const DisplayMode& mode : best.adapter->displayModes)
    {
        if (mode.format == best.combo->adapterFormat && static_cast<int64_t>(mode.width) == width &&
            static_cast<int64_t>(mode.height) == height)
            return true;
    }
    return false;
}
