// The art of the heads-up bar along the bottom of the screen and of what hangs off it, painted from one
// design in screen units (the bar spans x 191 to 838, y 641 to 769 of the 1024 x 768 screen) and cut into
// the three pieces the bar draws: "MENUS/bottombarleft.png", "MENUS/bottombarcenter.png" and
// "MENUS/bottombarright.png" (256 x 128 each, alpha images ending in "a"), each sampled through the texture
// rectangle the bar shows of it. The centre picture also holds, right of the 136 columns it shows, the run
// and reveal toggles (columns 143 and 168, off at row 0, hovered at 24, on at 48) and the bar colours at row
// 102: life 144, mana 164, stamina 184, experience 204, poisoned life 220 (the loading screen's bar is cut
// from the mana colour, texels (165, 105)-(174, 125)). The bar's menu icons are part of its stone;
// "MENUS/uibuttons.png" (256 x 256) holds their lit forms where the bar hovers them, the level-up button (and
// the skills window's small upgrade button at texels (185, 2), lit at (185, 27)), the pet portrait's glow,
// the send-pet button, the item windows' Close button (normal at texels (1, 1)-(51, 51), lit at (1,
// 52)-(51, 102)) and the hero screen's gender plates, and a clear texel at (250, 250) and (253, 250);
// "MENUS/buttons2.png" holds the creation screens' arrows and pets. Beside them: the pet panel
// "MENUS/petpanel.png" (128 x 128, keyed on opaque magenta), the active-spell frame "MENUS/spellbutton.png"
// (normal in the top-left quadrant, hovered below it) and the gold bag "MENUS/goldbag.png".
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using formats::RgbaImage;

namespace content
{
namespace
{
struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;
};

// A picture and its alpha image, written together.
struct Canvas
{
    Canvas(int width, int height) : picture(width, height), coverage(width, height) {}
    void Put(int x, int y, const Rgba& c)
    {
        SetPixel(picture, x, y, c.r, c.g, c.b, 1.0f);
        SetPixel(coverage, x, y, c.a, c.a, c.a, 1.0f);
    }
    // Paints a rectangle of the picture; the shade gives the colour at each texel's middle, measured from the
    // rectangle's top-left corner.
    template <class Shade> void Paint(int left, int top, int width, int height, Shade shade)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Put(left + x, top + y, shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    }
    void Write(ContentTree& tree, const std::string& name, const std::string& alphaName) const
    {
        tree.Write(name, formats::WritePng(picture, false));
        tree.Write(alphaName, formats::WritePng(coverage, false));
    }
    RgbaImage picture;
    RgbaImage coverage;
};

// Anti-aliased coverage of simple shapes at a point, 1 inside, 0 outside, over about one unit.
float Edge(float distanceInside)
{
    return std::clamp(distanceInside + 0.5f, 0.0f, 1.0f);
}
float Disc(float x, float y, float cx, float cy, float r)
{
    return Edge(r - std::hypot(x - cx, y - cy));
}
float Ring(float x, float y, float cx, float cy, float r, float width)
{
    return Edge(width / 2 - std::fabs(std::hypot(x - cx, y - cy) - r));
}
float Box(float x, float y, float x0, float y0, float x1, float y1)
{
    return Edge(std::min({x - x0, x1 - x, y - y0, y1 - y}));
}
float Segment(float x, float y, float ax, float ay, float bx, float by, float width)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return Edge(width / 2 - std::hypot(x - ax - t * dx, y - ay - t * dy));
}

Rgba Over(const Rgba& below, const Rgba& colour, float amount)
{
    const float a = std::clamp(amount, 0.0f, 1.0f) * colour.a;
    return {below.r + (colour.r - below.r) * a, below.g + (colour.g - below.g) * a,
            below.b + (colour.b - below.b) * a, std::max(below.a, a)};
}

// The menu icons, drawn in a 51-unit square at (u, v) from its top-left corner: how much of the icon's
// gold covers the point.
enum class Icon
{
    Character,
    Inventory,
    SpellBook,
    Skills,
    Journal,
    Quests,
    Map,
    Save,
    Paw,
    Town,
    Run,
    Reveal,
    LevelUp,
    Close,
    Male,
    Female,
    Dog,
    Cat,
    Previous,
    Next,
};

float IconShape(Icon icon, float u, float v)
{
    switch (icon)
    {
    case Icon::Character:
        return std::max(Disc(u, v, 25.5f, 17, 7), Box(u, v, 14, 27, 37, 38) * Disc(u, v, 25.5f, 38, 13));
    case Icon::Inventory:
        return std::max(
                   {Disc(u, v, 25.5f, 30, 11), Box(u, v, 20, 14, 31, 21), Segment(u, v, 18, 14, 33, 14, 3)}) *
               (1.0f - Disc(u, v, 25.5f, 31, 3));
    case Icon::SpellBook:
        return std::max(
            Box(u, v, 14, 13, 37, 38) * (1.0f - Box(u, v, 17, 16, 34, 35)),
            std::max(Segment(u, v, 25.5f, 19, 25.5f, 32, 2.5f), Segment(u, v, 20, 25.5f, 31, 25.5f, 2.5f)));
    case Icon::Skills:
        return std::max({Segment(u, v, 14, 37, 36, 14, 3), Segment(u, v, 15, 14, 37, 37, 3),
                         Segment(u, v, 12, 31, 19, 38, 3), Segment(u, v, 32, 38, 39, 31, 3)});
    case Icon::Journal:
        return std::max({Box(u, v, 16, 15, 35, 36) * (1.0f - Box(u, v, 18, 17, 33, 34)),
                         Segment(u, v, 20, 21, 31, 21, 2), Segment(u, v, 20, 26, 31, 26, 2),
                         Segment(u, v, 20, 31, 28, 31, 2), Disc(u, v, 16, 15, 3), Disc(u, v, 35, 36, 3)});
    case Icon::Quests:
        return std::max(Segment(u, v, 25.5f, 13, 25.5f, 30, 6), Disc(u, v, 25.5f, 37, 3.5f));
    case Icon::Map:
        return std::max({Ring(u, v, 25.5f, 25.5f, 12, 2.5f), Segment(u, v, 25.5f, 11, 25.5f, 40, 2.5f),
                         Segment(u, v, 11, 25.5f, 40, 25.5f, 2.5f), Disc(u, v, 25.5f, 25.5f, 3.5f)});
    case Icon::Save:
    {
        const float angle = std::atan2(v - 25.5f, u - 25.5f);
        const float teeth = 12.0f + 2.5f * (std::cos(angle * 8.0f) > 0.0f ? 1.0f : 0.0f);
        return Edge(teeth - std::hypot(u - 25.5f, v - 25.5f)) * (1.0f - Disc(u, v, 25.5f, 25.5f, 5));
    }
    case Icon::Paw:
        return std::max({Disc(u, v, 25.5f, 31, 8), Disc(u, v, 15, 21, 4), Disc(u, v, 21.5f, 15, 4),
                         Disc(u, v, 29.5f, 15, 4), Disc(u, v, 36, 21, 4)});
    case Icon::Close:
        return std::max(Segment(u, v, 14, 14, 37, 37, 3.5f), Segment(u, v, 14, 37, 37, 14, 3.5f));
    case Icon::Town:
        return std::max({Segment(u, v, 12, 25.5f, 32, 25.5f, 3), Segment(u, v, 32, 25.5f, 26, 19, 3),
                         Segment(u, v, 32, 25.5f, 26, 32, 3), Box(u, v, 35, 18, 40, 33)});
    case Icon::Run:
        return std::max({Disc(u, v, 30, 12, 5), Segment(u, v, 28, 18, 22, 30, 4),
                         Segment(u, v, 22, 30, 30, 40, 3.5f), Segment(u, v, 22, 30, 13, 36, 3.5f),
                         Segment(u, v, 26, 22, 36, 26, 3)});
    case Icon::Reveal:
        return std::max(Ring(u, v, 25.5f, 25.5f, 9, 3) * Box(u, v, 8, 17, 43, 34),
                        Disc(u, v, 25.5f, 25.5f, 4.5f));
    case Icon::LevelUp:
        return std::max(Segment(u, v, 26, 12, 26, 39, 6), Segment(u, v, 12.5f, 25.5f, 39.5f, 25.5f, 6));
    case Icon::Male:
        return std::max({Ring(u, v, 21, 30, 9, 4), Segment(u, v, 27.5f, 23.5f, 38, 13, 4),
                         Segment(u, v, 30, 13, 38, 13, 4), Segment(u, v, 38, 13, 38, 21, 4)});
    case Icon::Female:
        return std::max({Ring(u, v, 25.5f, 19, 9, 4), Segment(u, v, 25.5f, 28, 25.5f, 43, 4),
                         Segment(u, v, 19, 36, 32, 36, 4)});
    case Icon::Dog:
        return std::max({Disc(u, v, 25.5f, 25, 11), Disc(u, v, 13, 26, 5.5f), Disc(u, v, 38, 26, 5.5f),
                         Disc(u, v, 25.5f, 35, 7)});
    case Icon::Cat:
        return std::max({Disc(u, v, 25.5f, 29, 11), Segment(u, v, 16, 24, 16, 11, 5),
                         Segment(u, v, 16, 11, 23, 19, 4), Segment(u, v, 35, 24, 35, 11, 5),
                         Segment(u, v, 35, 11, 28, 19, 4)});
    case Icon::Previous:
        return std::max(Segment(u, v, 32, 12, 18, 25.5f, 6), Segment(u, v, 18, 25.5f, 32, 39, 6));
    case Icon::Next:
        return std::max(Segment(u, v, 19, 12, 33, 25.5f, 6), Segment(u, v, 33, 25.5f, 19, 39, 6));
    }
    return 0.0f;
}

constexpr Rgba kGold{0.86f, 0.68f, 0.28f, 1};
constexpr Rgba kLitGold{1.0f, 0.93f, 0.60f, 1};
constexpr Rgba kBronze{0.50f, 0.36f, 0.18f, 1};

// Dark stone with a fine grain.
Rgba Stone(float x, float y, std::uint32_t seed)
{
    const float grain = TileFractal(x / 12, y / 12, 64, 4, seed);
    return {0.15f + 0.07f * grain, 0.13f + 0.06f * grain, 0.12f + 0.05f * grain, 1};
}

// A sunken well with a bronze lip, for the bars, the belt slots and the icons.
Rgba Inset(const Rgba& below, float x, float y, float x0, float y0, float x1, float y1, const Rgba& floor)
{
    const float inside = std::min({x - x0, x1 - x, y - y0, y1 - y});
    if (inside < -2.5f)
        return below;
    if (inside < 0.0f)
        return Over(below, y < (y0 + y1) / 2 ? Rgba{0.30f, 0.22f, 0.12f, 1} : kBronze, Edge(inside + 2.5f));
    // Darker towards the top edge, where the lip shades it.
    const float shade = 0.6f + 0.4f * std::min(1.0f, (y - y0) / 6.0f);
    return {floor.r * shade, floor.g * shade, floor.b * shade, 1};
}

// A round socket for a menu icon at its 51-unit square, with the icon in plain gold.
Rgba Socket(const Rgba& below, float x, float y, float left, float top, Icon icon)
{
    const float u = x - left, v = y - top;
    Rgba c = Over(below, {0.06f, 0.05f, 0.05f, 1}, Disc(u, v, 25.5f, 25.5f, 23));
    c = Over(c, kBronze, Ring(u, v, 25.5f, 25.5f, 23, 3));
    return Over(c, kGold, IconShape(icon, u, v) * 0.9f);
}

constexpr float kBarLeft = 191, kBarTop = 641, kBarRight = 838, kBarBottom = 769;

struct Rect
{
    float x, y, w, h;
};
constexpr Rect kLifeBar{223, 736, 128, 23}, kManaBar{677, 736, 128, 23};
constexpr Rect kStaminaBar{451, 694, 124, 16}, kExperienceBar{451, 676, 124, 8};
constexpr float kMenuY = 666, kMenuSize = 51;
constexpr float kLeftMenuX = 234, kRightMenuX = 586, kMenuStep = 52;
constexpr Icon kLeftIcons[] = {Icon::Character, Icon::Inventory, Icon::SpellBook, Icon::Skills};
constexpr Icon kRightIcons[] = {Icon::Journal, Icon::Quests, Icon::Map, Icon::Save};
constexpr float kBeltX = 371, kBeltY = 720, kBeltSize = 48;
constexpr float kRunX = 478, kRevealX = 523, kToggleY = 648, kToggleSize = 24;

// Whether a screen point lies on the bar: a wide lower band and a narrower upper one, rounded at their ends.
float BarShape(float x, float y)
{
    const float lower = std::min({x - 193, 837 - x, y - 700});
    const float upper = std::min({x - 210, 812 - x, y - 642});
    return Edge(std::max(lower, upper));
}

// The whole bar at a screen point.
Rgba Bar(float x, float y)
{
    const float shape = BarShape(x, y);
    if (shape <= 0.0f)
        return {};
    Rgba c = Stone(x, y, 71);
    // A bronze rim along the outer edge, lit from above.
    const float rim = std::max(std::min({x - 193, 837 - x, y - 700}), std::min({x - 210, 812 - x, y - 642}));
    if (rim < 4.0f)
        c = y < 705 ? Rgba{0.62f, 0.47f, 0.24f, 1} : kBronze;
    else if (rim < 6.0f)
        c = {0.07f, 0.06f, 0.05f, 1};
    for (int k = 0; k < 4; ++k)
    {
        c = Socket(c, x, y, kLeftMenuX + kMenuStep * k, kMenuY, kLeftIcons[k]);
        c = Socket(c, x, y, kRightMenuX + kMenuStep * k, kMenuY, kRightIcons[k]);
    }
    for (const Rect& bar : {kLifeBar, kManaBar, kStaminaBar, kExperienceBar})
        c = Inset(c, x, y, bar.x, bar.y, bar.x + bar.w, bar.y + bar.h, {0.05f, 0.04f, 0.04f, 1});
    for (int k = 0; k < 6; ++k)
    {
        const float left = kBeltX + kBeltSize * k;
        c = Inset(c, x, y, left + 2, kBeltY + 2, left + kBeltSize - 2, kBeltY + kBeltSize - 2,
                  {0.09f, 0.08f, 0.09f, 1});
    }
    for (const float left : {kRunX, kRevealX})
        c = Inset(c, x, y, left, kToggleY, left + kToggleSize, kToggleY + kToggleSize,
                  {0.05f, 0.05f, 0.05f, 1});
    c.a = shape;
    return c;
}

// One piece of the bar: texel (tx, ty) of a 256 x 128 picture shows the screen point its texture rectangle
// puts it at; the piece covers [screenLeft, screenLeft + screenWidth) and the bar's full height.
void PaintPiece(Canvas& canvas, int columns, float screenLeft, float screenWidth, float u0, float u1,
                float v0, float v1)
{
    const float w = static_cast<float>(canvas.picture.width), h = static_cast<float>(canvas.picture.height);
    for (int ty = 0; ty < canvas.picture.height; ++ty)
        for (int tx = 0; tx < columns; ++tx)
        {
            const float x = screenLeft + ((tx + 0.5f) / w - u0) / (u1 - u0) * screenWidth;
            const float y = kBarTop + ((ty + 0.5f) / h - v0) / (v1 - v0) * (kBarBottom - kBarTop);
            canvas.Put(tx, ty, Bar(x, y));
        }
}

// A toggle's picture at a 24-texel square: its icon dim while off, bright while hovered, lit while on.
void Toggle(Canvas& canvas, int left, int top, Icon icon, int state)
{
    const Rgba tint[] = {{0.55f, 0.45f, 0.30f, 1}, {0.85f, 0.75f, 0.50f, 1}, kLitGold};
    canvas.Paint(left, top, 24, 24,
                 [&](float x, float y)
                 {
                     const float u = x * 51.0f / 24.0f, v = y * 51.0f / 24.0f;
                     Rgba c{0.05f, 0.05f, 0.05f, 1};
                     if (state == 2)
                         c = Over(c, {0.45f, 0.30f, 0.08f, 1}, Disc(u, v, 25.5f, 25.5f, 24) * 0.8f);
                     return Over(c, tint[state], IconShape(icon, u, v));
                 });
}

// A bar's colour: a vertical gloss over the base colour.
void Swatch(Canvas& canvas, int left, int width, const Rgba& colour)
{
    canvas.Paint(left, 102, width, 24,
                 [&](float, float y)
                 {
                     const float t = (y - 0.5f) / 23.0f;
                     const float gloss = 1.25f - 0.6f * t + (t < 0.3f ? 0.25f : 0.0f);
                     return Rgba{colour.r * gloss, colour.g * gloss, colour.b * gloss, 1};
                 });
}

void BuildBar(ContentTree& tree)
{
    Canvas left(256, 128);
    PaintPiece(left, 256, 191, 256, 0.01f, 0.99f, 0.01f, 1.0f);
    left.Write(tree, "MENUS/bottombarleft.png", "MENUS/bottombarlefta.png");

    Canvas right(256, 128);
    PaintPiece(right, 256, 582, 256, 0.0015f, 0.99f, 0.01f, 1.0f);
    right.Write(tree, "MENUS/bottombarright.png", "MENUS/bottombarrighta.png");

    Canvas centre(256, 128);
    PaintPiece(centre, 136, 447, 135, 0.0f, 135.99f / 256.0f, 0.01f, 1.0f);
    for (int state = 0; state < 3; ++state)
    {
        Toggle(centre, 143, 24 * state, Icon::Run, state);
        Toggle(centre, 168, 24 * state, Icon::Reveal, state);
    }
    Swatch(centre, 144, 13, {0.70f, 0.08f, 0.06f, 1});
    Swatch(centre, 164, 13, {0.10f, 0.25f, 0.80f, 1});
    Swatch(centre, 184, 13, {0.75f, 0.65f, 0.12f, 1});
    Swatch(centre, 204, 7, {0.55f, 0.30f, 0.75f, 1});
    Swatch(centre, 220, 13, {0.20f, 0.62f, 0.10f, 1});
    centre.Write(tree, "MENUS/bottombarcenter.png", "MENUS/bottombarcentera.png");
}

// A lit icon where the bar hovers a button: a warm glow in the socket and the icon in bright gold; clear
// elsewhere, so the stone shows through.
void LitIcon(Canvas& canvas, int left, int top, int width, int height, Icon icon)
{
    canvas.Paint(
        left, top, width, height,
        [&](float x, float y)
        {
            const float u = x * 51.0f / static_cast<float>(width), v = y * 51.0f / static_cast<float>(height);
            Rgba c{0.95f, 0.55f, 0.15f, 0};
            c.a = Disc(u, v, 25.5f, 25.5f, 23) * (0.35f + 0.3f * std::hypot(u - 25.5f, v - 25.5f) / 23.0f);
            return Over(c, kLitGold, IconShape(icon, u, v));
        });
}

// A small bronze plate with an icon: the level-up button and the send-pet button.
void Plate(Canvas& canvas, int left, int top, int width, int height, Icon icon, bool hover)
{
    const float glow = hover ? 1.35f : 1.0f;
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    canvas.Paint(left, top, width, height,
                 [&](float u, float v)
                 {
                     const float inside = std::min({u, v, w - u, h - v});
                     Rgba c{0.40f * glow, 0.12f * glow, 0.08f * glow, Edge(inside)};
                     if (inside < 3.0f)
                         c = {0.62f * glow, 0.47f * glow, 0.24f * glow, Edge(inside)};
                     const float scale = 51.0f / std::min(w, h);
                     const float iu = (u - w / 2.0f) * scale + 25.5f, iv = (v - h / 2.0f) * scale + 25.5f;
                     return Over(c, hover ? kLitGold : kGold, IconShape(icon, iu, iv));
                 });
}

void BuildButtons(ContentTree& tree)
{
    Canvas sheet(256, 256);
    LitIcon(sheet, 1, 103, 51, 51, Icon::Character);
    LitIcon(sheet, 1, 154, 51, 51, Icon::Inventory);
    LitIcon(sheet, 1, 205, 51, 51, Icon::SpellBook);
    LitIcon(sheet, 103, 154, 51, 50, Icon::Skills);
    LitIcon(sheet, 52, 103, 51, 51, Icon::Journal);
    LitIcon(sheet, 103, 104, 51, 50, Icon::Quests);
    LitIcon(sheet, 52, 154, 51, 51, Icon::Map);
    LitIcon(sheet, 52, 205, 51, 51, Icon::Save);
    LitIcon(sheet, 106, 2, 74, 78, Icon::Paw);
    Plate(sheet, 52, 0, 52, 50, Icon::LevelUp, false);
    Plate(sheet, 52, 51, 52, 50, Icon::LevelUp, true);
    Plate(sheet, 104, 231, 72, 23, Icon::Town, false);
    Plate(sheet, 104, 206, 72, 23, Icon::Town, true);
    Plate(sheet, 185, 2, 25, 24, Icon::LevelUp, false);
    Plate(sheet, 185, 27, 25, 24, Icon::LevelUp, true);
    // The hero screen's gender choice, plain above and lit below.
    for (const bool lit : {false, true})
    {
        Plate(sheet, 155, lit ? 155 : 103, 48, 48, Icon::Male, lit);
        Plate(sheet, 206, lit ? 155 : 103, 48, 48, Icon::Female, lit);
    }
    // The item windows' Close button.
    Plate(sheet, 1, 1, 50, 50, Icon::Close, false);
    Plate(sheet, 1, 52, 50, 50, Icon::Close, true);
    sheet.Write(tree, "MENUS/uibuttons.png", "MENUS/uibuttonsa.png");
}

// "MENUS/buttons2.png" (256 x 256, alpha "MENUS/buttons2a.png"): the hero screen's arrows for the looks,
// plain in rows 151-202 and lit in 203-254 (previous at columns 1-53, next at 55-106), and the pet screen's
// dog and cat, plain from row 103 and lit from row 155 (dog at column 155, cat at 206), as on
// "MENUS/uibuttons.png".
void BuildChoiceButtons(ContentTree& tree)
{
    Canvas sheet(256, 256);
    for (const bool lit : {false, true})
    {
        Plate(sheet, 1, lit ? 203 : 151, 52, 51, Icon::Previous, lit);
        Plate(sheet, 55, lit ? 203 : 151, 51, 51, Icon::Next, lit);
        Plate(sheet, 155, lit ? 155 : 103, 48, 48, Icon::Dog, lit);
        Plate(sheet, 206, lit ? 155 : 103, 48, 48, Icon::Cat, lit);
    }
    sheet.Write(tree, "MENUS/buttons2.png", "MENUS/buttons2a.png");
}

// The pet's panel: a stone plate with the portrait well (where potions are dropped), two small sockets for
// the pet's statistics and pack, the send-to-town plate and the life bar's well. Magenta off the plate.
void BuildPetPanel(ContentTree& tree)
{
    RgbaImage panel(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float u = x + 0.5f, v = y + 0.5f;
            const float inside = std::min({u, v, 128 - u, 128 - v}) - 1.0f;
            if (inside < 0.0f || (std::hypot(std::max(0.0f, 10 - u) + std::max(0.0f, u - 118),
                                             std::max(0.0f, 10 - v) + std::max(0.0f, v - 118)) > 9.0f))
            {
                SetPixel(panel, x, y, 1, 0, 1);
                continue;
            }
            Rgba c = Stone(u, v, 73);
            if (inside < 3.0f)
                c = kBronze;
            c = Inset(c, u, v, 5, 5, 70, 74, {0.10f, 0.09f, 0.08f, 1});
            c = Over(c, {0.55f, 0.45f, 0.30f, 1},
                     IconShape(Icon::Paw, (u - 2) * 51 / 72, (v - 2) * 51 / 74) * 0.6f);
            // The small sockets at (75, 1) and (75, 53), 50 units each.
            c = Socket(c, (u - 75) * 51 / 50 + 75, (v - 1) * 51 / 50 + 1, 75, 1, Icon::Character);
            c = Socket(c, (u - 75) * 51 / 50 + 75, (v - 53) * 51 / 50 + 53, 75, 53, Icon::Inventory);
            c = Inset(c, u, v, 4, 82, 72, 102, {0.25f, 0.10f, 0.06f, 1});
            c = Over(c, kGold, IconShape(Icon::Town, (u - 38) * 51 / 22 + 25.5f, (v - 92) * 51 / 22 + 25.5f));
            c = Inset(c, u, v, 5, 107, 123, 123, {0.05f, 0.04f, 0.04f, 1});
            SetPixel(panel, x, y, c.r, c.g, c.b);
        }
    for (std::size_t i = 3; i < panel.pixels.size(); i += 4)
        panel.pixels[i] = 255;
    tree.Write("MENUS/petpanel.png", formats::WritePng(panel, false));
}

// The active spell's frame: a bronze ring round a clear middle where the spell's icon shows, brighter and
// glowing in its hovered form below.
void BuildSpellButton(ContentTree& tree)
{
    Canvas canvas(128, 128);
    for (int state = 0; state < 2; ++state)
        canvas.Paint(
            0, 64 * state, 64, 64,
            [&](float u, float v)
            {
                const float inside = std::min({u, v, 64 - u, 64 - v});
                const float glow = state == 1 ? 1.4f : 1.0f;
                if (inside < 8.0f)
                {
                    const float lit = inside < 2.0f || inside > 6.5f ? 1.25f : 0.85f;
                    return Rgba{0.55f * lit * glow, 0.40f * lit * glow, 0.20f * lit * glow, Edge(inside)};
                }
                if (state == 1)
                    return Rgba{1.0f, 0.85f, 0.45f, 0.25f * std::max(0.0f, 1.0f - (inside - 8.0f) / 8.0f)};
                return Rgba{};
            });
    canvas.Write(tree, "MENUS/spellbutton.png", "MENUS/spellbuttona.png");
}

// A leather purse tied at the neck with gold coins before it.
void BuildGoldBag(ContentTree& tree)
{
    Canvas canvas(64, 64);
    canvas.Paint(0, 0, 64, 64,
                 [](float u, float v)
                 {
                     const float bag = std::max({Disc(u, v, 32, 38, 17), Box(u, v, 26, 14, 38, 24),
                                                 Disc(u, v, 24, 12, 5), Disc(u, v, 40, 12, 5)});
                     const float shade =
                         0.75f + 0.35f * (1.0f - v / 64.0f) - 0.2f * std::max(0.0f, (u - 32) / 17.0f);
                     Rgba c{0.45f * shade, 0.27f * shade, 0.12f * shade, bag};
                     c = Over(c, {0.25f, 0.14f, 0.06f, 1}, Segment(u, v, 25, 24, 39, 24, 3) * bag);
                     for (const auto& [cx, cy] :
                          {std::pair{18.0f, 52.0f}, std::pair{46.0f, 53.0f}, std::pair{31.0f, 56.0f}})
                     {
                         const float coin = Disc(u, v, cx, cy, 7);
                         c = Over(c, Rgba{0.95f, 0.78f, 0.25f, 1}, coin);
                         c = Over(c, Rgba{0.70f, 0.52f, 0.12f, 1}, Ring(u, v, cx, cy, 5, 1.5f) * coin);
                     }
                     return c;
                 });
    canvas.Write(tree, "MENUS/goldbag.png", "MENUS/goldbaga.png");
}

} // namespace

void BuildHudContent(ContentTree& tree)
{
    BuildBar(tree);
    BuildButtons(tree);
    BuildChoiceButtons(tree);
    BuildPetPanel(tree);
    BuildSpellButton(tree);
    BuildGoldBag(tree);
}
} // namespace content
