/*
 * Loads glyph widths from small text files and checks how the line parser treats good, odd and
 * useless lines. LoadMetrics first resets the font, then applies the lines in order, each naming a
 * glyph index and a width. Lines it cannot use are passed over without stopping the load.
 */
#include "app/BitmapFont.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(BitmapFontTest, MissingFileGivesEmptyMetricsAndDefaults)
{
    TempFolder folder;
    BitmapFont font;
    // The fields get non-default values first, so the checks below show that a failed load still
    // clears old metrics instead of leaving them.
    font.spacing = 3.0f;
    font.extraWidth = 2;
    font.lineHeight = 24.0f;
    font.glyphWidths[10] = 7;
    font.LoadMetrics(folder.Path() + "FONT/font.ini");
    EXPECT_EQ(font.spacing, 0.0f);
    EXPECT_EQ(font.extraWidth, 0);
    EXPECT_EQ(font.lineHeight, -1.0f);
    for (uint32_t width : font.glyphWidths)
        EXPECT_EQ(width, 0u);
}

TEST(BitmapFontTest, LineFormsSetTheGlyphTheyName)
{
    struct Case
    {
        const char* text;
        size_t glyph;
        uint32_t width;
    };
    // Equals sign, colon, space and tab all separate the two tokens, and anything after the second
    // is ignored. Numbers are read from their leading digits, so "12px" gives 12 and a word gives
    // 0.
    const Case cases[] = {
        {"65=12\n", 65, 12},
        {"65 = 12\n", 65, 12},
        {"65:12\n", 65, 12},
        {"65 12\n", 65, 12},
        {"65\t12 99 trailing\n", 65, 12},
        {"65=12 # comment\n", 65, 12},
        {"65=12\r\n", 65, 12},
        {"width=9\n", 0, 9},       // a word reads as index 0
        {"65=12px\n", 65, 12},     // only leading digits count
        {"65=1\n65=20\n", 65, 20}, // a later entry wins
        {"65=-3\n", 65, 0},        // no negative widths
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TempFolder folder;
        const std::string name = folder.Write("FONT/font.ini", c.text);
        BitmapFont font;
        font.LoadMetrics(name);
        EXPECT_EQ(font.glyphWidths[c.glyph], c.width);
        // Adding up the other widths catches a value written to a wrong glyph, which looking at
        // the named glyph alone would miss.
        uint32_t others = 0;
        for (size_t i = 0; i < font.glyphWidths.size(); ++i)
            if (i != c.glyph)
                others += font.glyphWidths[i];
        EXPECT_EQ(others, 0u);
    }
}

TEST(BitmapFontTest, HeadingsOutOfRangeIndexesAndSingleTokensChangeNothing)
{
    TempFolder folder;
    // Headings need their own rule: read as an ordinary line, "[Char 65]" would have two tokens
    // and could set glyph 0. The valid 33=8 comes last to show that parsing goes on after the
    // skipped lines.
    const std::string name = folder.Write("FONT/font.ini", "[Char 65]\n"
                                                           "[Char65]\n"
                                                           "300=5\n"
                                                           "-1=5\n"
                                                           "42\n"
                                                           "\n"
                                                           "33=8\n");
    BitmapFont font;
    font.LoadMetrics(name);
    uint32_t total = 0;
    for (uint32_t width : font.glyphWidths)
        total += width;
    EXPECT_EQ(font.glyphWidths[33], 8u);
    EXPECT_EQ(total, 8u);
}
