#pragma once

#include <cstdint>
#include <string>

// Total physical memory in bytes, 0 when the system will not say.
uint64_t SystemPhysicalMemoryBytes();

// The processor listing of the system as text, empty when there is none.
std::string SystemCpuInfoText();
