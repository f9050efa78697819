#pragma once

#include <string_view>

// Where the game says what it cannot show the player: a data file it skipped lines of, a model it refused, a
// window that would not open, and the steps of its shutdown for whoever follows them from a terminal. No log
// file is kept; every line goes to the error stream in one write, so two lines never run into each other.
void LogLine(std::string_view text);

// Someone to hear every line besides the error stream (a test reading what the game said); null for none.
using LogHook = void (*)(std::string_view line);
void SetLogHook(LogHook hook);
