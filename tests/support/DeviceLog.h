#pragma once

// Helpers over a recording device's log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Compares the log with the expected lines and, on a mismatch, shows the first line that
// differs with its neighbours.
::testing::AssertionResult LogsEqual(const std::vector<std::string>& actual,
                                     const std::vector<std::string>& expected);

// How many lines of the log start with prefix.
size_t CountLogLines(const std::vector<std::string>& log, const std::string& prefix);
// The lines of the log that start with prefix, in order.
std::vector<std::string> LogLinesStartingWith(const std::vector<std::string>& log, const std::string& prefix);
