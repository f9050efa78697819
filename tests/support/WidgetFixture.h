#pragma once

// What the widget tests draw with: a recording device that can be told to refuse buffers, a font picture
// 512 texels wide (32-unit glyph cells) and glyph metrics where every glyph is 12 wide, with the interface's
// own extra width 4, spacing -4 and line height 24: a glyph advances the pen by 12 and a quad is 16 wide.

#include "app/BitmapFont.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/widgets/WidgetQuad.h"
#include "support/TempFolder.h"
#include "support/TextureFixtures.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class BufferRefusingDevice final : public RecordingDevice
{
  public:
    static BufferRefusingDevice* Create()
    {
        return new BufferRefusingDevice(nullptr, NullAdapterConfig{}, DeviceCreationParameters{},
                                        StandaloneParameters(NullAdapterConfig{}, 640, 480));
    }

    HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                               VertexBuffer** buffer) override
    {
        if (refuseBuffers)
        {
            *buffer = nullptr;
            return kResultOutOfMemory;
        }
        return RecordingDevice::CreateVertexBuffer(length, usage, fvf, pool, buffer);
    }

    bool refuseBuffers = false;

  private:
    using RecordingDevice::RecordingDevice;
};

struct WidgetFixture
{
    static constexpr uint32_t kGlyphWidth = 12;

    WidgetFixture()
    {
        folder.Write("font.png", PngBytes(512, 512, 0xFFFFFFFFu));
        folder.Write("art.png", PngBytes(256, 128, 0xFF808080u));
        fontTexture = FromId<Material>(cache->AddTexture(device, "font.png", "", false, false));
        art = FromId<Material>(cache->AddTexture(device, "art.png", "", false, false));
        font.glyphWidths.fill(kGlyphWidth);
        font.spacing = -4.0f;
        font.extraWidth = 4;
        font.lineHeight = 24.0f;
        device->ClearLog();
    }
    ~WidgetFixture()
    {
        cache.reset();
        device->Release();
    }

    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    BufferRefusingDevice* device = BufferRefusingDevice::Create();
    std::unique_ptr<RefManager> cache = std::make_unique<RefManager>(&settings, nullptr, folder.Path());
    Material* fontTexture = nullptr;
    Material* art = nullptr;
    BitmapFont font;
};

// The vertices a buffer holds.
inline std::vector<WidgetVertex> VerticesOf(const VertexBuffer* buffer)
{
    if (buffer == nullptr)
        return {};
    const auto* first = reinterpret_cast<const WidgetVertex*>(buffer->GetData());
    return {first, first + buffer->GetSize() / sizeof(WidgetVertex)};
}

// Where a local point lands on the 1024 x 768 virtual screen (y down) under a view matrix.
inline Vec2 OnScreen(float x, float y, const Matrix& view)
{
    const float vx = x * view.m[0][0] + y * view.m[1][0] + view.m[3][0];
    const float vy = x * view.m[0][1] + y * view.m[1][1] + view.m[3][1];
    return {vx + kVirtualScreenWidth / 2.0f, kVirtualScreenHeight / 2.0f - vy};
}
