/*
 * Checks which lines of a manifest file become entries, and that loading again replaces them. Each
 * test writes its files into a temporary program folder, then reads them through TemplateManifest
 * by full or relative path.
 */
#include "data/TemplateManifest.h"

#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Entries = std::vector<std::string>;

class TemplateManifestTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetProgramDirectoryForTesting(dir.Path()); }
    // Reset so that the next test does not inherit this folder.
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    TempFolder dir;
};
} // namespace

TEST_F(TemplateManifestTest, EntriesInFileOrderAsWritten)
{
    formats::BlockTextWriter writer;
    // Of all these lines three survive. The key must be in capitals, at the top level and followed
    // by a name. Names that are absolute or climb out with two dots are dropped, even when the
    // dots come after a subfolder.
    writer.Line("TEMPLATE", "TEMPLATES\\Town.dat")
        .Line("template", "TEMPLATES/lower-case-key.dat")
        .Line("TEMPLATE", "TEMPLATES/crypt.dat", "ignored")
        .Raw("<TEMPLATE>")
        .Line("TEMPLATE", "../outside.dat")
        .Line("TEMPLATE", "/etc/passwd")
        .Line("TEMPLATE", "TEMPLATES/sub/../../outside.dat")
        .Line("STYLE", "TEMPLATES/other.dat")
        .Open("TEMPLATE")
        .Line("TEMPLATE", "TEMPLATES/nested.dat")
        .Close()
        .Line("TEMPLATE", "TEMPLATES/Caverns\\b.dat");
    ASSERT_TRUE(writer.Ok());
    ASSERT_TRUE(writer.Save(dir.Path() + "TEMPLATES/manifest.dat"));

    // The game passes the program folder in front; a relative name resolves against it too.
    for (const std::string& path :
         {dir.Path() + "TEMPLATES\\manifest.dat", std::string("TEMPLATES/manifest.dat")})
    {
        SCOPED_TRACE(path);
        const TemplateManifest manifest(path);
        // Separators are not normalised, and a second value on the line is ignored.
        const Entries expected{"TEMPLATES\\Town.dat", "TEMPLATES/crypt.dat", "TEMPLATES/Caverns\\b.dat"};
        EXPECT_EQ(expected, manifest.Entries());
        EXPECT_EQ(3, manifest.Count());
        EXPECT_EQ("TEMPLATES/crypt.dat", manifest.Entry(1));
        // Three entries make 2 the last valid index, so 3 and -1 both give an empty string.
        EXPECT_EQ("", manifest.Entry(3));
        EXPECT_EQ("", manifest.Entry(-1));
    }
}

TEST_F(TemplateManifestTest, LoadReplacesTheEntries)
{
    formats::BlockTextWriter first;
    first.Line("TEMPLATE", "a.dat").Line("TEMPLATE", "b.dat");
    ASSERT_TRUE(first.Save(dir.Path() + "first.dat"));
    formats::BlockTextWriter second;
    second.Line("TEMPLATE", "c.dat");
    ASSERT_TRUE(second.Save(dir.Path() + "second.dat"));

    TemplateManifest manifest(dir.Path() + "first.dat");
    EXPECT_EQ((Entries{"a.dat", "b.dat"}), manifest.Entries());
    manifest.Load(dir.Path() + "second.dat");
    EXPECT_EQ((Entries{"c.dat"}), manifest.Entries());
    // A failed load also clears the list, so c.dat does not linger.
    manifest.Load(dir.Path() + "missing.dat");
    EXPECT_TRUE(manifest.Entries().empty());
    manifest.Load("../first.dat");
    EXPECT_TRUE(manifest.Entries().empty());
}
