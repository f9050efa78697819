#pragma once

// A GL device on a small hidden window for tests that draw and read pixels back (or on a shown one, for
// the benchmarks that time what a player's window costs). Needs a display (the test script runs everything
// under a virtual X server); without one, Failure says why and the test fails rather than silently passing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Window.h"
#include "platform/gl/GlDevice.h"
#include "platform/gl/GlGraphicsSystem.h"

struct GlTestDevice
{
    // fullScreen presents as a full-screen swap chain would (where the gamma ramp counts), on
    // the same small hidden window.
    explicit GlTestDevice(uint32_t width = 64, uint32_t height = 64, PixelFormat depth = PixelFormat::D24S8,
                          MultiSampleType samples = MultiSampleType::None, bool fullScreen = false,
                          bool shown = false);
    ~GlTestDevice();

    bool Ok() const { return device != nullptr; }
    const std::string& Failure() const { return failure; }

    // Presents and reads the shown frame back (0xAARRGGBB, top row first).
    std::vector<uint32_t> PresentAndRead();
    uint32_t Pixel(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) const
    {
        return pixels[y * width + x];
    }

    uint32_t width;
    uint32_t height;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlGraphicsSystem> system;
    GlDevice* device = nullptr;
    std::string failure;
};

// A frame begun as the game begins one: the scene begun, the viewport over the whole back buffer, colour
// cleared to opaque black and depth to 1.
void BeginClearedFrame(GraphicsDevice* device, uint32_t width, uint32_t height);

// Shows the window and waits, a bounded number of event rounds, for the window system to
// give it the input focus; whether it has it.
bool FocusTestWindow(Window& window);

// Stage 0 colour straight from the diffuse colour.
void UseDiffuseColor(GraphicsDevice* device);

// A 2x1 managed A8R8G8B8 texture, left texel then right; asserts it was made (call it
// under ASSERT_NO_FATAL_FAILURE).
void MakeTwoTexelTexture(GlTestDevice& gl, uint32_t left, uint32_t right, DeviceTexture*& texture);

// Each channel of two colours within the given step.
bool ColorsNear(uint32_t a, uint32_t b, int step = 1);
std::string ColorText(uint32_t color);

// Where a picture test leaves a PNG to be looked at: beside the test program.
std::string TestPicturePath(const std::string& name);

// Asserts the fixture has a device, with the reason when it has none.
#define REQUIRE_GL_DEVICE(fixture) ASSERT_TRUE((fixture).Ok()) << (fixture).Failure()
