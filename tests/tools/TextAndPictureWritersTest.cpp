/*
 * Checks three small writers: animation lists, font metrics and PNG pictures. The lists are
 * compared as text, while metrics and pictures are read back through BitmapFont and DecodePng, so
 * writer and reader have to agree.
 */
#include "tools/formats/AnimationList.h"
#include "tools/formats/PngWriter.h"

#include "app/BitmapFont.h"
#include "platform/image/Image.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using formats::AnimationListWriter;

TEST(AnimationListWriterTest, WritesBothLineFormsWithKeyLines)
{
    AnimationListWriter skinned;
    // Calls chain and each adds one line. Skinned names a clip file and one number, while Animated
    // below gives three numbers after the name.
    skinned.Comment(" rat").Skinned("WALK", "walk.clp", 30).Key("WALK", 7.5f, "FOOTSTEP");
    EXPECT_TRUE(skinned.Ok());
    EXPECT_EQ(skinned.Str(), "# rat\r\nWALK:walk.clp:30\r\n<KEY>:WALK:7.5:FOOTSTEP\r\n");

    AnimationListWriter animated;
    animated.Animated("OPEN", 0, 10, 15).Key("OPEN", 5, "CREAK");
    EXPECT_TRUE(animated.Ok());
    EXPECT_EQ(animated.Str(), "OPEN:0:10:15\r\n<KEY>:OPEN:5:CREAK\r\n");
}

TEST(AnimationListWriterTest, RefusesFieldsTheReaderWouldSplitOrCut)
{
    struct Case
    {
        const char* what;
        std::string name;
        std::string clip;
    };
    // Each row spoils just one field, the name or the clip, and leaves the other valid, so the
    // refusal can only come from the field described.
    const Case cases[] = {
        {"colon in a name", "WA:LK", "walk.clp"},
        {"tab in a clip name", "WALK", "walk\t.clp"},
        {"line feed in a name", "WA\nLK", "walk.clp"},
        {"carriage return in a clip name", "WALK", "walk.clp\r"},
        {"comment sign in a name", "WALK#2", "walk.clp"},
        {"empty name", "", "walk.clp"},
        {"empty clip name", "WALK", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationListWriter writer;
        // The valid IDLE line comes first to show that a refusal keeps what was written before it
        // and adds no part of the bad line.
        writer.Skinned("IDLE", "idle.clp", 30).Skinned(c.name, c.clip, 30);
        EXPECT_FALSE(writer.Ok());
        EXPECT_EQ(writer.Str(), "IDLE:idle.clp:30\r\n") << "the refused line is not written";
    }
    // Key events and comments are checked too; a line feed in a comment would make its second half
    // a line of its own.
    AnimationListWriter key;
    key.Key("WALK", 1, "FOOT:STEP");
    EXPECT_FALSE(key.Ok());
    AnimationListWriter comment;
    comment.Comment("two\nlines");
    EXPECT_FALSE(comment.Ok());
}

TEST(FontMetricsWriterTest, ReadsBackThroughTheGameReader)
{
    // One width per character code. The first and last codes are set so that a shift by one or a
    // short loop shows, and the zeros between must read back as zeros.
    std::vector<unsigned> widths(256, 0);
    widths[0] = 9;
    widths[33] = 12;
    widths[255] = 3;
    const std::string text = formats::WriteFontMetrics(widths);
    // The 15 characters are the section line, 8 and its line end, then 0=9, 3 and its line end.
    EXPECT_EQ(text.substr(0, 15), "[Char 0]\r\n0=9\r\n");
    TempFolder folder;
    const std::string path = folder.Write("FONT/font.ini", text);
    BitmapFont font;
    font.LoadMetrics(path);
    for (std::size_t i = 0; i < 256; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(font.glyphWidths[i], widths[i]);
    }
}

TEST(PngWriterTest, DecodesToThePictureAndCarriesNoTimeStamp)
{
    formats::RgbaImage picture(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            std::uint8_t* p = picture.At(x, y);
            // Each channel depends on something different: red on x, green on y, blue is fixed and
            // alpha is 50 + x. Swapped channels or axes therefore show, and the largest value,
            // 200, still fits in a byte.
            p[0] = static_cast<std::uint8_t>(x * 100);
            p[1] = static_cast<std::uint8_t>(y * 200);
            p[2] = 7;
            p[3] = static_cast<std::uint8_t>(50 + x);
        }
    for (const bool withAlpha : {true, false})
    {
        SCOPED_TRACE(withAlpha);
        const auto bytes = formats::WritePng(picture, withAlpha);
        Image decoded;
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), decoded));
        ASSERT_EQ(decoded.width, 3u);
        ASSERT_EQ(decoded.height, 2u);
        EXPECT_EQ(decoded.hasAlpha, withAlpha);
        // Pixel (1, 1) was given alpha 50 + 1 = 51. Written without alpha it decodes as opaque,
        // 255, while its colours 100, 200 and 7 stay the same.
        const std::uint32_t alpha = withAlpha ? 51u : 255u;
        EXPECT_EQ(decoded.At(1, 1), (alpha << 24) | (100u << 16) | (200u << 8) | 7u);
        const std::string chunks(bytes.begin(), bytes.end());
        // PNG chunk types stand in the file as plain letters, so a text search finds them. A time
        // stamp would make the bytes differ from run to run, which the repeated write below also
        // guards against.
        EXPECT_EQ(chunks.find("tIME"), std::string::npos);
        EXPECT_EQ(chunks.find("tEXt"), std::string::npos);
        EXPECT_EQ(formats::WritePng(picture, withAlpha), bytes);
    }
    // A picture without pixels gives no bytes at all, not a PNG of size zero.
    EXPECT_TRUE(formats::WritePng(formats::RgbaImage{}).empty());
}
