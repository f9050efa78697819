/*
 * Checks how TextFile cuts a file into lines and tokens, and how SplitString cuts a single text.
 * One table of line rules is run through both ReadTokens, which fills a queue of strings, and
 * ReadTokenViews, which gives views into the file's text, so the two readers must agree call by
 * call. The remaining tests cover files that are closed or cannot be opened, and a queue that is
 * not cleared between reads.
 */
#include "app/TextFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{
using Calls = std::vector<std::vector<std::string>>;

// Every ReadTokens call a reader makes until the file reports its end, with what each gave.
Calls ReadAllCalls(const std::string& bytes, const char* separators)
{
    TempFolder dir;
    TextFile file;
    Calls calls;
    if (!file.Open(dir.Write("t.txt", bytes)))
        return calls;
    TokenQueue tokens;
    // The cap of 100 calls ends the loop if a reader fails to report its end, so the test fails on
    // the comparison instead of hanging.
    while (!file.AtEnd() && calls.size() < 100)
    {
        file.ReadTokens(tokens, separators, '#');
        calls.emplace_back(tokens.begin(), tokens.end());
        // ReadTokens appends, so without this each call would also show the tokens of the calls
        // before it.
        ClearTokens(tokens);
    }
    return calls;
}

// The same calls through the views into the file's text.
Calls ReadAllViewCalls(const std::string& bytes, const char* separators)
{
    TempFolder dir;
    TextFile file;
    Calls calls;
    if (!file.Open(dir.Write("t.txt", bytes)))
        return calls;
    std::vector<std::string_view> tokens;
    while (!file.AtEnd() && calls.size() < 100)
    {
        // No clearing is needed here: the expected results hold only if each call replaces the
        // views of the last one.
        file.ReadTokenViews(tokens, separators, '#');
        // Copied into strings at once, because the views point into text that belongs to the file.
        calls.emplace_back(tokens.begin(), tokens.end());
    }
    return calls;
}
} // namespace

TEST(TextFileTest, ReadTokensLineRules)
{
    const char* data = ":\n\t\r";
    // With the blank as a separator, the space before a trailing comment does not end up in the
    // token.
    const char* withBlank = ":\n\t\r ";
    const struct
    {
        const char* what;
        std::string bytes;
        const char* separators;
        // One inner list per call. The end shows only after a call that finds no more lines, so
        // each row closes with an empty list, and an empty file gives exactly one.
        Calls expected;
    } cases[] = {
        {"line feeds", "A:1\nB:2\n", data, {{"A", "1"}, {"B", "2"}, {}}},
        {"carriage return and line feed", "A:1\r\nB:2\r\n", data, {{"A", "1"}, {"B", "2"}, {}}},
        {"comment runs and trailing comment", "#c1\n#c2\nA:1 #tail\n#c3\n", withBlank, {{"A", "1"}, {}}},
        {"comment as unterminated last line", "A\n#x", data, {{"A"}, {}}},
        {"zero byte ends a line", std::string("A:1\0B:2\n", 8), data, {{"A", "1"}, {"B", "2"}, {}}},
        {"last line without line feed is kept", "A:1\nB:2", data, {{"A", "1"}, {"B", "2"}, {}}},
        {"separator-only line does not end the file", "A\n::\t\r\nB\n", data, {{"A"}, {}, {"B"}, {}}},
        {"blank line does not end the file", "A\n\nB\n", data, {{"A"}, {}, {"B"}, {}}},
        {"spaces stay inside tokens", "\t a b :c\t\n", data, {{" a b ", "c"}, {}}},
        {"empty file", "", data, {{}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, ReadAllCalls(c.bytes, c.separators));
        EXPECT_EQ(c.expected, ReadAllViewCalls(c.bytes, c.separators)) << "as views";
    }
}

TEST(TextFileTest, OpenFailureAndClosedFileAreAtEnd)
{
    TextFile file;
    EXPECT_TRUE(file.AtEnd());
    EXPECT_FALSE(file.Open("/nonexistent/file.txt"));
    // A token put in beforehand shows that reading a closed file leaves the queue as it was.
    TokenQueue tokens{"kept"};
    file.ReadTokens(tokens, ":", '#');
    EXPECT_EQ(TokenQueue{"kept"}, tokens);
    EXPECT_TRUE(file.AtEnd());

    TempFolder dir;
    // A folder exists but is not a file, so opening it must fail too.
    EXPECT_FALSE(file.Open(dir.Path()));
    // The same object can be opened after earlier failures.
    ASSERT_TRUE(file.Open(dir.Write("a.txt", "X\n")));
    EXPECT_FALSE(file.AtEnd());
    EXPECT_EQ(dir.Path() + "a.txt", file.Path());
    file.Close();
    EXPECT_TRUE(file.AtEnd());
}

TEST(TextFileTest, ReadTokensAppendsWithoutClearing)
{
    TempFolder dir;
    TextFile file;
    ASSERT_TRUE(file.Open(dir.Write("a.txt", "A:B\nC\n")));
    TokenQueue tokens;
    file.ReadTokens(tokens, ":\n", '#');
    // The second line's token lands behind the two already there.
    file.ReadTokens(tokens, ":\n", '#');
    EXPECT_EQ((TokenQueue{"A", "B", "C"}), tokens);
}

// Runs of separators leave no empty tokens, and the comment sign cuts off the rest. Only listed
// separators are trimmed, so "v2 " keeps the blank before the comment. Without separators the
// whole text is one token.
TEST(SplitStringTest, CutsAtCommentAndMergesSeparatorRuns)
{
    const struct
    {
        std::string text;
        const char* separators;
        TokenQueue expected;
    } cases[] = {
        {"<KEY>:v1::v2 # note", ":", {"<KEY>", "v1", "v2 "}},
        {",,a,,b,,", ",", {"a", "b"}},
        {"#all comment", ",", {}},
        {"no separators here", "", {"no separators here"}},
        {"", ",", {}},
    };
    for (const auto& c : cases)
    {
        TokenQueue tokens;
        SplitString(tokens, c.text, c.separators, '#');
        EXPECT_EQ(c.expected, tokens) << c.text;
    }
}
