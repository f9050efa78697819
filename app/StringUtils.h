#pragma once

#include <string>

// Every character through the C runtime's toupper.
std::string StringToUpper(std::string text);
// The leading decimal number (as atoi reads it), 0 when there is none; values beyond the
// int range are clamped instead of overflowing.
int StringToInt(const std::string& text);
// Decimal, "-" for negatives, no leading zeros.
std::string IntToString(int value);
// As a text stream writes a float by default: six significant digits, no trailing zeros.
std::string FloatToString(float value);
// Subtractive Roman numeral; 0 and negative numbers give "".
std::string ToRomanNumeral(int value);
float CeilFloat(float x);
// NaN gives 0, infinities give the fallback, finite values pass unchanged.
float SanitizeFloat(float value, float fallback);
