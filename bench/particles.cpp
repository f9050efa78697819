// Particle throughput: 5,000 live particles of one type updated and drawn every frame.
// Three views of the same frame split the cost: the full frame on the GL device, the same
// drawing on the null device (building each quad's transform plus the state calls, with no
// GL behind them), and the quad transforms alone. Run under a display (xvfb-run with the
// software renderer for the reference figure).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "app/HardwareInfo.h"
#include "app/Settings.h"
#include "engine/effects/EffectDrawing.h"
#include "engine/effects/ParticleEmitter.h"
#include "engine/render/Camera.h"
#include "platform/core/Random.h"
#include "platform/core/Window.h"
#include "platform/gl/GlGraphicsSystem.h"
#include "tests/support/NullDevice.h"

namespace
{
// Drives one particle scene through three timed loops. Each builds a device, then a scene that
// fills an emitter with the same seeded particles, and runs until the benchmark library stops it.
// The GL and null-device loops share one frame routine that steps the emitter and then draws it;
// the third steps the emitter and computes the quad matrices itself. The scene holds device
// resources, so it lives in an inner block that ends before the device is released.
constexpr int kParticles = 5000;
constexpr uint32_t kSize = 256;

struct Scene
{
    HardwareInfo hardware;
    // Built from the member above it, so the declaration order of these two matters.
    Settings settings{hardware, "/tmp/", "/tmp/"};
    std::unique_ptr<Camera> camera;
    std::unique_ptr<ParticleEmitter> emitter;
    DeviceTexture* texture = nullptr;

    explicit Scene(GraphicsDevice* device)
    {
        // The size goes in before the camera is built from these settings.
        settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kSize));
        settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kSize));
        camera = std::make_unique<Camera>(&settings);
        // Along z the cloud spans -10.0 to 9.9, so from this eye it lies 30 to about 50 units
        // away.
        camera->eye = {0.0f, 0.0f, -40.0f};
        camera->Update();
        emitter = std::make_unique<ParticleEmitter>(device, &settings, 2 * kParticles, 0.5f, Vec3{}, 0.0f,
                                                    0.0f, 2, 0.1f, false, false);
        // A fixed seed gives every run and all three benchmarks the same cloud, which keeps their
        // times comparable.
        GameSrand(1);
        for (int i = 0; i < kParticles; ++i)
        {
            // Each draw is reduced to 0..199 and mapped to steps of 0.1: 0 gives -10.0, 137 gives
            // 3.7, 199 gives 9.9. Braces evaluate left to right, so the x, y, z order of the draws
            // is fixed.
            const Vec3 at{static_cast<float>(GameRand() % 200) * 0.1f - 10.0f,
                          static_cast<float>(GameRand() % 200) * 0.1f - 10.0f,
                          static_cast<float>(GameRand() % 200) * 0.1f - 10.0f};
            // The index modulo 4 cycles through 0, 1, 2, 3, giving 1,250 particles each value.
            emitter->AddParticle(
                new Particle(at, Vec3{}, 1.0f, 1e9f, 0.0f, 30.0f, static_cast<uint32_t>(i % 4), 0, 255));
        }
        device->CreateTexture(4, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture);
        LockedRect locked;
        texture->LockRect(0, locked, nullptr, 0);
        // 64 bytes are 4 x 4 texels of 4 bytes, written as one run, which relies on rows lying 16
        // bytes apart. Alpha becomes 0xC0, about 75%, so the quads really blend with what is
        // behind them.
        std::memset(locked.bits, 0xC0, 64);
        texture->UnlockRect(0);
    }
    ~Scene()
    {
        // The emitter goes first, while the texture, camera and settings still exist.
        emitter.reset();
        if (texture)
            texture->Release();
    }

    void Frame(GraphicsDevice* device)
    {
        // A fixed step, not measured time, so each iteration simulates the same amount however
        // slow the renderer is.
        emitter->Update(0.016f);
        device->SetTransform(TransformType::Projection, camera->projection);
        effects::BeginEffectPass(device, static_cast<uint32_t>(Blend::SrcAlpha),
                                 static_cast<uint32_t>(Blend::InvSrcAlpha));
        device->SetTexture(0, texture);
        emitter->Render(device, camera->view, camera.get());
        effects::EndEffectPass(device);
    }
};

// The back buffer every frame here draws into.
PresentParameters FrameParameters()
{
    PresentParameters params;
    params.backBufferWidth = kSize;
    params.backBufferHeight = kSize;
    params.backBufferFormat = PixelFormat::X8R8G8B8;
    return params;
}

void ParticlesFrameOnGlDevice(benchmark::State& state)
{
    // Declared before the graphics system, so it is destroyed after it.
    std::unique_ptr<Window> window = Window::Create("particle bench", static_cast<int>(kSize),
                                                    static_cast<int>(kSize), WindowFlag::kHidden);
    if (!window)
    {
        state.SkipWithError("no window (run under a display)");
        return;
    }
    GlGraphicsSystem system;
    PresentParameters params = FrameParameters();
    params.deviceWindow = window.get();
    params.autoDepthStencilFormat = PixelFormat::D24S8;
    // Presenting without waiting for the display's refresh; otherwise the figure would be held to
    // the refresh rate.
    params.presentationInterval = PresentInterval::kImmediate;
    GraphicsDevice* device = nullptr;
    if (Failed(system.CreateDevice(0, DeviceType::Hardware, window.get(), 0, params, &device)))
    {
        state.SkipWithError("no GL device");
        return;
    }
    {
        Scene scene(device);
        for (auto _ : state)
        {
            device->BeginScene();
            device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
            scene.Frame(device);
            device->EndScene();
            device->Present();
        }
        // Counts particles, not frames: 100 iterations report 500,000 items, so the rate reads as
        // particles per second.
        state.SetItemsProcessed(state.iterations() * kParticles);
    }
    device->Release();
}
BENCHMARK(ParticlesFrameOnGlDevice)->Unit(benchmark::kMillisecond);

void ParticlesFrameOnNullDevice(benchmark::State& state)
{
    NullGraphicsSystem system({NullAdapterConfig{}});
    GraphicsDevice* device =
        new NullDevice(&system, NullAdapterConfig{}, DeviceCreationParameters{}, FrameParameters());
    {
        Scene scene(device);
        // No scene begin, clear or present here, unlike the GL loop, so those calls are part of
        // the difference between the two figures.
        for (auto _ : state)
            scene.Frame(device);
        state.SetItemsProcessed(state.iterations() * kParticles);
    }
    device->Release();
}
BENCHMARK(ParticlesFrameOnNullDevice)->Unit(benchmark::kMillisecond);

void ParticleQuadTransformsOnly(benchmark::State& state)
{
    NullGraphicsSystem system({NullAdapterConfig{}});
    GraphicsDevice* device =
        new NullDevice(&system, NullAdapterConfig{}, DeviceCreationParameters{}, FrameParameters());
    {
        Scene scene(device);
        // Computed once outside the timing, since nothing in this loop moves the camera.
        const Matrix billboard = effects::BillboardFrom(scene.camera->view);
        for (auto _ : state)
        {
            // The simulation step is timed here as well, as it is in the other two loops.
            scene.emitter->Update(0.016f);
            for (auto* node = scene.emitter->particles.Head(); node; node = node->next)
            {
                const Particle& p = *node->element;
                Matrix w =
                    effects::QuadTransform(p.scale, p.rotation, billboard, p.position, scene.camera->view);
                // Nothing reads the matrix, so without this the compiler could drop the work being
                // measured.
                benchmark::DoNotOptimize(w);
            }
        }
        state.SetItemsProcessed(state.iterations() * kParticles);
    }
    device->Release();
}
BENCHMARK(ParticleQuadTransformsOnly)->Unit(benchmark::kMillisecond);
} // namespace
