/*
 * Asks Linux for memory size, processor text and clock limits, turning failures into zero or empty
 * results.
 */
#include "platform/core/SystemInfo.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/sysinfo.h>

uint64_t SystemPhysicalMemoryBytes()
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts blocks of mem_unit bytes; widening first keeps the product in 64 bits.
    return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

std::string SystemCpuInfoText()
{
    std::ifstream in("/proc/cpuinfo");
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SystemCpuMaxFrequencyTexts(const std::string& cpuFolder)
{
    std::vector<std::string> texts;
    std::error_code error;
    std::filesystem::directory_iterator it(cpuFolder, error);
    if (error)
        return texts;
    for (const auto& entry : it)
    {
        const std::string name = entry.path().filename().string();
        // Accepts "cpu0" and "cpu12"; drops "cpufreq" and bare "cpu".
        if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "cpufreq" / "cpuinfo_max_freq");
        if (!in)
            continue;
        std::ostringstream text;
        text << in.rdbuf();
        // Processors without a readable file are skipped and directory order is unspecified, so an
        // index here is not a processor number.
        texts.push_back(text.str());
    }
    return texts;
}
