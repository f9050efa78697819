// The art of the item windows. The frames of the hero's inventory ("MENUS/inventorytop.png",
// "inventorycenter.png", "inventorybottom.png"), of the pet's ("MENUS/petinventory*.png") and of a merchant's
// goods ("MENUS/selltop.png", "sellcenter.png", "sellbottom.png") are each one 512 x 640 stone panel, keyed
// on opaque magenta outside it, with sunken wells where the windows put their slots and cells, cut into its
// top and middle 256 rows and its bottom 128. The marks are small pictures with their alpha images: the
// socket, the magic, unique and artifact backdrops (one soft alpha, "MENUS/modeicona.png"), the quest mark,
// the gold star of a grade (the elite mark over it is the menu art's elite star), the red wash over what
// cannot be afforded, and the outlines of the empty equipment slots, each the size the window draws it. The
// windows' Close button is cut from the heads-up bar's sheet, "MENUS/uibuttons.png".
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using formats::RgbaImage;

namespace content
{
namespace
{
constexpr int kPanelWidth = 512;
constexpr int kPanelHeight = 640;
constexpr int kCell = 48;
constexpr float kPi = 3.14159265f;

struct Rgb
{
    float r, g, b;
};

struct Rect
{
    int x, y, width, height;
};

using Polygon = std::vector<std::pair<float, float>>;
// Whether a point (in the picture's own pixels) lies in the shape.
using Shape = std::function<bool(float, float)>;

float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The fraction of a pixel's 4 x 4 samples inside the shape.
float Coverage(const Shape& inside, int x, int y)
{
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            hits += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                           static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4)
                        ? 1
                        : 0;
    return static_cast<float>(hits) / 16.0f;
}

// A picture and its coverage, written as the colour image and its alpha image.
struct Mark
{
    Mark(int width, int height) : picture(width, height), alpha(width, height) {}

    // Covers the shape's pixels with the colour the painter gives for each, `opacity` of the way.
    void Paint(const Shape& inside, const std::function<Rgb(float, float)>& colour, float opacity = 1.0f)
    {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                const float cover = Coverage(inside, x, y) * opacity;
                if (cover <= 0.0f)
                    continue;
                const Rgb c = colour(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                std::uint8_t* p = picture.At(x, y);
                std::uint8_t* a = alpha.At(x, y);
                const float under = static_cast<float>(a[0]) / 255.0f;
                const float kept = under * (1.0f - cover);
                const float total = cover + kept;
                const auto mix = [&](std::uint8_t old, float value)
                { return (value * cover + static_cast<float>(old) / 255.0f * kept) / total; };
                SetPixel(picture, x, y, mix(p[0], c.r), mix(p[1], c.g), mix(p[2], c.b));
                SetPixel(alpha, x, y, total, total, total);
            }
    }

    // Opaque pictures, as the other interface art: the alpha image's grey is the coverage.
    void Write(ContentTree& tree, const std::string& name, const std::string& alphaName)
    {
        for (std::size_t i = 3; i < picture.pixels.size(); i += 4)
            picture.pixels[i] = alpha.pixels[i] = 255;
        tree.Write(name, formats::WritePng(picture, false));
        tree.Write(alphaName, formats::WritePng(alpha, false));
    }

    RgbaImage picture;
    RgbaImage alpha;
};

Shape Circle(float cx, float cy, float radius)
{
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) <= radius; };
}

Shape Ring(float cx, float cy, float inner, float outer)
{
    return [=](float x, float y)
    {
        const float d = std::hypot(x - cx, y - cy);
        return d >= inner && d <= outer;
    };
}

Shape Box(float left, float top, float right, float bottom)
{
    return [=](float x, float y) { return x >= left && x <= right && y >= top && y <= bottom; };
}

Shape Poly(Polygon corners)
{
    return [corners = std::move(corners)](float x, float y) { return InsidePolygon(x, y, corners); };
}

Shape Union(std::vector<Shape> parts)
{
    return [parts = std::move(parts)](float x, float y)
    { return std::any_of(parts.begin(), parts.end(), [&](const Shape& s) { return s(x, y); }); };
}

Shape Minus(Shape shape, Shape hole)
{
    return [=](float x, float y) { return shape(x, y) && !hole(x, y); };
}

// A shape drawn in fractions of the picture, scaled to its size.
Polygon Scaled(const Polygon& unit, float width, float height)
{
    Polygon out;
    for (const auto& [u, v] : unit)
        out.emplace_back(u * width, v * height);
    return out;
}

// A sunken well in the stone: dark, shaded along its top and left edges and lit along the others.
void Well(RgbaImage& panel, const Rect& r)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
        {
            if (x < 0 || y < 0 || x >= panel.width || y >= panel.height)
                continue;
            const int fromLeft = x - r.x, fromTop = y - r.y;
            const int fromRight = r.x + r.width - 1 - x, fromBottom = r.y + r.height - 1 - y;
            const float grain =
                TileFractal(static_cast<float>(x) / 12, static_cast<float>(y) / 12, 64, 3, 91);
            Rgb c{0.045f + 0.02f * grain, 0.05f + 0.02f * grain, 0.085f + 0.03f * grain};
            if (fromLeft < 2 || fromTop < 2)
                c = {0.02f, 0.02f, 0.035f};
            else if (fromRight < 1 || fromBottom < 1)
                c = {0.24f, 0.25f, 0.33f};
            SetPixel(panel, x, y, c.r, c.g, c.b);
        }
}

void Grid(RgbaImage& panel, int left, int top, int columns, int rows)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            Well(panel, {left + kCell * c, top + kCell * r, kCell, kCell});
}

void BuildFrames(ContentTree& tree)
{
    // The hero's slots, from the window's left edge (x 512 on the screen); the two off-hand slots share one.
    const Rect heroSlots[] = {{212, 53, 96, 96},  {212, 155, 96, 144}, {387, 53, 96, 192}, {38, 53, 96, 192},
                              {38, 251, 96, 96},  {323, 53, 48, 48},   {387, 251, 96, 96}, {149, 299, 48, 48},
                              {323, 299, 48, 48}, {213, 299, 96, 48}};
    RgbaImage hero = StoneFrame(kPanelWidth, kPanelHeight, 61);
    for (const Rect& slot : heroSlots)
        Well(hero, slot);
    Grid(hero, 15, 378, 10, 4);
    WriteSidePanel(tree, hero, "inventory");

    // The pet wears a necklace between two rings.
    RgbaImage pet = StoneFrame(kPanelWidth, kPanelHeight, 62);
    for (const Rect& slot : {Rect{236, 128, 48, 48}, Rect{149, 128, 48, 48}, Rect{323, 128, 48, 48}})
        Well(pet, slot);
    Grid(pet, 15, 378, 10, 4);
    WriteSidePanel(tree, pet, "petinventory");

    RgbaImage goods = StoneFrame(kPanelWidth, kPanelHeight, 63);
    Grid(goods, 13, 41, 10, 11);
    WriteSidePanel(tree, goods, "sell");
}

void BuildMarks(ContentTree& tree)
{
    // A hole rimmed in worn bronze, lit from the top left.
    Mark socket(48, 48);
    socket.Paint(Circle(24, 24, 21),
                 [](float x, float y)
                 {
                     const float d = std::hypot(x - 24, y - 24);
                     if (d < 17)
                         return Rgb{0.03f + 0.02f * (d / 17), 0.03f, 0.05f};
                     const float light = 0.75f + 0.25f * ((24 - x) + (24 - y)) / 30;
                     return Rgb{0.62f * light, 0.50f * light, 0.32f * light};
                 });
    socket.Write(tree, "MENUS/socket.png", "MENUS/socketa.png");

    // The backdrops glow in the rarity's colour, brightest toward the edges; they share their alpha.
    const auto backdrop = [&tree](const char* name, Rgb colour)
    {
        RgbaImage picture(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const float d = std::hypot(x + 0.5f - 32, y + 0.5f - 32) / 32;
                const float k = 0.55f + 0.45f * Smooth(0.2f, 1.0f, d);
                SetPixel(picture, x, y, colour.r * k, colour.g * k, colour.b * k);
            }
        tree.Write(name, formats::WritePng(picture, false));
    };
    backdrop("MENUS/magicicon.png", {0.30f, 0.45f, 1.0f});
    backdrop("MENUS/uniqueicon.png", {0.95f, 0.75f, 0.25f});
    backdrop("MENUS/artifacticon.png", {1.0f, 0.40f, 0.15f});
    RgbaImage mode(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float inside = InsideRoundedRect(x, y, 64, 64, 10);
            const float a =
                inside < 0 ? 0.0f : std::min(1.0f, inside) * (0.75f - 0.35f * Smooth(0, 20, inside));
            SetPixel(mode, x, y, a, a, a);
        }
    tree.Write("MENUS/modeicona.png", formats::WritePng(mode, false));

    // A gold disc with a dark exclamation mark.
    Mark quest(32, 32);
    quest.Paint(Circle(16, 16, 13), [](float, float y) { return Rgb{1.0f, 0.85f - 0.01f * y, 0.2f}; });
    quest.Paint(Union({Box(14, 6, 18, 19), Circle(16, 24, 2.4f)}),
                [](float, float) {
                    return Rgb{0.15f, 0.08f, 0.02f};
                });
    quest.Write(tree, "MENUS/questitem.png", "MENUS/questitema.png");

    Polygon star;
    for (int i = 0; i < 10; ++i)
    {
        const float angle = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        const float radius = i % 2 == 0 ? 14.0f : 6.0f;
        star.emplace_back(16 + radius * std::cos(angle), 17 + radius * std::sin(angle));
    }
    Mark grade(32, 32);
    grade.Paint(Poly(star),
                [](float x, float y) {
                    return Rgb{1.0f, 0.80f + 0.006f * (16 - y), 0.25f + 0.01f * std::fabs(16 - x)};
                });
    grade.Write(tree, "MENUS/goldstar.png", "MENUS/stara.png");

    // A red wash crossed by a darker stroke.
    Mark dear(64, 64);
    dear.Paint(
        Box(0, 0, 64, 64),
        [](float, float) {
            return Rgb{0.85f, 0.1f, 0.08f};
        },
        0.4f);
    dear.Paint([](float x, float y) { return std::fabs(x - (64 - y)) < 5; },
               [](float, float) {
                   return Rgb{0.6f, 0.02f, 0.02f};
               },
               0.7f);
    dear.Write(tree, "MENUS/erroricon.png", "MENUS/erroricona.png");
}

// The outline of what an empty slot takes, pale over the dark well.
void Outline(ContentTree& tree, const std::string& stem, int width, int height, const Shape& shape)
{
    Mark mark(width, height);
    mark.Paint(
        shape,
        [](float, float y) {
            return Rgb{0.55f - 0.001f * y, 0.60f - 0.001f * y, 0.72f};
        },
        0.35f);
    mark.Write(tree, "MENUS/" + stem + ".png", "MENUS/" + stem + "a.png");
}

void BuildOutlines(ContentTree& tree)
{
    Outline(tree, "helmicon", 96, 96,
            Minus(Union({Minus(Circle(48, 52, 34), Box(0, 60, 96, 96)), Box(16, 48, 30, 84),
                         Box(66, 48, 80, 84), Box(44, 52, 52, 80)}),
                  Box(22, 50, 74, 58)));
    Outline(tree, "armoricon", 96, 96,
            Poly(Scaled({{0.10f, 0.20f},
                         {0.34f, 0.08f},
                         {0.5f, 0.18f},
                         {0.66f, 0.08f},
                         {0.90f, 0.20f},
                         {0.82f, 0.46f},
                         {0.76f, 0.92f},
                         {0.24f, 0.92f},
                         {0.18f, 0.46f}},
                        96, 96)));
    Outline(tree, "swordicon", 48, 144,
            Union({Poly({{20, 100}, {20, 12}, {24, 2}, {28, 12}, {28, 100}}), Box(6, 98, 42, 106),
                   Box(21, 106, 27, 130), Circle(24, 134, 6)}));
    Outline(tree, "shieldicon", 96, 144,
            Poly({{10, 10},
                  {48, 4},
                  {86, 10},
                  {86, 70},
                  {78, 100},
                  {64, 122},
                  {48, 138},
                  {32, 122},
                  {18, 100},
                  {10, 70}}));
    Outline(tree, "glovesicon", 96, 96,
            Union({Box(30, 30, 66, 86), Box(30, 14, 38, 40), Box(40, 8, 48, 40), Box(50, 10, 58, 40),
                   Box(60, 18, 66, 40), Poly({{30, 56}, {14, 40}, {10, 46}, {28, 70}})}));
    Outline(tree, "necklaceicon", 48, 48,
            Union({Minus(Ring(24, 18, 12, 15), Box(0, 24, 48, 48)),
                   Poly({{9, 18}, {24, 33}, {39, 18}, {36, 18}, {24, 29}, {12, 18}}),
                   Poly({{24, 31}, {30, 38}, {24, 46}, {18, 38}})}));
    Outline(tree, "bootsicon", 96, 96,
            Union({Box(30, 10, 58, 70), Poly({{30, 62}, {74, 62}, {88, 74}, {88, 86}, {30, 86}})}));
    Outline(tree, "ringicon", 48, 48, Union({Ring(24, 28, 10, 15), Circle(24, 11, 6)}));
    Outline(tree, "belticon", 96, 48,
            Union({Box(4, 17, 92, 31), Minus(Box(36, 10, 60, 38), Box(41, 15, 55, 33))}));
}

} // namespace

void BuildInventoryArtContent(ContentTree& tree)
{
    BuildFrames(tree);
    BuildMarks(tree);
    BuildOutlines(tree);
}
} // namespace content
