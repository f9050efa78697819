// Draw throughput of the GL device: 10,000 small batches a frame, each changing some
// state (texture, texture factor, blending, transform) before its draw, so the state
// filtering, program cache and uniform uploads are all on the measured path.
// Run under a display (xvfb-run with the software renderer for the reference figure).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/gl/GlDevice.h"
#include "platform/gl/GlGraphicsSystem.h"
#include "platform/core/Window.h"

namespace
{

struct Vertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

void DeviceSmallStateChangingBatches(benchmark::State& state)
{
    std::unique_ptr<Window> window = Window::Create("device bench", 256, 256, WindowFlag::kHidden);
    if (!window)
    {
        state.SkipWithError("no window (run under a display)");
        return;
    }
    GlGraphicsSystem system;
    PresentParameters params;
    params.backBufferWidth = 256;
    params.backBufferHeight = 256;
    params.backBufferFormat = PixelFormat::X8R8G8B8;
    params.deviceWindow = window.get();
    params.autoDepthStencilFormat = PixelFormat::D24S8;
    params.presentationInterval = PresentInterval::kImmediate;
    GraphicsDevice* device = nullptr;
    if (Failed(system.CreateDevice(0, DeviceType::Hardware, window.get(), 0, params, &device)))
    {
        state.SkipWithError("no GL device");
        return;
    }

    DeviceTexture* textures[2] = {};
    for (int t = 0; t < 2; ++t)
    {
        device->CreateTexture(4, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &textures[t]);
        LockedRect locked;
        textures[t]->LockRect(0, locked, nullptr, 0);
        std::memset(locked.bits, t ? 0xC0 : 0x40, 64);
        textures[t]->UnlockRect(0);
    }
    VertexBuffer* vb = nullptr;
    device->CreateVertexBuffer(4 * sizeof(Vertex), Usage::kWriteOnly, 0x142, MemoryPool::Managed, &vb);
    uint8_t* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    const Vertex quad[4] = {{-0.02f, -0.02f, 0.5f, 0xFFFFFFFFu, 0, 1},
                            {-0.02f, 0.02f, 0.5f, 0xFFFFFFFFu, 0, 0},
                            {0.02f, -0.02f, 0.5f, 0xFFFFFFFFu, 1, 1},
                            {0.02f, 0.02f, 0.5f, 0xFFFFFFFFu, 1, 0}};
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetVertexFormat(0x142);
    device->SetStreamSource(0, vb, sizeof(Vertex));
    device->SetTextureStageState(0, TextureStageState::ColorOp,
                                 static_cast<uint32_t>(TextureOp::BlendFactorAlpha));

    constexpr int kBatches = 10000;
    for (auto _ : state)
    {
        device->BeginScene();
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        for (int i = 0; i < kBatches; ++i)
        {
            device->SetTexture(0, textures[i & 1]);
            device->SetRenderState(RenderState::TextureFactor, 0x01000000u * static_cast<uint32_t>(i & 0xFF));
            device->SetRenderState(RenderState::AlphaBlendEnable, (i >> 1) & 1);
            const float x = static_cast<float>(i % 100) / 50.0f - 1.0f;
            const float y = static_cast<float>(i / 100) / 50.0f - 1.0f;
            device->SetTransform(TransformType::View, MatrixTranslation(x, y, 0.0f));
            device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
        }
        device->EndScene();
        device->Present();
    }
    state.counters["draws_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBatches, benchmark::Counter::kIsRate);
    state.counters["programs"] = static_cast<double>(static_cast<GlDevice*>(device)->GetProgramCount());

    vb->Release();
    textures[0]->Release();
    textures[1]->Release();
    device->Release();
}

} // namespace

BENCHMARK(DeviceSmallStateChangingBatches)->Unit(benchmark::kMillisecond)->UseRealTime();
