/*
 * Builds the game's text content into a temporary folder and loads it with the same readers the
 * tests name: quests, tips, name lists and the template manifest. The fixture writes everything
 * before each test, so a test only has to open a file and check counts and wording. Changing the
 * number of texts in the content means changing the expected counts here.
 */
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "data/TemplateManifest.h"
#include "data/TipDatabase.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class TextContentTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The content goes to disk first, since the readers in the tests open real files below the
        // program directory.
        content::BuildTextContent(tree);
        SetProgramDirectoryForTesting(dir.Path());
    }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // Every escape was one the readers know, and highlights come in pairs so no text
    // leaves the rest of a window highlighted.
    static void ExpectWellFormed(const std::string& text)
    {
        EXPECT_FALSE(text.empty());
        // A backslash still in the loaded text means an escape was left unconverted.
        EXPECT_EQ(std::string::npos, text.find('\\')) << text;
        // The character 8 switches highlighting, so its count must be even: none or two passes,
        // three would leave it switched on.
        EXPECT_EQ(0, std::count(text.begin(), text.end(), '\x08') % 2) << text;
    }

    TempFolder dir;
    // Must stay declared after the folder, because members are initialised in order and this one
    // needs the folder's path.
    content::ContentTree tree{dir.Path()};
};
} // namespace

TEST_F(TextContentTest, WritesEveryFileOnce)
{
    EXPECT_TRUE(tree.Ok());
    // Being listed in the tree is not enough. Each name must also be found as a file on disk.
    for (const std::string& name : tree.Names())
        EXPECT_FALSE(FindOnDisk(dir.Path() + name).empty()) << name;
    const auto& names = tree.Names();
    for (const char* expected : {"QUESTS/quests.dat", "TIPS/tips.dat", "TEMPLATES/manifest.dat",
                                 "NAMES/prefix.dat", "PLAYERNAMES/suffix2.dat"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), expected)) << expected;
}

TEST_F(TextContentTest, QuestTextsLoadForEveryKind)
{
    const QuestTextTable table("QUESTS\\quests.dat");
    // One count per quest kind in enum order, with the master quest last.
    const size_t expected[kQuestKindCount] = {4, 3, 3, 3, 3, 3, 2};
    for (int kind = 0; kind < kQuestKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        const auto& texts = table.Texts(static_cast<QuestKind>(kind));
        EXPECT_EQ(expected[kind], texts.size());
        for (const std::string& text : texts)
            ExpectWellFormed(text);
    }
    // Only the master quest is shown in a window tall enough for line breaks.
    for (int kind = 0; kind < kQuestKindCount - 1; ++kind)
        for (const std::string& text : table.Texts(static_cast<QuestKind>(kind)))
            EXPECT_EQ(std::string::npos, text.find('\n')) << text;
}

TEST_F(TextContentTest, TipsCoverEveryContext)
{
    const TipDatabase tips("TIPS\\tips.dat");
    EXPECT_EQ(11u, tips.GeneralTips().size());
    for (const std::string& tip : tips.GeneralTips())
        ExpectWellFormed(tip);
    for (int context = 0; context < kTipContextCount; ++context)
    {
        SCOPED_TRACE(context);
        // A context without a tip fails here, because the check also rejects empty text.
        ExpectWellFormed(tips.GetContextTip(static_cast<TipContext>(context)));
    }
}

TEST_F(TextContentTest, NameListsLoadWhole)
{
    const struct
    {
        const char* folder;
        size_t sizes[kNameListCount];
    } cases[] = {
        {"NAMES", {20, 15, 10, 10, 10}},
        {"PLAYERNAMES", {19, 13, 5, 5, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        const NameGenerator names(c.folder);
        for (int list = 0; list < kNameListCount; ++list)
        {
            const auto& words = names.Words(static_cast<NameList>(list));
            EXPECT_EQ(c.sizes[list], words.size()) << list;
            // A carriage return left in a word would mean that the line ending was not fully
            // removed.
            for (const std::string& word : words)
                EXPECT_EQ(std::string::npos, word.find_first_of(" #\r")) << word;
        }
        // A hero name must come out for both folders, even though the last PLAYERNAMES list has no
        // words.
        EXPECT_FALSE(names.MakeHeroName().empty());
    }
}

TEST_F(TextContentTest, ManifestListsTheLevelStyles)
{
    const TemplateManifest manifest(dir.Path() + "TEMPLATES\\manifest.dat");
    // Fatal on a wrong count, so the entry checks below run only on a complete list.
    ASSERT_EQ(4, manifest.Count());
    EXPECT_EQ("TEMPLATES/catacombs.dat", manifest.Entry(0));
    for (const std::string& entry : manifest.Entries())
        EXPECT_TRUE(IsSafeDataName(entry)) << entry;
}
