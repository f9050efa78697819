// The game's start-up as a player sees it: from the program's start to the first frame that shows the menus
// or the town, not to the first swap (a black clear the window shows at once). The whole game application
// runs in a process of its own from a copy of the program folder, with its own window and device on the
// display (the software renderer under Xvfb) and the built-in default settings but a 1024 x 768 window: once
// as a first start (no caches, the textures compressed once) and then as every later start.
// Counters: first_start_ms and later_start_ms, to the menu's first frame; and the first swap of the later
// start.
#include "app/AppStateQueue.h"
#include "game/GameApp.h"
#include "platform/core/Paths.h"
#include "platform/device/GraphicsSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using StartClock = std::chrono::steady_clock;
// A start that shows nothing within this many frames is given up on.
constexpr int kFrameLimit = 20000;

// The game application, noting the end of the first frame it presents and of the first it presents while
// the menus or the game run.
class TimedStart final : public GameApp
{
  public:
    TimedStart() : GameApp("", &::CreateGraphicsSystem) {}

    // Frames until one shows the menus or the town; false when none does.
    bool RunToFirstShownFrame()
    {
        for (int frame = 0; frame < kFrameLimit && !IsDone(); ++frame)
        {
            WindowMessage message;
            while (GetMessageQueue().Peek(message, true))
                StaticWndProc(GetWindow(), message.message, message.wParam, message.lParam);
            // The state the frame starts in is the one it draws.
            const bool showing = stateQueue && (stateQueue->currentState == AppStateQueue::kStateMenus ||
                                                stateQueue->currentState == AppStateQueue::kStateGame);
            if (Failed(Render3DEnvironment()))
                return false;
            if (!firstSwap)
                firstSwap = StartClock::now();
            if (showing)
            {
                shown = StartClock::now();
                return true;
            }
        }
        return false;
    }

    std::optional<StartClock::time_point> firstSwap;
    StartClock::time_point shown;
};

// In the child: one start from the folder, the milliseconds to its first swap and to its first frame shown
// written to the pipe.
[[noreturn]] void StartOnce(const std::filesystem::path& folder, int pipe)
{
    const auto start = StartClock::now();
    SetProgramDirectoryForTesting(folder.string());
    auto app = std::make_unique<TimedStart>();
    double times[2] = {0.0, 0.0};
    if (Succeeded(app->Create()) && app->RunToFirstShownFrame())
    {
        times[0] = std::chrono::duration<double, std::milli>(*app->firstSwap - start).count();
        times[1] = std::chrono::duration<double, std::milli>(app->shown - start).count();
    }
    if (write(pipe, times, sizeof times) != static_cast<ssize_t>(sizeof times))
        _exit(1);
    // The application's teardown saves the settings; the figure is taken, the rest is not timed.
    _exit(0);
}

// Both times of one start in a child process; zeros when it failed.
void TimeStart(const std::filesystem::path& folder, double& firstSwap, double& shown)
{
    firstSwap = shown = 0.0;
    int ends[2];
    if (pipe(ends) != 0)
        return;
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        StartOnce(folder, ends[1]);
    }
    close(ends[1]);
    double times[2] = {0.0, 0.0};
    const bool read = child > 0 && ::read(ends[0], times, sizeof times) == static_cast<ssize_t>(sizeof times);
    close(ends[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (read)
    {
        firstSwap = times[0];
        shown = times[1];
    }
}

void BM_StartToTheFirstShownFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    char pattern[] = "/tmp/dorn_start_XXXXXX";
    if (!mkdtemp(pattern))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(pattern) / "game";
    std::error_code error;
    double first = 0.0;
    double later = 0.0;
    double laterSwap = 0.0;
    for (auto _ : state)
    {
        std::filesystem::remove_all(folder, error);
        std::filesystem::copy(GAME_DIR, folder, std::filesystem::copy_options::recursive, error);
        if (std::FILE* config = std::fopen((folder / "config.dat").c_str(), "w"))
        {
            std::fputs("SCREENWIDTH:1024\nSCREENHEIGHT:768\nFULLSCREEN:0\n", config);
            std::fclose(config);
        }
        double swap = 0.0;
        TimeStart(folder, swap, first);
        TimeStart(folder, laterSwap, later);
    }
    std::filesystem::remove_all(pattern, error);
    if (first == 0.0 || later == 0.0)
        state.SkipWithError("a start showed nothing");
    state.counters["first_start_ms"] = first;
    state.counters["later_start_ms"] = later;
    state.counters["later_first_swap_ms"] = laterSwap;
}
BENCHMARK(BM_StartToTheFirstShownFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
