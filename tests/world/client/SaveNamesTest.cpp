/*
 * Checks how FindFreeSaveFileName picks a name: each case fills a SAVE folder of its own with
 * files and folders, then compares the name returned with the one expected.
 */
#include "tests/support/TempFolder.h"
#include "world/client/Client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
TEST(SaveNamesTest, TheFreeSaveNameIsTheSmallestNumberNoSavedGameHolds)
{
    // An entry of four characters or fewer is no saved game: if ".DSG" counted as a name without
    // digits it would hold 0, and the third case would give "1.DSG".
    const struct
    {
        const char* name;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* free;
    } cases[] = {
        {"a gap after saves of either letter case", {"0.DSG", "1.dsg", "3.DSG", "notes.txt"}, {}, "2.DSG"},
        {"a name without digits counts as 0", {"0.DSG", "abc.DSG"}, {}, "1.DSG"},
        {"a folder and names of four characters or fewer", {"DSG", ".DSG", "x.txt"}, {"5.DSG"}, "0.DSG"},
        {"digits past the largest number", {"0.DSG", "99999999999999999999.DSG"}, {}, "1.DSG"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        for (const char* file : c.files)
            folder.Write(std::string("SAVE/") + file, "x");
        for (const char* sub : c.folders)
            fs::create_directories(folder.Path() + "SAVE/" + sub);
        EXPECT_EQ(FindFreeSaveFileName(folder.Path() + "SAVE/"), c.free);
    }
    const TempFolder empty;
    EXPECT_EQ(FindFreeSaveFileName(empty.Path() + "SAVE/"), "0.DSG");
    // Asking for a name must not create the folder.
    EXPECT_FALSE(fs::exists(empty.Path() + "SAVE"));
}
} // namespace
