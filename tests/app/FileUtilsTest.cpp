/*
 * Checks the path and file helpers against a real temporary folder, and RunProgram against a real
 * helper program. The FileUtilsTest fixture makes that folder both the program directory and the
 * working directory, and puts both back afterwards. Data names may use backslashes and differ in
 * case from what is on disk, so many checks create a file under one spelling and ask for it under
 * another.
 */
#include "app/FileUtils.h"

#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Asks the system directly, so folder checks do not lean on the helpers being tested. The spelling
// must match exactly.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class FileUtilsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetProgramDirectoryForTesting(dir.Path());
        char buffer[4096];
        // Read before the working directory changes, or there would be nothing to go back to.
        if (::getcwd(buffer, sizeof buffer))
            previousFolder = buffer;
        ASSERT_TRUE(SetWorkingDirectory(dir.Path()));
    }
    void TearDown() override
    {
        // Leaves the temporary folder before dir is destroyed, which happens after TearDown.
        SetWorkingDirectory(previousFolder);
        SetProgramDirectoryForTesting("");
    }
    TempFolder dir;
    std::string previousFolder;
};
} // namespace

// A name without a separator comes back whole. In a/b\c.dat the cut is after the forward slash
// although a backslash follows, and a slash at the very end does not count as the cut.
TEST(PathStringTest, GetPathDirectory)
{
    const struct
    {
        const char* path;
        const char* folder;
    } cases[] = {
        {"ITEMS\\items.dat", "ITEMS\\"},
        {"a/b/c.dat", "a/b/"},
        {"c.dat", "c.dat"},
        {"a/b\\c.dat", "a/"},
        {"a\\b/", "a\\"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.folder, GetPathDirectory(c.path)) << c.path;
}

TEST(PathStringTest, NormalizePath)
{
    EXPECT_EQ("MENUS/Sub/black.png", NormalizePath("MENUS\\\\Sub//black.png"));
    // A mixed run such as a backslash followed by a slash also becomes one slash, and a leading
    // pair shrinks to one.
    EXPECT_EQ("/a/b", NormalizePath("\\\\a\\/b"));
}

TEST_F(FileUtilsTest, ResolveDataPath)
{
    // The file is in the working directory too, so its bare name is found and returned without the
    // base.
    dir.Write("here.dat", "x");
    const std::string base = GetExeDirectory();
    EXPECT_EQ(dir.Path(), base);
    EXPECT_EQ("", ResolveDataPath(base, ""));
    EXPECT_EQ("here.dat", ResolveDataPath(base, "here.dat"));
    // A missing file gets the base in front, and its backslash is left as it was.
    EXPECT_EQ(base + "ITEMS\\missing.dat", ResolveDataPath(base, "ITEMS\\missing.dat"));
    EXPECT_EQ(base + "here.dat", ResolveDataPath(base, base + "here.dat"));
    // Names that would leave the program folder open nothing.
    for (const char* outside : {"/etc/passwd", "../x", "ITEMS\\..\\..\\x", "C:\\x.dat"})
        EXPECT_EQ("", ResolveDataPath(base, outside)) << outside;
    // The refused name became an empty string, and that counts as no file.
    EXPECT_FALSE(FileExists(ResolveDataPath(base, "/etc/passwd")));
}

TEST_F(FileUtilsTest, FileExists)
{
    dir.Write("Items/A.dat", "x");
    // Both the folder and the file differ in case from what was written.
    EXPECT_TRUE(FileExists(dir.Path() + "ITEMS\\a.DAT"));
    EXPECT_FALSE(FileExists(dir.Path() + "ITEMS\\b.dat"));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FileUtilsTest, AFolderIsNotAFile)
{
    // Folders open for reading on this system; a data name that matches one must still
    // count as missing and resolve against the base folder.
    dir.Write("Items/a.dat", "x");
    // DATA is never created, so a result that starts with it can only come from the fallback.
    const std::string base = GetExeDirectory() + "DATA/";
    for (const char* folder : {"Items", "ITEMS/", "."})
    {
        EXPECT_FALSE(FileExists(folder)) << folder;
        EXPECT_FALSE(FileExists(GetExeDirectory() + folder)) << folder;
        EXPECT_EQ(base + folder, ResolveDataPath(base, folder)) << folder;
    }
}

TEST_F(FileUtilsTest, CreateDirectoryChain)
{
    CreateDirectoryChain(GetExeDirectory() + "SCREENSHOTS\\");
    EXPECT_TRUE(IsFolder(dir.Path() + "SCREENSHOTS"));
    dir.Write("SCREENSHOTS/shot0.bmp", "keep");
    // The other spelling must find the existing folder, and the file inside must survive the
    // second call.
    CreateDirectoryChain(GetExeDirectory() + "screenshots\\");
    EXPECT_TRUE(FileExists(dir.Path() + "SCREENSHOTS/shot0.bmp"));

    // Missing parents are made along the way, with both kinds of separator in one path.
    CreateDirectoryChain(GetExeDirectory() + "a\\b/c");
    EXPECT_TRUE(IsFolder(dir.Path() + "a/b/c"));

    // A file in the way stops the chain there.
    dir.Write("blocked", "file");
    CreateDirectoryChain(GetExeDirectory() + "blocked\\x\\y");
    EXPECT_FALSE(IsFolder(dir.Path() + "blocked/x"));
}

namespace
{
// A file that cannot be opened reads as empty text. Binary mode keeps the bytes unchanged for
// comparison.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(RunProgramTest, ArgumentsArriveAsTheyAreAndNoShellSeesThem)
{
    const TempFolder folder;
    const std::string out = folder.Path() + "args.txt";
    const std::string injected = folder.Path() + "pwned";
    // Each entry would change or vanish if a shell read the line: spaces split, the star expands
    // and the touch commands create a file.
    const std::vector<std::string> tricky = {
        "two words", "; touch " + injected, "$(touch " + injected + ")", "`touch " + injected + "`", "|", "*",
        ""};
    std::vector<std::string> arguments = {out, "0"};
    arguments.insert(arguments.end(), tricky.begin(), tricky.end());
    EXPECT_EQ(RunProgram(RUN_PROGRAM_HELPER, arguments, true), 0);
    // The helper writes the arguments after the first two, one to a line. The empty one must leave
    // a blank line, so losing it would show.
    std::string expected;
    for (const std::string& argument : tricky)
        expected += argument + "\n";
    EXPECT_EQ(ReadText(out), expected) << "the wait returns only once the program has ended";
    EXPECT_FALSE(std::filesystem::exists(injected));
}

TEST(RunProgramTest, WithoutWaitTheRunningProgramIsReturned)
{
    const TempFolder folder;
    const std::string out = folder.Path() + "late.txt";
    const int64_t process = RunProgram(RUN_PROGRAM_HELPER, {out, "400", "done"}, false);
    // Without waiting, a positive result identifies the running program, and 0 means that nothing
    // started.
    ASSERT_GT(process, 0);
    // The helper was told to delay its output, so the missing file shows that the call came back
    // early.
    EXPECT_FALSE(std::filesystem::exists(out));
    int code = -1;
    // Has to come before the file is read, since it returns once the helper is done.
    ASSERT_TRUE(WaitForProcess(process, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadText(out), "done\n");
}

TEST(RunProgramTest, MissingOrEmptyProgramStartsNothing)
{
    const TempFolder folder;
    // When waiting, 0 is also the result of a successful run, so here it does not tell the two
    // apart.
    EXPECT_EQ(RunProgram(folder.Path() + "no-such-program", {}, true), 0);
    EXPECT_EQ(RunProgram("", {}, false), 0);
    EXPECT_EQ(RunProgram(folder.Path(), {}, false), 0) << "a folder is no program";
    // The 0 from a failed start can be passed on to the wait, which then reports false.
    EXPECT_FALSE(WaitForProcess(0));
}
