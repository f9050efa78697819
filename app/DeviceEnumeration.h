#pragma once

#include "platform/device/DeviceCaps.h"
#include "platform/device/GraphicsSystem.h"
#include "platform/device/GraphicsTypes.h"

#include <memory>
#include <vector>

// How vertices are processed on a device; also the order of preference when a
// combination offers several.
enum class VertexProcessingType
{
    Software = 0,
    Mixed = 1,
    Hardware = 2,
    PureHardware = 3,
};

// The device-creation flags for a vertex processing type (0 for an unknown one).
uint32_t BehaviorFlagsFor(VertexProcessingType type);

// The least a display mode, format and depth buffer must offer to be listed.
struct EnumConstraints
{
    int minFullscreenWidth = 0;
    int minFullscreenHeight = 0;
    int minColorChannelBits = 0;
    int minAlphaChannelBits = 0;
    int minDepthBits = 0;
    int minStencilBits = 0;
    bool mixedVertexProcessingOffered = false;
};

// One way a device can show a back buffer: on which display format, windowed or
// not, and what goes with it. Every list keeps the order of preference.
struct DeviceCombo
{
    uint32_t adapterOrdinal = 0;
    DeviceType deviceType = DeviceType::Hardware;
    PixelFormat adapterFormat = PixelFormat::Unknown;
    PixelFormat backBufferFormat = PixelFormat::Unknown;
    bool windowed = false;
    std::vector<PixelFormat> depthStencilFormats;
    std::vector<MultiSampleType> multiSampleTypes;
    std::vector<VertexProcessingType> vertexProcessingTypes;
    std::vector<uint32_t> presentIntervals;
};

struct DeviceInfo
{
    uint32_t adapterOrdinal = 0;
    DeviceType deviceType = DeviceType::Hardware;
    DeviceCaps caps;
    std::vector<std::unique_ptr<DeviceCombo>> combos;
};

struct AdapterInfo
{
    uint32_t adapterOrdinal = 0;
    AdapterIdentifier identifier;
    std::vector<DisplayMode> displayModes;
    std::vector<std::unique_ptr<DeviceInfo>> devices;
};

// Channel widths that decide whether a format is good enough.
int ColorChannelBits(PixelFormat format);
int AlphaChannelBits(PixelFormat format);

// Every adapter with its display modes and, for its hardware device, every
// display/back-buffer format pairing it accepts with what goes with it. Built
// once at start-up; the frame picks its settings from it.
class DeviceEnumeration
{
  public:
    DeviceEnumeration(GraphicsSystem* graphics, int minFullscreenWidth, int minFullscreenHeight,
                      int minColorChannelBits, int minAlphaChannelBits, int minDepthBits, int minStencilBits);

    // Appends what it finds to the adapter list (an earlier list is kept).
    HResult Enumerate();

    GraphicsSystem* graphics = nullptr; // not owned
    std::vector<std::unique_ptr<AdapterInfo>> adapters;
    EnumConstraints constraints;

  private:
    HResult EnumerateDevices(AdapterInfo& adapter, const std::vector<PixelFormat>& adapterFormats);
    void EnumerateCombos(DeviceInfo& device, const std::vector<PixelFormat>& adapterFormats);
    void BuildDepthStencilFormats(DeviceCombo& combo);
    void BuildMultiSampleTypes(DeviceCombo& combo);
    void BuildVertexProcessingTypes(const DeviceInfo& device, DeviceCombo& combo);
    void BuildPresentIntervals(const DeviceInfo& device, DeviceCombo& combo);
};
