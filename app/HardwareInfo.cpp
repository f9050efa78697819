#include "app/HardwareInfo.h"

#include "platform/MessageBox.h"
#include "platform/SystemInfo.h"

#include <climits>
#include <cstdlib>
#include <sstream>

namespace
{

constexpr const char* kDetectionError = "DETECTION ERROR";

// The newest system generation the code table knows; every system we run on is at least that.
constexpr int kNewestWindowsVersionCode = 7;

} // namespace

HardwareInfo::HardwareInfo() { caps.fill(true); }

int HardwareInfo::GetVram() const
{
    if (!detected)
        ShowMessageBox("VRAM requested before D3D setup completed", kDetectionError);
    return vramMB;
}

int HardwareInfo::GetCapValue(int index) const
{
    if (!detected)
        ShowMessageBox("D3D Capability Value requested before D3D setup completed", kDetectionError);
    // A wrong index reads 0 instead of whatever lies past the table.
    return static_cast<unsigned>(index) < capValues.size() ? capValues[index] : 0;
}

bool HardwareInfo::HasCap(int index) const
{
    if (!detected)
        ShowMessageBox("D3D Capability requested before D3D setup completed", kDetectionError);
    return static_cast<unsigned>(index) < caps.size() ? caps[index] : false;
}

int GetPhysicalMemoryMB()
{
    const uint64_t megabytes = SystemPhysicalMemoryBytes() >> 20;
    return megabytes > INT_MAX ? INT_MAX : static_cast<int>(megabytes);
}

int ParseCpuMHz(const std::string& cpuinfo)
{
    std::istringstream lines(cpuinfo);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("cpu MHz", 0) != 0)
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const char* start = line.c_str() + colon + 1;
        char* end = nullptr;
        const double mhz = std::strtod(start, &end);
        if (end == start || !(mhz >= 0.0) || mhz > INT_MAX)
            continue;
        return static_cast<int>(mhz);
    }
    return -1;
}

int GetCpuMHz() { return ParseCpuMHz(SystemCpuInfoText()); }

int GetWindowsVersionCode() { return kNewestWindowsVersionCode; }
