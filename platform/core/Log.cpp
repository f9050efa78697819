#include "platform/core/Log.h"

#include <cstdio>
#include <string>

void LogLine(std::string_view text)
{
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
