// The spells' icons: a sign of what each spell does, lit in its own colour and glowing in the colour of its
// sphere (attack red, defence blue, charm violet), so the book's pages and the quick slots show a bolt, a
// flame, a ring of frost or a wolf rather than a square of colour.
#include "tools/content/SpellIcons.h"

#include "tools/content/ItemIcons.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace content
{
namespace
{
// Starts from a default IconLook and changes just colour, bevel and shine. The painters pass a
// bevel that suits the size of the part, from 7 for a broad heart down to 1 for the thin lines of
// the skull's teeth.
IconLook Shaded(Colour colour, float bevel = 5)
{
    IconLook look;
    look.colour = colour;
    look.bevel = bevel;
    look.shine = 0.5f;
    return look;
}

void Spark(IconCanvas& c)
{
    c.Add(Polygon({{29, 3}, {12, 27}, {22, 27}, {16, 45}, {36, 18}, {26, 18}, {33, 3}}),
          Shaded({1.0f, 0.95f, 0.55f}, 3));
    // A smaller bolt within the first, added after it so that the core glows over the shaded edge.
    c.Add(Polygon({{28, 8}, {17, 24}, {25, 24}, {21, 36}, {31, 21}, {23, 21}}), Glow({1.0f, 1.0f, 0.9f}));
}

void FireBolt(IconCanvas& c)
{
    // The flame streams out behind the ball, tapering as it cools.
    c.Add(Capsule({30, 18}, {5, 43}, 11, 1.5f), Glow({0.9f, 0.3f, 0.06f}));
    c.Add(Capsule({30, 18}, {12, 36}, 7, 1.2f), Glow({1.0f, 0.6f, 0.15f}));
    // The ball is built from large and dark to small and bright: radius 12, 8, then 4. The centre
    // moves one unit right and up each time, away from the tail, so the hottest spot leads.
    c.Add(Disc({30, 18}, 12), Glow({1.0f, 0.45f, 0.1f}));
    c.Add(Disc({31, 17}, 8), Glow({1.0f, 0.78f, 0.25f}));
    c.Add(Disc({32, 16}, 4), Glow({1.0f, 0.97f, 0.8f}));
}

void FrostRing(IconCanvas& c)
{
    const IconPoint middle{24, 24};
    // Cutting a disc of radius 10 from one of 15 leaves a band 5 units wide.
    c.Add(Subtract(Disc(middle, 15), Disc(middle, 10)), Shaded({0.6f, 0.85f, 1.0f}, 3));
    for (int k = 0; k < 6; ++k)
    {
        // Start and end angle are equal, so the arc shrinks to one point, taken with front().
        // Angles run from -90 in steps of 60, which puts the first spoke straight up, as y grows
        // downwards. A spoke starts at radius 12, within the band, and ends at 21, beyond its
        // outer edge.
        const IconPoint in = ArcPoints(middle, 12, 60.0f * k - 90, 60.0f * k - 90, 1).front();
        const IconPoint out = ArcPoints(middle, 21, 60.0f * k - 90, 60.0f * k - 90, 1).front();
        c.Add(Capsule(in, out, 2.6f, 0.6f), Shaded({0.85f, 0.95f, 1.0f}, 2));
    }
}

void Poison(IconCanvas& c)
{
    // A drop of venom with a bubble rising from it.
    c.Add(Union({Disc({22, 30}, 12), Polygon({{12, 24}, {22, 4}, {32, 24}})}),
          Shaded({0.35f, 0.8f, 0.2f}, 7));
    c.Add(Ellipse({18, 27}, 2.5f, 4), Glow({0.85f, 1.0f, 0.75f}));
    c.Add(Disc({37, 12}, 4), Shaded({0.45f, 0.9f, 0.3f}, 3));
    c.Add(Disc({38, 40}, 2.5f), Shaded({0.45f, 0.9f, 0.3f}, 2));
}

void Mend(IconCanvas& c)
{
    // Two lobes and a triangle joined into one shape, so the bevel follows the outline of the
    // whole heart and not the seams.
    c.Add(Union({Disc({16, 18}, 10), Disc({32, 18}, 10), Polygon({{7, 22}, {41, 22}, {24, 42}})}),
          Shaded({0.9f, 0.18f, 0.22f}, 7));
    // The two bars cross at (24, 22), the middle of both.
    c.Add(Capsule({24, 14}, {24, 30}, 2.5f), Glow({1, 1, 0.92f}));
    c.Add(Capsule({16, 22}, {32, 22}, 2.5f), Glow({1, 1, 0.92f}));
}

void StoneSkin(IconCanvas& c)
{
    // Leather fills in the whole look, so the bevel has to be set after the call or it would be
    // overwritten.
    IconLook stone = Leather({0.62f, 0.6f, 0.56f}, 131);
    stone.bevel = 6;
    c.Add(Grown(Polygon({{10, 8}, {38, 8}, {38, 24}, {24, 41}, {10, 24}}), 3), stone);
    IconLook crack = Leather({0.3f, 0.29f, 0.27f}, 132);
    crack.bevel = 1;
    // Three strokes share the point (22, 20), which makes one forked crack.
    c.Add(Union({Capsule({18, 10}, {22, 20}, 0.9f), Capsule({22, 20}, {19, 28}, 0.9f),
                 Capsule({22, 20}, {31, 24}, 0.9f)}),
          crack);
}

void EmberWard(IconCanvas& c)
{
    // The outer outline is the one StoneSkin uses, repeated here by hand. Cutting the smaller
    // shield out leaves a gold rim, and the flame fills the opening.
    c.Add(Subtract(Grown(Polygon({{10, 8}, {38, 8}, {38, 24}, {24, 41}, {10, 24}}), 3),
                   Grown(Polygon({{14, 12}, {34, 12}, {34, 23}, {24, 35}, {14, 23}}), 1)),
          Metal(kIconGold));
    c.Add(Union({Disc({24, 26}, 6), Polygon({{18, 25}, {22, 12}, {24, 18}, {27, 10}, {30, 25}})}),
          Glow({1.0f, 0.5f, 0.1f}));
    c.Add(Disc({24, 27}, 3), Glow({1.0f, 0.9f, 0.5f}));
}

void CallWolf(IconCanvas& c)
{
    // A wolf's head from the front: ears up, a long muzzle down.
    const Colour fur{0.58f, 0.56f, 0.54f};
    c.Add(
        Polygon(
            {{8, 4}, {20, 14}, {28, 14}, {40, 4}, {39, 22}, {31, 34}, {28, 44}, {20, 44}, {17, 34}, {9, 22}}),
        Leather(fur, 141));
    c.Add(Polygon({{18, 30}, {30, 30}, {27, 44}, {21, 44}}), Leather({0.8f, 0.78f, 0.74f}, 142));
    c.Add(Ellipse({24, 42}, 3.5f, 2.2f), Shaded({0.08f, 0.08f, 0.08f}, 2));
    // Mirrors one eye about x = 24: the outer corner falls at 24 - 12 = 12 on the left and 24 + 12
    // = 36 on the right.
    for (const float side : {-1.0f, 1.0f})
        c.Add(Polygon({{24 + side * 5, 23}, {24 + side * 12, 19}, {24 + side * 10, 24}}),
              Glow({1.0f, 0.85f, 0.2f}));
}

void Fear(IconCanvas& c)
{
    const Colour bone = kIconBone;
    const IconShape eyes = Union({Ellipse({17, 21}, 4.5f, 5), Ellipse({31, 21}, 4.5f, 5)});
    // Sockets and nose are cut out of the bone as holes, not painted over it; the two glowing
    // pupils are added inside the sockets afterwards.
    c.Add(Subtract(Union({Disc({24, 20}, 16), RoundedBox({14, 26}, {34, 42}, 4)}),
                   Union({eyes, Polygon({{24, 27}, {21, 32}, {27, 32}})})),
          Shaded(bone, 6));
    for (const float x : {19.0f, 24.0f, 29.0f})
        c.Add(Capsule({x, 36}, {x, 42}, 0.9f), Shaded({0.3f, 0.28f, 0.24f}, 1));
    c.Add(Union({Disc({17, 22}, 1.6f), Disc({31, 22}, 1.6f)}), Glow({0.9f, 0.2f, 0.9f}));
}

void CharmBeast(IconCanvas& c)
{
    const Colour pad{0.95f, 0.55f, 0.7f};
    c.Add(Ellipse({24, 32}, 11, 9), Shaded(pad, 6));
    for (const IconPoint toe : {IconPoint{11, 19}, IconPoint{19, 11}, IconPoint{29, 11}, IconPoint{37, 19}})
        c.Add(Ellipse(toe, 5, 6), Shaded(pad, 4));
}

void Rune(IconCanvas& c)
{
    // Ten points, 36 degrees apart, alternate between radius 19 and 8, giving five tips with the
    // first one pointing up.
    std::vector<IconPoint> star;
    for (int k = 0; k < 10; ++k)
        star.push_back(
            ArcPoints({24, 24}, k % 2 == 0 ? 19.0f : 8.0f, 36.0f * k - 90, 36.0f * k - 90, 1).front());
    c.Add(Polygon(star), Shaded({0.9f, 0.85f, 1.0f}, 4));
}
} // namespace

IconPictures SpellIconPictures(const std::string& stem, const std::string& sphere, int width, int height)
{
    using Painter = void (*)(IconCanvas&);
    // Stems are matched exactly and come from the icon's file name, not the spell's title:
    // "summon" draws the wolf and "emberward" the shield with the flame.
    static const struct
    {
        std::string_view stem;
        Painter paint;
    } kPainters[] = {
        {"spark", Spark}, {"firebolt", FireBolt},   {"frostring", FrostRing}, {"poison", Poison},
        {"mend", Mend},   {"stoneskin", StoneSkin}, {"emberward", EmberWard}, {"summon", CallWolf},
        {"fear", Fear},   {"charm", CharmBeast},
    };
    // The shorter side sets the scale. At 48 x 48 it is 0.8, so the square covers about 38 pixels
    // and leaves nearly 5 on either side; 96 x 48 gives the same scale. The view is set before any
    // painter runs, because they all draw in the square's units.
    IconCanvas c(width, height);
    // Every sign is drawn on a 48-pixel square, kept clear of the icon's edge by its halo.
    c.View({24, 24}, 0, 0.8f * static_cast<float>(std::min(width, height)) / 48);
    // The star is the starting choice, so a stem missing from the table, or an empty one, simply
    // keeps it.
    Painter paint = Rune;
    for (const auto& painter : kPainters)
        if (painter.stem == stem)
            paint = painter.paint;
    paint(c);
    // The comparison is case-sensitive. Anything other than the two names tested here, an unknown
    // sphere included, gets violet.
    const Colour halo = sphere == "ATTACK"    ? Colour{1.0f, 0.35f, 0.15f}
                        : sphere == "DEFENSE" ? Colour{0.35f, 0.6f, 1.0f}
                                              : Colour{0.75f, 0.4f, 1.0f};
    // The halo comes after the sign because it is laid around what has been drawn.
    c.Halo(halo, 3.5f);
    return c.Finish();
}
} // namespace content
