/*
 * Exercises NameGenerator against word files written into a temporary folder that serves as the
 * program directory. The earlier tests cover reading: where a list ends, what a remark leaves
 * behind, which file feeds which list and what an unusable folder gives. The later ones fix the
 * seed and compare both the text and the number of draws, since the draws come from a shared
 * sequence and one more or less would shift what follows. A folder's files are written before the
 * generator for that folder is constructed.
 */
#include "data/NameGenerator.h"

#include "DrawCounter.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Words = std::vector<std::string>;

// The program directory is process-wide state, so it is set before a test body and replaced after
// it. TearDown runs while dir still exists; the member is destroyed with the fixture afterwards.
class NameGeneratorTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetProgramDirectoryForTesting(dir.Path()); }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    void WriteWords(const std::string& folder, const std::string& file, const std::string& text)
    {
        dir.Write(folder + "/" + file, text);
    }
    // Every file ends differently on purpose: the reader must not care.
    void WriteStandardLists()
    {
        WriteWords("NAMES", "prefix.dat", "# first halves\nAr\nBel\r\nCor\n");
        // The empty line ends the list after ric, so the line below it must not turn up as a
        // fourth suffix.
        WriteWords("NAMES", "suffix.dat", "dan\neth\nric\n\nnot a word\n");
        WriteWords("NAMES", "prefix2.dat", "Mor\nTal\n");
        WriteWords("NAMES", "suffix2.dat", "gash\nwen\n");
        WriteWords("NAMES", "title.dat", "Bold\nGrey");
    }

    TempFolder dir;
};
} // namespace

TEST_F(NameGeneratorTest, WordFilesStopAtTheFirstEmptyLineAndKeepTextBeforeARemark)
{
    // A remark line and an empty line act differently: a line holding just # is passed over and
    // Bel is still read, while an empty line drops whatever follows. Cutting at a remark does not
    // trim, so "Ar #old" yields "Ar " with its space.
    const struct
    {
        const char* what;
        std::string text;
        Words expected;
    } cases[] = {
        {"line feeds", "Ar\nBel\n", {"Ar", "Bel"}},
        {"carriage returns", "Ar\r\nBel\r\n", {"Ar", "Bel"}},
        {"no final line feed keeps the last word", "Ar\nBel", {"Ar", "Bel"}},
        {"empty line ends the list", "Ar\nBel\n\nCor\nDun\n", {"Ar", "Bel"}},
        {"line of a carriage return alone ends it too", "Ar\r\n\r\nCor\r\n", {"Ar"}},
        {"remark lines are skipped", "#names\nAr\n# more\n#\nBel\n", {"Ar", "Bel"}},
        {"a remark after a word keeps the space before it", "Ar #old\nBel\n", {"Ar ", "Bel"}},
        {"spaces belong to the word, tabs end it", "of the Vale\nAr\textra\n", {"of the Vale", "Ar"}},
        {"empty file", "", {}},
        {"remark only at the end without line feed", "Ar\n#x", {"Ar"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases overwrite the same path, so the generator has to be built after the write and
        // inside the loop.
        WriteWords("LIST", "prefix.dat", c.text);
        const NameGenerator names("LIST");
        EXPECT_EQ(c.expected, names.Words(NameList::Prefix));
    }
}

TEST_F(NameGeneratorTest, EachFileFillsItsOwnList)
{
    WriteStandardLists();
    const NameGenerator names("NAMES");
    EXPECT_EQ((Words{"Ar", "Bel", "Cor"}), names.Words(NameList::Prefix));
    EXPECT_EQ((Words{"dan", "eth", "ric"}), names.Words(NameList::Suffix));
    EXPECT_EQ((Words{"Mor", "Tal"}), names.Words(NameList::Prefix2));
    EXPECT_EQ((Words{"gash", "wen"}), names.Words(NameList::Suffix2));
    EXPECT_EQ((Words{"Bold", "Grey"}), names.Words(NameList::Title));
}

TEST_F(NameGeneratorTest, MissingOrUnsafeFoldersGiveEmptyListsAndEmptyNamesWithoutDrawing)
{
    // NAMES holds real words, so empty lists for "/NAMES" show that a leading slash is not simply
    // joined to the program directory.
    WriteStandardLists();
    for (const char* folder : {"MISSING", "../NAMES", "/NAMES", ""})
    {
        SCOPED_TRACE(folder);
        const NameGenerator names(folder);
        for (int list = 0; list < kNameListCount; ++list)
            EXPECT_TRUE(names.Words(static_cast<NameList>(list)).empty());
        const DrawCounter counter(7u);
        EXPECT_EQ("", names.MakeHeroName());
        // The form choices still draw; only the picks from the empty lists do not.
        const int heroDraws = counter.DrawsSoFar();
        EXPECT_TRUE(heroDraws == 1 || heroDraws == 2) << heroDraws;
    }
}

TEST_F(NameGeneratorTest, FolderNamesMatchInAnyCase)
{
    // The folder on disk is NAMES, so this matters on file systems that tell upper from lower
    // case.
    WriteStandardLists();
    const NameGenerator names("names");
    EXPECT_EQ(3u, names.Words(NameList::Prefix).size());
}

// Recorded once; a change in the order or number of draws fails here.
TEST_F(NameGeneratorTest, SeededNamesAndDrawCounts)
{
    WriteStandardLists();
    const NameGenerator names("NAMES");
    // The counts follow the form. In these rows a full name costs 4 draws from the second pair of
    // lists (Morgash the Grey), 5 for a bare first half (Cor the Grey) and 6 for two halves of the
    // first pair (Coreth the Bold). Without a title the two pairs cost 3 and 4. A hero name costs
    // 4, or 3 when the first half stands alone.
    const struct
    {
        unsigned seed;
        const char* name;
        int nameDraws;
        const char* withoutTitle;
        int withoutTitleDraws;
        const char* hero;
        int heroDraws;
    } cases[] = {
        {1u, "Coreth the Bold", 6, "Coreth", 4, "Corric", 4},
        {3u, "Cor the Grey", 5, "Cor'dan", 4, "Ar", 3},
        {5u, "Bel the Bold", 5, "Beldan", 4, "Ar'eth", 4},
        {20u, "Ar the Bold", 5, "Areth", 4, "Bel'dan", 4},
        {31u, "Bel'eth the Grey", 6, "Beleth", 4, "Beleth", 4},
        {500u, "Morgash the Grey", 4, "Morgash", 3, "Arric", 4},
        {777u, "Talwen the Grey", 4, "Talwen", 3, "Beleth", 4},
        {1234u, "Arric the Grey", 6, "Arric", 4, "Ardan", 4},
        {2026u, "Morwen the Bold", 4, "Morwen", 3, "Ar'eth", 4},
        {9001u, "Ar'dan the Bold", 6, "Ardan", 4, "Cordan", 4},
        {31337u, "Cor the Grey", 5, "Coreth", 4, "Ar'ric", 4},
        {99999u, "Talgash the Grey", 4, "Talgash", 3, "Belric", 4},
        {424242u, "Ar'ric the Bold", 6, "Arric", 4, "Bel", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seed);
        {
            // The counter is made anew in its own block for the three calls, so they start from
            // the same seed and their counts do not add up.
            const DrawCounter counter(c.seed);
            EXPECT_EQ(c.name, names.MakeName());
            EXPECT_EQ(c.nameDraws, counter.DrawsSoFar());
        }
        {
            const DrawCounter counter(c.seed);
            EXPECT_EQ(c.withoutTitle, names.MakeNameWithoutTitle());
            EXPECT_EQ(c.withoutTitleDraws, counter.DrawsSoFar());
        }
        {
            const DrawCounter counter(c.seed);
            EXPECT_EQ(c.hero, names.MakeHeroName());
            EXPECT_EQ(c.heroDraws, counter.DrawsSoFar());
        }
    }
}

TEST_F(NameGeneratorTest, AHeroNameWithAnEmptyListIsEmptyOrItsFirstHalfAlone)
{
    // An empty second half must not leave a dangling apostrophe: seed 5 picks the apostrophe form,
    // yet the result is "P" and not "P'". An empty first half empties the whole name, even though
    // "S" is available.
    WriteWords("NOSUFFIX", "prefix.dat", "P\n");
    WriteWords("NOSUFFIX", "suffix.dat", "# none\n");
    WriteWords("NOPREFIX", "prefix.dat", "\n");
    WriteWords("NOPREFIX", "suffix.dat", "S\n");
    const NameGenerator noSuffix("NOSUFFIX");
    const NameGenerator noPrefix("NOPREFIX");
    // The seeds of the three forms: the halves joined, joined by an apostrophe, the first alone.
    for (const unsigned seed : {1u, 5u, 20u})
    {
        SCOPED_TRACE(seed);
        // Seeding again before the second call gives both generators the same form; the first call
        // has already used up draws.
        GameSrand(seed);
        EXPECT_EQ("P", noSuffix.MakeHeroName());
        GameSrand(seed);
        EXPECT_EQ("", noPrefix.MakeHeroName());
    }
}

TEST_F(NameGeneratorTest, OneWordListsArePickedWithoutDrawing)
{
    WriteWords("ONE", "prefix.dat", "P\n");
    WriteWords("ONE", "suffix.dat", "S\n");
    const NameGenerator names("ONE");
    // With one word in each list, only the form choices draw: one for the bare first half, a
    // second to decide how the halves are joined. That is two fewer than with the standard lists,
    // and it also changes which form a seed gives: seed 20 makes "Bel'dan" there but "P" here.
    const struct
    {
        unsigned seed;
        const char* hero;
        int draws;
    } cases[] = {
        {1u, "PS", 2},
        {5u, "P'S", 2},
        {20u, "P", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seed);
        const DrawCounter counter(c.seed);
        EXPECT_EQ(c.hero, names.MakeHeroName());
        EXPECT_EQ(c.draws, counter.DrawsSoFar());
    }
}

TEST_F(NameGeneratorTest, EveryMakeNameEndsWithATitleWhenThereAreTitles)
{
    WriteStandardLists();
    const NameGenerator names("NAMES");
    GameSrand(99u);
    for (int i = 0; i < 200; ++i)
    {
        const std::string name = names.MakeName();
        // Both endings are nine characters long. Asking for more than nine keeps size() - 9 from
        // wrapping around and also demands some name in front of the title.
        const bool bold = name.size() > 9 && name.compare(name.size() - 9, 9, " the Bold") == 0;
        const bool grey = name.size() > 9 && name.compare(name.size() - 9, 9, " the Grey") == 0;
        EXPECT_TRUE(bold || grey) << name;
    }
    WriteWords("UNTITLED", "prefix.dat", "Ar\n");
    WriteWords("UNTITLED", "suffix.dat", "dan\n");
    // This folder has no title.dat, so the title list is empty and the joining " the " must vanish
    // along with the title.
    const NameGenerator untitled("UNTITLED");
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(std::string::npos, untitled.MakeName().find(" the "));
}
