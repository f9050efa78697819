#include "tools/content/Modules.h"

#include "app/BitmapFont.h"
#include "platform/image/Image.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace
{
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(ContentBuilderTest, TwoRunsGiveTheSameFiles)
{
    TempFolder first, second;
    content::ContentTree a(first.Path()), b(second.Path());
    content::BuildAllContent(a);
    content::BuildAllContent(b);
    for (const std::string& error : a.Errors())
        ADD_FAILURE() << error;
    ASSERT_TRUE(a.Ok());
    ASSERT_EQ(a.Names(), b.Names());
    for (const std::string& name : a.Names())
    {
        SCOPED_TRACE(name);
        const auto bytes = FileBytes(first.Path() + name);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, FileBytes(second.Path() + name));
    }
}

TEST(ContentBuilderTest, MakesTheFilesTheGameAsksFor)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    content::BuildAllContent(tree);
    ASSERT_TRUE(tree.Ok());
    const char* expected[] = {"FONT/font.ini",        "FONT/font.png",         "FONT/fonta.png",
                              "PROPS/crate.mdl",      "PROPS/CHEST/chest.ams", "PROPS/CHEST/animation.dat",
                              "MONSTERS/RAT/rat.sms", "MONSTERS/RAT/walk.clp", "MONSTERS/RAT/animation.dat",
                              "TOWN/town.scn",        "TOWN/town.col",         "TOWN/splash.scn",
                              "SOUNDS/UI/click.wav",  "PARTICLES/spark.png",   "PARTICLES/smoke.png",
                              "PARTICLES/flare.png"};
    for (const char* name : expected)
    {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(tree.Names().begin(), tree.Names().end(), name), tree.Names().end());
    }

    // The font's metrics cover the printable characters, and the pictures are the 16 x 16
    // grid the layout divides by.
    BitmapFont font;
    font.LoadMetrics(folder.Path() + "FONT/font.ini");
    EXPECT_GT(font.glyphWidths['A' - 32], 5u);
    EXPECT_EQ(font.glyphWidths['A' - 32], font.glyphWidths['A' - 32 + 128]);
    EXPECT_GT(font.glyphWidths['W' - 32], font.glyphWidths['i' - 32]);
    for (const char* name : {"FONT/font.png", "FONT/fonta.png"})
    {
        SCOPED_TRACE(name);
        const auto bytes = FileBytes(folder.Path() + name);
        Image image;
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), image));
        EXPECT_EQ(image.width, 512u);
        EXPECT_EQ(image.height, 512u);
    }
}
