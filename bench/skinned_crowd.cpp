// A hundred walking rats of the sample content drawn through the device, frame after frame, against the same
// frame's GL calls replayed raw: between the two, what our animation, skinning and device add to what the
// renderer itself costs for those calls. The GL functions the device calls each frame are wrapped in this
// program (its own definitions come before the library's), so that one frame's calls can be recorded with
// their data and issued again as they were, without any of our code; the frames alternate, one through the
// device and one replayed, so a machine whose speed drifts slows both alike. On the GL device at 1024 x 768
// in a shown window, under whatever renderer the display gives.
#include "characters/Character.h"

#include "tests/characters/BodyFixtures.h"
#include "tests/support/GlTestDevice.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "tools/content/MonsterFiles.h"

#include <benchmark/benchmark.h>

// Must come before the GL headers, which then declare the extension functions as ordinary
// prototypes. The wrappers below define those same functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// While set, every wrapped call is kept, with copies of the data it points at, for the replay.
bool recording = false;
// The recorded frame in call order. Each entry owns copies of its arguments and data, so the list
// can be played any number of times.
std::vector<std::function<void()>> recorded;

// RTLD_NEXT starts the search after this program, so it finds the library's function; an ordinary
// lookup by name could return the wrapper itself and recurse. Each wrapper keeps the result in a
// static, so the search runs once per function.
template <class Function> Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Null gives an empty vector, which glBufferData's wrapper turns back into null.
std::vector<uint8_t> Copy(const void* data, size_t bytes)
{
    const auto* begin = static_cast<const uint8_t*>(data);
    return data ? std::vector<uint8_t>(begin, begin + bytes) : std::vector<uint8_t>();
}

// A mapped range is kept when it is given back, as the bytes written into it.
struct MappedRange
{
    // Filled by glMapBufferRange and emptied by glUnmapBuffer. There is one record for all
    // targets, so while recording a range must be unmapped before another is mapped.
    GLenum target = 0;
    GLintptr offset = 0;
    GLsizeiptr length = 0;
    void* pointer = nullptr;
} mapped;
} // namespace

// Each wrapper passes the call on and, while recording, keeps it. The calls name the library's own function
// through the next definition of the name.
#define KEEP(name, type, ...)                                                                                \
    static const auto real = Real<type>(#name);                                                              \
    if (recording)                                                                                           \
        recorded.push_back([=] { real(__VA_ARGS__); });                                                      \
    real(__VA_ARGS__)

// C linkage gives these the library's unmangled names, so the program's GL calls land here. A GL
// function without a wrapper still works but is absent from the replay, so a new call in the
// device's frame needs its wrapper here.
extern "C"
{
    void glUseProgram(GLuint program)
    {
        // KEEP suits calls whose arguments are plain values, since the closure copies them. It
        // holds the library's function, so a replayed call never passes through the wrapper again.
        KEEP(glUseProgram, void (*)(GLuint), program);
    }
    void glUniform1i(GLint location, GLint value)
    {
        KEEP(glUniform1i, void (*)(GLint, GLint), location, value);
    }
    void glUniform1f(GLint location, GLfloat value)
    {
        KEEP(glUniform1f, void (*)(GLint, GLfloat), location, value);
    }
    void glUniform4fv(GLint location, GLsizei count, const GLfloat* value)
    {
        static const auto real = Real<void (*)(GLint, GLsizei, const GLfloat*)>("glUniform4fv");
        if (recording)
        {
            // The pointer refers to the caller's memory, which may have changed by the time of the
            // replay, so the floats themselves are copied: a count of 3 keeps 3 x 4 floats, 48
            // bytes.
            const std::vector<uint8_t> data = Copy(value, sizeof(GLfloat) * 4 * static_cast<size_t>(count));
            recorded.push_back([=] { real(location, count, reinterpret_cast<const GLfloat*>(data.data())); });
        }
        real(location, count, value);
    }
    void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
    {
        static const auto real =
            Real<void (*)(GLint, GLsizei, GLboolean, const GLfloat*)>("glUniformMatrix4fv");
        if (recording)
        {
            // Sixteen floats a matrix, so a count of 40 keeps 2,560 bytes.
            const std::vector<uint8_t> data = Copy(value, sizeof(GLfloat) * 16 * static_cast<size_t>(count));
            recorded.push_back(
                [=] { real(location, count, transpose, reinterpret_cast<const GLfloat*>(data.data())); });
        }
        real(location, count, transpose, value);
    }
    void glBindBuffer(GLenum target, GLuint buffer)
    {
        KEEP(glBindBuffer, void (*)(GLenum, GLuint), target, buffer);
    }
    void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
    {
        static const auto real = Real<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
        if (recording)
        {
            // A null pointer asks GL to allocate the store without filling it. The copy is then
            // empty and the replay passes null again, making the same allocation.
            const std::vector<uint8_t> bytes = Copy(data, static_cast<size_t>(size));
            recorded.push_back([=] { real(target, size, bytes.empty() ? nullptr : bytes.data(), usage); });
        }
        real(target, size, data, usage);
    }
    void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
    {
        static const auto real = Real<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
        if (recording)
        {
            // Just the bytes sent are kept; the offset puts them back in the same part of the
            // buffer.
            const std::vector<uint8_t> bytes = Copy(data, static_cast<size_t>(size));
            recorded.push_back([=] { real(target, offset, size, bytes.data()); });
        }
        real(target, offset, size, data);
    }
    void* glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
    {
        static const auto real =
            Real<void* (*)(GLenum, GLintptr, GLsizeiptr, GLbitfield)>("glMapBufferRange");
        // Called first because the pointer is its result. The range is noted even when not
        // recording, and nothing is added to the list yet, as the caller has still to write the
        // bytes.
        void* pointer = real(target, offset, length, access);
        mapped = {target, offset, length, pointer};
        return pointer;
    }
    GLboolean glUnmapBuffer(GLenum target)
    {
        static const auto real = Real<GLboolean (*)(GLenum)>("glUnmapBuffer");
        // Fetched from the library directly, so that the replayed upload does not go through the
        // wrapper above.
        static const auto sub = Real<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
        // A failed mapping leaves a null pointer, and then there is nothing to keep.
        if (recording && mapped.pointer)
        {
            const MappedRange range = mapped;
            // The copy has to be made before the real unmap below, after which the pointer is no
            // longer valid. It takes the whole mapped length, written or not.
            const std::vector<uint8_t> bytes = Copy(range.pointer, static_cast<size_t>(range.length));
            // The replay uploads the range with one glBufferSubData in place of the map, the
            // writes and the unmap, so the three count as one entry in gl_calls.
            recorded.push_back([=] { sub(range.target, range.offset, range.length, bytes.data()); });
        }
        // Cleared so that a later unmap cannot copy through a stale pointer.
        mapped = {};
        return real(target);
    }
    void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                               const void* pointer)
    {
        // Only the pointer's value is kept. That is enough while it is an offset into the bound
        // array buffer; vertices in the caller's own memory would need copying as in glUniform4fv.
        KEEP(glVertexAttribPointer, void (*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*), index,
             size, type, normalized, stride, pointer);
    }
    void glEnableVertexAttribArray(GLuint index)
    {
        KEEP(glEnableVertexAttribArray, void (*)(GLuint), index);
    }
    void glDisableVertexAttribArray(GLuint index)
    {
        KEEP(glDisableVertexAttribArray, void (*)(GLuint), index);
    }
    void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base)
    {
        // As with the vertex pointer, the indices argument is kept as an offset into the bound
        // element buffer.
        KEEP(glDrawElementsBaseVertex, void (*)(GLenum, GLsizei, GLenum, const void*, GLint), mode, count,
             type, indices, base);
    }
    void glDrawArrays(GLenum mode, GLint first, GLsizei count)
    {
        KEEP(glDrawArrays, void (*)(GLenum, GLint, GLsizei), mode, first, count);
    }
    void glActiveTexture(GLenum unit)
    {
        KEEP(glActiveTexture, void (*)(GLenum), unit);
    }
    void glBindTexture(GLenum target, GLuint texture)
    {
        // Object names are replayed as numbers, so the textures, buffers and programs of the
        // recorded frame must stay alive until the last replay.
        KEEP(glBindTexture, void (*)(GLenum, GLuint), target, texture);
    }
    void glBindSampler(GLuint unit, GLuint sampler)
    {
        KEEP(glBindSampler, void (*)(GLuint, GLuint), unit, sampler);
    }
    void glTexParameteri(GLenum target, GLenum name, GLint value)
    {
        KEEP(glTexParameteri, void (*)(GLenum, GLenum, GLint), target, name, value);
    }
    void glSamplerParameteri(GLuint sampler, GLenum name, GLint value)
    {
        KEEP(glSamplerParameteri, void (*)(GLuint, GLenum, GLint), sampler, name, value);
    }
    void glSamplerParameterf(GLuint sampler, GLenum name, GLfloat value)
    {
        KEEP(glSamplerParameterf, void (*)(GLuint, GLenum, GLfloat), sampler, name, value);
    }
    void glEnable(GLenum capability)
    {
        KEEP(glEnable, void (*)(GLenum), capability);
    }
    void glDisable(GLenum capability)
    {
        KEEP(glDisable, void (*)(GLenum), capability);
    }
    void glBlendFunc(GLenum source, GLenum destination)
    {
        KEEP(glBlendFunc, void (*)(GLenum, GLenum), source, destination);
    }
    void glBlendEquation(GLenum mode)
    {
        KEEP(glBlendEquation, void (*)(GLenum), mode);
    }
    void glDepthFunc(GLenum function)
    {
        KEEP(glDepthFunc, void (*)(GLenum), function);
    }
    void glDepthMask(GLboolean flag)
    {
        KEEP(glDepthMask, void (*)(GLboolean), flag);
    }
    void glDepthRange(GLdouble nearValue, GLdouble farValue)
    {
        KEEP(glDepthRange, void (*)(GLdouble, GLdouble), nearValue, farValue);
    }
    void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
    {
        KEEP(glColorMask, void (*)(GLboolean, GLboolean, GLboolean, GLboolean), red, green, blue, alpha);
    }
    void glCullFace(GLenum mode)
    {
        KEEP(glCullFace, void (*)(GLenum), mode);
    }
    void glFrontFace(GLenum mode)
    {
        KEEP(glFrontFace, void (*)(GLenum), mode);
    }
    void glPolygonMode(GLenum face, GLenum mode)
    {
        KEEP(glPolygonMode, void (*)(GLenum, GLenum), face, mode);
    }
    void glPolygonOffset(GLfloat factor, GLfloat units)
    {
        KEEP(glPolygonOffset, void (*)(GLfloat, GLfloat), factor, units);
    }
    void glClear(GLbitfield mask)
    {
        KEEP(glClear, void (*)(GLbitfield), mask);
    }
    void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
    {
        KEEP(glClearColor, void (*)(GLfloat, GLfloat, GLfloat, GLfloat), red, green, blue, alpha);
    }
    void glClearDepth(GLdouble depth)
    {
        KEEP(glClearDepth, void (*)(GLdouble), depth);
    }
    void glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
    {
        KEEP(glScissor, void (*)(GLint, GLint, GLsizei, GLsizei), x, y, width, height);
    }
    void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
    {
        KEEP(glViewport, void (*)(GLint, GLint, GLsizei, GLsizei), x, y, width, height);
    }
    void glBindFramebuffer(GLenum target, GLuint framebuffer)
    {
        KEEP(glBindFramebuffer, void (*)(GLenum, GLuint), target, framebuffer);
    }
    void glBlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                           GLint dy1, GLbitfield mask, GLenum filter)
    {
        // Kept along with the framebuffer bindings, so a copy between framebuffers reads and
        // writes the same ones in the replay.
        KEEP(glBlitFramebuffer,
             void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum), sx0, sy0,
             sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
    }
    void glBindVertexArray(GLuint array)
    {
        // Attribute pointers and the element buffer binding belong to the bound vertex array, so
        // this call must keep its place among them. One list for all the wrappers sees to that.
        KEEP(glBindVertexArray, void (*)(GLuint), array);
    }
    void glStencilFunc(GLenum function, GLint reference, GLuint mask)
    {
        KEEP(glStencilFunc, void (*)(GLenum, GLint, GLuint), function, reference, mask);
    }
    void glStencilOp(GLenum fail, GLenum depthFail, GLenum pass)
    {
        KEEP(glStencilOp, void (*)(GLenum, GLenum, GLenum), fail, depthFail, pass);
    }
    void glStencilMask(GLuint mask)
    {
        KEEP(glStencilMask, void (*)(GLuint), mask);
    }
}

namespace
{
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
// The constructor lays the rats out in rows of ten; another count would need other spacing offsets
// to stay centred.
constexpr int kRats = 100;
// A fixed step, not the measured time, so the walk advances equally on a fast or a slow machine.
constexpr float kFrameSeconds = 1.0f / 60.0f;
const Vec3 kLight{0.3f, -0.8f, 0.5f};

// The window, the content and the rats for one run. Members are destroyed in reverse order, so the
// rats go first, then the world they were built from, and the GL device last.
struct Crowd
{
    Crowd() : gl(kWidth, kHeight, PixelFormat::D24S8, MultiSampleType::None, false, true)
    {
        if (!gl.Ok())
            return;
        // Set before any Character is made, since each one is built from these services.
        world.services.device = gl.device;
        content::ContentTree tree(world.folder.Path());
        // The model and collision files have to be in the folder before BuildVisuals asks for
        // them.
        content::BuildMonsterContent(tree);
        content::BuildRingContent(tree);
        if (!tree.Ok())
            return;
        for (int i = 0; i < kRats; ++i)
        {
            auto rat = std::make_unique<Character>(world.services);
            rat->BuildVisuals(content::MonsterModelPath("rat"), "", "", "", "",
                              content::MonsterCollisionPath("rat"), "");
            // Leaving early keeps ok false, so the benchmark reports an error instead of timing a
            // smaller crowd.
            if (!rat->visuals.bodyModel)
                return;
            rat->placement.moving = true;
            // Ten columns and ten rows 4 units apart, from -18 to 18, centred on the origin. Rat
            // 37 is in column 7 and row 3, at x = 10 and z = -6.
            rat->placement.groundPoint = {static_cast<float>(i % 10) * 4.0f - 18.0f, 0.0f,
                                          static_cast<float>(i / 10) * 4.0f - 18.0f};
            // Each a little further into its walk, so that no two share a pose.
            rat->Animate(0.013f * static_cast<float>(i));
            rats.push_back(std::move(rat));
        }
        // 45 units up and 45 back, so the view falls on the middle of the crowd at 45 degrees.
        view = MatrixLookAtLH({0.0f, 45.0f, -45.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        // Reached only when the window, the content and all the rats were made.
        ok = true;
    }

    // One whole frame, from the lighting to Present. The recorded frame comes from here too, so
    // whatever is added is timed on the device side and, if its GL calls are wrapped, replayed as
    // well.
    void Frame()
    {
        GraphicsDevice* device = gl.device;
        body::SetUpLitFrame(device, kLight,
                            MatrixPerspectiveFovLH(0.8f, float(kWidth) / float(kHeight), 1.0f, 500.0f));
        device->BeginScene();
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF203040u, 1.0f, 0);
        for (const std::unique_ptr<Character>& rat : rats)
        {
            // Moves the pose on before drawing, so the device side pays for animation in every
            // frame.
            rat->Animate(kFrameSeconds);
            rat->Render(device, nullptr, view, nullptr);
        }
        device->EndScene();
        device->Present();
    }

    GlTestDevice gl;
    CharacterWorld world;
    std::vector<std::unique_ptr<Character>> rats;
    Matrix view;
    bool ok = false;
};

// Converts to fractional milliseconds, so 2,500 microseconds gives 2.5 and not 2.
double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Warms up, records one frame, then times a live frame and a replay of the recorded one in each
// iteration. The library's own time per iteration therefore covers both; the counters tell them
// apart.
void BM_HundredRatsAgainstTheirRawReplay(benchmark::State& state)
{
    Crowd crowd;
    if (!crowd.ok)
    {
        state.SkipWithError(crowd.gl.Ok() ? "the rats were not made" : crowd.gl.Failure().c_str());
        return;
    }
    // The first frames build the programs; the recorded one is a frame like every later one.
    for (int i = 0; i < 5; ++i)
        crowd.Frame();
    crowd.gl.device->Finish();
    // The list is global and may still hold calls from an earlier run, whose objects went with
    // that run's Crowd.
    recorded.clear();
    // Set for a single frame. Left on, it would lengthen the list each frame and charge the
    // copying to the device's time.
    recording = true;
    crowd.Frame();
    recording = false;
    // Done before the loop, so the recorded frame's work is not left to the first timed one.
    crowd.gl.device->Finish();
    const auto calls = static_cast<double>(recorded.size());
    // The buffer swap is not a wrapped GL call, so the replay has to swap the window itself.
    SDL_Window* window = crowd.gl.window->GetSdlWindow();

    double device = 0.0;
    double replay = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        crowd.Frame();
        // Inside the timed span, as in the replay below, so both sides are measured to the same
        // end point.
        crowd.gl.device->Finish();
        device += Milliseconds(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        // Runs over the GL state the device's frame has just left. It shows the recorded poses
        // each time, while the live rats walk on.
        for (const std::function<void()>& call : recorded)
            call();
        SDL_GL_SwapWindow(window);
        crowd.gl.device->Finish();
        replay += Milliseconds(std::chrono::steady_clock::now() - start);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["device_ms"] = device / frames;
    state.counters["replay_ms"] = replay / frames;
    // How many times the raw calls' cost a live frame takes: 3 ms against 2 ms gives 1.5. The test
    // avoids dividing by zero.
    state.counters["ratio"] = replay > 0.0 ? device / replay : 0.0;
    state.counters["gl_calls"] = calls;
    state.counters["rats"] = static_cast<double>(crowd.rats.size());
}
// The count is fixed, so each run walks the rats through the same 240 / 60 = 4 seconds after the
// warm-up.
BENCHMARK(BM_HundredRatsAgainstTheirRawReplay)->Iterations(240)->Unit(benchmark::kMillisecond);
} // namespace
