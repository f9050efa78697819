#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Total physical memory in bytes, 0 when the system will not say.
uint64_t SystemPhysicalMemoryBytes();

// The processor listing of the system as text, empty when there is none.
std::string SystemCpuInfoText();

// The rated maximum clock of each processor in kHz, as the texts of
// "<cpuFolder>/cpu<N>/cpufreq/cpuinfo_max_freq"; empty when the system has no such files.
std::vector<std::string> SystemCpuMaxFrequencyTexts(const std::string& cpuFolder = "/sys/devices/system/cpu");
