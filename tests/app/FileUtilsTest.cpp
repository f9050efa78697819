#include "app/FileUtils.h"

#include "platform/core/Paths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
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
        if (::getcwd(buffer, sizeof buffer))
            previousFolder = buffer;
        ASSERT_TRUE(SetWorkingDirectory(dir.Path()));
    }
    void TearDown() override
    {
        SetWorkingDirectory(previousFolder);
        SetProgramDirectoryForTesting("");
    }
    TempFolder dir;
    std::string previousFolder;
};
} // namespace

TEST(PathStringTest, GetPathDirectory)
{
    const struct
    {
        const char* path;
        const char* folder;
    } cases[] = {
        {"ITEMS\\items.dat", "ITEMS\\"}, {"a/b/c.dat", "a/b/"}, {"c.dat", "c.dat"},
        {"a/b\\c.dat", "a/"},            {"a\\b/", "a\\"},      {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.folder, GetPathDirectory(c.path)) << c.path;
}

TEST(PathStringTest, NormalizePath)
{
    EXPECT_EQ("MENUS/Sub/black.png", NormalizePath("MENUS\\\\Sub//black.png"));
    EXPECT_EQ("/a/b", NormalizePath("\\\\a\\/b"));
}

TEST_F(FileUtilsTest, ResolveDataPath)
{
    dir.Write("here.dat", "x");
    const std::string base = GetExeDirectory();
    EXPECT_EQ(dir.Path(), base);
    EXPECT_EQ("", ResolveDataPath(base, ""));
    EXPECT_EQ("here.dat", ResolveDataPath(base, "here.dat"));
    EXPECT_EQ(base + "ITEMS\\missing.dat", ResolveDataPath(base, "ITEMS\\missing.dat"));
    EXPECT_EQ(base + "here.dat", ResolveDataPath(base, base + "here.dat"));
    // Names that would leave the program folder open nothing.
    for (const char* outside : {"/etc/passwd", "../x", "ITEMS\\..\\..\\x", "C:\\x.dat"})
        EXPECT_EQ("", ResolveDataPath(base, outside)) << outside;
    EXPECT_FALSE(FileExists(ResolveDataPath(base, "/etc/passwd")));
}

TEST_F(FileUtilsTest, FileExists)
{
    dir.Write("Items/A.dat", "x");
    EXPECT_TRUE(FileExists(dir.Path() + "ITEMS\\a.DAT"));
    EXPECT_FALSE(FileExists(dir.Path() + "ITEMS\\b.dat"));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FileUtilsTest, AFolderIsNotAFile)
{
    // Folders open for reading on this system; a data name that matches one must still
    // count as missing and resolve against the base folder.
    dir.Write("Items/a.dat", "x");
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
    CreateDirectoryChain(GetExeDirectory() + "screenshots\\");
    EXPECT_TRUE(FileExists(dir.Path() + "SCREENSHOTS/shot0.bmp"));

    CreateDirectoryChain(GetExeDirectory() + "a\\b/c");
    EXPECT_TRUE(IsFolder(dir.Path() + "a/b/c"));

    // A file in the way stops the chain there.
    dir.Write("blocked", "file");
    CreateDirectoryChain(GetExeDirectory() + "blocked\\x\\y");
    EXPECT_FALSE(IsFolder(dir.Path() + "blocked/x"));
}
