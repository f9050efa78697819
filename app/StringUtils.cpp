/*
 * Small, stateless conversions between text and numbers, plus float helpers.
 */
#include "app/StringUtils.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

std::string StringToUpper(std::string text)
{
    // toupper is undefined for negative values other than EOF, which a signed char above 127 would
    // give.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string IntToString(int value)
{
    return std::to_string(value);
}

std::string FloatToString(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string ToRomanNumeral(int value)
{
    static const struct
    {
        int value;
        const char* text;
    } kNumerals[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                     {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string text;
    // Takes the largest numeral that fits, so the table must stay in descending order: 1994 gives
    // M, CM, XC, IV.
    for (const auto& numeral : kNumerals)
        while (value >= numeral.value)
        {
            text += numeral.text;
            value -= numeral.value;
        }
    return text;
}

int StringToInt(const std::string& text)
{
    // Where long is 32 bits strtol itself stops at the limits; where it is wider, the checks below
    // do the clamping.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float CeilFloat(float x)
{
    return std::ceil(x);
}

float SanitizeFloat(float value, float fallback)
{
    // Tested first because isfinite is false for NaN too.
    if (std::isnan(value))
        return 0.0f;
    if (!std::isfinite(value))
        return fallback;
    return value;
}
