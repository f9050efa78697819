/*
 * Parses small text files into a tree of named blocks and checks lookups by name and occurrence.
 * Angle-bracket lines carry values split at colons, while square-bracket lines open a block that
 * collects children until a closing line. Top-level blocks live in the file object and the rest
 * inside their parents. The cases cover repeated names, stray and missing closings, mixed line
 * endings, copying and extreme depth.
 */
#include "app/DataFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Tabs and spaces are deliberate: tab indentation is harmless, space indentation hides a line.
const char* const kNested = "# item table\n"
                            "<VERSION>:3\n"
                            "[ITEM]\n"
                            "\t<NAME>:Short Sword\n"
                            "\t<DAMAGE>:2:5::slash\n"
                            "\t<EFFECT>:FIRE\n"
                            "\t<EFFECT>:ICE # the second one\n"
                            "\t  <IGNORED>:indented with spaces\n"
                            "\t[SOCKET]\n"
                            "\t\t<COLOR>:RED\n"
                            "\t[/ANOTHERNAME]\n"
                            "\t<PRICE>:10\n"
                            "\t<>:too short\n"
                            "\tjust words\n"
                            "[/ITEM]\n"
                            "[/STRAY]\n"
                            "<INSIDE>:stray\n"
                            "[/X]\n"
                            "[ITEM]\r\n"
                            "<NAME>:Axe\r\n"
                            "[/ITEM]\r\n"
                            "[LAST]\n"
                            "<A>:1\n"
                            "[/LAST]";

// Lists one level only, in file order and with repeats kept, so a single comparison checks which
// blocks exist and where they hang.
Strings Names(const std::vector<DataBlock>& list)
{
    Strings names;
    for (const DataBlock& b : list)
        names.push_back(b.name);
    return names;
}
} // namespace

TEST(DataFileTest, NestedFileWithRepeatedKeysStrayClosingAndMixedIndentation)
{
    TempFolder dir;
    const DataFile file(dir.Write("items.dat", kNested));
    EXPECT_EQ((Strings{"VERSION", "ITEM", "/STRAY", "ITEM", "LAST"}), Names(file.blocks));

    ASSERT_NE(nullptr, file.FindBlock("VERSION"));
    EXPECT_EQ(Strings{"3"}, file.FindBlock("VERSION")->values);

    EXPECT_EQ(2, file.CountBlocks("ITEM"));
    const DataBlock* sword = file.FindBlock("ITEM", 0);
    ASSERT_NE(nullptr, sword);
    EXPECT_TRUE(sword->values.empty());
    // SOCKET ends at [/ANOTHERNAME], because a closing line's name is not compared; that is why
    // PRICE belongs to the item. The empty <>, the bare words and the space-indented line leave no
    // child.
    EXPECT_EQ((Strings{"NAME", "DAMAGE", "EFFECT", "EFFECT", "SOCKET", "PRICE"}), Names(sword->children));
    EXPECT_EQ(Strings{"Short Sword"}, sword->FindChild("NAME")->values);
    // Empty fields are dropped: "2:5::slash" gives three values, not four, so a later value's
    // index moves down.
    EXPECT_EQ((Strings{"2", "5", "slash"}), sword->FindChild("DAMAGE")->values);
    EXPECT_EQ(2, sword->CountChildren("EFFECT"));
    EXPECT_EQ(Strings{"FIRE"}, sword->FindChild("EFFECT")->values);
    // The comment is cut at the # but the space before it stays in the value.
    EXPECT_EQ(Strings{"ICE "}, sword->FindChild("EFFECT", 1)->values);
    EXPECT_EQ(nullptr, sword->FindChild("EFFECT", 2));
    EXPECT_EQ(nullptr, sword->FindChild("IGNORED"));
    EXPECT_EQ(Strings{"RED"}, sword->FindChild("SOCKET")->FindChild("COLOR")->values);

    // At top level a closing line opens a block, which runs to the next closing line.
    const DataBlock* stray = file.FindBlock("/STRAY");
    ASSERT_NE(nullptr, stray);
    EXPECT_EQ(Strings{"INSIDE"}, Names(stray->children));

    // This item has CRLF line endings, and the carriage return must not end up in the value.
    EXPECT_EQ(Strings{"Axe"}, file.FindBlock("ITEM", 1)->FindChild("NAME")->values);
    EXPECT_EQ(nullptr, file.FindBlock("ITEM", 2));
    // Names are case-sensitive, and an index that is negative or past the last match gives null
    // rather than the nearest block.
    EXPECT_EQ(nullptr, file.FindBlock("item"));
    EXPECT_EQ(nullptr, file.FindBlock("ITEM", -1));
    EXPECT_EQ(Strings{"A"}, Names(file.FindBlock("LAST")->children));
}

TEST(DataFileTest, MissingFileAndUnterminatedBlock)
{
    const DataFile missing("/nonexistent/items.dat");
    EXPECT_TRUE(missing.blocks.empty());
    EXPECT_EQ(0, missing.CountBlocks("ITEM"));

    TempFolder dir;
    const DataFile open(dir.Write("open.dat", "[A]\n<K>:v\n[B]\n<L>:w"));
    // With no closing lines, B opens inside A and not beside it. The end of the file ends both,
    // and the last line counts without a newline.
    ASSERT_EQ(1u, open.blocks.size());
    const DataBlock* a = open.FindBlock("A");
    EXPECT_EQ((Strings{"K", "B"}), Names(a->children));
    EXPECT_EQ(Strings{"w"}, a->FindChild("B")->FindChild("L")->values);
}

TEST(DataFileTest, CopyingABlockCopiesItsSubtree)
{
    TempFolder dir;
    const DataFile file(dir.Write("a.dat", "[A]\n[B]\n<K>:v\n[/B]\n[/A]\n"));
    DataBlock copy = *file.FindBlock("A");
    // Changes the value two levels down, at A, B, K. A copy that shared its children with the file
    // would show the change below.
    copy.children[0].children[0].values[0] = "changed";
    EXPECT_EQ("v", file.FindBlock("A")->FindChild("B")->FindChild("K")->values[0]);
}

TEST(DataFileTest, VeryDeepNestingDoesNotExhaustTheStack)
{
    std::string deep;
    // Each line opens a block inside the previous one and none is closed, giving one chain 200000
    // deep. Parsing it and destroying it at the end of the test both have to manage without one
    // nested call per level.
    for (int i = 0; i < 200000; ++i)
        deep += "[D]\n";
    TempFolder dir;
    const DataFile file(dir.Write("deep.dat", deep));
    ASSERT_EQ(1, file.CountBlocks("D"));
    int depth = 0;
    // Walks down with a loop, so the test itself uses no stack per level either.
    for (const DataBlock* b = file.FindBlock("D"); b; b = b->FindChild("D"))
        ++depth;
    EXPECT_EQ(200000, depth);
}
