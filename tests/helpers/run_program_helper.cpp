// Started by the program-launch tests: writes its arguments, one a line, to the file named
// first, then waits the milliseconds named second, so a test can tell waiting from not.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const auto pause = std::chrono::milliseconds(std::atoi(argv[2]));
    std::this_thread::sleep_for(pause);
    std::ofstream out(argv[1], std::ios::binary);
    for (int i = 3; i < argc; ++i)
        out << argv[i] << '\n';
    return out ? 0 : 1;
}
