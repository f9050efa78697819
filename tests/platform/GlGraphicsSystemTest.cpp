/*
 * Asks the GL graphics system about adapters, display modes, formats and device limits, and checks
 * both the answers it must give and the requests it must refuse. The first test follows the order
 * of a starting program: adapter, desktop mode, formats that go with that mode, then capabilities.
 * The second checks what a failed device creation leaves behind. Both need a running display and
 * fail, instead of being skipped, when there is none.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/gl/GlGraphicsSystem.h"

namespace
{

// Looks only at whether one of the variables exists. It does not connect to the display, so a
// variable that names a dead server still passes here.
bool HaveDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

TEST(GlGraphicsSystem, ReportsTheDisplayAndTheFormatsTheGameAsksFor)
{
    ASSERT_TRUE(HaveDisplay()) << "no display: GL tests run under a virtual X server (xvfb-run)";
    GlGraphicsSystem system;
    ASSERT_GE(system.GetAdapterCount(), 1u);
    AdapterIdentifier id;
    ASSERT_EQ(system.GetAdapterIdentifier(0, 0, id), kResultOk);
    EXPECT_GT(std::strlen(id.description), 0u);
    // Valid indices end at count - 1, so the count itself is the first index that must be refused.
    // The mode list below is probed the same way.
    EXPECT_FALSE(Succeeded(system.GetAdapterIdentifier(system.GetAdapterCount(), 0, id)));

    DisplayMode desktop;
    ASSERT_EQ(system.GetAdapterDisplayMode(0, desktop), kResultOk);
    EXPECT_GT(desktop.width, 0u);
    EXPECT_EQ(desktop.format, PixelFormat::X8R8G8B8);
    ASSERT_GE(system.GetAdapterModeCount(0), 1u);
    DisplayMode mode;
    EXPECT_EQ(system.EnumAdapterModes(0, 0, mode), kResultOk);
    EXPECT_FALSE(Succeeded(system.EnumAdapterModes(0, system.GetAdapterModeCount(0), mode)));

    // The desktop format found above serves as the display format in the checks that follow, so
    // they describe the mode the screen is really in.
    const PixelFormat display = desktop.format;
    const DeviceType hal = DeviceType::Hardware;
    for (const PixelFormat format :
         {PixelFormat::Dxt1, PixelFormat::Dxt2, PixelFormat::Dxt3, PixelFormat::A8R8G8B8})
        EXPECT_EQ(system.CheckDeviceFormat(0, hal, display, 0, ResourceType::Texture, format), kResultOk)
            << PixelFormatName(format);
    EXPECT_EQ(system.CheckDeviceFormat(0, hal, display, Usage::kRenderTarget, ResourceType::Texture, display),
              kResultOk);
    EXPECT_EQ(system.CheckDeviceFormat(0, hal, display, Usage::kDepthStencil, ResourceType::Surface,
                                       PixelFormat::D24S8),
              kResultOk);
    EXPECT_FALSE(
        Succeeded(system.CheckDeviceFormat(0, hal, display, 0, ResourceType::Texture, PixelFormat::P8)));
    EXPECT_EQ(system.CheckDepthStencilMatch(0, hal, display, display, PixelFormat::D16), kResultOk);
    EXPECT_EQ(system.CheckDeviceType(0, hal, display, PixelFormat::A8R8G8B8, true), kResultOk);
    EXPECT_EQ(system.CheckDeviceMultiSampleType(0, hal, display, true, MultiSampleType::None), kResultOk);
    EXPECT_FALSE(
        Succeeded(system.CheckDeviceMultiSampleType(0, hal, display, true, static_cast<MultiSampleType>(1))));

    DeviceCaps caps;
    // Refusing the reference device comes first, and the same structure is then filled by the
    // hardware query whose values are checked.
    EXPECT_FALSE(Succeeded(system.GetDeviceCaps(0, DeviceType::Reference, caps)));
    ASSERT_EQ(system.GetDeviceCaps(0, hal, caps), kResultOk);
    EXPECT_GE(caps.maxTextureWidth, 1024u);
    EXPECT_EQ(caps.maxActiveLights, 8u);
    EXPECT_EQ(caps.maxTextureBlendStages, 3u);
    EXPECT_NE(caps.textureFilterCaps & FilterCap::kMipLinear, 0u);
    EXPECT_NE(caps.textureAddressCaps & AddressCap::kBorder, 0u);
    EXPECT_NE(caps.textureCaps & TextureCap::kCubeMap, 0u);
    EXPECT_NE(caps.textureCaps & TextureCap::kProjected, 0u);
}

TEST(GlGraphicsSystem, CreateDeviceWithoutAWindowFailsCleanly)
{
    ASSERT_TRUE(HaveDisplay()) << "no display: GL tests run under a virtual X server (xvfb-run)";
    GlGraphicsSystem system;
    PresentParameters params;
    // Starts as a non-null dummy that is never dereferenced. The null check after the call can
    // then pass only if the failed CreateDevice cleared the pointer itself.
    GraphicsDevice* device = reinterpret_cast<GraphicsDevice*>(1);
    EXPECT_FALSE(Succeeded(system.CreateDevice(0, DeviceType::Hardware, nullptr, 0, params, &device)));
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(system.LastError().empty());
    // A colour format in the depth-stencil field, with the window still null, must be refused as
    // well.
    params.autoDepthStencilFormat = PixelFormat::A8R8G8B8;
    EXPECT_FALSE(Succeeded(system.CreateDevice(0, DeviceType::Hardware, nullptr, 0, params, &device)));
}
