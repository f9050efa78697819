#include "data/KeyLines.h"

#include "DataFixtures.h"

#include <gtest/gtest.h>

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
} // namespace
