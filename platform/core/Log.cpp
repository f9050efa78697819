/*
 * Passes each line to the hook without its newline, then writes it with one to stderr and flushes.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <string>

namespace
{
LogHook g_hook = nullptr;
} // namespace

void SetLogHook(LogHook hook)
{
    g_hook = hook;
}

void LogLine(std::string_view text)
{
    if (g_hook)
        g_hook(text);
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
