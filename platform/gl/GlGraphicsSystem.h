#pragma once

// The graphics object over SDL displays and OpenGL: adapters are SDL displays, what the
// driver offers is read once from a small hidden probe window. The probe's context is kept
// for the first device, which would otherwise make another at once.

#include <vector>

#include "platform/device/GraphicsSystem.h"
#include "platform/gl/GlDevice.h"

class GlGraphicsSystem : public GraphicsSystem
{
  public:
    GlGraphicsSystem();
    ~GlGraphicsSystem() override;

    // What the probe found (renderer name, limits); empty renderer when video did not start.
    const GlContextInfo& GetContextInfo();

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

    // The reason the last CreateDevice failed.
    const std::string& LastError() const { return lastError; }

  private:
    bool ValidAdapter(uint32_t adapter, DeviceType type);
    void Probe();

    bool videoStarted = false;
    bool probed = false;
    GlContextInfo contextInfo;
    void* spareContext = nullptr;
    std::string lastError;
};
