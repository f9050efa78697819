// The bitmap font: glyphs drawn with FreeType from a packaged outline font into a 16 x 16
// grid, plain text at glyph index c - 32 and highlighted text at c - 32 + 128, with the
// widths in "FONT/font.ini". "FONT/font.png" holds the colours, "FONT/fonta.png" the
// coverage in its green channel, which is where the texture merge takes alpha from. The second
// glyph set "FONT/font2.png" (the large world texts) holds the same glyphs in other colours and
// shares the coverage and the widths.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "tools/formats/AnimationList.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>

#ifndef CONTENT_FONT_FILE
#error "CONTENT_FONT_FILE must name the outline font the glyphs are drawn from"
#endif

namespace content
{
namespace
{
constexpr int kCell = 32;
constexpr int kGrid = 16;
constexpr int kPixelHeight = 22;
constexpr int kFirstCode = 32;
constexpr int kCodes = 95; // the printable codes 32 to 126
constexpr int kHighlight = 128;

struct Colour
{
    float r, g, b;
};

// The text layout reads each glyph from a band as wide as its advance, centred in its cell, so the
// pen starts where that band does.
void DrawGlyph(FT_Face face, int index, int advance, const Colour& colour, formats::RgbaImage& picture,
               formats::RgbaImage& coverage)
{
    const FT_GlyphSlot slot = face->glyph;
    const int cellX = (index % kGrid) * kCell, cellY = (index / kGrid) * kCell;
    const int penX = cellX + (kCell - advance) / 2;
    const int baseline = cellY + static_cast<int>(face->size->metrics.ascender >> 6) + 2;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned col = 0; col < bitmap.width; ++col)
        {
            const int x = penX + slot->bitmap_left + static_cast<int>(col);
            const int y = baseline - slot->bitmap_top + static_cast<int>(row);
            // A glyph never spills into its neighbour's cell.
            if (x < cellX || x >= cellX + kCell || y < cellY || y >= cellY + kCell)
                continue;
            const float a = bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
            SetPixel(picture, x, y, colour.r, colour.g, colour.b, a);
            SetPixel(coverage, x, y, a, a, a);
        }
}
} // namespace

void BuildFontContent(ContentTree& tree)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        tree.Fail("FreeType could not start");
        return;
    }
    if (FT_New_Face(library, CONTENT_FONT_FILE, 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kPixelHeight) != 0)
    {
        tree.Fail(std::string("cannot read the font ") + CONTENT_FONT_FILE);
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        return;
    }
    formats::RgbaImage picture(kCell * kGrid, kCell * kGrid);
    formats::RgbaImage second(kCell * kGrid, kCell * kGrid);
    formats::RgbaImage coverage(kCell * kGrid, kCell * kGrid);
    for (std::size_t i = 0; i < coverage.pixels.size(); i += 4)
        coverage.pixels[i + 3] = 255;
    std::vector<unsigned> widths(256, 0);
    const Colour plain{1, 1, 1}, highlighted{1, 0.85f, 0.3f};
    const Colour secondPlain{1, 0.65f, 0.25f}, secondHighlighted{1, 0.3f, 0.25f};
    for (int code = kFirstCode; code < kFirstCode + kCodes; ++code)
    {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0)
            continue;
        const int index = code - kFirstCode;
        const auto advance = static_cast<unsigned>(std::min<long>(kCell, (face->glyph->advance.x + 32) >> 6));
        widths[index] = widths[index + kHighlight] = advance;
        DrawGlyph(face, index, static_cast<int>(advance), plain, picture, coverage);
        DrawGlyph(face, index + kHighlight, static_cast<int>(advance), highlighted, picture, coverage);
        DrawGlyph(face, index, static_cast<int>(advance), secondPlain, second, coverage);
        DrawGlyph(face, index + kHighlight, static_cast<int>(advance), secondHighlighted, second, coverage);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    tree.Write("FONT/font.png", formats::WritePng(picture));
    tree.Write("FONT/font2.png", formats::WritePng(second));
    tree.Write("FONT/fonta.png", formats::WritePng(coverage, false));
    tree.WriteText("FONT/font.ini", formats::WriteFontMetrics(widths));
}
} // namespace content
