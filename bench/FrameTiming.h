#pragma once

// How the frame benchmarks time their frames on the GL device: the frames timed with the processor time of
// every thread, then one more counted (draws, state changes, streamed bytes); with the pass shares, the
// device waits for the renderer at every pass the drawing code marks, and each pass's time and share of
// the frame are counters too (the waits slow the frame down: its time is then no figure of speed).

#include "platform/gl/GlDevice.h"

#include "FrameBench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <time.h>

// Draws, state changes and streamed bytes of one more frame.
inline void CountOneFrame(benchmark::State& state, GlDevice& device, const std::function<void()>& frame)
{
    const uint64_t draws = device.GetDrawCount();
    const uint64_t changes = device.GetStateChangeCount();
    const uint64_t streamed = device.GetStreamedBytes();
    const uint64_t textures = device.GetTextureChangeCount();
    const uint64_t programs = device.GetProgramSwitchCount();
    const uint64_t updates = device.GetBufferUpdateCount();
    const uint64_t uploads = device.GetTextureUploadCount();
    const uint64_t primitives = device.GetPrimitiveCount();
    frame();
    state.counters["draws"] = static_cast<double>(device.GetDrawCount() - draws);
    state.counters["state changes"] = static_cast<double>(device.GetStateChangeCount() - changes);
    state.counters["texture changes"] = static_cast<double>(device.GetTextureChangeCount() - textures);
    state.counters["program switches"] = static_cast<double>(device.GetProgramSwitchCount() - programs);
    state.counters["buffer updates"] = static_cast<double>(device.GetBufferUpdateCount() - updates);
    state.counters["texture uploads"] = static_cast<double>(device.GetTextureUploadCount() - uploads);
    state.counters["primitives"] = static_cast<double>(device.GetPrimitiveCount() - primitives);
    state.counters["streamed KB"] = static_cast<double>(device.GetStreamedBytes() - streamed) / 1024.0;
    state.counters["programs made"] = static_cast<double>(device.GetProgramCount());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The processor time of the calling thread so far, in ms.
inline double ThreadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The time from each pass mark to the next, the renderer waited for at both: what the draws between them
// cost, not what queueing them did; the main thread's own processor time over the same stretch (the
// renderer prepares the vertices there, before its threads fill the pixels); and the processor time of every
// thread over it, the renderer's filling threads included, which a busy machine stretches far less than the
// wall time.
class PassClock final : public PassListener
{
  public:
    explicit PassClock(GlDevice& deviceIn) : device(deviceIn) {}
    void OnPass(const char* name) override
    {
        device.Finish();
        const auto now = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuMilliseconds();
        const double allCpu = 1000.0 * ProcessCpuSeconds();
        const uint64_t primitives = device.GetPrimitiveCount();
        const uint64_t draws = device.GetDrawCount();
        if (!current.empty())
        {
            milliseconds[current] += std::chrono::duration<double, std::milli>(now - since).count();
            mainCpu[current] += cpu - cpuSince;
            allThreadsCpu[current] += allCpu - allCpuSince;
            primitivesDrawn[current] += static_cast<double>(primitives - primitivesSince);
            drawsMade[current] += static_cast<double>(draws - drawsSince);
        }
        current = name;
        since = now;
        cpuSince = cpu;
        allCpuSince = allCpu;
        primitivesSince = primitives;
        drawsSince = draws;
    }
    // Closes the frame's last pass.
    void EndFrame()
    {
        OnPass("");
        current.clear();
    }

    GlDevice& device;
    std::map<std::string, double> milliseconds;
    std::map<std::string, double> mainCpu;
    std::map<std::string, double> allThreadsCpu;
    std::map<std::string, double> primitivesDrawn;
    std::map<std::string, double> drawsMade;
    std::string current;
    std::chrono::steady_clock::time_point since;
    double cpuSince = 0.0;
    double allCpuSince = 0.0;
    uint64_t primitivesSince = 0;
    uint64_t drawsSince = 0;
};

// Frames timed, then one more counted; with the pass shares, each pass's time a frame and its share.
inline void TimeFrames(benchmark::State& state, GlDevice& device, const std::function<void()>& frame,
                       bool passShares)
{
    PassClock clock(device);
    if (passShares)
        device.SetPassListener(&clock);
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state)
    {
        frame();
        if (passShares)
            clock.EndFrame();
    }
    device.SetPassListener(nullptr);
    const auto frames = static_cast<double>(state.iterations());
    state.counters["all threads cpu ms"] = 1000.0 * (ProcessCpuSeconds() - cpuBefore) / frames;
    double total = 0.0;
    for (const auto& [name, ms] : clock.milliseconds)
        total += ms;
    for (const auto& [name, ms] : clock.milliseconds)
    {
        state.counters[name + " ms"] = ms / frames;
        state.counters[name + " %"] = total > 0.0 ? 100.0 * ms / total : 0.0;
        state.counters[name + " main cpu ms"] = clock.mainCpu[name] / frames;
        state.counters[name + " all threads cpu ms"] = clock.allThreadsCpu[name] / frames;
        state.counters[name + " primitives"] = clock.primitivesDrawn[name] / frames;
        state.counters[name + " draws"] = clock.drawsMade[name] / frames;
    }
    CountOneFrame(state, device, frame);
}

// Runs the program's benchmarks with the arguments left once the program took out its own.
inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
