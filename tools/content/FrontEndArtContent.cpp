// The art of the menus. "MENUS/logo.png" (512 x 256, coverage in "MENUS/logoa.png") is the game's title, the
// word DORN in carved gold over a sword laid beneath it, with the line "Into the Deep" below; the menus show
// it in their top-left corner. "MENUS/intrologo.png" (512 x 256) is the title framed in a ring for the first
// screen, and "MENUS/qmlogo.png" (128 x 64) the makers' small mark for its corner, both keyed on opaque
// magenta. "MENUS/loading.png" (512 x 512, keyed) is the stone tablet behind the loading bar, with a groove
// where the bar runs (its pixels (129, 251)-(383, 279), the bar's place on the virtual screen when the tablet
// is centred on (512, 334); the bar itself is cut from the heads-up bar's picture). "MENUS/dropdown.png" (256
// x 256, coverage in "MENUS/dropdowna.png") holds the choice boxes of the options: the value box at rows 1-41
// and, lit, 41-81, the open list's top cap at 84-100, its body at 103-104 and its bottom cap at 110-127, the
// slider's track at 128-162 and the slider's knob at (0, 211)-(35, 256). The letters are drawn with FreeType
// from the packaged outline font.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#ifndef CONTENT_FONT_FILE
#error "CONTENT_FONT_FILE must name the outline font the letters are drawn from"
#endif

using formats::RgbaImage;

namespace content
{
namespace
{
struct Colour
{
    float r, g, b;
};

// A grey-level picture of how much a pixel is covered, 0..1.
struct Coverage
{
    int width = 0;
    int height = 0;
    std::vector<float> values;

    Coverage(int w, int h) : width(w), height(h), values(static_cast<std::size_t>(w) * h, 0.0f) {}
    float At(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f
                                                           : values[static_cast<std::size_t>(y) * width + x];
    }
    void Add(int x, int y, float value)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        float& v = values[static_cast<std::size_t>(y) * width + x];
        v = std::max(v, value);
    }
};

// The outline font, open for the whole module.
class Letters
{
  public:
    explicit Letters(ContentTree& tree)
    {
        if (FT_Init_FreeType(&library) != 0)
        {
            tree.Fail("FreeType could not start");
            library = nullptr;
            return;
        }
        if (FT_New_Face(library, CONTENT_FONT_FILE, 0, &face) != 0)
        {
            tree.Fail(std::string("cannot read the font ") + CONTENT_FONT_FILE);
            face = nullptr;
        }
    }
    ~Letters()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    Letters(const Letters&) = delete;
    Letters& operator=(const Letters&) = delete;

    // The text's coverage centred on (centreX, baselineY) of the picture, letters `pixels` high, with
    // `tracking` more pixels between letters.
    void Draw(Coverage& into, const std::string& text, int pixels, int centreX, int baselineY,
              int tracking = 0)
    {
        if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0)
            return;
        int width = 0;
        for (const char c : text)
            if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT) == 0)
                width += static_cast<int>(face->glyph->advance.x >> 6) + tracking;
        int pen = centreX - (width - tracking) / 2;
        for (const char c : text)
        {
            if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned col = 0; col < bitmap.width; ++col)
                    into.Add(pen + slot->bitmap_left + static_cast<int>(col),
                             baselineY - slot->bitmap_top + static_cast<int>(row),
                             bitmap.buffer[row * bitmap.pitch + col] / 255.0f);
            pen += static_cast<int>(slot->advance.x >> 6) + tracking;
        }
    }

  private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The coverage grown by `radius` pixels: the dark rim carved letters stand in.
Coverage Grown(const Coverage& source, int radius)
{
    Coverage grown(source.width, source.height);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
        {
            float best = 0.0f;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius)
                        best = std::max(best, source.At(x + dx, y + dy));
            grown.values[static_cast<std::size_t>(y) * grown.width + x] = best;
        }
    return grown;
}

float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Gold that runs from pale at the top of the letters to deep at their foot, lit where the cover rises
// toward the top left.
Colour Gold(const Coverage& letters, int x, int y, int top, int bottom)
{
    const float t =
        std::clamp(static_cast<float>(y - top) / static_cast<float>(std::max(1, bottom - top)), 0.0f, 1.0f);
    const float edge = letters.At(x, y) - letters.At(x - 1, y - 1);
    const float light = 1.0f + 0.6f * std::max(0.0f, -edge) - 0.4f * std::max(0.0f, edge);
    return {std::min(1.0f, Mix(1.0f, 0.62f, t) * light), std::min(1.0f, Mix(0.88f, 0.40f, t) * light),
            std::min(1.0f, Mix(0.45f, 0.10f, t) * light)};
}

// A sword lying level: its blade a bright wedge along y = centreY, the cross-guard and grip at the left.
// Added to the coverage with its colour in `tint`.
void Sword(Coverage& cover, std::vector<Colour>& tint, int width, int left, int right, int centreY)
{
    const int guard = left + (right - left) / 6;
    for (int x = left; x <= right; ++x)
    {
        const float along = static_cast<float>(x - guard) / static_cast<float>(right - guard);
        const int half =
            x < guard - 8 ? 3 : (x <= guard ? 14 : static_cast<int>(std::round(5.0f * (1.0f - along))));
        for (int dy = -half; dy <= half; ++dy)
        {
            const int y = centreY + dy;
            if (y < 0 || y >= cover.height)
                continue;
            cover.Add(x, y, 1.0f);
            Colour c;
            if (x < guard - 8)
                c = {0.35f, 0.20f, 0.10f}; // the leather grip
            else if (x <= guard)
                c = {0.70f, 0.55f, 0.25f}; // the cross-guard
            else
                c = dy < 0 ? Colour{0.90f, 0.92f, 0.95f} : Colour{0.55f, 0.58f, 0.64f};
            tint[static_cast<std::size_t>(y) * width + x] = c;
        }
    }
}

// The title: the word and the line under it in gold with a dark rim, over a sword; coverage as alpha.
void TitlePicture(Letters& letters, RgbaImage& picture, Coverage& alpha, int offsetX, int offsetY)
{
    constexpr int kWidth = 512, kHeight = 256;
    Coverage word(kWidth, kHeight);
    letters.Draw(word, "DORN", 132, kWidth / 2, 168, 10);
    Coverage line(kWidth, kHeight);
    letters.Draw(line, "Into the Deep", 30, kWidth / 2, 226, 3);
    const Coverage rim = Grown(word, 5);
    const Coverage lineRim = Grown(line, 2);
    Coverage blade(kWidth, kHeight);
    std::vector<Colour> bladeTint(static_cast<std::size_t>(kWidth) * kHeight);
    Sword(blade, bladeTint, kWidth, 64, 448, 187);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const float w = word.At(x, y), r = rim.At(x, y), b = blade.At(x, y);
            const float l = line.At(x, y), lr = lineRim.At(x, y);
            Colour c{0, 0, 0};
            float a = std::max({r, b, lr});
            if (b > 0.0f)
                c = bladeTint[static_cast<std::size_t>(y) * kWidth + x];
            // The rim covers the blade, the letters lie in it.
            c = {Mix(c.r, 0.08f, r), Mix(c.g, 0.05f, r), Mix(c.b, 0.03f, r)};
            const Colour gold = Gold(word, x, y, 50, 170);
            c = {Mix(c.r, gold.r, w), Mix(c.g, gold.g, w), Mix(c.b, gold.b, w)};
            c = {Mix(c.r, 0.06f, lr), Mix(c.g, 0.04f, lr), Mix(c.b, 0.02f, lr)};
            c = {Mix(c.r, 0.92f, l), Mix(c.g, 0.84f, l), Mix(c.b, 0.62f, l)};
            const int px = x + offsetX, py = y + offsetY;
            if (a <= 0.0f || px < 0 || py < 0 || px >= picture.width || py >= picture.height)
                continue;
            SetPixel(picture, px, py, c.r, c.g, c.b);
            alpha.Add(px, py, a);
        }
}

void WriteWithCoverage(ContentTree& tree, const std::string& name, const std::string& alphaName,
                       const RgbaImage& picture, const Coverage& alpha)
{
    RgbaImage coverage(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const float a = alpha.At(x, y);
            SetPixel(coverage, x, y, a, a, a);
        }
    tree.Write(name, formats::WritePng(picture, false));
    tree.Write(alphaName, formats::WritePng(coverage, false));
}

// Magenta wherever the coverage is below a half: the keyed pictures are all or nothing.
void KeyOutside(RgbaImage& picture, const Coverage& alpha)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (alpha.At(x, y) < 0.5f)
                SetPixel(picture, x, y, 1, 0, 1);
}

void BuildLogo(ContentTree& tree, Letters& letters)
{
    RgbaImage picture(512, 256);
    Coverage alpha(512, 256);
    TitlePicture(letters, picture, alpha, 0, 0);
    WriteWithCoverage(tree, "MENUS/logo.png", "MENUS/logoa.png", picture, alpha);
}

// The title inside a thin gold ring on black, for the first screen.
void BuildIntroLogo(ContentTree& tree, Letters& letters)
{
    RgbaImage picture(512, 256);
    Coverage alpha(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
        {
            // An ellipse filling the picture: dark inside, a gold band at its edge.
            const float dx = (static_cast<float>(x) + 0.5f - 256.0f) / 250.0f;
            const float dy = (static_cast<float>(y) + 0.5f - 128.0f) / 124.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 1.0f)
                continue;
            alpha.Add(x, y, 1.0f);
            if (d > 0.96f)
                SetPixel(picture, x, y, 0.80f, 0.62f, 0.25f);
            else if (d > 0.93f)
                SetPixel(picture, x, y, 0.25f, 0.18f, 0.08f);
            else
                SetPixel(picture, x, y, 0.05f + 0.05f * (1.0f - d), 0.04f + 0.03f * (1.0f - d), 0.06f);
        }
    TitlePicture(letters, picture, alpha, 0, -8);
    KeyOutside(picture, alpha);
    tree.Write("MENUS/intrologo.png", formats::WritePng(picture, false));
}

// The makers' mark: an anvil under the words "made by code".
void BuildMakerLogo(ContentTree& tree, Letters& letters)
{
    RgbaImage picture(128, 64);
    Coverage alpha(128, 64);
    Coverage words(128, 64);
    letters.Draw(words, "MADE BY CODE", 11, 64, 58, 1);
    for (int y = 4; y < 42; ++y)
        for (int x = 0; x < 128; ++x)
        {
            // The anvil: a face with a horn to the left, a waist and a foot.
            const bool face = y < 16 && x >= 40 && x < 96;
            const bool horn = y < 12 && x >= 24 && x < 40 && (40 - x) < (12 - y) * 2;
            const bool waist = y >= 16 && y < 30 && x >= 56 && x < 80;
            const bool foot = y >= 30 && y < 40 && x >= 44 && x < 92;
            if (!(face || horn || waist || foot))
                continue;
            const float light = y < 8 ? 0.85f : 0.55f;
            SetPixel(picture, x, y, light * 0.75f, light * 0.78f, light * 0.85f);
            alpha.Add(x, y, 1.0f);
        }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (words.At(x, y) >= 0.5f)
            {
                SetPixel(picture, x, y, 0.90f, 0.75f, 0.35f);
                alpha.Add(x, y, 1.0f);
            }
    KeyOutside(picture, alpha);
    tree.Write("MENUS/qmlogo.png", formats::WritePng(picture, false));
}

// A grained stone tablet with a bevelled rim, a carved heading and a dark groove for the bar.
void BuildLoadingTablet(ContentTree& tree, Letters& letters)
{
    constexpr int kSide = 512;
    constexpr int kLeft = 96, kTop = 150, kRight = 416, kBottom = 380;
    constexpr int kGrooveLeft = 125, kGrooveTop = 247, kGrooveRight = 387, kGrooveBottom = 283;
    RgbaImage picture(kSide, kSide);
    Coverage heading(kSide, kSide);
    letters.Draw(heading, "Loading", 40, kSide / 2, 220, 2);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            if (x < kLeft || x >= kRight || y < kTop || y >= kBottom)
            {
                SetPixel(picture, x, y, 1, 0, 1);
                continue;
            }
            const int edge = std::min({x - kLeft, y - kTop, kRight - 1 - x, kBottom - 1 - y});
            const float grain =
                TileFractal(static_cast<float>(x) / 24, static_cast<float>(y) / 24, 32, 4, 77);
            Colour c{0.24f + 0.10f * grain, 0.22f + 0.09f * grain, 0.20f + 0.08f * grain};
            if (edge < 6)
            {
                const float light = (x - kLeft) + (y - kTop) < (kRight - x) + (kBottom - y) ? 1.5f : 0.55f;
                c = {c.r * light, c.g * light, c.b * light};
            }
            const bool groove = x >= kGrooveLeft && x < kGrooveRight && y >= kGrooveTop && y < kGrooveBottom;
            if (groove)
                c = {0.05f, 0.04f, 0.04f};
            else if (x >= kGrooveLeft - 2 && x < kGrooveRight + 2 && y >= kGrooveTop - 2 &&
                     y < kGrooveBottom + 2)
                c = {0.70f, 0.55f, 0.25f};
            const float h = heading.At(x, y);
            c = {Mix(c.r, 0.95f, h), Mix(c.g, 0.82f, h), Mix(c.b, 0.45f, h)};
            SetPixel(picture, x, y, c.r, c.g, c.b);
        }
    tree.Write("MENUS/loading.png", formats::WritePng(picture, false));
}

// One rectangle of the choice sheet: a dark inset panel with a gold line, brighter when lit.
void Panel(RgbaImage& picture, Coverage& alpha, int top, int bottom, int right, float glow, bool line)
{
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < right; ++x)
        {
            const int edge = std::min({x, y - top, right - 1 - x, bottom - 1 - y});
            Colour c{0.10f * glow, 0.09f * glow, 0.12f * glow};
            if (edge < 2)
                c = {0.55f * glow, 0.42f * glow, 0.18f * glow};
            else if (line && edge < 4)
                c = {0.20f * glow, 0.16f * glow, 0.10f * glow};
            SetPixel(picture, x, y, c.r, c.g, c.b);
            alpha.Add(x, y, 1.0f);
        }
}

void BuildDropDownSheet(ContentTree& tree)
{
    RgbaImage picture(256, 256);
    Coverage alpha(256, 256);
    Panel(picture, alpha, 1, 41, 256, 1.0f, true);
    Panel(picture, alpha, 41, 81, 256, 1.6f, true);
    Panel(picture, alpha, 84, 100, 256, 1.0f, false);
    // The list's body: one row that is stretched, the panel's inside with its two side lines.
    for (int x = 0; x < 256; ++x)
    {
        const bool side = x < 2 || x >= 254;
        SetPixel(picture, x, 103, side ? 0.55f : 0.10f, side ? 0.42f : 0.09f, side ? 0.18f : 0.12f);
        alpha.Add(x, 103, 1.0f);
    }
    Panel(picture, alpha, 110, 127, 256, 1.0f, false);
    // The slider's track: a thin groove across the middle.
    for (int y = 128; y < 162; ++y)
        for (int x = 0; x < 256; ++x)
            if (y >= 141 && y < 149)
            {
                const bool rim = y == 141 || y == 148;
                SetPixel(picture, x, y, rim ? 0.55f : 0.05f, rim ? 0.42f : 0.04f, rim ? 0.18f : 0.04f);
                alpha.Add(x, y, 1.0f);
            }
    // The knob: a rounded bronze stud.
    for (int y = 211; y < 256; ++y)
        for (int x = 0; x < 35; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f - 17.5f) / 17.5f;
            const float dy = (static_cast<float>(y) + 0.5f - 233.5f) / 22.5f;
            const float d = dx * dx + dy * dy;
            if (d > 1.0f)
                continue;
            const float light = 1.4f - 0.8f * (dx + dy + 1.4f) / 2.8f;
            SetPixel(picture, x, y, 0.55f * light, 0.40f * light, 0.18f * light);
            alpha.Add(x, y, std::min(1.0f, (1.0f - d) * 8.0f));
        }
    WriteWithCoverage(tree, "MENUS/dropdown.png", "MENUS/dropdowna.png", picture, alpha);
}
} // namespace

void BuildFrontEndContent(ContentTree& tree)
{
    Letters letters(tree);
    BuildLogo(tree, letters);
    BuildIntroLogo(tree, letters);
    BuildMakerLogo(tree, letters);
    BuildLoadingTablet(tree, letters);
    BuildDropDownSheet(tree);
}
} // namespace content
