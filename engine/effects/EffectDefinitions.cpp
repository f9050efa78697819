/*
 * Turns the text values of a definition block into typed settings. Each block reader goes through
 * ValuesOf, which finds the key's line and checks its length, so the readers index values without
 * further tests. Nothing is kept between calls, so keys can be read in any order.
 */
#include "engine/effects/EffectDefinitions.h"

#include "app/DataFile.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace effects
{
namespace
{
const std::vector<std::string>* ValuesOf(const DataBlock& block, const char* key, size_t needed)
{
    const DataBlock* line = block.FindChild(key);
    if (!line || line->values.size() < needed)
        return nullptr;
    return &line->values;
}

float ToFloat(const std::string& text)
{
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}
} // namespace

std::string ReadText(const DataBlock& block, const char* key, const std::string& fallback)
{
    const auto* values = ValuesOf(block, key, 1);
    return values ? values->front() : fallback;
}

float ReadFloat(const DataBlock& block, const char* key, float fallback)
{
    const auto* values = ValuesOf(block, key, 1);
    return values ? ToFloat(values->front()) : fallback;
}

int ReadInt(const DataBlock& block, const char* key, int fallback)
{
    const auto* values = ValuesOf(block, key, 1);
    if (!values)
        return fallback;
    // Out-of-range numbers stop at the ends instead of wrapping.
    const long value = std::strtol(values->front().c_str(), nullptr, 10);
    // Where long has 64 bits, 3000000000 arrives whole and becomes 2147483647 here; a 32-bit long
    // has already stopped at its ends inside strtol.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool ReadFlag(const DataBlock& block, const char* key, bool fallback)
{
    // Tested first so that a present 0 gives false even when the fallback is true.
    if (!ValuesOf(block, key, 1))
        return fallback;
    return ReadInt(block, key, 0) == 1;
}

Vec3 ReadVector(const DataBlock& block, const char* key, const Vec3& fallback)
{
    // A line with two numbers gives the whole fallback, not a mix.
    const auto* values = ValuesOf(block, key, 3);
    if (!values)
        return fallback;
    return {ToFloat((*values)[0]), ToFloat((*values)[1]), ToFloat((*values)[2])};
}

std::string UpperCase(std::string text)
{
    // The unsigned char step matters: toupper is undefined for negative char values.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string TextureName(const std::string& value)
{
    return UpperCase(value) == "NONE" ? std::string() : value;
}
} // namespace effects
