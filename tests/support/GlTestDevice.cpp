/*
 * Builds a window, a graphics system and a GL device in that order, so that tests can draw and
 * read the pixels back. When a step of the constructor fails, it stores the reason in failure and
 * returns with device still null, which is what Ok tests. The free functions are small helpers
 * around such a device: BeginClearedFrame opens a scene and leaves it open for the caller's draws,
 * and PresentAndRead later returns what was shown.
 */
#include "support/GlTestDevice.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

GlTestDevice::GlTestDevice(uint32_t w, uint32_t h, PixelFormat depth, MultiSampleType samples,
                           bool fullScreen, bool shown)
    : width(w), height(h)
{
    // Either variable is enough, X11 or Wayland. Checking first gives a clearer reason than a
    // failed window would.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    {
        failure = "no display: GL tests run under a virtual X server (xvfb-run)";
        return;
    }
    window = Window::Create("device test", static_cast<int>(w), static_cast<int>(h),
                            shown ? 0u : WindowFlag::kHidden);
    if (!window)
    {
        failure = "no window: " + Window::LastError();
        return;
    }
    system = std::make_unique<GlGraphicsSystem>();
    PresentParameters params;
    params.backBufferWidth = w;
    params.backBufferHeight = h;
    params.backBufferFormat = PixelFormat::X8R8G8B8;
    params.deviceWindow = window.get();
    params.windowed = !fullScreen;
    // PixelFormat::Unknown asks for a device without a depth buffer.
    params.enableAutoDepthStencil = depth != PixelFormat::Unknown;
    params.autoDepthStencilFormat = depth;
    params.multiSampleType = samples;
    // Presents do not wait for the display's refresh, so it does not slow tests or skew timings.
    params.presentationInterval = PresentInterval::kImmediate;
    GraphicsDevice* made = nullptr;
    if (Failed(system->CreateDevice(0, DeviceType::Hardware, window.get(),
                                    CreateFlag::kHardwareVertexProcessing, params, &made)))
    {
        failure = "no GL device: " + system->LastError();
        return;
    }
    device = static_cast<GlDevice*>(made);
}

GlTestDevice::~GlTestDevice()
{
    // The device goes first, while the system and window it was created with still exist. It is
    // null after a failed constructor.
    if (device)
        device->Release();
    system.reset();
    window.reset();
}

void BeginClearedFrame(GraphicsDevice* device, uint32_t width, uint32_t height)
{
    device->BeginScene();
    DeviceViewport viewport;
    viewport.width = width;
    viewport.height = height;
    device->SetViewport(viewport);
    device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
}

std::vector<uint32_t> GlTestDevice::PresentAndRead()
{
    // Must come before Present, as it applies to the next frame shown.
    device->KeepNextFrontBuffer();
    device->Present();
    std::vector<uint32_t> pixels;
    uint32_t w = 0;
    uint32_t h = 0;
    device->GetFrontBufferData(pixels, w, h);
    return pixels;
}

bool FocusTestWindow(Window& window)
{
    SDL_Window* sdl = window.GetSdlWindow();
    SDL_ShowWindow(sdl);
    SDL_RaiseWindow(sdl);
    SDL_SetWindowInputFocus(sdl);
    // Focus arrives as an event, so each round pumps the queue. 1000 rounds of 5 ms give up after
    // about five seconds.
    for (int round = 0; round < 1000 && !window.HasInputFocus(); ++round)
    {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    return window.HasInputFocus();
}

void UseDiffuseColor(GraphicsDevice* device)
{
    device->SetTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kDiffuse);
}

void MakeTwoTexelTexture(GlTestDevice& gl, uint32_t left, uint32_t right, DeviceTexture*& texture)
{
    ASSERT_EQ(gl.device->CreateTexture(2, 1, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
              kResultOk);
    LockedRect locked;
    texture->LockRect(0, locked, nullptr, 0);
    // The texture has a single row, so the pitch is not needed.
    static_cast<uint32_t*>(locked.bits)[0] = left;
    static_cast<uint32_t*>(locked.bits)[1] = right;
    texture->UnlockRect(0);
}

bool ColorsNear(uint32_t a, uint32_t b, int step)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Signed values let the difference go below zero. Alpha is compared too: with step 1, 0x80
        // and 0x81 match but 0x80 and 0x82 do not.
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > step || cb - ca > step)
            return false;
    }
    return true;
}

std::string ColorText(uint32_t color)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", color);
    return text;
}

std::string TestPicturePath(const std::string& name)
{
    std::error_code error;
    // If the link cannot be read, the current folder is used instead.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::current_path() : self.parent_path()).string() + "/" + name;
}
