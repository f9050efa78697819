#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starting other programs. A program is started from its path with an argument vector and
// never through a shell, so no text handed in can become a command of its own.

// Starts `path` with `arguments` (the program name goes first on its own); the process id,
// or 0 when it cannot be started (missing, not executable, refused name).
int64_t StartProcess(const std::string& path, const std::vector<std::string>& arguments);
// Waits for a started process to end; false when there is no such child. The exit code goes
// to exitCode when given (128 + signal number for a process ended by a signal).
bool WaitForProcess(int64_t processId, int* exitCode = nullptr);
