/*
 * Checks how the DirectX version is found: a complete diagnostics answer is used first, and
 * otherwise the version numbers of system files are compared with a table. FakeVersionSource
 * supplies both, and Ask runs the query and returns its two results. The version comes back as
 * text and as a word with the major number from bit 16, the minor number from bit 8 and the
 * letter's place in the alphabet at the bottom, so 8.1b is 0x80102.
 */
#include "app/DirectXVersion.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Starts with diagnostics out of reach and no files, so a test sets only what it wants found.
class FakeVersionSource : public GraphicsVersionSource
{
  public:
    bool QueryDiagnostics(Diagnostics& answer) override
    {
        // The answer is filled in even when the return value says it was not reachable; the caller
        // must go by the return value.
        answer = diagnostics;
        return diagnosticsReachable;
    }
    // Has no trailing slash, so the code under test adds one, and the keys in files have to read
    // like SYS/ddraw.dll.
    std::string SystemFolder() override { return "SYS"; }
    HResult ReadFileVersion(const std::string& path, uint64_t& version) override
    {
        const auto it = files.find(path);
        // An unlisted file fails and leaves version untouched.
        if (it == files.end())
            return kResultFail;
        version = it->second;
        return kResultOk;
    }

    bool diagnosticsReachable = false;
    Diagnostics diagnostics;
    std::map<std::string, uint64_t> files;
};

struct Found
{
    uint32_t word;
    std::string text;
};

Found Ask(FakeVersionSource& source)
{
    // Both outputs start as junk, so a result of 0 and "0.0" proves that they were written.
    uint32_t word = 0xDEADBEEF;
    char text[16] = "junk";
    EXPECT_EQ(GetDirectXVersion(source, &word, text, sizeof text), kResultOk);
    return {word, text};
}

TEST(DirectXVersion, DiagnosticsAnswerComesFirst)
{
    FakeVersionSource source;
    source.diagnosticsReachable = true;
    source.diagnostics = {true, true, true, 9, 0, "C"};
    // On its own this file would give 1.0, so 9.0c shows that the files were not consulted.
    source.files["SYS/ddraw.dll"] = MakeFileVersion(4, 2, 0, 95);
    const Found found = Ask(source);
    // The capital C counts as the third letter and appears in lower case in the text.
    EXPECT_EQ(found.word, 0x90003u);
    EXPECT_EQ(found.text, "9.0c");

    // A letter that is no letter adds nothing to the word but still shows.
    source.diagnostics.letter = "1";
    EXPECT_EQ(Ask(source).word, 0x90000u);
    EXPECT_EQ(Ask(source).text, "9.01");
}

TEST(DirectXVersion, IncompleteDiagnosticsFallBackToTheFiles)
{
    FakeVersionSource source;
    source.diagnosticsReachable = true;
    // The third flag, hasLetter, is off. One missing part spoils the whole answer, so the 9.0 is
    // ignored and ddraw.dll decides.
    source.diagnostics = {true, true, false, 9, 0, ""};
    source.files["SYS/ddraw.dll"] = MakeFileVersion(4, 7, 0, 700);
    EXPECT_EQ(Ask(source).text, "7.0");

    uint32_t major = 1;
    EXPECT_EQ(GetDxDiagVersion(source, &major, nullptr, nullptr), kResultFail);
    source.diagnostics.hasLetter = true;
    // Setting the flag is enough, although the letter is still empty. Null outputs are skipped and
    // do not change the result.
    EXPECT_EQ(GetDxDiagVersion(source, nullptr, nullptr, nullptr), kResultOk);
}

TEST(DirectXVersion, FileTable)
{
    struct Case
    {
        const char* name;
        std::map<std::string, uint64_t> files;
        const char* text;
        uint32_t word;
    };
    const std::vector<Case> cases = {
        {"no file readable", {}, "0.0", 0},
        {"any d3d9.dll", {{"SYS/d3d9.dll", MakeFileVersion(1, 0, 0, 0)}}, "9.0", 0x90000},
        {"oldest ddraw", {{"SYS/ddraw.dll", MakeFileVersion(4, 2, 0, 95)}}, "1.0", 0x10000},
        {"just below the oldest", {{"SYS/ddraw.dll", MakeFileVersion(4, 2, 0, 94)}}, "0.0", 0},
        {"build number decides", {{"SYS/ddraw.dll", MakeFileVersion(4, 6, 0, 436)}}, "6.1", 0x60100},
        {"lettered release", {{"SYS/d3drg8x.dll", MakeFileVersion(4, 4, 0, 70)}}, "3.0a", 0x30001},
        {"later rows win",
         {{"SYS/d3drg8x.dll", MakeFileVersion(4, 4, 0, 70)},
          {"SYS/ddraw.dll", MakeFileVersion(4, 5, 0, 155)}},
         "5.0",
         0x50000},
        {"second numbering line", {{"SYS/ddraw.dll", MakeFileVersion(5, 1, 2258, 400)}}, "8.0", 0x80000},
        {"second line just below", {{"SYS/ddraw.dll", MakeFileVersion(5, 1, 2258, 399)}}, "7.0", 0x70000},
        {"unknown numbering line", {{"SYS/ddraw.dll", MakeFileVersion(6, 0, 0, 0)}}, "7.0", 0x70000},
        {"d3d8 first line", {{"SYS/d3d8.dll", MakeFileVersion(4, 8, 1, 901)}}, "8.1a", 0x80101},
        {"d3d8 second line", {{"SYS/d3d8.dll", MakeFileVersion(5, 1, 2600, 881)}}, "8.1", 0x80100},
        {"splitter", {{"SYS/mpg2splt.ax", MakeFileVersion(6, 3, 1, 885)}}, "8.1b", 0x80102},
        {"dpnet",
         {{"SYS/dpnet.dll", MakeFileVersion(5, 2, 3677, 134)},
          {"SYS/ddraw.dll", MakeFileVersion(4, 8, 0, 400)}},
         "8.2",
         0x80200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeVersionSource source;
        // Diagnostics stay unreachable in this test, so these files alone decide.
        source.files = c.files;
        const Found found = Ask(source);
        EXPECT_EQ(found.text, c.text);
        EXPECT_EQ(found.word, c.word);
    }
}

TEST(DirectXVersion, OutputsMayBeNullOrShort)
{
    FakeVersionSource source;
    source.diagnosticsReachable = true;
    source.diagnostics = {true, true, true, 9, 0, "c"};
    // Room for two characters and the terminator: 9.0c is cut to "9." and the call still succeeds.
    char text[3] = {'x', 'x', 'x'};
    EXPECT_EQ(GetDirectXVersion(source, nullptr, text, sizeof text), kResultOk);
    EXPECT_STREQ(text, "9.");
    char untouched = 'x';
    uint32_t word = 0;
    // A size of 0 forbids even the terminator, so the character stays as it was while the word is
    // still delivered.
    EXPECT_EQ(GetDirectXVersion(source, &word, &untouched, 0), kResultOk);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(word, 0x90003u);
    EXPECT_EQ(GetDirectXVersionFromFiles(source, nullptr, nullptr, nullptr), kResultOk);
    // Unlike the calls above, this one treats null arguments as an error.
    EXPECT_EQ(GetFileVersion(source, nullptr, nullptr), kResultInvalidArgument);
}

TEST(DirectXVersion, CompareVersionsPutsTheMostSignificantPartFirst)
{
    // The larger second part decides at once; 9999 in both lower parts cannot make up for it.
    EXPECT_EQ(CompareVersions(MakeFileVersion(4, 8, 0, 0), MakeFileVersion(4, 7, 9999, 9999)), 1);
    EXPECT_EQ(CompareVersions(MakeFileVersion(4, 7, 0, 700), MakeFileVersion(4, 7, 0, 701)), -1);
    EXPECT_EQ(CompareVersions(MakeFileVersion(5, 1, 2600, 881), MakeFileVersion(5, 1, 2600, 881)), 0);
}

TEST(DirectXVersion, TheProgramReportsARuntimeNewEnoughForFullscreen)
{
    uint32_t word = 0;
    char text[10];
    // This overload takes no source, so the answer is the program's own. Ten characters are ample
    // for "9.0c" and its terminator.
    EXPECT_EQ(GetDirectXVersion(&word, text, sizeof text), kResultOk);
    EXPECT_GE(word, 0x90000u);
    EXPECT_STREQ(text, "9.0c");
}

} // namespace
