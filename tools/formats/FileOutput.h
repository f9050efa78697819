#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats
{
// Writes bytes to a file, creating its folders; false on any failure.
bool SaveBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool SaveText(const std::string& path, std::string_view text);
} // namespace formats
