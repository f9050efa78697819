// The art of the in-game windows: the pop-up frames "MENUS/popup.png" (512 x 256), "MENUS/popup2.png"
// (256 x 512) and "MENUS/popup3.png" (512 x 512), keyed on opaque magenta outside their rounded panels, and
// the button atlas "MENUS/buttons.png" with its alpha image "MENUS/buttonsa.png" (coverage in the green
// channel). The atlas holds, each in its hover form above its normal form, the 256 x 48 menu button at
// rows 0 and 49, the 148 x 48 dialog button from column 108 at rows 97 and 145, and the tip window's check
// box at row 196, empty from column 111 and ticked from column 182. Left of the dialog button are the load
// screen's row frame (plain at (6, 102)-(23, 121), lit at (31, 102)-(49, 121)) and its scroll arrows, up
// from column 1 and down from column 55, plain at row 151 and lit at row 203. The pointer "MENUS/pointer.png"
// and the pointer over a usable item or spell "MENUS/pointerselect.png" are 48 x 48 arrows with their tip at
// the top-left corner, each with its alpha image ("MENUS/pointeralpha.png", "MENUS/pointerselectalpha.png").
// The overlays the interface draws itself follow: the quest markers (the second shares the first's alpha
// image), the target's life bar, the elite star, the map's square, the label backdrops and the ten colour
// bands of "FONT/highlights.png". The atlas also holds the quest rows' bar (dim at 7-19, lit at 33-46, rows
// 102-119) and the gold of the help's pointer lines (56-76, rows 105-119); the quest window's and the
// journal's stone panels ("MENUS/questtop.png" ... "MENUS/journalbottom.png") are cut from one 512 x 640
// picture each.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using formats::RgbaImage;

namespace content
{
namespace
{
constexpr int kAtlasSize = 256;
constexpr int kButtonRadius = 10;

struct Colour
{
    float r, g, b;
};

// One button of the atlas: bronze with a lighter top edge, brighter in its hover form.
void Button(RgbaImage& picture, RgbaImage& coverage, int left, int top, int width, int height, bool hover)
{
    const float glow = hover ? 1.45f : 1.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float depth = InsideRoundedRect(x, y, width, height, kButtonRadius);
            if (depth < 0.0f)
                continue;
            const float shade = depth < 3.0f ? (y < height / 2 ? 1.4f : 0.55f) : 1.0f - 0.35f * y / height;
            SetPixel(picture, left + x, top + y, 0.42f * shade * glow, 0.28f * shade * glow,
                     0.12f * shade * glow);
            const float a = std::min(1.0f, depth);
            SetPixel(coverage, left + x, top + y, a, a, a);
        }
}
// A square check box, 69 x 46, with a gold tick when `ticked`.
void CheckBox(RgbaImage& picture, RgbaImage& coverage, int left, int top, bool ticked)
{
    constexpr int kWidth = 69, kHeight = 46, kBox = 34;
    const int boxLeft = (kWidth - kBox) / 2, boxTop = (kHeight - kBox) / 2;
    for (int y = 0; y < kBox; ++y)
        for (int x = 0; x < kBox; ++x)
        {
            const bool border = x < 4 || y < 4 || x >= kBox - 4 || y >= kBox - 4;
            // The tick: a short stroke down to the right, then a long one up to the right.
            const int u = x - 6, v = y - 6;
            const bool tick = ticked && ((u >= 0 && u < 9 && std::abs(v - 12 - u) < 3) ||
                                         (u >= 8 && u < 22 && std::abs(v - 20 + (u - 8) * 18 / 14) < 3));
            const float shade = border ? 0.9f : 0.25f;
            if (tick)
                SetPixel(picture, left + boxLeft + x, top + boxTop + y, 0.95f, 0.80f, 0.30f);
            else
                SetPixel(picture, left + boxLeft + x, top + boxTop + y, 0.42f * shade + 0.1f,
                         0.28f * shade + 0.1f, 0.12f * shade + 0.1f);
            SetPixel(coverage, left + boxLeft + x, top + boxTop + y, 1, 1, 1);
        }
}

// The load screen's row frame, stretched over a whole row: a smoky pane in a thin rim, gold when lit.
void RowFrame(RgbaImage& picture, RgbaImage& coverage, int left, int top, int width, int height, bool lit)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool rim = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const Colour c = rim ? (lit ? Colour{0.95f, 0.78f, 0.30f} : Colour{0.45f, 0.38f, 0.28f})
                                 : (lit ? Colour{0.22f, 0.16f, 0.08f} : Colour{0.06f, 0.06f, 0.08f});
            SetPixel(picture, left + x, top + y, c.r, c.g, c.b);
            const float a = rim ? 1.0f : 0.6f;
            SetPixel(coverage, left + x, top + y, a, a, a);
        }
}

// A bronze arrow head pointing up or down in a cell of the given size, brighter in its hover form.
void Arrow(RgbaImage& picture, RgbaImage& coverage, int left, int top, int width, int height, bool up,
           bool hover)
{
    const float glow = hover ? 1.45f : 1.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows from the tip: the head widens by one pixel on each side per row.
            const int fromTip = up ? y - 6 : height - 7 - y;
            const int half = fromTip * 2 / 3;
            const int dx = std::abs(2 * x + 1 - width) / 2;
            if (fromTip < 0 || fromTip > height - 14 || dx > half)
                continue;
            const float shade = dx > half - 3 ? 1.35f : 1.0f - 0.3f * static_cast<float>(fromTip) / height;
            SetPixel(picture, left + x, top + y, 0.55f * shade * glow, 0.38f * shade * glow,
                     0.16f * shade * glow);
            SetPixel(coverage, left + x, top + y, 1, 1, 1);
        }
}

// The pointer: an arrow from the top-left corner filled with `fill`, in a dark outline two pixels wide.
void Pointer(ContentTree& tree, const std::string& name, const std::string& alphaName, Colour fill)
{
    constexpr int kSide = 48;
    constexpr int kOutline = 2;
    const std::vector<std::pair<float, float>> arrow{{1, 1},   {1, 34},  {10, 26}, {17, 41},
                                                     {23, 38}, {16, 24}, {28, 24}};
    const auto inside = [&](int x, int y)
    { return InsidePolygon(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, arrow); };
    RgbaImage picture(kSide, kSide);
    RgbaImage coverage(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            bool near = false;
            for (int dy = -kOutline; dy <= kOutline && !near; ++dy)
                for (int dx = -kOutline; dx <= kOutline && !near; ++dx)
                    near = inside(x + dx, y + dy);
            if (inside(x, y))
                SetPixel(picture, x, y, fill.r * (1.0f - 0.3f * y / kSide),
                         fill.g * (1.0f - 0.3f * y / kSide), fill.b * (1.0f - 0.3f * y / kSide));
            else if (near)
                SetPixel(picture, x, y, 0.05f, 0.04f, 0.03f);
            else
                continue;
            SetPixel(coverage, x, y, 1, 1, 1);
        }
    for (std::size_t i = 3; i < coverage.pixels.size(); i += 4)
        coverage.pixels[i] = picture.pixels[i] = 255;
    tree.Write(name, formats::WritePng(picture, false));
    tree.Write(alphaName, formats::WritePng(coverage, false));
}

// A picture and its coverage image from one shader: the colour and the coverage (0-1) of every pixel.
template <class Shade>
void WithCoverage(ContentTree& tree, const std::string& name, const std::string& alphaName, int width,
                  int height, Shade shade)
{
    RgbaImage picture(width, height);
    RgbaImage coverage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float a = 0.0f;
            const Colour c = shade(x, y, a);
            SetPixel(picture, x, y, c.r, c.g, c.b);
            SetPixel(coverage, x, y, a, a, a);
        }
    tree.Write(name, formats::WritePng(picture, false));
    if (!alphaName.empty())
        tree.Write(alphaName, formats::WritePng(coverage, false));
}

// A sunken well in the stone, where a window writes its lines: dark, shaded along its top and left edges and
// lit along the others.
void Well(RgbaImage& panel, int left, int top, int width, int height, std::uint32_t seed)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
        {
            const float grain =
                TileFractal(static_cast<float>(x) / 12, static_cast<float>(y) / 12, 64, 3, seed);
            Colour c{0.045f + 0.02f * grain, 0.05f + 0.02f * grain, 0.085f + 0.03f * grain};
            if (x - left < 2 || y - top < 2)
                c = {0.02f, 0.02f, 0.035f};
            else if (left + width - 1 - x < 1 || top + height - 1 - y < 1)
                c = {0.24f, 0.25f, 0.33f};
            SetPixel(panel, x, y, c.r, c.g, c.b);
        }
}

// A bronze plaque under a window's title.
void Plaque(RgbaImage& panel, int left, int top, int width, int height)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float depth = InsideRoundedRect(x, y, width, height, 8);
            if (depth < 0.0f)
                continue;
            const float shade = depth < 2.0f ? (y < height / 2 ? 1.3f : 0.6f) : 0.85f - 0.25f * y / height;
            SetPixel(panel, left + x, top + y, 0.36f * shade, 0.25f * shade, 0.11f * shade);
        }
}

// The quest window's panel, seen from its left edge at x 512: the title's plaque, the well of the rows, the
// well of the description, the reward's plaque and the well of the rewards; the journal's: its title's
// plaque and one well for its sixteen rows.
void BuildSidePanels(ContentTree& tree)
{
    RgbaImage quests = StoneFrame(512, 640, 71);
    Plaque(quests, 168, 88, 180, 40);
    Well(quests, 113, 156, 310, 90, 72);
    Well(quests, 103, 252, 330, 154, 73);
    Plaque(quests, 200, 410, 120, 32);
    Well(quests, 123, 446, 284, 98, 74);
    WriteSidePanel(tree, quests, "quest");

    RgbaImage journal = StoneFrame(512, 640, 75);
    Plaque(journal, 188, 88, 140, 40);
    Well(journal, 120, 166, 283, 380, 76);
    WriteSidePanel(tree, journal, "journal");
}

// The quest marker: an exclamation mark in a dark outline, 64 x 64.
Colour Exclamation(int x, int y, Colour fill, float& a)
{
    const auto inShape = [](int px, int py)
    {
        const bool bar = px >= 26 && px < 38 && py >= 6 && py < 42 && (py < 34 || std::abs(px - 32) < 5);
        const int dx = px - 32, dy = py - 52;
        return bar || dx * dx + dy * dy < 42;
    };
    bool outline = false;
    for (int dy = -2; dy <= 2 && !outline; ++dy)
        for (int dx = -2; dx <= 2 && !outline; ++dx)
            outline = inShape(x + dx, y + dy);
    if (inShape(x, y))
    {
        a = 1.0f;
        const float shade = 1.0f - 0.35f * static_cast<float>(y) / 64.0f;
        return {fill.r * shade, fill.g * shade, fill.b * shade};
    }
    a = outline ? 1.0f : 0.0f;
    return {0.08f, 0.06f, 0.04f};
}

// A five-pointed star, the mark of an elite creature, 32 x 32.
Colour Star(int x, int y, float& a)
{
    std::vector<std::pair<float, float>> corners;
    for (int i = 0; i < 10; ++i)
    {
        const float angle = -1.5707963f + static_cast<float>(i) * 0.6283185f;
        const float radius = i % 2 == 0 ? 15.0f : 6.5f;
        corners.emplace_back(16.0f + radius * std::cos(angle), 16.5f + radius * std::sin(angle));
    }
    a = InsidePolygon(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, corners) ? 1.0f : 0.0f;
    return {0.98f, 0.80f, 0.25f};
}
} // namespace

void BuildMenuContent(ContentTree& tree)
{
    tree.Write("MENUS/popup.png", formats::WritePng(StoneFrame(512, 256, 41), false));
    tree.Write("MENUS/popup2.png", formats::WritePng(StoneFrame(256, 512, 42), false));
    tree.Write("MENUS/popup3.png", formats::WritePng(StoneFrame(512, 512, 43), false));

    RgbaImage picture(kAtlasSize, kAtlasSize);
    RgbaImage coverage(kAtlasSize, kAtlasSize);
    for (std::size_t i = 0; i < coverage.pixels.size(); i += 4)
        coverage.pixels[i + 3] = picture.pixels[i + 3] = 255;
    Button(picture, coverage, 0, 0, 256, 48, true);
    Button(picture, coverage, 0, 49, 256, 48, false);
    Button(picture, coverage, 108, 97, 148, 48, true);
    Button(picture, coverage, 108, 145, 148, 48, false);
    RowFrame(picture, coverage, 6, 102, 17, 19, false);
    RowFrame(picture, coverage, 31, 102, 18, 19, true);
    Arrow(picture, coverage, 1, 151, 52, 51, true, false);
    Arrow(picture, coverage, 1, 203, 52, 51, true, true);
    Arrow(picture, coverage, 55, 151, 51, 51, false, false);
    Arrow(picture, coverage, 55, 203, 51, 51, false, true);
    CheckBox(picture, coverage, 111, 196, false);
    CheckBox(picture, coverage, 182, 196, true);
    // A quest row's bar behind its title, dim and lit, and the gold of the help's pointer lines.
    const auto piece = [&](int left, int top, int right, int bottom, Colour c, float a)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                SetPixel(picture, x, y, c.r, c.g, c.b);
                SetPixel(coverage, x, y, a, a, a);
            }
    };
    piece(7, 102, 19, 119, {0.10f, 0.12f, 0.22f}, 0.55f);
    piece(33, 102, 46, 119, {0.55f, 0.42f, 0.14f}, 0.75f);
    piece(56, 105, 76, 119, {0.95f, 0.78f, 0.30f}, 1.0f);
    tree.Write("MENUS/buttons.png", formats::WritePng(picture, false));
    tree.Write("MENUS/buttonsa.png", formats::WritePng(coverage, false));

    BuildSidePanels(tree);

    Pointer(tree, "MENUS/pointer.png", "MENUS/pointeralpha.png", {0.95f, 0.85f, 0.55f});
    Pointer(tree, "MENUS/pointerselect.png", "MENUS/pointerselectalpha.png", {0.45f, 0.95f, 0.55f});

    // The overlays the interface draws itself.
    WithCoverage(tree, "MENUS/exclamation.png", "MENUS/exclamationa.png", 64, 64,
                 [](int x, int y, float& a) {
                     return Exclamation(x, y, {1.0f, 0.85f, 0.2f}, a);
                 });
    WithCoverage(tree, "MENUS/exclamation2.png", "", 64, 64,
                 [](int x, int y, float& a) {
                     return Exclamation(x, y, {0.35f, 0.95f, 0.4f}, a);
                 });
    // The target's life bar: the red fill at rows 0.1-0.2, the dark back at 0.3-0.4, the friends' green
    // fill at 0.6-0.7.
    WithCoverage(tree, "MENUS/healthbar.png", "MENUS/healthbara.png", 128, 128,
                 [](int x, int y, float& a)
                 {
                     const float v = (static_cast<float>(y) + 0.5f) / 128.0f;
                     const bool edge = x < 2 || x >= 126;
                     a = 1.0f;
                     if (v >= 0.1f && v < 0.2f)
                         return Colour{0.80f - 0.2f * (v - 0.1f) * 10, 0.08f, 0.06f};
                     if (v >= 0.3f && v < 0.4f)
                         return edge ? Colour{0.55f, 0.45f, 0.25f} : Colour{0.06f, 0.05f, 0.05f};
                     if (v >= 0.6f && v < 0.7f)
                         return Colour{0.10f, 0.70f - 0.2f * (v - 0.6f) * 10, 0.15f};
                     a = 0.0f;
                     return Colour{0, 0, 0};
                 });
    WithCoverage(tree, "MENUS/elite.png", "MENUS/elitea.png", 32, 32, Star);
    // The map's square: a bronze border of four texels round a dark, half-seen middle.
    WithCoverage(tree, "MENUS/mapbackground.png", "MENUS/mapbackgrounda.png", 256, 256,
                 [](int x, int y, float& a)
                 {
                     const int edge = std::min({x, y, 255 - x, 255 - y});
                     a = edge < 4 ? 1.0f : 0.7f;
                     return edge < 4 ? Colour{0.60f, 0.45f, 0.22f} : Colour{0.03f, 0.03f, 0.05f};
                 });
    // The backdrops of labels: a dark shadow, and a light one for what lies under the cursor.
    WithCoverage(tree, "MENUS/shadow.png", "MENUS/shadowa.png", 32, 32,
                 [](int, int, float& a)
                 {
                     a = 0.6f;
                     return Colour{0.0f, 0.0f, 0.0f};
                 });
    WithCoverage(tree, "MENUS/highlight.png", "MENUS/highlighta.png", 32, 32,
                 [](int, int, float& a)
                 {
                     a = 0.45f;
                     return Colour{0.55f, 0.6f, 0.8f};
                 });
    // The ten colour bands behind tooltip lines and in the effect icons, each a tenth of the height.
    WithCoverage(tree, "FONT/highlights.png", "FONT/highlightsa.png", 64, 100,
                 [](int, int y, float& a)
                 {
                     static const Colour kBands[] = {{0.20f, 0.35f, 0.85f}, {0.80f, 0.15f, 0.12f},
                                                     {0.15f, 0.70f, 0.20f}, {0.45f, 0.05f, 0.05f},
                                                     {0.90f, 0.72f, 0.20f}, {0.10f, 0.60f, 0.60f},
                                                     {0.50f, 0.30f, 0.80f}, {0.50f, 0.50f, 0.50f},
                                                     {0.95f, 0.50f, 0.10f}, {0.90f, 0.90f, 0.90f}};
                     a = 0.8f;
                     return kBands[y / 10];
                 });
}
} // namespace content
