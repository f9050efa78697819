#include "platform/core/Paths.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::string ReadAll(std::FILE* f)
{
    std::string s;
    if (!f)
        return s;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

class PathsTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetProgramDirectoryForTesting(dir.Path() + "game"); }
    void TearDown() override { SetProgramDirectoryForTesting(""); }
    TempFolder dir;
};
} // namespace

TEST_F(PathsTest, OpensNamesWhateverTheirCaseAndSeparators)
{
    dir.Write("game/menus/black.png", "png");
    for (const char* name : {"MENUS\\BLACK.PNG", "menus/black.png", "Menus//Black.png", "MENUS\\\\black.PNG"})
    {
        EXPECT_EQ("png", ReadAll(OpenDataFile(name, "rb"))) << name;
        EXPECT_EQ("png", ReadAll(OpenGameFile(ProgramDirectory() + name, "rb"))) << name;
    }
    EXPECT_EQ(dir.Path() + "game/menus/black.png", FindOnDisk(dir.Path() + "game\\MENUS\\Black.PNG"));
    EXPECT_EQ(nullptr, OpenDataFile("MENUS\\WHITE.PNG", "rb"));
}

TEST_F(PathsTest, RefusesNamesThatLeaveTheProgramFolder)
{
    dir.Write("x", "outside");
    dir.Write("game/inside", "inside");
    for (const char* name : {"../x", "..\\x", "sub/../../x", "/etc/passwd", "\\etc\\passwd", "C:\\x", ""})
    {
        EXPECT_FALSE(IsSafeDataName(name)) << name;
        EXPECT_EQ(nullptr, OpenDataFile(name, "rb")) << name;
    }
    // ".." is never followed, even in a name the code built itself.
    EXPECT_EQ(nullptr, OpenGameFile(ProgramDirectory() + "../x", "rb"));
    EXPECT_TRUE(IsSafeDataName("ITEMS\\items.dat"));
    EXPECT_TRUE(IsSafeDataName("a..b/c"));
}

TEST_F(PathsTest, FilesCreatedLaterAreFoundAfterTheFolderWasIndexed)
{
    dir.Write("game/Items/one.dat", "1");
    EXPECT_EQ("1", ReadAll(OpenDataFile("ITEMS/ONE.DAT", "rb")));
    dir.Write("game/Items/two.dat", "2");
    EXPECT_EQ("2", ReadAll(OpenDataFile("ITEMS/TWO.DAT", "rb")));
    // A file added within the clock tick the folder was indexed in leaves the folder's time unchanged.
    const std::filesystem::path items = dir.Path() + "game/Items";
    const auto indexed = std::filesystem::last_write_time(items);
    dir.Write("game/Items/three.dat", "3");
    std::filesystem::last_write_time(items, indexed);
    EXPECT_EQ("3", ReadAll(OpenDataFile("ITEMS/THREE.DAT", "rb")));
}

TEST_F(PathsTest, WritingReusesExistingFileAndFolderSpelling)
{
    dir.Write("game/Saves/hero.sav", "old");
    std::FILE* f = OpenDataFile("SAVES\\HERO.SAV", "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ("new", ReadAll(std::fopen((dir.Path() + "game/Saves/hero.sav").c_str(), "rb")));
    EXPECT_EQ(1u, ListDirectory(dir.Path() + "game/saves").size());

    // A missing folder on the way is not created by an open.
    EXPECT_EQ(nullptr, OpenDataFile("NOFOLDER/x.sav", "wb"));
}

TEST_F(PathsTest, DirectoriesRenameRemoveAndListing)
{
    EXPECT_EQ(MakeDirectoryResult::Failed, MakeDirectory(ProgramDirectory() + "a/b"));
    EXPECT_EQ(MakeDirectoryResult::Created, MakeDirectory(dir.Path() + "game"));
    EXPECT_EQ(MakeDirectoryResult::AlreadyExists, MakeDirectory(dir.Path() + "GAME"));
    dir.Write("game/t.tmp", "data");
    EXPECT_TRUE(RenameGameFile(ProgramDirectory() + "T.TMP", ProgramDirectory() + "final.dat"));
    EXPECT_EQ("data", ReadAll(OpenDataFile("FINAL.DAT", "rb")));
    EXPECT_EQ(nullptr, OpenDataFile("t.tmp", "rb"));

    const auto entries = ListDirectory(dir.Path());
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("game", entries[0].name);
    EXPECT_TRUE(entries[0].isDirectory);

    EXPECT_TRUE(RemoveGameFile(ProgramDirectory() + "Final.Dat"));
    EXPECT_FALSE(RemoveGameFile(ProgramDirectory() + "Final.Dat"));
    EXPECT_TRUE(ListDirectory(dir.Path() + "missing").empty());
}

TEST(PathsCleanTest, SeparatorsCollapseAndCaseIsKept)
{
    EXPECT_EQ("ITEMS/Sub/a.dat", CleanPathSeparators("ITEMS\\\\Sub//\\a.dat"));
    EXPECT_EQ("/abs/", CleanPathSeparators("\\abs\\\\"));
}

TEST(PathsProgramTest, ProgramFolderIsTheExecutablesFolder)
{
    const std::string& folder = ProgramDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder.back());
    EXPECT_FALSE(FindOnDisk(folder + "platform_tests").empty());
}

TEST_F(PathsTest, UpperCasedFullNamesStillOpen)
{
    // The resource cache compares upper-cased full names and hands them to the loaders.
    dir.Write("game/menus/black.png", "png");
    std::string canonical = ProgramDirectory() + "menus/black.png";
    for (char& c : canonical)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ("png", ReadAll(OpenGameFile(canonical, "rb")));
}

namespace
{
std::vector<std::string>& MissingNames()
{
    static std::vector<std::string> names;
    return names;
}
void NoteMissing(const std::string& name)
{
    MissingNames().push_back(name);
}
} // namespace

TEST_F(PathsTest, OnlyFilesAskedForReadingAndNotFoundReachTheMissingFileHook)
{
    dir.Write("game/menus/black.png", "png");
    MissingNames().clear();
    SetMissingFileHook(&NoteMissing);
    EXPECT_EQ("png", ReadAll(OpenDataFile("MENUS\\BLACK.PNG", "rb")));
    // Probes and writes are no files the game lacks.
    EXPECT_TRUE(GameFileExists(ProgramDirectory() + "menus/black.png"));
    EXPECT_FALSE(GameFileExists(ProgramDirectory() + "menus/white.png"));
    EXPECT_FALSE(GameFileExists(ProgramDirectory() + "menus"));
    std::FILE* written = OpenGameFile(ProgramDirectory() + "menus/new.txt", "wb");
    ASSERT_NE(written, nullptr);
    std::fclose(written);
    EXPECT_TRUE(MissingNames().empty());

    // A missing file, a folder and a name climbing out are each asked for and not found.
    EXPECT_EQ(OpenDataFile("MENUS\\white.png", "rb"), nullptr);
    EXPECT_EQ(OpenGameFile(ProgramDirectory() + "menus", "rb"), nullptr);
    EXPECT_EQ(OpenGameFile(ProgramDirectory() + "../outside.txt", "r"), nullptr);
    SetMissingFileHook(nullptr);
    EXPECT_EQ(OpenDataFile("MENUS\\grey.png", "rb"), nullptr);
    EXPECT_EQ(MissingNames(),
              (std::vector<std::string>{ProgramDirectory() + "MENUS\\white.png", ProgramDirectory() + "menus",
                                        ProgramDirectory() + "../outside.txt"}));
}

TEST_F(PathsTest, AnExactRemovalTakesOnlyTheFileOfThatSpelling)
{
    dir.Write("game/SAVE/1.DSG", "upper");
    std::filesystem::create_directories(dir.Path() + "game/SAVE/3.DSG");
    const struct
    {
        const char* name;
        bool removed;
    } cases[] = {
        {"1.dsg", false}, {"3.DSG", false}, {"../SAVE/1.DSG", false},
        {"", false},      {"1.DSG", true},  {"1.DSG", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool upperThere = std::filesystem::exists(dir.Path() + "game/SAVE/1.DSG");
        // The folder is found whatever its case, as every game name is.
        EXPECT_EQ(RemoveFileExactly(ProgramDirectory() + "save", c.name), c.removed);
        EXPECT_EQ(std::filesystem::exists(dir.Path() + "game/SAVE/1.DSG"), upperThere && !c.removed);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "game/SAVE/3.DSG"));
}

namespace
{
enum class Change
{
    None,
    WrittenByGame,
    WrittenBehind,
    RemovedByGame,
    RemovedBehind,
    RenamedBehind,
};

// Every folder below the root as if it last changed at the same moment an hour ago: a listing read then
// is not read again on a miss unless the folder's time moves, so only the game's own changes can keep it
// true.
void AgeFolders(const std::string& root, std::filesystem::file_time_type old)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_directory())
            std::filesystem::last_write_time(entry.path(), old);
}
} // namespace

TEST_F(PathsTest, LookUpsFollowTheGamesOwnChangesAndThoseMadeBehindIt)
{
    const struct
    {
        Change change;
        // For the changes: the name the game gives, or the spelling on disk behind it ("from>to" to rename).
        const char* file;
        // Whether the folder's time may move with the change, as it would: false sets it back to an hour
        // ago after the change.
        bool timeMoves;
        const char* lookUp;
        const char* content; // nullptr: not found
    } steps[] = {
        {Change::WrittenBehind, "Data/Items/one.dat", false, "DATA\\ITEMS\\ONE.DAT", "one.dat"},
        {Change::None, "", false, "Data/Items/one.dat", "one.dat"},
        {Change::None, "", false, "data//items\\One.Dat", "one.dat"},
        {Change::None, "", false, "data/items/two.dat", nullptr},
        {Change::None, "", false, "data/gone/one.dat", nullptr},
        {Change::WrittenByGame, "DATA/ITEMS/Two.dat", false, "data/items/TWO.DAT", "Two.dat"},
        {Change::WrittenBehind, "Data/Items/three.dat", true, "DATA/ITEMS/THREE.DAT", "three.dat"},
        {Change::RemovedByGame, "DATA/ITEMS/ONE.DAT", false, "data/items/one.dat", nullptr},
        {Change::RemovedBehind, "Data/Items/Two.dat", false, "DATA/ITEMS/TWO.DAT", nullptr},
        {Change::RenamedBehind, "Data/Items/three.dat>Data/Items/THREE.DAT", false, "data/items/three.dat",
         "three.dat"},
        // A save written after its folder was renamed behind the game lands in the folder as it now is.
        {Change::RenamedBehind, "Data/Items>Data/ITEMS", false, "data/items/three.dat", "three.dat"},
        {Change::WrittenByGame, "data/items/four.dat", false, "Data/ITEMS/four.dat", "four.dat"},
    };
    const std::string game = dir.Path() + "game/";
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::string(step.file) + " then " + step.lookUp);
        const std::string file = step.file;
        const size_t arrow = file.find('>');
        switch (step.change)
        {
        case Change::None:
            break;
        case Change::WrittenByGame:
        {
            std::FILE* f = OpenGameFile(game + file, "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(file.substr(file.rfind('/') + 1).c_str(), f);
            std::fclose(f);
            break;
        }
        case Change::WrittenBehind:
            dir.Write("game/" + file, file.substr(file.rfind('/') + 1));
            break;
        case Change::RemovedByGame:
            ASSERT_TRUE(RemoveGameFile(game + file));
            break;
        case Change::RemovedBehind:
            ASSERT_TRUE(std::filesystem::remove(game + file));
            break;
        case Change::RenamedBehind:
            std::filesystem::rename(game + file.substr(0, arrow), game + file.substr(arrow + 1));
            break;
        }
        if (!step.timeMoves)
            AgeFolders(game, old);
        const std::string found = ReadAll(OpenGameFile(game + step.lookUp, "rb"));
        EXPECT_EQ(GameFileExists(game + step.lookUp), step.content != nullptr);
        if (step.content)
        {
            EXPECT_EQ(found, step.content);
        }
    }
}
