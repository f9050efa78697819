/*
 * Answers questions about adapters, modes, formats and caps from plain data that a test fills in.
 * Each lookup takes the adapter number as an index into one public list and reads it at the time
 * of the call, so a test can change an adapter between two calls. For a number outside the list,
 * queries that fill in a structure return kResultInvalidArgument, the support checks that look at
 * the adapter return kDeviceErrorNotAvailable, and the mode count is 0. Back buffers must pass two
 * tests, the adapter's own list and a match in depth with the display.
 */
#pragma once

#include "platform/device/GraphicsSystem.h"
#include "tests/support/NullDevice.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// A graphics object whose adapters are whatever a test describes: modes, the
// desktop mode, accepted back-buffer and depth formats, multisampling and caps.
// It makes no devices; tests of the frame loop use the null graphics object. An adapter
// is the null adapter's description (NullAdapterConfig) with the defaults these tests
// start from, plus the two answers only this fake gives: its own multisampling limit and
// a caps query that can fail.
class FakeGraphicsSystem : public GraphicsSystem
{
  public:
    struct Adapter : NullAdapterConfig
    {
        // The inherited fields are assigned in the body because a constructor's initialiser list
        // can't name members of a base class.
        Adapter()
        {
            description = "TEST ADAPTER";
            modes = {{640, 480, 60, PixelFormat::X8R8G8B8},
                     {800, 600, 60, PixelFormat::X8R8G8B8},
                     {1024, 768, 60, PixelFormat::X8R8G8B8}};
            desktop = {1024, 768, 60, PixelFormat::X8R8G8B8};
            caps = DefaultCaps();
            // R5G6B5 is in the list, but CheckDeviceType still refuses it on the 32-bit modes
            // above, since its depth is 16.
            backBufferFormats = {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5};
            depthFormats = {PixelFormat::D16, PixelFormat::D24S8};
        }
        uint32_t maxSamples = 0; // 0: no multisampling
        // GetDeviceCaps returns this after it has copied the caps, so a failing query still fills
        // in the caller's structure.
        HResult capsResult = kResultOk;
    };

    // Static, so the Adapter constructor can call it without a graphics object.
    static DeviceCaps DefaultCaps()
    {
        DeviceCaps caps;
        caps.devCaps = DevCap::kHardwareTransformAndLight;
        caps.presentationIntervals = PresentInterval::kImmediate | PresentInterval::kOne;
        caps.rasterCaps = RasterCap::kDither;
        return caps;
    }

    // The position in this list is the adapter number. A test may empty it to have no adapters at
    // all.
    std::vector<Adapter> adapters = {Adapter{}};

    uint32_t GetAdapterCount() override { return static_cast<uint32_t>(adapters.size()); }
    HResult GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier& identifier) override
    {
        if (adapter >= adapters.size())
            return kResultInvalidArgument;
        // Clearing first matters: strncpy adds no terminator when the name fills the space, so the
        // last byte, which the copy below never reaches, has to be zero already. Longer names are
        // cut.
        identifier = AdapterIdentifier{};
        std::strncpy(identifier.description, adapters[adapter].description.c_str(),
                     sizeof(identifier.description) - 1);
        return kResultOk;
    }
    uint32_t GetAdapterModeCount(uint32_t adapter) override
    {
        return adapter < adapters.size() ? static_cast<uint32_t>(adapters[adapter].modes.size()) : 0;
    }
    HResult EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode& displayMode) override
    {
        // The adapter is checked first because the mode check indexes the list with it.
        if (adapter >= adapters.size() || mode >= adapters[adapter].modes.size())
            return kResultInvalidArgument;
        displayMode = adapters[adapter].modes[mode];
        return kResultOk;
    }
    HResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode) override
    {
        if (adapter >= adapters.size())
            return kResultInvalidArgument;
        displayMode = adapters[adapter].desktop;
        return kResultOk;
    }
    HResult CheckDeviceType(uint32_t adapter, DeviceType, PixelFormat displayFormat,
                            PixelFormat backBufferFormat, bool) override
    {
        // The device type and the last flag play no part in the answer. An X8R8G8B8 display takes
        // an A8R8G8B8 back buffer (32 and 32) but not R5G6B5 (32 and 16).
        if (adapter >= adapters.size() || !Has(adapters[adapter].backBufferFormats, backBufferFormat))
            return kDeviceErrorNotAvailable;
        return SameFamily(displayFormat, backBufferFormat) ? kResultOk : kDeviceErrorNotAvailable;
    }
    HResult CheckDeviceFormat(uint32_t adapter, DeviceType, PixelFormat, uint32_t usage, ResourceType,
                              PixelFormat checkFormat) override
    {
        if (adapter >= adapters.size())
            return kDeviceErrorNotAvailable;
        // Tests one bit, so other usage flags may be set as well. Without that bit any format is
        // accepted on an adapter that exists.
        if (usage & Usage::kDepthStencil)
            return Has(adapters[adapter].depthFormats, checkFormat) ? kResultOk : kDeviceErrorNotAvailable;
        return kResultOk;
    }
    HResult CheckDeviceMultiSampleType(uint32_t adapter, DeviceType, PixelFormat, bool,
                                       MultiSampleType type) override
    {
        if (adapter >= adapters.size())
            return kDeviceErrorNotAvailable;
        const auto samples = static_cast<uint32_t>(type);
        // The type's numeric value is compared with the limit: with maxSamples = 4, values 0 to 4
        // pass and 8 is refused.
        return samples == 0 || samples <= adapters[adapter].maxSamples ? kResultOk : kDeviceErrorNotAvailable;
    }
    HResult CheckDepthStencilMatch(uint32_t, DeviceType, PixelFormat, PixelFormat, PixelFormat) override
    {
        // Any combination matches, so a refused depth format can come from CheckDeviceFormat
        // alone.
        return kResultOk;
    }
    HResult GetDeviceCaps(uint32_t adapter, DeviceType, DeviceCaps& caps) override
    {
        if (adapter >= adapters.size())
            return kResultInvalidArgument;
        caps = adapters[adapter].caps;
        return adapters[adapter].capsResult;
    }
    HResult CreateDevice(uint32_t, DeviceType, Window*, uint32_t, PresentParameters&,
                         GraphicsDevice**) override
    {
        // The caller's device pointer is left as it was.
        return kResultFail;
    }

  private:
    static bool Has(const std::vector<PixelFormat>& list, PixelFormat format)
    {
        return std::find(list.begin(), list.end(), format) != list.end();
    }
    // A back buffer shows on a display of the same depth.
    static bool SameFamily(PixelFormat display, PixelFormat backBuffer)
    {
        auto family = [](PixelFormat f)
        {
            switch (f)
            {
            case PixelFormat::X8R8G8B8:
            case PixelFormat::A8R8G8B8:
                return 32;
            case PixelFormat::R5G6B5:
            case PixelFormat::X1R5G5B5:
            case PixelFormat::A1R5G5B5:
                return 16;
            default:
                return 0;
            }
        };
        // Formats not listed above share the value 0, so without the first test two unrelated ones
        // would count as the same depth.
        return family(display) != 0 && family(display) == family(backBuffer);
    }
};
