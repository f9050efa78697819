/*
 * Lays out text labels on a device that logs its calls and checks the resulting quads, buffers and
 * draw calls. GlyphsOf turns a label's vertex buffer back into glyph edges and font cells, so
 * layout is judged by what would be drawn. The log and the buffer's content version show when a
 * label rewrites or recreates its buffers and when it leaves them alone. Every test shares the
 * fixture's font, whose glyphs are 16 wide and advance by 12 at scale 1.
 */
#include "app/widgets/TextLabel.h"

#include "support/DeviceLog.h"
#include "support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// One glyph quad as laid out: its edges in the label's frame and the font cell it reads.
struct Glyph
{
    // Y grows upwards: at scale 1 the first line runs from top 16 down to bottom -16.
    float left, right, top, bottom;
    int code;
};

// Takes four vertices per glyph: the first two give the left and right edges at the top, the third
// gives the bottom. It stops at the label's glyph count, so vertices beyond the current text are
// not read.
std::vector<Glyph> GlyphsOf(const TextLabel& label)
{
    const std::vector<WidgetVertex> vertices = VerticesOf(label.GetVertexBuffer());
    std::vector<Glyph> glyphs;
    for (size_t i = 0; i + 3 < vertices.size() && glyphs.size() < static_cast<size_t>(label.GetGlyphCount());
         i += 4)
    {
        // The font texture is a grid of 16 by 16 cells. The mean of both u values falls in the
        // middle of a cell, so rounding at an edge cannot tip the column into its neighbour.
        const int column = static_cast<int>(std::floor((vertices[i].u + vertices[i + 1].u) * 0.5f * 16.0f));
        const int row = static_cast<int>(std::floor(vertices[i].v * 16.0f));
        glyphs.push_back(
            {vertices[i].x, vertices[i + 1].x, vertices[i].y, vertices[i + 2].y, row * 16 + column});
    }
    return glyphs;
}

// The font's cells start at the space, code 32: 'L' is 76, so cell 44, which is row 2, column 12.
int Plain(char c)
{
    return c - 32;
}

class TextLabelTest : public ::testing::Test
{
  protected:
    std::unique_ptr<TextLabel> Make(const std::string& text, int alignment = TextLabel::kAlignLeft,
                                    float scale = 1.0f, float x = 0.0f, float y = 0.0f)
    {
        return std::make_unique<TextLabel>(f.device, f.fontTexture, &f.font, text, x, y, scale, false,
                                           alignment, kVirtualScreenWidth, kVirtualScreenHeight);
    }

    WidgetFixture f;
};

TEST_F(TextLabelTest, HighlightSpansAndLineBreaksTakeNoRoom)
{
    // Marks and the line break count as glyphs too, which is why the total is 61. They become
    // quads of no width, so an index in the text is also an index into the quads.
    auto label = Make("\bLeft-Click\b to select spell\n\bRight-Click\b casts active spell");
    ASSERT_EQ(label->GetGlyphCount(), 61);
    const std::vector<Glyph> glyphs = GlyphsOf(*label);
    ASSERT_EQ(glyphs.size(), 61u);
    for (const int marker : {0, 11, 28, 29, 41})
    {
        SCOPED_TRACE(marker);
        EXPECT_EQ(glyphs[marker].left, glyphs[marker].right);
        EXPECT_EQ(glyphs[marker].code, 0);
    }
    // Each visible glyph advances 12. The 'k' at index 10 is the tenth letter, so it starts at 9 *
    // 12 = 108, and the space after the closing mark starts at 120. The second line lies 24 lower,
    // 16 - 24 = -8. Glyphs inside a span read a cell 128 further on.
    const struct
    {
        int index;
        float left, top;
        int code;
    } expected[] = {
        {1, 0, 16, Plain('L') + 128},    {10, 108, 16, Plain('k') + 128}, {12, 120, 16, Plain(' ')},
        {13, 132, 16, Plain('t')},       {27, 300, 16, Plain('l')},       {30, 0, -8, Plain('R') + 128},
        {40, 120, -8, Plain('k') + 128}, {42, 132, -8, Plain(' ')},       {60, 348, -8, Plain('l')},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.index);
        EXPECT_FLOAT_EQ(glyphs[e.index].left, e.left);
        EXPECT_FLOAT_EQ(glyphs[e.index].right, e.left + 16);
        EXPECT_FLOAT_EQ(glyphs[e.index].top, e.top);
        EXPECT_FLOAT_EQ(glyphs[e.index].bottom, e.top - 32);
        EXPECT_EQ(glyphs[e.index].code, e.code);
    }
    // Two distinct tops mean that the quads of no width also sit on one of the two lines.
    std::set<float> tops;
    for (const Glyph& glyph : glyphs)
        tops.insert(glyph.top);
    EXPECT_EQ(tops.size(), 2u);
    // One line step of 24 plus the 32 of a full glyph.
    EXPECT_FLOAT_EQ(label->GetTextHeight(), 56.0f);

    // A highlighted label reads a span from past the font's last row.
    label->SetText(f.device, "a\bb\b");
    label->SetHighlighted(f.device, true);
    const std::vector<Glyph> highlighted = GlyphsOf(*label);
    // Highlighting the label and marking a span each add 128. 'a' moves from cell 65 to 193, in
    // row 12; 'b' gets both and lands on 322, in row 20 of a texture with 16 rows.
    EXPECT_EQ(highlighted[0].code, Plain('a') + 128);
    EXPECT_EQ(highlighted[2].code, Plain('b') + 256);
}

TEST_F(TextLabelTest, LinesAlignOnThePositionOneByOne)
{
    struct Case
    {
        const char* name;
        int alignment;
        float firstStart, secondStart;
    };
    // Widths: a line is 12 per glyph plus the 4 the last glyph sticks out past its advance.
    const Case cases[] = {
        {"left", TextLabel::kAlignLeft, 0, 0},
        {"right", TextLabel::kAlignRight, -28, -52},
        {"centred", TextLabel::kAlignCentre, -14, -26},
        {"any other value lays out left", 7, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // "ab" is 2 * 12 + 4 = 28 wide and "abcd" is 4 * 12 + 4 = 52. Right alignment starts at
        // minus the width, centring at minus half of it. The break is glyph 2, so glyph 3 opens
        // the second line.
        const std::vector<Glyph> glyphs = GlyphsOf(*Make("ab\nabcd", c.alignment));
        ASSERT_EQ(glyphs.size(), 7u);
        EXPECT_FLOAT_EQ(glyphs[0].left, c.firstStart);
        EXPECT_FLOAT_EQ(glyphs[3].left, c.secondStart);
        if (c.alignment == TextLabel::kAlignRight)
        {
            EXPECT_FLOAT_EQ(glyphs[1].right, 0.0f);
            EXPECT_FLOAT_EQ(glyphs[6].right, 0.0f);
        }
    }
    // Bytes past the printable range weigh their glyph width when lines are measured.
    EXPECT_FLOAT_EQ(GlyphsOf(*Make("\xC0\xC0", TextLabel::kAlignRight))[0].left, -28.0f);
}

TEST_F(TextLabelTest, ThePositionIsTheTopOfTheFirstLineAtEveryScale)
{
    for (const float scale : {1.0f, 2.0f, 0.8f})
    {
        SCOPED_TRACE(scale);
        auto label = Make("Hi", TextLabel::kAlignLeft, scale, 100, 200);
        // The first glyph's top lies above the label's own origin, so the translation has to make
        // up for that at each scale to bring it to y = 200.
        const Glyph first = GlyphsOf(*label)[0];
        const Vec2 topLeft = OnScreen(first.left, first.top, label->GetTranslation());
        EXPECT_NEAR(topLeft.x, 100.0f, 1e-3f);
        EXPECT_NEAR(topLeft.y, 200.0f, 1e-3f);
    }
    // A new scale moves the glyphs' top to the position at once, without waiting for a move.
    auto label = Make("Hi", TextLabel::kAlignLeft, 1.0f, 100, 200);
    label->SetScale(f.device, 2.0f);
    const Glyph first = GlyphsOf(*label)[0];
    EXPECT_NEAR(OnScreen(first.left, first.top, label->GetTranslation()).y, 200.0f, 1e-3f);
}

TEST_F(TextLabelTest, ALayoutRunsOnlyWhenTextOrStyleChange)
{
    auto label = Make("same text");
    // The version changes when the buffer is written, so an equal version afterwards proves that
    // no layout ran.
    const uint64_t version = label->GetVertexBuffer()->GetContentVersion();
    f.device->ClearLog();
    label->SetText(f.device, "same text");
    label->SetScale(f.device, 1.0f);
    label->SetHighlighted(f.device, false);
    // A move changes the translation and leaves the vertices as they are.
    label->SetPosition(50, 60, kVirtualScreenWidth, kVirtualScreenHeight);
    EXPECT_EQ(label->GetVertexBuffer()->GetContentVersion(), version);
    EXPECT_TRUE(f.device->GetLog().empty());

    // As many glyphs again: the same buffers, written anew.
    label->SetText(f.device, "SAME TEXT");
    EXPECT_NE(label->GetVertexBuffer()->GetContentVersion(), version);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "Create"), 0u);
    // 13 glyphs in place of 9 need larger buffers: 13 * 96 = 1248 bytes of vertices and 13 * 12 =
    // 156 bytes of indices.
    label->SetText(f.device, "a longer text");
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "CreateVertexBuffer 1248 "), 1u);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "CreateIndexBuffer 156 "), 1u);
    EXPECT_EQ(label->GetX(), 50.0f);
}

TEST_F(TextLabelTest, AnEmptyTextKeepsTheLastStyleAndBounds)
{
    auto label = Make("abc");
    const Vec3 low = label->GetBoundsMin(), high = label->GetBoundsMax();
    // The empty text and the new position are taken over, while the scale, highlight and alignment
    // passed along with them are ignored, as the checks below show.
    label->Layout(f.device, "", 10, 20, 3.0f, true, TextLabel::kAlignRight, kVirtualScreenWidth,
                  kVirtualScreenHeight);
    EXPECT_EQ(label->GetGlyphCount(), 0);
    EXPECT_EQ(label->GetText(), "");
    EXPECT_EQ(label->GetScale(), 1.0f);
    EXPECT_FALSE(label->IsHighlighted());
    EXPECT_EQ(label->GetAlignment(), TextLabel::kAlignLeft);
    EXPECT_EQ(label->GetBoundsMin(), low);
    EXPECT_EQ(label->GetBoundsMax(), high);
    EXPECT_EQ(label->GetX(), 10.0f);
    f.device->ClearLog();
    label->Render(f.device);
    EXPECT_TRUE(f.device->GetLog().empty());
    label->SetText(f.device, "abc");
    EXPECT_EQ(label->GetGlyphCount(), 3);
}

TEST_F(TextLabelTest, WrappingBreaksBetweenWordsThatDoNotFit)
{
    struct Case
    {
        const char* name;
        std::string text;
        float width;
        // The space before an inserted break is kept, so "first second" grows from 12 characters
        // to 13.
        std::string wrapped;
    };
    // Each glyph weighs 12 and every word after the first one space more.
    const Case cases[] = {
        {"everything fits", "first second", 200, "first second"},
        {"the second word goes down", "first second", 100, "first \nsecond"},
        {"a first word too wide stays", "abcdefghij kl", 50, "abcdefghij \nkl"},
        {"a hash ends the text", "one two#three four", 1000, "one two"},
        {"runs of spaces count once", "one    two", 1000, "one two"},
        {"outer spaces vanish", "  one two  ", 1000, "one two"},
        {"only spaces", "     ", 1000, ""},
        {"a break inside a word stays", "ab\ncd", 10, "ab\ncd"},
        {"a break inside a later word stays", "xx ab\ncd", 1000, "xx ab\ncd"},
        {"a line break starts the measure again", "aaaa\nbbbb cc", 96, "aaaa\nbbbb cc"},
        {"line endings count once", "one\r\ntwo", 1000, "one\ntwo"},
        {"span marks weigh nothing", "\bab\b cd", 72, "\bab\b cd"},
        {"bytes past the printable range weigh the spacing", "\xC0\xC0\xC0\xC0 x", 20, "\xC0\xC0\xC0\xC0 x"},
        {"printable bytes weigh their glyphs", "aaaa x", 20, "aaaa \nx"},
    };
    auto label = Make("");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // "first" weighs 60 and " second" 84, together 144: that fits in 200 but not in 100. In
        // the case with span marks the words weigh 24 + 36 = 60 and fit in 72; two marks at 12
        // each would make 84 and force a break.
        EXPECT_EQ(label->WrapText(c.text, 1.0f, c.width), c.wrapped);
    }
    // The scale shrinks the weights and not the limit: 144 * 0.5 = 72 is too wide for 50 but fits
    // in 100.
    EXPECT_EQ(label->WrapText("first second", 0.5f, 50), "first \nsecond");
    EXPECT_EQ(label->WrapText("first second", 0.5f, 100), "first second");
}

TEST_F(TextLabelTest, ANewWrapWidthWaitsForTheNextLayout)
{
    auto label = Make("first second");
    EXPECT_EQ(GlyphsOf(*label).size(), 12u);
    // The first width set on the label wraps it at once: the added break makes 13 glyphs, and
    // glyph 7, the 's' of "second", drops to the second line.
    label->SetWrapWidth(f.device, 100);
    std::vector<Glyph> glyphs = GlyphsOf(*label);
    ASSERT_EQ(glyphs.size(), 13u);
    EXPECT_FLOAT_EQ(glyphs[7].top, -8.0f);
    const uint64_t version = label->GetVertexBuffer()->GetContentVersion();
    // A later width is just stored. The buffer stays as it was until the next change of text.
    label->SetWrapWidth(f.device, 1000);
    EXPECT_EQ(label->GetVertexBuffer()->GetContentVersion(), version);
    EXPECT_EQ(GlyphsOf(*label).size(), 13u);
    label->SetText(f.device, "first second!");
    glyphs = GlyphsOf(*label);
    // Again 13 glyphs, but now from the added '!' and without a break, so the count alone proves
    // nothing; the last glyph's top of 16 shows that it is on the first line.
    ASSERT_EQ(glyphs.size(), 13u);
    EXPECT_FLOAT_EQ(glyphs[12].top, 16.0f);
    // Wrapping that leaves nothing lays out no glyphs.
    label->SetText(f.device, "#hidden");
    EXPECT_EQ(label->GetGlyphCount(), 0);
}

TEST_F(TextLabelTest, AVeryLongTextLaysOutWhatSixteenBitIndicesReach)
{
    auto label = Make(std::string(20000, 'x'));
    // Four vertices per glyph and 65536 values in a 16-bit index allow 65536 / 4 = 16384 glyphs,
    // the last using vertex 65535.
    ASSERT_EQ(label->GetGlyphCount(), TextLabel::kMaxGlyphs);
    ASSERT_NE(label->GetIndexBuffer(), nullptr);
    EXPECT_EQ(label->GetVertexBuffer()->GetSize(), 16384u * 96u);
    EXPECT_EQ(label->GetIndexBuffer()->GetSize(), 16384u * 12u);
    EXPECT_EQ(label->GetIndexBuffer()->GetHighestIndex(), 65535u);
    f.device->ClearLog();
    label->Render(f.device);
    // 65536 vertices and two triangles per glyph, 32768 in all.
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawIndexedPrimitive TriangleList 0 65536 0 32768"), 1u);
    // The stored text stays whole; the cut applies to the glyphs laid out.
    EXPECT_EQ(label->GetText().size(), 20000u);
}

TEST_F(TextLabelTest, DrawingBindsTheFontOnlyWhenAsked)
{
    auto label = Make("abc");
    f.device->ClearLog();
    label->Render(f.device);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "SetTexture 0"), 1u);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawIndexedPrimitive TriangleList 0 12 0 6"), 1u);
    f.device->ClearLog();
    // This variant relies on the caller having bound the font texture already, which saves a bind
    // per label when several are drawn in a row.
    label->RenderWithBoundTexture(f.device);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "SetTexture"), 0u);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawIndexedPrimitive"), 1u);
}

TEST_F(TextLabelTest, ALabelWithoutBuffersDrawsNothingAndTriesAgainAtItsNextLayout)
{
    // Set before Make, because the constructor already lays out the text and asks for buffers.
    f.device->refuseBuffers = true;
    auto label = Make("abc");
    // The count is kept even though there are no buffers, so drawing cannot rely on it alone and
    // has to look at the buffers too.
    EXPECT_EQ(label->GetGlyphCount(), 3);
    EXPECT_EQ(label->GetVertexBuffer(), nullptr);
    f.device->ClearLog();
    label->Render(f.device);
    EXPECT_TRUE(f.device->GetLog().empty());
    f.device->refuseBuffers = false;
    // The same text would normally skip the layout; missing buffers have to force one, or the
    // label would stay invisible until its text changed.
    label->SetText(f.device, "abc");
    EXPECT_NE(label->GetVertexBuffer(), nullptr);
    EXPECT_NE(label->GetIndexBuffer(), nullptr);
}
} // namespace
