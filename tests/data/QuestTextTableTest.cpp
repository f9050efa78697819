/*
 * Checks how quest texts are read from a block text file, unescaped, sorted by quest kind and
 * picked at random. Most tests build a file with BlockTextWriter, save it under a temporary
 * program directory and then construct a QuestTextTable from its relative name. The escape test
 * calls ResolveTextEscapes directly and needs no file. Seeded picks and draw counts fix how much
 * of the shared random sequence a pick uses.
 */
#include "data/QuestTextTable.h"

#include "DrawCounter.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

class QuestTextTableTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetProgramDirectoryForTesting(dir.Path()); }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // The path is joined without a separator, so dir.Path() has to end with one. A failed
    // assertion here leaves this helper but does not stop the calling test.
    void Save(const formats::BlockTextWriter& writer, const std::string& name = "QUESTS/quests.dat")
    {
        ASSERT_TRUE(writer.Ok());
        ASSERT_TRUE(writer.Save(dir.Path() + name));
    }

    TempFolder dir;
};
} // namespace

// Escapes are two characters in the input, a backslash and a letter, and the letter's case
// matters. A backslash does not protect another: two of them followed by n give one backslash and
// a line break. A lone backslash at the end stays.
TEST(TextEscapesTest, LineBreaksFirstThenHighlights)
{
    const struct
    {
        std::string text;
        // A \x escape in a literal swallows as many hex digits as follow it. Text after \x08 that
        // starts with a to f or a digit would need a split literal; "golden" and "wolves" do not.
        std::string expected;
    } cases[] = {
        {"plain", "plain"},
        {"one\\ntwo\\nthree", "one\ntwo\nthree"},
        {"the \\bgolden\\b key", "the \x08golden\x08 key"},
        {"\\n\\b", "\n\x08"},
        {"\\\\n", "\\\n"},
        {"\\", "\\"},
        {"ends in \\", "ends in \\"},
        {"\\x and \\N stay", "\\x and \\N stay"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, ResolveTextEscapes(c.text));
    }
}

TEST_F(QuestTextTableTest, KeysAreMatchedExactlyAndTextsKeptInFileOrder)
{
    formats::BlockTextWriter writer;
    // Near misses surround the real entries: a lower-case key, a key that extends another by one
    // letter, a key with no text and a key inside a block. The last line comes after the closed
    // block and must still count as top level.
    writer.Comment(" quests of the sample town")
        .Line("KILLMONSTER", "Slay the rat king")
        .Line("killmonster", "lower case is no keyword")
        .Line("KILLMONSTER", "Clear the cellar", "extra value ignored")
        .Line("KILLMONSTERS", "Thin out the \\bwolves\\b")
        .Line("MASTERQUEST", "Line one\\nLine two\\nLine three")
        .Line("FINDITEM", "Find the lost ring")
        .Line("QUEST", "unknown key")
        .Raw("<ARMYITEM>")
        .Open("MONSTERITEM")
        .Line("MONSTERITEM", "nested, not top level")
        .Close()
        .Line("KILLMONSTER", "Drive out the ghoul");
    Save(writer);

    // The file was saved with a forward slash, so this also checks that a backslash in the name is
    // accepted.
    const QuestTextTable table("QUESTS\\quests.dat");
    EXPECT_EQ((Texts{"Slay the rat king", "Clear the cellar", "Drive out the ghoul"}),
              table.Texts(QuestKind::KillMonster));
    EXPECT_EQ((Texts{"Thin out the \x08wolves\x08"}), table.Texts(QuestKind::KillMonsters));
    EXPECT_EQ((Texts{"Line one\nLine two\nLine three"}), table.Texts(QuestKind::MasterQuest));
    EXPECT_EQ((Texts{"Find the lost ring"}), table.Texts(QuestKind::FindItem));
    EXPECT_TRUE(table.Texts(QuestKind::MonsterItem).empty());
    EXPECT_TRUE(table.Texts(QuestKind::KillArmy).empty());
    EXPECT_TRUE(table.Texts(QuestKind::ArmyItem).empty());
}

TEST_F(QuestTextTableTest, PickRandomDrawsOnlyWhenThereIsAChoice)
{
    formats::BlockTextWriter writer;
    writer.Line("KILLMONSTER", "A")
        .Line("KILLMONSTER", "B")
        .Line("KILLMONSTER", "C")
        .Line("FINDITEM", "Only");
    Save(writer);
    const QuestTextTable table("QUESTS/quests.dat");

    std::set<std::string> seen;
    // Forty seeds are enough to meet all three texts: seeds 1, 2 and 6 alone give C, A and B, as
    // recorded below.
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        const DrawCounter counter(seed);
        seen.insert(table.PickRandom(QuestKind::KillMonster));
        EXPECT_EQ(1, counter.DrawsSoFar());
    }
    EXPECT_EQ((std::set<std::string>{"A", "B", "C"}), seen);

    // Recorded: the index is one draw modulo the count.
    const struct
    {
        unsigned seed;
        const char* text;
    } recorded[] = {{1u, "C"}, {2u, "A"}, {6u, "B"}, {7u, "B"}};
    for (const auto& r : recorded)
    {
        SCOPED_TRACE(r.seed);
        GameSrand(r.seed);
        EXPECT_EQ(r.text, table.PickRandom(QuestKind::KillMonster));
    }

    // One counter spans the three calls, so its zero covers a single text, an empty kind and a
    // kind one past the last valid value.
    const DrawCounter counter(5u);
    EXPECT_EQ("Only", table.PickRandom(QuestKind::FindItem));
    EXPECT_EQ("", table.PickRandom(QuestKind::KillArmy));
    EXPECT_EQ("", table.PickRandom(static_cast<QuestKind>(kQuestKindCount)));
    EXPECT_EQ(0, counter.DrawsSoFar());
}

TEST_F(QuestTextTableTest, MissingOrUnsafeFilesGiveEmptyLists)
{
    formats::BlockTextWriter writer;
    writer.Line("KILLMONSTER", "A");
    Save(writer, "outside.dat");
    for (const char* name : {"QUESTS/missing.dat", "../outside.dat", "/QUESTS/quests.dat", ""})
    {
        SCOPED_TRACE(name);
        const QuestTextTable table(name);
        // Texts must answer for the whole range of kinds even when nothing was read.
        for (int kind = 0; kind < kQuestKindCount; ++kind)
            EXPECT_TRUE(table.Texts(static_cast<QuestKind>(kind)).empty());
    }
}
