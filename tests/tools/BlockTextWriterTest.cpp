/*
 * Checks that the block text writer puts out only what DataFile can read back. One test feeds it
 * keys, values and names that would break the format and expects Ok() to turn false; the other
 * compares the exact text for both kinds of line end, then saves it and reads it through DataFile.
 */
#include "tools/formats/BlockTextWriter.h"

#include "app/DataFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using formats::BlockTextWriter;

TEST(BlockTextWriterTest, RefusesWhatTheReaderCouldNotGiveBack)
{
    struct Case
    {
        const char* what;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"colon in a value", "NAME", "a:b"},
        {"tab in a value", "NAME", "a\tb"},
        {"line feed in a value", "NAME", "a\nb"},
        {"carriage return in a value", "NAME", "a\rb"},
        {"comment sign in a value", "NAME", "a#b"},
        {"empty value", "NAME", ""},
        {"empty key", "", "x"},
        {"key with a colon", "NA:ME", "x"},
        {"key with a bracket", "NA>ME", "x"},
        {"key starting with a blank", " NAME", "x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlockTextWriter writer;
        // The refused line is left out whole while the block round it is still opened and closed,
        // so each case ends with the same text.
        writer.Open("ITEM").Value(c.key, {c.value}).Close();
        EXPECT_FALSE(writer.Ok());
        EXPECT_EQ("[ITEM]\r\n[/ITEM]\r\n", writer.Str());
    }
    BlockTextWriter badName;
    badName.Open("A#B");
    EXPECT_FALSE(badName.Ok());
    BlockTextWriter strayClose;
    strayClose.Close();
    EXPECT_FALSE(strayClose.Ok());
}

TEST(BlockTextWriterTest, WritesLineEndsAsAskedAndRoundTripsThroughTheReader)
{
    BlockTextWriter lf(BlockTextWriter::LineEnd::Lf);
    lf.Line("VERSION", 2)
        .Open("ITEM")
        .Line("NAME", "Short Sword")
        .Line("SCALE", 0.1f, -3)
        .Open("EFFECT")
        .Close()
        .Close();
    ASSERT_TRUE(lf.Ok());
    // Each open block adds a tab, several values are joined by colons, and 0.1f comes out as 0.1
    // rather than with its binary rounding error.
    EXPECT_EQ(
        "<VERSION>:2\n[ITEM]\n\t<NAME>:Short Sword\n\t<SCALE>:0.1:-3\n\t[EFFECT]\n\t[/EFFECT]\n[/ITEM]\n",
        lf.Str());
    EXPECT_EQ("<VERSION>:2\n[ITEM]\n\t<NAME>:Short Sword\n\t<SCALE>:0.1:-3\n\t[EFFECT]\n\t[/EFFECT]\n[/ITEM]",
              lf.Str(false));

    BlockTextWriter crlf;
    crlf.Open("ITEM").Line("NAME", " padded ").Close();
    EXPECT_EQ("[ITEM]\r\n\t<NAME>: padded \r\n[/ITEM]", crlf.Str(false));

    TempFolder folder;
    for (const bool lastLineEnd : {true, false})
    {
        SCOPED_TRACE(lastLineEnd);
        const std::string path = folder.Path() + "items.dat";
        ASSERT_TRUE(crlf.Save(path, lastLineEnd));
        DataFile file(path);
        ASSERT_EQ(1, file.CountBlocks("ITEM"));
        // The reader hands a key line back as a child of its block, with the text after the colon
        // in values.
        const DataBlock* name = file.FindBlock("ITEM")->FindChild("NAME");
        ASSERT_NE(nullptr, name);
        ASSERT_EQ(1u, name->values.size());
        EXPECT_EQ(" padded ", name->values[0]);
    }
}
