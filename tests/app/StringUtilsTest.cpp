/*
 * Checks conversions between numbers and text, upper-casing, and the clean-up of floats, mostly
 * from small tables whose rows sit on the limits of each function.
 */
#include "app/StringUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

// Covers subtractive pairs such as IV and CM. Zero and negative numbers have no Roman form and
// give an empty text.
TEST(StringUtilsTest, RomanNumerals)
{
    const struct
    {
        int n;
        const char* text;
    } cases[] = {{4, "IV"}, {9, "IX"}, {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {3, "III"}, {0, ""}, {-7, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, ToRomanNumeral(c.n)) << c.n;
}

TEST(StringUtilsTest, NumbersToText)
{
    EXPECT_EQ("-42", IntToString(-42));
    EXPECT_EQ("0", IntToString(0));
    // The smallest int has no positive counterpart, so a conversion that first negates it would
    // overflow.
    EXPECT_EQ("-2147483648", IntToString(std::numeric_limits<int>::min()));
    const struct
    {
        // Six significant digits are kept: 100000 still fits, while 1234567 is rounded and
        // switches to an exponent.
        float value;
        const char* text;
    } floats[] = {
        {1.5f, "1.5"},    {0.1f, "0.1"}, {2.0f, "2"}, {100000.0f, "100000"}, {1234567.0f, "1.23457e+06"},
        {-0.25f, "-0.25"}};
    for (const auto& c : floats)
        EXPECT_EQ(c.text, FloatToString(c.value));
}

// Leading blanks are skipped, reading stops at the first non-digit, and values too large for an
// int stop at its limits.
TEST(StringUtilsTest, TextToNumberReadsTheLeadingDigitsAndClamps)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {{"12", 12},
                 {" -7x", -7},
                 {"abc", 0},
                 {"", 0},
                 {"2147483647", INT_MAX},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, StringToInt(c.text)) << c.text;
}

TEST(StringUtilsTest, UpperCaseAndFloatCleanUp)
{
    EXPECT_EQ("ITEMS\\SWORD_1.DAT", StringToUpper("Items\\sword_1.dat"));
    EXPECT_EQ(std::string("\xE9X"), StringToUpper("\xE9x")); // bytes above 127 pass through safely
    EXPECT_EQ(3.0f, CeilFloat(2.1f));
    // Rounds towards positive infinity, so -2.9 becomes -2 and not -3.
    EXPECT_EQ(-2.0f, CeilFloat(-2.9f));
    // NaN turns into 0, while an infinity of either sign takes the second argument.
    EXPECT_EQ(0.0f, SanitizeFloat(std::numeric_limits<float>::quiet_NaN(), 5.0f));
    EXPECT_EQ(5.0f, SanitizeFloat(std::numeric_limits<float>::infinity(), 5.0f));
    EXPECT_EQ(5.0f, SanitizeFloat(-std::numeric_limits<float>::infinity(), 5.0f));
    EXPECT_EQ(1.25f, SanitizeFloat(1.25f, 5.0f));
}
