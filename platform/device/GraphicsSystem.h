#pragma once

// The graphics object: which adapters exist, what modes and formats they take, and the
// factory for devices. Adapters are displays; every check answers kResultOk or an error.

#include <cstdint>
#include <memory>

#include "platform/device/DeviceCaps.h"
#include "platform/device/GraphicsTypes.h"

class GraphicsDevice;
class Window;

class GraphicsSystem
{
  public:
    virtual ~GraphicsSystem() = default;

    virtual uint32_t GetAdapterCount() = 0;
    virtual HResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier& identifier) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter) = 0;
    virtual HResult EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode& displayMode) = 0;
    // The desktop mode of the adapter.
    virtual HResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode) = 0;
    // Whether a back-buffer format can be shown on a display format, windowed or full screen.
    virtual HResult CheckDeviceType(uint32_t adapter, DeviceType type, PixelFormat displayFormat,
                                    PixelFormat backBufferFormat, bool windowed) = 0;
    // Whether a resource of the given type, usage and format can be made while the display
    // shows adapterFormat (textures incl. the block formats, render targets, depth buffers).
    virtual HResult CheckDeviceFormat(uint32_t adapter, DeviceType type, PixelFormat adapterFormat,
                                      uint32_t usage, ResourceType resourceType, PixelFormat checkFormat) = 0;
    virtual HResult CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, PixelFormat surfaceFormat,
                                               bool windowed, MultiSampleType multiSampleType) = 0;
    virtual HResult CheckDepthStencilMatch(uint32_t adapter, DeviceType type, PixelFormat adapterFormat,
                                           PixelFormat renderTargetFormat,
                                           PixelFormat depthStencilFormat) = 0;
    virtual HResult GetDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps& caps) = 0;
    // The new device holds one reference for the caller. params may be adjusted (a back
    // buffer size of 0 becomes the window's client size).
    virtual HResult CreateDevice(uint32_t adapter, DeviceType type, Window* focusWindow,
                                 uint32_t behaviorFlags, PresentParameters& params,
                                 GraphicsDevice** device) = 0;
};

// The SDL2 + OpenGL graphics object. Video must be available (SDL video initialised on
// first use); without a display it still answers, with no adapter.
std::unique_ptr<GraphicsSystem> CreateGraphicsSystem();
