// Peak memory of the idle game against a bare SDL and GL program, each in a process of its own
// (the peak resident size the system reports for it). The game runs from a copy of the program
// folder, started once beforehand so that its texture caches and data version are in place,
// draws its idle frames for a few seconds and is then asked to close; the bare program makes a
// window and a context of the same size and clears and swaps for as long. Argument 0: a
// 640 x 480 window without antialiasing; 1: the built-in default settings (full screen, with
// the antialiasing of the detected detail tier). Counters: game_mb, bare_mb, ratio. Run under
// a display (xvfb-run with the software renderer for the reference figure).
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr unsigned kIdleSeconds = 6;

// The peak resident size in MB of a finished child.
double PeakOf(pid_t child)
{
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return 0.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double BareProgram(int width, int height)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const std::string w = std::to_string(width), h = std::to_string(height),
                          seconds = std::to_string(kIdleSeconds);
        execl(BARE_WINDOW, "bare_window", w.c_str(), h.c_str(), seconds.c_str(), static_cast<char*>(nullptr));
        _exit(1);
    }
    return child < 0 ? 0.0 : PeakOf(child);
}

double GameRun(const std::filesystem::path& folder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        if (chdir(folder.c_str()) != 0)
            _exit(1);
        execl("./dorn", "dorn", static_cast<char*>(nullptr));
        _exit(1);
    }
    if (child < 0)
        return 0.0;
    sleep(kIdleSeconds);
    kill(child, SIGTERM);
    return PeakOf(child);
}

void IdleGamePeakMemory(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const bool defaults = state.range(0) != 0;
    char pattern[] = "/tmp/dorn_peak_XXXXXX";
    if (!mkdtemp(pattern))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(pattern) / "game";
    std::error_code error;
    std::filesystem::copy(GAME_DIR, folder, std::filesystem::copy_options::recursive, error);
    if (!defaults)
    {
        if (std::FILE* config = std::fopen((folder / "config.dat").c_str(), "w"))
        {
            std::fputs("SCREENWIDTH:640\nSCREENHEIGHT:480\nFULLSCREEN:0\nFSAA:0\n", config);
            std::fclose(config);
        }
    }
    GameRun(folder); // the first start compresses the pictures and stores the data version
    double game = 0.0, bare = 0.0;
    for (auto _ : state)
    {
        game = GameRun(folder);
        bare = defaults ? BareProgram(1024, 768) : BareProgram(640, 480);
    }
    std::filesystem::remove_all(pattern, error);
    state.counters["game_mb"] = game;
    state.counters["bare_mb"] = bare;
    state.counters["ratio"] = bare > 0.0 ? game / bare : 0.0;
}
} // namespace

BENCHMARK(IdleGamePeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
