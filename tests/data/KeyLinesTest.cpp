/*
 * Exercises the helpers that pick lines out of a data block by key and turn their text into
 * numbers, keywords and file names. The log ties them together: a helper given one notes what it
 * skips, and a null log means the same answer without a note. The log counts its notes but keeps
 * the first, and writes its single summary to stderr when it is destroyed, so the tests that check
 * the output close the log's scope before reading the captured text.
 */
#include "data/KeyLines.h"

#include "DataFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <climits>

using formats::BlockTextWriter;

namespace
{
TEST(KeyLinesTest, ShortLinesArePassedOverAndNoted)
{
    BlockTextWriter writer;
    writer.Open("ITEM")
        .Value("DAMAGE", {})
        .Line("DAMAGE", "4")
        .Line("DAMAGE", "4", "9")
        .Line("DAMAGE", "5", "10", "extra")
        .Open("DAMAGE")
        .Close()
        .Close();
    // The item holds five entries named DAMAGE: lines with 0, 1, 2 and 3 values, then a nested
    // block. FindKeyLine stops at the first with enough values, so what follows "4 9" is neither
    // looked at nor noted.
    const auto file = ReadBack(writer);
    const DataBlock& item = *file->FindBlock("ITEM");

    DataReadLog log("items.dat");
    const DataBlock* first = FindKeyLine(item, "DAMAGE", 2, &log);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->values[1], "9");
    EXPECT_EQ(log.Count(), 2) << "the empty and the one-value line before it";
    EXPECT_NE(log.FirstNote().find("<DAMAGE> has 0 values, needs 2"), std::string::npos);

    DataReadLog every("items.dat");
    const std::vector<const DataBlock*> lines = KeyLines(item, "DAMAGE", 2, &every);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]->values[0], "5");
    EXPECT_EQ(every.Count(), 3) << "the block of that name has no values either";

    EXPECT_EQ(FindKeyLine(item, "ARMOR", 1, nullptr), nullptr);
    EXPECT_EQ(FindKeyLine(item, "DAMAGE", 4, nullptr), nullptr);
}

TEST(KeyLinesTest, AFileWithBadLinesIsOneComplaint)
{
    testing::internal::CaptureStderr();
    {
        DataReadLog log("monsters.dat");
        DataBlock line;
        line.name = "SFX";
        log.ShortLine(line, 6);
        log.UnknownName("SPEED", "Brisk");
        // The same line noted twice counts twice, which makes three with the unknown name between
        // them.
        log.ShortLine(line, 6);
    }
    {
        DataReadLog clean("spells.dat");
    }
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "monsters.dat: 3 line(s) skipped, the first: <SFX> has 0 values, needs 6\n");
}

TEST(KeyLinesTest, NumbersAreReadTheCLibrarysWay)
{
    struct Case
    {
        const char* text;
        int32_t asInt;
        float asFloat;
        bool flag;
    };
    // The integer reading stops at the first character that cannot belong to it, so "2.5e1" is 2
    // as an integer but 25 as a float. The flag is set when the integer is exactly 1: "1.9" sets
    // it and "12" does not.
    const Case cases[] = {
        {"12", 12, 12, false},
        {"  -3x", -3, -3, false},
        {"+1", 1, 1, true},
        {"1.9", 1, 1.9f, true},
        {"2.5e1", 2, 25, false},
        {"abc", 0, 0, false},
        {"", 0, 0, false},
        {"99999999999", INT_MAX, 99999999999.0f, false},
        {"-99999999999", INT_MIN, -99999999999.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadInt(c.text), c.asInt);
        EXPECT_FLOAT_EQ(ReadFloat(c.text), c.asFloat);
        EXPECT_EQ(ReadFlag(c.text), c.flag);
    }
}

TEST(KeyLinesTest, KeywordsMatchWholeAfterUpperCasing)
{
    static constexpr std::string_view table[] = {"PASSIVE", "USAGE", "Fast"};
    EXPECT_EQ(MatchKeyword("usage", table), 1);
    EXPECT_EQ(MatchKeyword("Passive", table), 0);
    EXPECT_EQ(MatchKeyword("fAST", table), 2) << "a table entry not in capitals is upper-cased too";
    EXPECT_EQ(MatchKeyword("USE", table), -1) << "no abbreviations";
    EXPECT_EQ(MatchKeyword("USAGE ", table), -1) << "no trimming";
    EXPECT_EQ(MatchKeyword("", table), -1);
}

TEST(KeyLinesTest, ScaledNumbersSaturateInsteadOfOverflowing)
{
    struct Case
    {
        float value;
        int32_t truncated;
    };
    // INT_MAX has no exact float; the nearest is 2147483648, one too many, so it must saturate.
    // INT_MIN is a power of two and converts exactly. NaN gives 0.
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {1e10f, INT_MAX},
        {-1e10f, INT_MIN},
        {2147483648.0f, INT_MAX},
        {-2147483648.0f, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), INT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.truncated, TruncateToInt(c.value));
    }
    // The product is truncated, not rounded: 15 * 1.25 is 18.75 and gives 18, and 7 * 1.1 is 7.7
    // and gives 7.
    EXPECT_EQ(18, ScaleInt(15, 1.25f));
    EXPECT_EQ(7, ScaleInt(7, 1.1f));
    EXPECT_EQ(INT_MAX, ScaleInt(INT_MAX, 6.0f));
    EXPECT_EQ(INT_MAX, AddClamped(INT_MAX, 30));
    EXPECT_EQ(INT_MIN, AddClamped(INT_MIN, -1));
    EXPECT_EQ(42, AddClamped(12, 30));
}

TEST(KeyLinesTest, FileNamesOutsideTheProgramFolderAreRefusedAndNoted)
{
    testing::internal::CaptureStderr();
    {
        DataReadLog log("test.dat");
        EXPECT_EQ("ITEMS/sword.mdl", DataPathValue("MODEL", "ITEMS/sword.mdl", &log));
        EXPECT_EQ("", DataPathValue("MODEL", "../sword.mdl", &log));
        EXPECT_FALSE(IsUsableDataPath("ICON", "/etc/icon.png", &log));
        // Backslashes separate folders too: this name goes down one folder and up two, which ends
        // outside.
        EXPECT_FALSE(IsUsableDataPath("ICON", "ITEMS\\..\\..\\icon.png", &log));
        EXPECT_TRUE(IsUsableDataPath("ICON", "ITEMS\\icon.png", nullptr));
        EXPECT_EQ(3, log.Count());
        EXPECT_NE(std::string::npos, log.FirstNote().find("../sword.mdl")) << log.FirstNote();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
}
} // namespace
