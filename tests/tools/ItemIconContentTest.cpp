// The icons the sample tables name: pictures of what the things and spells are, at the size their lines give.
#include "tools/content/Modules.h"

#include "platform/image/Image.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Coverage(const Image& mask, uint32_t x, uint32_t y)
{
    return (mask.At(x, y) >> 8) & 0xFF;
}
} // namespace

// The inventory stretches an icon over its cells and shows what its mask covers, so a picture of another size
// is drawn squashed, a mask that reaches the picture's edge shows a thing cut off there, and a mask covering
// nearly all of it is a token, not a silhouette.
TEST(ItemIconContentTest, EveryIconIsAPictureOfItsStatedSizeInsideItsOwnSilhouette)
{
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    content::BuildTemplateContent(tree);
    content::BuildItemArtContent(tree);
    ASSERT_TRUE(tree.Ok());
    const std::regex icon(R"(<ICON>:([^:\r\n]+):([^:\r\n]+)(?::(\d+):(\d+))?)");
    std::string text;
    for (const char* table : {"ITEMS/items.dat", "SPELLS/spells.dat"})
    {
        const auto bytes = FileBytes(folder.Path() + table);
        text.append(bytes.begin(), bytes.end());
    }
    std::set<std::string> seen;
    std::set<std::vector<std::uint8_t>> pictures, masks;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), icon); it != std::sregex_iterator(); ++it)
    {
        const std::string name = (*it)[1];
        if (!seen.insert(name).second)
            continue;
        SCOPED_TRACE(name);
        const uint32_t width = (*it)[3].matched ? std::stoul((*it)[3]) : 48;
        const uint32_t height = (*it)[4].matched ? std::stoul((*it)[4]) : 48;
        const auto pictureBytes = FileBytes(folder.Path() + name);
        const auto maskBytes = FileBytes(folder.Path() + std::string((*it)[2]));
        Image picture, mask;
        ASSERT_TRUE(DecodePng(pictureBytes.data(), pictureBytes.size(), picture));
        ASSERT_TRUE(DecodePng(maskBytes.data(), maskBytes.size(), mask));
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
        ASSERT_EQ(mask.width, width);
        ASSERT_EQ(mask.height, height);
        uint32_t onEdge = 0, covered = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const bool edge = x == 0 || y == 0 || x + 1 == width || y + 1 == height;
                onEdge += edge && Coverage(mask, x, y) > 0 ? 1 : 0;
                covered += Coverage(mask, x, y) > 127 ? 1 : 0;
            }
        EXPECT_EQ(onEdge, 0u);
        EXPECT_GT(covered, width * height / 10);
        EXPECT_LT(covered, width * height * 4 / 5);
        // Variants of one kind are told apart: no two icons are the same picture.
        EXPECT_TRUE(pictures.insert(pictureBytes).second);
        masks.insert(maskBytes);
    }
    EXPECT_GT(seen.size(), 45u);
    // Things of one shape (potions of each colour) share a silhouette; a shared token for all would not.
    EXPECT_GT(masks.size(), seen.size() * 3 / 4);
}
