#pragma once

// A device and graphics object that draw nothing. Loaders and their tests use them: every
// state, resource, lock and draw check works as on the real device, and what the adapter
// reports (name, memory, caps, formats, validation answers) is whatever the test sets.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/BasicDevice.h"
#include "platform/device/GraphicsSystem.h"

// What a null adapter reports.
struct NullAdapterConfig
{
    std::string description = "NULL GRAPHICS ADAPTER";
    std::string driver = "null";
    std::vector<DisplayMode> modes = {{640, 480, 60, PixelFormat::X8R8G8B8},
                                      {800, 600, 60, PixelFormat::X8R8G8B8},
                                      {1024, 768, 60, PixelFormat::X8R8G8B8},
                                      {1280, 1024, 60, PixelFormat::X8R8G8B8}};
    DisplayMode desktop = {1280, 1024, 60, PixelFormat::X8R8G8B8};
    DeviceCaps caps = EmulatedDeviceCaps(4096);
    std::vector<PixelFormat> backBufferFormats = {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8,
                                                  PixelFormat::R5G6B5};
    std::vector<PixelFormat> textureFormats = {
        PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5, PixelFormat::A1R5G5B5,
        PixelFormat::X1R5G5B5, PixelFormat::A4R4G4B4, PixelFormat::A8,     PixelFormat::L8,
        PixelFormat::A8L8,     PixelFormat::Dxt1,     PixelFormat::Dxt2,   PixelFormat::Dxt3,
        PixelFormat::Dxt4,     PixelFormat::Dxt5};
    std::vector<PixelFormat> renderTargetFormats = {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8,
                                                    PixelFormat::R5G6B5};
    std::vector<PixelFormat> depthFormats = {PixelFormat::D16, PixelFormat::D24X8, PixelFormat::D24S8,
                                             PixelFormat::D32};
    uint32_t maxMultiSamples = 4; // 0 or 1: no multisampling
    uint32_t videoMemoryBytes = 128u << 20;
    // Answers ValidateDevice in place of the emulation's own answer when set.
    std::function<HResult(const DeviceState&, uint32_t* passes)> validate;
};

class NullDevice : public BasicDevice
{
  public:
    NullDevice(GraphicsSystem* system, const NullAdapterConfig& config,
               const DeviceCreationParameters& creation, const PresentParameters& params);

    // Makes a device without a graphics object (loader tests). Holds one reference.
    static NullDevice* CreateStandalone(const NullAdapterConfig& config = NullAdapterConfig{},
                                        uint32_t backBufferWidth = 640, uint32_t backBufferHeight = 480);

    HResult ValidateDevice(uint32_t* passes) override;
    // Makes TestCooperativeLevel and Present answer a lost device until Reset.
    void SimulateDeviceLost() { lost = true; }

    HResult TestCooperativeLevel() override;
    HResult Present() override;

  protected:
    // What a standalone device is made with: a back buffer of the given size in the
    // adapter's desktop format.
    static PresentParameters StandaloneParameters(const NullAdapterConfig& config, uint32_t backBufferWidth,
                                                  uint32_t backBufferHeight);

    HResult OnReset(PresentParameters& params) override;
    uint32_t VideoMemoryBytes() override { return config.videoMemoryBytes; }

  private:
    NullAdapterConfig config;
    bool lost = false;
};

class NullGraphicsSystem : public GraphicsSystem
{
  public:
    explicit NullGraphicsSystem(std::vector<NullAdapterConfig> adapters = {NullAdapterConfig{}});

    NullAdapterConfig& Adapter(uint32_t index) { return adapters[index]; }

    uint32_t GetAdapterCount() override;
    HResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier& identifier) override;
    uint32_t GetAdapterModeCount(uint32_t adapter) override;
    HResult EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode& displayMode) override;
    HResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode) override;
    HResult CheckDeviceType(uint32_t adapter, DeviceType type, PixelFormat displayFormat,
                            PixelFormat backBufferFormat, bool windowed) override;
    HResult CheckDeviceFormat(uint32_t adapter, DeviceType type, PixelFormat adapterFormat, uint32_t usage,
                              ResourceType resourceType, PixelFormat checkFormat) override;
    HResult CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, PixelFormat surfaceFormat,
                                       bool windowed, MultiSampleType multiSampleType) override;
    HResult CheckDepthStencilMatch(uint32_t adapter, DeviceType type, PixelFormat adapterFormat,
                                   PixelFormat renderTargetFormat, PixelFormat depthStencilFormat) override;
    HResult GetDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps& caps) override;
    HResult CreateDevice(uint32_t adapter, DeviceType type, Window* focusWindow, uint32_t behaviorFlags,
                         PresentParameters& params, GraphicsDevice** device) override;

  private:
    std::vector<NullAdapterConfig> adapters;
};
