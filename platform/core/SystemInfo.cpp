#include "platform/core/SystemInfo.h"

#include <fstream>
#include <sstream>
#include <sys/sysinfo.h>

uint64_t SystemPhysicalMemoryBytes()
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
        return 0;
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
