#pragma once

// Compares a recording device's log with the expected lines and, on a mismatch, shows the
// first line that differs with its neighbours.

#include <gtest/gtest.h>

#include <string>
#include <vector>

::testing::AssertionResult LogsEqual(const std::vector<std::string>& actual,
                                     const std::vector<std::string>& expected);
