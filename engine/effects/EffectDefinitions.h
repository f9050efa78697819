#pragma once

// Reading one key of a particle or glow definition block. The first line with the key
// counts; an absent key, or a line without the values it needs, keeps the default. Floats
// and integers read as the C library's conversions read them (text that is no number
// gives 0); a flag is on only for exactly 1.

#include <string>

#include "platform/core/Math.h"

struct DataBlock;

namespace effects
{
std::string ReadText(const DataBlock& block, const char* key, const std::string& fallback);
float ReadFloat(const DataBlock& block, const char* key, float fallback);
int ReadInt(const DataBlock& block, const char* key, int fallback);
bool ReadFlag(const DataBlock& block, const char* key, bool fallback);
Vec3 ReadVector(const DataBlock& block, const char* key, const Vec3& fallback);
// A texture name of a definition: "NONE" in any case means no texture.
std::string TextureName(const std::string& value);
std::string UpperCase(std::string text);
} // namespace effects
