// The windows' side panels: each 512 x 640 panel the content builder paints is cut into the pictures the
// windows draw it from, and those pictures keep their bytes.
#include "tools/content/ContentArt.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"

#include "platform/core/Fnv.h"
#include "platform/image/Image.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Reads the file unchanged, in binary mode so that no line ends are translated. A file that can't
// be opened gives an empty vector, not an error, so callers have to notice that themselves.
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives the 16 lower-case digits the digest table is written in. Leading zeros are kept, so 255
// becomes 00000000000000ff and a digest such as 09e11152a191f060 can match.
std::string Hex(std::uint64_t value)
{
    // Sixteen digits and the closing null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

TEST(SidePanelContentTest, APanelIsCutIntoItsTopMiddleAndBottomRows)
{
    // Every row of the panel painted apart, so a piece cut one row off shows.
    formats::RgbaImage panel(4, 640);
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x)
        {
            std::uint8_t* pixel = panel.At(x, y);
            // A byte holds only 0 to 255, so the row number is split: red takes its low byte and
            // green the rest. Rows 0, 256 and 512 all have red 0 and differ only in green, and
            // these are the very rows where the pieces begin.
            pixel[0] = static_cast<std::uint8_t>(y);
            pixel[1] = static_cast<std::uint8_t>(y >> 8);
            pixel[2] = static_cast<std::uint8_t>(x);
            pixel[3] = 255;
        }
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    content::WriteSidePanel(tree, panel, "test");
    ASSERT_TRUE(tree.Ok());
    // The names are the given stem with top, center and bottom added, listed in that order.
    EXPECT_EQ(tree.Names(), (std::vector<std::string>{"MENUS/testtop.png", "MENUS/testcenter.png",
                                                      "MENUS/testbottom.png"}));
    // Where each piece starts in the panel and how many rows it has: 256 + 256 + 128 = 640, so the
    // pieces meet without a gap or an overlap.
    const struct
    {
        const char* name;
        int top, height;
    } pieces[] = {{"MENUS/testtop.png", 0, 256},
                  {"MENUS/testcenter.png", 256, 256},
                  {"MENUS/testbottom.png", 512, 128}};
    for (const auto& piece : pieces)
    {
        SCOPED_TRACE(piece.name);
        const auto bytes = FileBytes(folder.Path() + piece.name);
        Image image;
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), image));
        ASSERT_EQ(image.width, 4u);
        ASSERT_EQ(image.height, static_cast<std::uint32_t>(piece.height));
        for (int y = 0; y < piece.height; ++y)
        {
            // Turns a row of the piece back into its row in the panel; row 44 of the center piece
            // is panel row 300.
            const int row = piece.top + y;
            // A decoded pixel is packed as alpha, red, green, blue from the top byte down. For
            // panel row 300 at x = 3 the low byte is 44 and the high byte 1, which gives
            // 0xFF2C0103.
            const std::uint32_t expected = 0xFF000000u | static_cast<std::uint32_t>(row & 0xFF) << 16 |
                                           static_cast<std::uint32_t>(row >> 8) << 8 | 3u;
            // Stops at the first wrong row, since a piece cut one row off would fail on each of
            // its rows.
            ASSERT_EQ(image.At(3, static_cast<std::uint32_t>(y)), expected) << y;
        }
    }
}

// The height is refused before anything is written: a 512-row panel would fill the top and center
// pieces, yet neither may appear in the tree's names.
TEST(SidePanelContentTest, APanelOfAnyOtherHeightFailsTheTreeAndWritesNothing)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    content::WriteSidePanel(tree, formats::RgbaImage(4, 512), "short");
    EXPECT_FALSE(tree.Ok());
    EXPECT_TRUE(tree.Names().empty());
}

TEST(SidePanelContentTest, TheWindowsPanelPiecesKeepTheirBytes)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    // The three builders write into one tree, and the table below takes its pieces from their
    // joint output.
    content::BuildMenuContent(tree);
    content::BuildInventoryArtContent(tree);
    content::BuildSheetArtContent(tree);
    ASSERT_TRUE(tree.Ok());
    // Digests of the whole PNG files, not of the decoded pixels. A change in how the PNG is
    // encoded therefore alters them just as a change in the painting does, and an intended change
    // of either kind needs new digests here.
    const struct
    {
        const char* name;
        const char* digest;
    } pieces[] = {
        {"MENUS/inventorytop.png", "4f906fd1a79c09db"},
        {"MENUS/inventorycenter.png", "83605da03a76a23a"},
        {"MENUS/inventorybottom.png", "d81d12c54a8fa7c3"},
        {"MENUS/petinventorytop.png", "f3d3a9dc084f2c4b"},
        {"MENUS/petinventorycenter.png", "cf4517d245312b11"},
        {"MENUS/petinventorybottom.png", "f6a3df1e0aef5245"},
        {"MENUS/selltop.png", "23c4a453a877ae4e"},
        {"MENUS/sellcenter.png", "e1587b29abd5555a"},
        {"MENUS/sellbottom.png", "419589713d38761b"},
        {"MENUS/questtop.png", "505fde116870fd6a"},
        {"MENUS/questcenter.png", "2b79a2f9b11e1f94"},
        {"MENUS/questbottom.png", "09e11152a191f060"},
        {"MENUS/journaltop.png", "fb7f8a832ae7ad7c"},
        {"MENUS/journalcenter.png", "72d6080cb41df8dd"},
        {"MENUS/journalbottom.png", "ade4b1e1875e871b"},
        {"MENUS/statstop.png", "89235da6f14a7e37"},
        {"MENUS/statscenter.png", "f08951b9d8c281ec"},
        {"MENUS/statsbottom.png", "af098b092ef823e4"},
        {"MENUS/skilltop.png", "9a10b348c4ea922d"},
        {"MENUS/skillcenter.png", "6a20b372b0574bbe"},
        {"MENUS/skillbottom.png", "ff3d328be88d19b1"},
        {"MENUS/spelltop.png", "917527196123e21f"},
        {"MENUS/spellcenter.png", "58337acb42f36650"},
        {"MENUS/spellbottom.png", "45fe0edeb8e7e18d"},
        {"MENUS/petstatsbottom.png", "739ea97bf95fb7ac"},
    };
    for (const auto& piece : pieces)
    {
        SCOPED_TRACE(piece.name);
        const auto bytes = FileBytes(folder.Path() + piece.name);
        // A missing file reads as empty, so this reports it as such before its digest is compared.
        // It ends the test, while a wrong digest lets the remaining pieces be checked.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(Hex(Fnv1a(bytes.data(), bytes.size())), piece.digest);
    }
}
} // namespace
