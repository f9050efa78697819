// Draw throughput of the GL device against plain GL doing the same work in the same run.
// A frame is 10,000 small batches; each benchmark times the device's frame and then the
// plain-GL frame (same window, own context, plain uniforms, no state filtering) and
// prints both with their ratio, so one run gives the figure and its baseline.
//  - transform only: each batch moves (a new world matrix), nothing else changes;
//  - state changing: each batch changes texture, texture factor, blending and transform.
// Frames end with glFinish so the software renderer's work is inside the timing; the
// swap is outside. The idle frame compares a clear and present with a clear and swap.
// Run under a display (xvfb-run with the software renderer for the reference figure).

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Window.h"
#include "platform/gl/GlDevice.h"
#include "platform/gl/GlGraphicsSystem.h"
#include "tests/support/GlTestDevice.h"
#include "tests/support/NullDevice.h"

namespace
{

using BenchClock = std::chrono::steady_clock;

struct Vertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kVertexFvf = 0x142; // position, diffuse, one coordinate set
constexpr int kBatches = 10000;

const Vertex kQuad[4] = {{-0.02f, -0.02f, 0.5f, 0xFFFFFFFFu, 0, 1},
                         {-0.02f, 0.02f, 0.5f, 0xFFFFFFFFu, 0, 0},
                         {0.02f, -0.02f, 0.5f, 0xFFFFFFFFu, 1, 1},
                         {0.02f, 0.02f, 0.5f, 0xFFFFFFFFu, 1, 0}};

Matrix BatchTranslation(int i)
{
    const float x = static_cast<float>(i % 100) / 50.0f - 1.0f;
    const float y = static_cast<float>(i / 100) / 50.0f - 1.0f;
    return MatrixTranslation(x, y, 0.0f);
}

double Seconds(BenchClock::time_point from, BenchClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The device with two small textures and a quad buffer, set up as the batches draw.
struct DeviceScene
{
    // fullScreen presents as a full-screen swap chain (where the gamma ramp counts); focused
    // shows the window and waits for the input focus, so the display can take the ramp.
    explicit DeviceScene(int width = 256, int height = 256, bool fullScreen = false, bool focused = false)
    {
        window = Window::Create("device bench", width, height, WindowFlag::kHidden);
        if (!window || (focused && !FocusTestWindow(*window)))
            return;
        PresentParameters params;
        params.windowed = !fullScreen;
        params.backBufferWidth = static_cast<uint32_t>(width);
        params.backBufferHeight = static_cast<uint32_t>(height);
        params.backBufferFormat = PixelFormat::X8R8G8B8;
        params.deviceWindow = window.get();
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = PixelFormat::D24S8;
        params.presentationInterval = PresentInterval::kImmediate;
        GraphicsDevice* made = nullptr;
        if (Failed(system.CreateDevice(0, DeviceType::Hardware, window.get(), 0, params, &made)))
            return;
        device = made;
        for (int t = 0; t < 2; ++t)
        {
            device->CreateTexture(4, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &textures[t]);
            LockedRect locked;
            textures[t]->LockRect(0, locked, nullptr, 0);
            std::memset(locked.bits, t ? 0xC0 : 0x40, 64);
            textures[t]->UnlockRect(0);
        }
        device->CreateVertexBuffer(4 * sizeof(Vertex), Usage::kWriteOnly, kVertexFvf, MemoryPool::Managed,
                                   &vb);
        uint8_t* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, kQuad, sizeof kQuad);
        vb->Unlock();
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
        device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
        device->SetVertexFormat(kVertexFvf);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->SetTextureStageState(0, TextureStageState::ColorOp,
                                     static_cast<uint32_t>(TextureOp::BlendFactorAlpha));
        device->SetTexture(0, textures[0]);
    }
    ~DeviceScene()
    {
        if (vb)
            vb->Release();
        for (DeviceTexture* texture : textures)
            if (texture)
                texture->Release();
        if (device)
            device->Release();
    }
    bool Ok() const { return device != nullptr; }
    // The device's context, made current outside the timing as the plain scene's is.
    void MakeCurrent() { static_cast<GlDevice*>(device)->MakeCurrent(); }

    std::unique_ptr<Window> window;
    GlGraphicsSystem system;
    GraphicsDevice* device = nullptr;
    DeviceTexture* textures[2] = {};
    VertexBuffer* vb = nullptr;
};

// The batches need a display; without one the benchmark says so and stops.
bool SkipWithoutDevice(benchmark::State& state, const DeviceScene& scene)
{
    if (scene.Ok())
        return false;
    state.SkipWithError("no GL device (run under a display)");
    return true;
}

// The same quads in plain GL: one program with plain uniforms doing what the device's
// generated program does for this set-up (texture blended over the diffuse colour by the
// factor's alpha), its own context on the device's window.
struct RawScene
{
    RawScene(Window* window, int width, int height) : sdlWindow(window->GetSdlWindow())
    {
        SDL_GLContext previous = SDL_GL_GetCurrentContext();
        context = SDL_GL_CreateContext(sdlWindow);
        if (!context)
            return;
        const char* vs = R"(#version 330
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aDiffuse;
layout(location = 4) in vec2 aTex;
uniform mat4 uWorldView;
uniform mat4 uProjection;
out vec4 vDiffuse;
out vec2 vTex;
void main() {
    gl_Position = uProjection * (uWorldView * vec4(aPosition, 1.0));
    vDiffuse = aDiffuse;
    vTex = aTex;
}
)";
        const char* fs = R"(#version 330
in vec4 vDiffuse;
in vec2 vTex;
uniform sampler2D uSampler;
uniform vec4 uFactor;
out vec4 fragColor;
void main() {
    vec4 t = texture(uSampler, vTex);
    fragColor = vec4(mix(vDiffuse.rgb, t.rgb, uFactor.a), t.a);
}
)";
        program = glCreateProgram();
        for (const auto& [type, source] :
             {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}})
        {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        glUseProgram(program);
        worldViewAt = glGetUniformLocation(program, "uWorldView");
        factorAt = glGetUniformLocation(program, "uFactor");
        const Matrix identity = MatrixIdentity();
        glUniformMatrix4fv(glGetUniformLocation(program, "uProjection"), 1, GL_FALSE, &identity.m[0][0]);
        glUniform1i(glGetUniformLocation(program, "uSampler"), 0);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
        glEnableVertexAttribArray(4);
        glGenTextures(2, textures);
        for (int t = 0; t < 2; ++t)
        {
            uint8_t texels[64];
            std::memset(texels, t ? 0xC0 : 0x40, sizeof texels);
            glBindTexture(GL_TEXTURE_2D, textures[t]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        // Drawn into the window's colour and depth-stencil buffers, as the device draws,
        // so both rasterise the same work.
        glViewport(0, 0, width, height);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (previous)
            SDL_GL_MakeCurrent(sdlWindow, previous);
    }
    ~RawScene()
    {
        if (!context)
            return;
        SDL_GLContext previous = SDL_GL_GetCurrentContext();
        SDL_GL_MakeCurrent(sdlWindow, context);
        glDeleteTextures(2, textures);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
        SDL_GL_MakeCurrent(sdlWindow, previous);
        SDL_GL_DeleteContext(context);
    }
    void MakeCurrent() { SDL_GL_MakeCurrent(sdlWindow, context); }

    SDL_Window* sdlWindow;
    SDL_GLContext context = nullptr;
    GLuint program = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint textures[2] = {};
    GLint worldViewAt = -1;
    GLint factorAt = -1;
};

// Runs project and raw frames in turn; the device's time is the measured one, the raw
// time and the ratio are counters.
template <class ProjectFrame, class RawFrame>
void CompareFrames(benchmark::State& state, DeviceScene& scene, RawScene& raw, ProjectFrame project,
                   RawFrame plain)
{
    double projectTotal = 0.0;
    double rawTotal = 0.0;
    for (auto _ : state)
    {
        scene.MakeCurrent();
        const auto t0 = BenchClock::now();
        project();
        glFinish();
        const auto t1 = BenchClock::now();
        scene.device->Present();
        raw.MakeCurrent();
        const auto t2 = BenchClock::now();
        plain();
        glFinish();
        const auto t3 = BenchClock::now();
        SDL_GL_SwapWindow(raw.sdlWindow);
        projectTotal += Seconds(t0, t1);
        rawTotal += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = rawTotal / frames * 1e3;
    state.counters["ratio"] = rawTotal > 0.0 ? projectTotal / rawTotal : 0.0;
    state.counters["ns_per_draw"] = projectTotal / frames / kBatches * 1e9;
    state.counters["raw_ns_per_draw"] = rawTotal / frames / kBatches * 1e9;
}

void DeviceTransformOnlyBatches(benchmark::State& state)
{
    DeviceScene scene;
    if (SkipWithoutDevice(state, scene))
        return;
    RawScene raw(scene.window.get(), 256, 256);
    GraphicsDevice* device = scene.device;
    device->SetRenderState(RenderState::TextureFactor, 0x80000000u);
    const Matrix view = MatrixIdentity();
    CompareFrames(
        state, scene, raw,
        [&]
        {
            device->BeginScene();
            device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
            for (int i = 0; i < kBatches; ++i)
            {
                device->SetTransform(TransformType::World, BatchTranslation(i));
                device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
            }
            device->EndScene();
        },
        [&]
        {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glUniform4f(raw.factorAt, 0, 0, 0, 128.0f / 255.0f);
            for (int i = 0; i < kBatches; ++i)
            {
                const Matrix worldView = MatrixMultiply(BatchTranslation(i), view);
                glUniformMatrix4fv(raw.worldViewAt, 1, GL_FALSE, &worldView.m[0][0]);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
        });
    state.counters["programs"] = static_cast<double>(static_cast<GlDevice*>(device)->GetProgramCount());
}

void DeviceSmallStateChangingBatches(benchmark::State& state)
{
    DeviceScene scene;
    if (SkipWithoutDevice(state, scene))
        return;
    RawScene raw(scene.window.get(), 256, 256);
    GraphicsDevice* device = scene.device;
    const Matrix world = MatrixIdentity();
    CompareFrames(
        state, scene, raw,
        [&]
        {
            device->BeginScene();
            device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
            for (int i = 0; i < kBatches; ++i)
            {
                device->SetTexture(0, scene.textures[i & 1]);
                device->SetRenderState(RenderState::TextureFactor,
                                       0x01000000u * static_cast<uint32_t>(i & 0xFF));
                device->SetRenderState(RenderState::AlphaBlendEnable, (i >> 1) & 1);
                device->SetTransform(TransformType::View, BatchTranslation(i));
                device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
            }
            device->EndScene();
        },
        [&]
        {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (int i = 0; i < kBatches; ++i)
            {
                glBindTexture(GL_TEXTURE_2D, raw.textures[i & 1]);
                glUniform4f(raw.factorAt, 0, 0, 0, static_cast<float>(i & 0xFF) / 255.0f);
                if ((i >> 1) & 1)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
                const Matrix worldView = MatrixMultiply(world, BatchTranslation(i));
                glUniformMatrix4fv(raw.worldViewAt, 1, GL_FALSE, &worldView.m[0][0]);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
        });
    state.counters["programs"] = static_cast<double>(static_cast<GlDevice*>(device)->GetProgramCount());
}

// Quads from caller memory, the way particles, glows and screen overlays draw: 10,000
// a frame, each its own draw. Against plain GL drawing the same quads from a buffer
// filled once (the least such a draw can cost).
void DeviceCallerMemoryQuads(benchmark::State& state)
{
    DeviceScene scene;
    if (SkipWithoutDevice(state, scene))
        return;
    RawScene raw(scene.window.get(), 256, 256);
    GraphicsDevice* device = scene.device;
    device->SetRenderState(RenderState::TextureFactor, 0x80000000u);
    CompareFrames(
        state, scene, raw,
        [&]
        {
            device->BeginScene();
            device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
            Vertex quad[4];
            for (int i = 0; i < kBatches; ++i)
            {
                const float x = static_cast<float>(i % 100) / 50.0f - 1.0f;
                const float y = static_cast<float>(i / 100) / 50.0f - 1.0f;
                for (int v = 0; v < 4; ++v)
                {
                    quad[v] = kQuad[v];
                    quad[v].x += x;
                    quad[v].y += y;
                }
                device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
            }
            device->EndScene();
        },
        [&]
        {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glUniform4f(raw.factorAt, 0, 0, 0, 128.0f / 255.0f);
            const Matrix identity = MatrixIdentity();
            glUniformMatrix4fv(raw.worldViewAt, 1, GL_FALSE, &identity.m[0][0]);
            for (int i = 0; i < kBatches; ++i)
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        });
}

// The idle frame at 1024 x 768: a clear and a present, against a program that clears its
// window and swaps. frame_rate_ratio is the device's frame rate over the plain one's. The
// game's own ramp (the default brightness setting, exponent 241 / 255) is no identity: a
// window shows it nowhere, full screen the display takes it where the window system offers
// that (a window with the input focus here), and the gamma pass draws it where it does not
// (a window without the focus).
enum class IdleRamp
{
    Identity,
    GameWindowed,
    GameFullScreenDisplay,
    GameFullScreenPass
};

void DeviceIdleFrame(benchmark::State& state, IdleRamp mode)
{
    const bool fullScreen = mode == IdleRamp::GameFullScreenDisplay || mode == IdleRamp::GameFullScreenPass;
    DeviceScene scene(1024, 768, fullScreen, mode == IdleRamp::GameFullScreenDisplay);
    if (SkipWithoutDevice(state, scene))
        return;
    RawScene raw(scene.window.get(), 1024, 768);
    GraphicsDevice* device = scene.device;
    if (mode != IdleRamp::Identity)
    {
        GammaRamp ramp;
        for (int i = 0; i < 256; ++i)
            ramp.red[i] = ramp.green[i] = ramp.blue[i] =
                static_cast<uint16_t>(65535.0 * std::pow(i / 255.0, 241.0 / 255.0));
        device->SetGammaRamp(0, ramp);
    }
    double projectTotal = 0.0;
    double rawTotal = 0.0;
    for (auto _ : state)
    {
        scene.MakeCurrent();
        const auto t0 = BenchClock::now();
        device->BeginScene();
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF203040u, 1.0f, 0);
        device->EndScene();
        device->Present();
        glFinish();
        const auto t1 = BenchClock::now();
        raw.MakeCurrent();
        const auto t2 = BenchClock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 1024, 768);
        glClearColor(0.125f, 0.1875f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(raw.sdlWindow);
        glFinish();
        const auto t3 = BenchClock::now();
        projectTotal += Seconds(t0, t1);
        rawTotal += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = rawTotal / frames * 1e3;
    state.counters["frame_rate_ratio"] = projectTotal > 0.0 ? rawTotal / projectTotal : 0.0;
}

// Start-up and the first frame: a window and device are made (start-up), then a frame
// draws one quad in each of a few of the frame's set-ups (overlay, particle, lit mesh) and
// presents; a second such frame is the steady figure. Against a program that makes its
// window and context and clears and swaps once. Counters: first_over_steady (the first
// frame's wait for programs), first_frame_over_startup, and ratio = (start-up + first
// frame) over the plain program's.
void DeviceFirstFrame(benchmark::State& state)
{
    double startup = 0.0, first = 0.0, steady = 0.0, plain = 0.0;
    for (auto _ : state)
    {
        const auto t0 = BenchClock::now();
        std::unique_ptr<DeviceScene> scene = std::make_unique<DeviceScene>(1024, 768);
        if (SkipWithoutDevice(state, *scene))
            return;
        GraphicsDevice* device = scene->device;
        glFinish();
        const auto t1 = BenchClock::now();
        auto frame = [&]
        {
            device->BeginScene();
            device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
            // The frame's defaults.
            device->SetTextureStageState(0, TextureStageState::ColorOp,
                                         static_cast<uint32_t>(TextureOp::Modulate));
            device->SetTextureStageState(0, TextureStageState::AlphaOp,
                                         static_cast<uint32_t>(TextureOp::Modulate));
            device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
            device->SetRenderState(RenderState::SpecularEnable, 1);
            device->SetRenderState(RenderState::Lighting, 1);
            device->SetTexture(0, scene->textures[0]);
            device->SetStreamSource(0, scene->vb, sizeof(Vertex));
            // A particle: lighting off, alpha from the texture, blended.
            device->SetRenderState(RenderState::Lighting, 0);
            device->SetRenderState(RenderState::AlphaBlendEnable, 1);
            device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
            device->SetVertexFormat(kVertexFvf);
            device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
            // An overlay quad in screen coordinates.
            struct ScreenVertex
            {
                float x, y, z, rhw;
                uint32_t color;
                float u, v;
            };
            const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                          {64, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                          {0, 64, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                                          {64, 64, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
            device->SetVertexFormat(0x144);
            device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex));
            device->EndScene();
            device->Present();
            glFinish();
        };
        frame();
        const auto t2 = BenchClock::now();
        frame();
        const auto t3 = BenchClock::now();
        scene.reset();
        const auto t4 = BenchClock::now();
        {
            std::unique_ptr<Window> window = Window::Create("plain bench", 1024, 768, WindowFlag::kHidden);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GLContext context = SDL_GL_CreateContext(window->GetSdlWindow());
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window->GetSdlWindow());
            glFinish();
            const auto t5 = BenchClock::now();
            plain += Seconds(t4, t5);
            SDL_GL_MakeCurrent(window->GetSdlWindow(), nullptr);
            SDL_GL_DeleteContext(context);
        }
        startup += Seconds(t0, t1);
        first += Seconds(t1, t2);
        steady += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["startup_ms"] = startup / n * 1e3;
    state.counters["first_frame_ms"] = first / n * 1e3;
    state.counters["steady_frame_ms"] = steady / n * 1e3;
    state.counters["plain_first_ms"] = plain / n * 1e3;
    state.counters["first_over_steady"] = steady > 0.0 ? first / steady : 0.0;
    state.counters["first_frame_over_startup"] = startup > 0.0 ? first / startup : 0.0;
    state.counters["ratio"] = plain > 0.0 ? (startup + first) / plain : 0.0;
}

// CPU cost of the checks in front of a draw on the null device: an indexed draw of
// range(0) indices against a plain draw of as many vertices. The indices are settled at
// unlock, so the indexed cost does not grow with the count.
void NullDeviceDrawChecks(benchmark::State& state, bool indexed)
{
    const uint32_t indexCount = static_cast<uint32_t>(state.range(0));
    NullDevice* device = NullDevice::CreateStandalone();
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    device->CreateVertexBuffer(indexCount * sizeof(Vertex), 0, kVertexFvf, MemoryPool::Managed, &vb);
    device->CreateIndexBuffer(indexCount * 2, 0, PixelFormat::Index16, MemoryPool::Managed, &ib);
    uint8_t* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        const uint16_t index = static_cast<uint16_t>((i * 7u) % indexCount);
        std::memcpy(data + i * 2, &index, 2);
    }
    ib->Unlock();
    device->SetVertexFormat(kVertexFvf);
    device->SetStreamSource(0, vb, sizeof(Vertex));
    device->SetIndices(ib, 0);
    const uint32_t triangles = indexCount / 3;
    for (auto _ : state)
    {
        const HResult result =
            indexed ? device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, indexCount, 0, triangles)
                    : device->DrawPrimitive(PrimitiveType::TriangleList, 0, triangles);
        benchmark::DoNotOptimize(result);
    }
    ib->Release();
    vb->Release();
    device->Release();
}

} // namespace

BENCHMARK_CAPTURE(NullDeviceDrawChecks, indexed, true)->Arg(30)->Arg(3000)->Arg(30000);
BENCHMARK_CAPTURE(NullDeviceDrawChecks, plain, false)->Arg(3000);
BENCHMARK(DeviceTransformOnlyBatches)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(DeviceSmallStateChangingBatches)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(DeviceCallerMemoryQuads)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(DeviceIdleFrame, identity_ramp, IdleRamp::Identity)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(DeviceIdleFrame, game_ramp_windowed, IdleRamp::GameWindowed)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(DeviceIdleFrame, game_ramp_full_screen_display, IdleRamp::GameFullScreenDisplay)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(DeviceIdleFrame, game_ramp_full_screen_pass, IdleRamp::GameFullScreenPass)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(DeviceFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
