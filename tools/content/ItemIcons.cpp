// The icons of what is worn, carried in a pouch or drunk: armour, jewellery, potions, scrolls, books, gems,
// gold and food, each drawn in its icon's own pixels.
#include "tools/content/ItemIcons.h"

#include "tools/content/ContentArt.h"

#include <cmath>

namespace content
{
namespace
{
// Turns one item description into its icon by picking a painter for the item's type and letting it
// stack shapes on a canvas. ItemIconPictures is the way in: long weapons and the pole go straight
// to LongItemIcon, and other types get a canvas, one painter call and Finish. Painters keep no
// state of their own; they share only the canvas, the colours here and the small helpers. A later
// shape covers an earlier one, so the order of the Add calls is the order from back to front. The
// item's value picks the metal or the cut, its stem picks colours, and some painters scale with
// the icon's size while others use fixed pixel positions.
constexpr Colour kCopper{0.88f, 0.5f, 0.3f};
constexpr Colour kBrown{0.52f, 0.33f, 0.18f};
constexpr Colour kDarkBrown{0.34f, 0.2f, 0.11f};
constexpr Colour kPadding{0.7f, 0.58f, 0.4f};
constexpr Colour kParchment{0.92f, 0.84f, 0.64f};
constexpr Colour kShieldPaint{0.66f, 0.16f, 0.14f};
constexpr Colour kGlass{0.7f, 0.8f, 0.86f};

// Multiplies the three channels alike, so the hue stays. A factor above 1 brightens instead, as
// Gem does with 1.1 for the top of its stone.
Colour Darker(const Colour& c, float by)
{
    return {c.r * by, c.g * by, c.b * by};
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The colour a file's stem names: a potion's drink, a gem's stone, a seal's wax.
Colour NamedColour(const std::string& stem, const Colour& otherwise)
{
    if (Contains(stem, "red"))
        return {0.86f, 0.1f, 0.12f};
    if (Contains(stem, "blue"))
        return {0.16f, 0.36f, 0.95f};
    if (Contains(stem, "green"))
        return {0.2f, 0.78f, 0.22f};
    return otherwise;
}

// Metal with its bevel set to 1.6, to suit the small discs that Rivets draws.
IconLook Studded(Colour colour)
{
    IconLook look = Metal(colour);
    look.bevel = 1.6f;
    return look;
}

// Rivets are iron whatever they are set in. Callers add them after the plate or rim they sit on,
// or they would be covered.
void Rivets(IconCanvas& c, const std::vector<IconPoint>& at, float radius)
{
    for (const IconPoint p : at)
        c.Add(Disc(p, radius), Studded(kIconIron));
}

// The icon's proportions choose the shield: as wide as it is tall, or wider, gives the buckler,
// and taller gives the kite. Both are built from the outside in, rim first and then a smaller face
// over it.
void Shield(IconCanvas& c, const IconItem& item)
{
    const float w = static_cast<float>(item.width), h = static_cast<float>(item.height);
    if (h <= w)
    {
        // A round buckler of boards in an iron rim, a boss at its middle.
        const IconPoint centre{w / 2, h / 2};
        // Leaves 4 pixels clear on the tighter side: a 96 by 96 icon gives a radius of 44.
        const float r = std::min(w, h) / 2 - 4;
        c.Add(Disc(centre, r), Metal(kIconIron));
        IconLook boards = Wood(kBrown, 11);
        // Grain values below 1 darken. A seam 1.2 pixels wide falls every 12 pixels across, and
        // the noise changes eight times faster along x than along y, so its streaks run down the
        // boards.
        boards.grain = [](float x, float y)
        {
            const float seam = std::fmod(x, 12.0f) < 1.2f ? 0.55f : 1.0f;
            return seam * (0.75f + 0.4f * TileFractal(x * 0.4f, y * 0.05f, 64, 3, 11));
        };
        c.Add(Disc(centre, r - 5), boards);
        std::vector<IconPoint> studs;
        // Ten studs 36 degrees apart close the circle. At r - 2.5 they sit in the middle of the 5
        // pixels of rim left showing round the boards. Start and end angle are the same, so only
        // the first point of each arc is wanted.
        for (int k = 0; k < 10; ++k)
            studs.push_back(ArcPoints(centre, r - 2.5f, 36.0f * k, 36.0f * k, 1).front());
        Rivets(c, studs, 1.5f);
        IconLook boss = Metal(kIconSteel);
        boss.bevel = 9;
        c.Add(Disc(centre, r * 0.3f), boss);
        return;
    }
    // A kite: round-shouldered, narrowing to a point, painted inside a steel rim with a gold cross.
    const auto kite = [&](float inset)
    {
        return Grown(Polygon({{12 + inset, 14 + inset},
                              {w - 12 - inset, 14 + inset},
                              {w - 12 - inset, h * 0.42f},
                              {w / 2, h - 10 - inset * 1.6f},
                              {12 + inset, h * 0.42f}}),
                     6);
    };
    c.Add(kite(0), Metal(kIconSteel));
    IconLook paint = Leather(kShieldPaint, 12);
    paint.bevel = 6;
    c.Add(kite(5), paint);
    c.Add(Capsule({w / 2, 20}, {w / 2, h - 26}, 4), Metal(kIconGold));
    c.Add(Capsule({20, h * 0.3f}, {w - 20, h * 0.3f}, 4), Metal(kIconGold));
    Rivets(c, {{16, 12}, {w - 16, 12}, {w / 2, 10}, {12, h * 0.42f}, {w - 12, h * 0.42f}}, 1.8f);
}

// Cheap pieces become the leather cap; common and dear ones share the iron helm. The dome is the
// same for both, and everything else is placed from the line of its rim.
void Helmet(IconCanvas& c, const IconItem& item)
{
    const float w = static_cast<float>(item.width), h = static_cast<float>(item.height);
    const float rim = h * 0.6f;
    // The box cuts the ellipse at its own middle, which leaves the upper half. Its top lies at
    // 0.6h - 0.46h = 0.14h, so the cap's seam starts just below the crown and the helm's ridge,
    // from 0.1h, rises above it.
    const IconShape dome =
        Intersect(Ellipse({w / 2, rim}, w * 0.37f, h * 0.46f), RoundedBox({0, 0}, {w, rim}, 0));
    if (WorthOf(item.value) == Worth::Cheap)
    {
        // A leather cap with a seam over the crown, ear flaps and a rolled brim.
        for (const float side : {-1.0f, 1.0f})
            c.Add(RoundedBox({w / 2 + side * w * 0.3f - 8, rim - 4}, {w / 2 + side * w * 0.3f + 8, h * 0.86f},
                             6),
                  Leather(kDarkBrown, 21));
        c.Add(dome, Leather(kBrown, 22));
        c.Add(Capsule({w / 2, h * 0.16f}, {w / 2, rim - 2}, 1.4f), Leather(kDarkBrown, 23));
        c.Add(RoundedBox({w * 0.1f, rim - 4}, {w * 0.9f, rim + 8}, 5), Leather(kDarkBrown, 24));
        return;
    }
    // An iron helm: cheek guards, a nasal bar and a riveted brow band.
    for (const float side : {-1.0f, 1.0f})
        c.Add(Polygon({{w / 2 + side * w * 0.37f, rim - 2},
                       {w / 2 + side * w * 0.13f, rim - 2},
                       {w / 2 + side * w * 0.17f, h * 0.92f},
                       {w / 2 + side * w * 0.33f, h * 0.86f}}),
              Metal(kIconIron));
    c.Add(dome, Metal(kIconIron));
    c.Add(Capsule({w / 2, h * 0.1f}, {w / 2, rim}, 2.5f), Metal(kIconSteel));
    c.Add(RoundedBox({w * 0.12f, rim - 6}, {w * 0.88f, rim + 3}, 3), Metal(kIconDarkSteel));
    c.Add(Capsule({w / 2, rim - 4}, {w / 2, h * 0.88f}, 3.2f), Metal(kIconDarkSteel));
    Rivets(c,
           {{w * 0.2f, rim - 1.5f}, {w * 0.35f, rim - 1.5f}, {w * 0.65f, rim - 1.5f}, {w * 0.8f, rim - 1.5f}},
           1.6f);
}

// One outline serves all three worths; what changes is the surface grain, the trim, the length and
// the fastening. The trim goes on after the body so that it covers the cut edges at neck and hem.
void BodyArmour(IconCanvas& c, const IconItem& item)
{
    const float w = static_cast<float>(item.width), h = static_cast<float>(item.height);
    const Worth worth = WorthOf(item.value);
    // Dear armour hangs lower: on an icon 140 pixels tall its hem is at 135, the others' at 126.
    const float hem = worth == Worth::Dear ? h - 5 : h * 0.9f;
    const IconShape body = Subtract(Polygon({{w * 0.3f, 14},
                                             {w * 0.7f, 14},
                                             {w * 0.92f, 26},
                                             {w - 5, h * 0.46f},
                                             {w * 0.8f, h * 0.48f},
                                             {w * 0.76f, h * 0.3f},
                                             {w * 0.74f, h * 0.7f},
                                             {w * 0.8f, hem},
                                             {w * 0.2f, hem},
                                             {w * 0.26f, h * 0.7f},
                                             {w * 0.24f, h * 0.3f},
                                             {w * 0.2f, h * 0.48f},
                                             {5, h * 0.46f},
                                             {w * 0.08f, 26}}),
                                    Ellipse({w / 2, 12}, w * 0.14f, 10));
    IconLook look;
    Colour trim = kDarkBrown;
    if (worth == Worth::Cheap)
    {
        // Quilted: stitched in diamonds.
        look = Cloth(kPadding, 31);
        look.grain = [](float x, float y)
        {
            // The sums x + y and x - y give two sets of diagonal lines, 12 pixels apart, that
            // cross into diamonds. Adding 600 keeps x - y above zero on icons of this scale, and
            // as a multiple of 12 it does not shift the pattern.
            const float a = std::fmod(std::fabs(x + y), 12.0f), b = std::fmod(std::fabs(x - y + 600), 12.0f);
            const float stitch = (a < 1.2f || b < 1.2f) ? 0.7f : 1.0f;
            return stitch * (0.85f + 0.25f * TileFractal(x * 0.15f, y * 0.15f, 64, 2, 31));
        };
    }
    else if (worth == Worth::Common)
    {
        // Rings of mail: a bright rim round a dark hole, in rows set half a ring apart.
        look = Metal(kIconIron);
        look.grain = [](float x, float y)
        {
            // Each ring fills a 4 by 4 cell, with fx and fy measured from its middle; odd rows
            // shift by 2. At (2, 2) the distance is 0, inside the hole, giving 0.45. At (2, 6),
            // one row down, the shift makes fx -2, so the distance is 2 and the gap value 0.7
            // comes back. The added 400 is a multiple of 4 and leaves the phase alone.
            const float row = std::floor(y / 4);
            const float fx = std::fmod(x + (std::fmod(row, 2.0f) == 0 ? 0 : 2) + 400, 4.0f) - 2;
            const float fy = std::fmod(y + 400, 4.0f) - 2;
            const float d = std::sqrt(fx * fx + fy * fy);
            return d < 0.8f ? 0.45f : d < 1.8f ? 1.15f : 0.7f;
        };
    }
    else
    {
        // Scales, each lit at its top, overlapping downward.
        look = Metal(kIconSteel);
        look.grain = [](float x, float y)
        {
            // Scales are 8 wide and 6 tall, with fx taken from the middle and fy from the top.
            // Down the middle line, fy = 4 gives an edge of about 3.6 and a shade of 0.87; fy = 5
            // gives about 4.5, past 4.3, so it falls in the dark line under the scale.
            const float row = std::floor(y / 6);
            const float fx = std::fmod(x + (std::fmod(row, 2.0f) == 0 ? 0 : 4) + 800, 8.0f) - 4;
            const float fy = std::fmod(y + 600, 6.0f);
            const float edge = std::sqrt(fx * fx + fy * fy * 0.8f);
            return edge > 4.3f ? 0.55f : 1.15f - 0.07f * fy;
        };
        trim = kIconGold;
    }
    c.Add(body, look);
    // The red channel serves as the test for gold: it holds exactly because trim is a copy of
    // kIconGold or kDarkBrown. A new trim colour that shares that red value would also be drawn as
    // metal.
    const IconLook trimLook = trim.r == kIconGold.r ? Metal(trim) : Leather(trim, 32);
    // The collar is a ring 4 pixels wide round the neck hole. The box drops whatever lies above y
    // = 14, the shoulder line, so the ring does not stand up over the shoulders.
    c.Add(Intersect(Subtract(Ellipse({w / 2, 12}, w * 0.14f + 4, 14), Ellipse({w / 2, 12}, w * 0.14f, 10)),
                    RoundedBox({0, 14}, {w, h}, 0)),
          trimLook);
    c.Add(RoundedBox({w * 0.2f, hem - 7}, {w * 0.8f, hem}, 2), trimLook);
    // Padding is closed by four slanting laces, 9 pixels apart; mail and scales get a belt at 0.6
    // of the height instead.
    if (worth == Worth::Cheap)
        for (int k = 0; k < 4; ++k)
            c.Add(Capsule({w / 2 - 4, 20.0f + 9 * k}, {w / 2 + 4, 24.0f + 9 * k}, 1),
                  Leather(kDarkBrown, 33));
    else
        c.Add(RoundedBox({w * 0.24f, h * 0.6f}, {w * 0.76f, h * 0.6f + 7}, 2), Leather(kDarkBrown, 34));
}

// Draws one glove, shifted by dx and dy. Palm, fingers and thumb are joined into one shape before
// they are added, so no edges show where they meet; the wrist seam then goes over the cuff.
void Glove(IconCanvas& c, float dx, float dy, const IconLook& look)
{
    const auto at = [&](float x, float y) { return IconPoint{x + dx, y + dy}; };
    c.Add(RoundedBox(at(24, 66), at(58, 88), 4), look);
    c.Add(Union({RoundedBox(at(26, 32), at(58, 70), 9), Capsule(at(30, 36), at(29, 12), 4.2f),
                 Capsule(at(38, 33), at(38, 6), 4.3f), Capsule(at(46, 33), at(47, 8), 4.2f),
                 Capsule(at(54, 36), at(56, 16), 3.8f), Capsule(at(28, 58), at(14, 42), 4.6f)}),
          look);
    c.Add(Capsule(at(25, 68), at(57, 68), 1.5f), Leather(kDarkBrown, 41));
}

// The darker glove goes first and lies behind. Positions are fixed pixels, so the pair reaches to
// about x = 82 and y = 92 whatever size the item gives.
void Gloves(IconCanvas& c, const IconItem&)
{
    Glove(c, 22, 2, Leather(Darker(kBrown, 0.8f), 42));
    Glove(c, 4, 4, Leather(kBrown, 43));
}

// Draws one boot, shifted by dx and dy. Shaft and foot are a single shape, and the sole and the
// turned cuff are added later to cover its lower and upper edges.
void Boot(IconCanvas& c, float dx, float dy, const IconLook& look)
{
    const auto at = [&](float x, float y) { return IconPoint{x + dx, y + dy}; };
    c.Add(
        Union({RoundedBox(at(20, 10), at(46, 66), 5),
               Grown(Polygon({at(22, 54), at(46, 52), at(66, 62), at(72, 72), at(70, 78), at(22, 78)}), 2)}),
        look);
    c.Add(RoundedBox(at(18, 76), at(74, 84), 3), Leather(kDarkBrown, 51));
    c.Add(RoundedBox(at(17, 6), at(49, 17), 4), Leather({0.66f, 0.48f, 0.3f}, 52));
}

// The far boot is darker, drawn first and set higher and to the right, so the near one overlaps
// it.
void Boots(IconCanvas& c, const IconItem&)
{
    Boot(c, 16, -1, Leather(Darker(kBrown, 0.8f), 53));
    Boot(c, 0, 8, Leather(kBrown, 54));
}

// The band is a chain of capsules whose round ends overlap and fill the bends. The two tails widen
// from 3.5 to 5.5 towards their ends, and the knot comes last to hide where they start.
void Sash(IconCanvas& c, const IconItem& item)
{
    const float w = static_cast<float>(item.width), h = static_cast<float>(item.height);
    const Colour cloth{0.7f, 0.16f, 0.14f};
    const IconPoint band[] = {{12, h * 0.34f},
                              {w * 0.3f, h * 0.42f},
                              {w * 0.5f, h * 0.45f},
                              {w * 0.7f, h * 0.42f},
                              {w - 12, h * 0.34f}};
    for (std::size_t i = 0; i + 1 < std::size(band); ++i)
        c.Add(Capsule(band[i], band[i + 1], 7), Cloth(cloth, 61));
    c.Add(Capsule({w * 0.62f, h * 0.5f}, {w * 0.54f, h - 9}, 3.5f, 5.5f), Cloth(Darker(cloth, 0.85f), 62));
    c.Add(Capsule({w * 0.64f, h * 0.5f}, {w * 0.74f, h - 10}, 3.5f, 5.5f), Cloth(Darker(cloth, 0.85f), 63));
    c.Add(Ellipse({w * 0.63f, h * 0.44f}, 7, 8), Cloth(Darker(cloth, 0.9f), 64));
}

void Ring(IconCanvas& c, const IconItem& item)
{
    const Colour metal = WorthOf(item.value) == Worth::Dear ? kIconGold : kCopper;
    c.Add(Subtract(Ellipse({24, 29}, 16, 13.5f), Ellipse({24, 29}, 10.5f, 8)), Metal(metal));
    c.Add(RoundedBox({17, 11}, {31, 19}, 3), Metal(metal));
    IconLook stone = Metal({0.2f, 0.75f, 0.7f});
    stone.bevel = 5;
    c.Add(Ellipse({24, 12}, 5.5f, 4.5f), stone);
}

// The cord is an arc of short capsules, closed by two straight runs that meet at (24, 31). The
// claw and then the bead are drawn over that meeting point and hide it.
void Amulet(IconCanvas& c, const IconItem& item)
{
    const std::vector<IconPoint> cord = ArcPoints({24, 19}, 15, 195, 345, 8);
    IconLook string = Leather(kDarkBrown, 71);
    string.bevel = 1;
    for (std::size_t i = 0; i + 1 < cord.size(); ++i)
        c.Add(Capsule(cord[i], cord[i + 1], 1.1f), string);
    c.Add(Capsule(cord.front(), {24, 31}, 1.1f), string);
    c.Add(Capsule(cord.back(), {24, 31}, 1.1f), string);
    const Colour pendant = WorthOf(item.value) == Worth::Dear ? kIconGold : kIconBone;
    // A carved claw hanging from a bead.
    c.Add(Polygon({{19, 30}, {29, 30}, {28, 37}, {24, 44}, {22, 43}, {23, 38}, {19, 34}}), Metal(pendant));
    c.Add(Disc({24, 30}, 3), Metal(kIconGold));
}

// Eight facets surround a flat top. Both rings of corners use the same angles, so outer[k] and
// table[k] lie on one line from the centre.
void Gem(IconCanvas& c, const IconItem& item)
{
    const Colour stone = NamedColour(item.stem, {0.6f, 0.2f, 0.8f});
    const IconPoint centre{24, 25};
    // Eight steps over a full turn give nine points, the last repeating the first, which lets k +
    // 1 run to 8 without wrapping. Starting at -112.5 degrees centres the first facet on -90.
    const std::vector<IconPoint> outer = ArcPoints(centre, 18, -112.5f, 247.5f, 8);
    const std::vector<IconPoint> table = ArcPoints(centre, 9, -112.5f, 247.5f, 8);
    // Each facet between the table and the girdle catches the light by which way it faces.
    for (std::size_t k = 0; k < 8; ++k)
    {
        // The facet's middle angle is 45k - 90, and adding 135 puts the peak at -135 degrees, the
        // side where the glint is drawn. Facet 7 gets a cosine of 1 and a factor of 1.0; facet 3,
        // opposite, gets -1 and 0.3.
        const float facing = std::cos(Radians(45.0f * k - 112.5f + 22.5f + 135));
        IconLook facet = Metal(Darker(stone, 0.65f + 0.35f * facing));
        facet.bevel = 1;
        facet.shine = 0.2f;
        facet.grain = {};
        c.Add(Polygon({outer[k], outer[k + 1], table[k + 1], table[k]}), facet);
    }
    IconLook top = Metal(Darker(stone, 1.1f));
    top.bevel = 2;
    top.grain = {};
    // Leaves out the ninth point, which would repeat the first corner.
    c.Add(Polygon(std::vector<IconPoint>(table.begin(), table.end() - 1)), top);
    c.Add(Ellipse({20, 20}, 2.5f, 1.6f), Glow({1, 1, 1}));
}

// Coins are stacked from the bottom up so each covers the back of the one below. With 5 coins from
// y = 34 the top one sits at 18, and only that one gets the darker inner face. The loose coin is
// added last and lies in front of both stacks.
void Gold(IconCanvas& c, const IconItem&)
{
    IconLook coin = Metal(kIconGold);
    coin.bevel = 2;
    coin.grain = {};
    const auto stack = [&](float x, float bottom, int count)
    {
        for (int k = 0; k < count; ++k)
            c.Add(Ellipse({x, bottom - 4.0f * k}, 10, 4.5f), coin);
        c.Add(Ellipse({x, bottom - 4.0f * (count - 1)}, 6, 2.5f), Metal(Darker(kIconGold, 0.8f)));
    };
    stack(17, 34, 5);
    stack(32, 38, 3);
    c.Add(Ellipse({24, 41}, 10, 4.5f), coin);
}

void Potion(IconCanvas& c, const IconItem& item)
{
    const Colour drink = NamedColour(item.stem, {0.65f, 0.25f, 0.85f});
    // A value of 60 or more gives the greater potion, with a wider bulb, a gold band on the neck
    // and its own liquid level.
    const bool greater = item.value >= 60;
    IconLook glass = Metal(kGlass);
    glass.bevel = 6;
    glass.shine = 0.9f;
    glass.grain = {};
    const IconShape bulb = greater ? Ellipse({24, 32}, 16, 13) : Disc({24, 31}, 14);
    c.Add(Union({bulb, RoundedBox({19, 9}, {29, 24}, 2)}), glass);
    IconLook liquid = Metal(drink);
    liquid.bevel = 7;
    liquid.shine = 0.35f;
    liquid.grain = {};
    // The drink is the bulb shrunk by 3 pixels, which leaves a wall of glass, and cut flat by the
    // box's top edge. In the greater bulb it fills from y = 26 down to 32 + 13 - 3 = 42.
    c.Add(Intersect(Grown(bulb, -3), RoundedBox({0, greater ? 26.0f : 25.0f}, {48, 48}, 0)), liquid);
    c.Add(RoundedBox({19.5f, 4}, {28.5f, 12}, 2), Wood({0.72f, 0.52f, 0.32f}, 81));
    if (greater)
        c.Add(Capsule({18.5f, 16}, {29.5f, 16}, 2), Metal(kIconGold));
    c.Add(Ellipse({17, 27}, 2, 4), Glow({0.95f, 0.97f, 1.0f}));
}

void Scroll(IconCanvas& c, const IconItem& item)
{
    // Rolled up and lying corner to corner, tied with a ribbon whose wax tells which scroll it is.
    const Colour wax = Contains(item.stem, "portal")     ? Colour{0.2f, 0.4f, 0.95f}
                       : Contains(item.stem, "identify") ? Colour{0.95f, 0.78f, 0.2f}
                       : Contains(item.stem, "map")      ? Colour{0.25f, 0.7f, 0.3f}
                                                         : Colour{0.85f, 0.12f, 0.12f};
    // Set before the first shape, so the scroll can be laid out level along x while the view tilts
    // it by 40 degrees about the icon's middle.
    c.View({24, 24}, -40);
    IconLook paper = Cloth(kParchment, 91);
    paper.bevel = 6;
    c.Add(Capsule({7, 24}, {41, 24}, 8), paper);
    IconLook curl = Cloth(Darker(kParchment, 0.9f), 92);
    curl.bevel = 3;
    c.Add(Ellipse({41, 24}, 3, 8), curl);
    c.Add(Ellipse({41, 24}, 1.2f, 3.5f), Leather(Darker(kParchment, 0.5f), 93));
    // The roll covers y from 16 to 32, so the ribbon stands out by one pixel on either side and
    // the seal hangs at its lower end.
    c.Add(RoundedBox({21, 15}, {27, 33}, 1.5f), Cloth(Darker(wax, 0.8f), 94));
    IconLook seal = Metal(wax);
    seal.bevel = 3;
    seal.grain = {};
    c.Add(Disc({24, 33}, 4.5f), seal);
}

// Layers go from pages to cover to spine. The pages reach further right and down than the cover,
// 0.86w against 0.8w and 0.92h against 0.88h, so a strip of paper shows. Books that are not for
// the portal share the eye, and the stem "identify" changes only the cover.
void Book(IconCanvas& c, const IconItem& item)
{
    const float w = static_cast<float>(item.width), h = static_cast<float>(item.height);
    const bool portal = Contains(item.stem, "portal");
    const Colour cover = portal                            ? Colour{0.2f, 0.26f, 0.55f}
                         : Contains(item.stem, "identify") ? Colour{0.22f, 0.42f, 0.24f}
                                                           : kBrown;
    IconLook pages = Cloth(kParchment, 101);
    // One dark line in every 3 pixels of height stands for the edges of the leaves.
    pages.grain = [](float, float y) { return std::fmod(y, 3.0f) < 1 ? 0.8f : 1.0f; };
    c.Add(RoundedBox({w * 0.22f, h * 0.16f}, {w * 0.86f, h * 0.92f}, 3), pages);
    c.Add(RoundedBox({w * 0.18f, h * 0.1f}, {w * 0.8f, h * 0.88f}, 4), Leather(cover, 102));
    c.Add(RoundedBox({w * 0.14f, h * 0.1f}, {w * 0.28f, h * 0.88f}, 4), Leather(Darker(cover, 0.7f), 103));
    for (const float band : {0.2f, 0.78f})
        c.Add(Capsule({w * 0.15f, h * band}, {w * 0.27f, h * band}, 1.8f), Metal(kIconGold));
    const IconPoint middle{w * 0.53f, h * 0.49f};
    if (portal)
    {
        // A swirl of the portal's blue light.
        c.Add(Subtract(Disc(middle, w * 0.15f), Disc(middle, w * 0.1f)), Metal(kIconGold));
        c.Add(Disc(middle, w * 0.1f), Glow({0.35f, 0.6f, 1.0f}));
        c.Add(Disc({middle.x - 2, middle.y - 2}, w * 0.045f), Glow({0.85f, 0.95f, 1.0f}));
    }
    else
    {
        // An open eye, for what is seen through.
        c.Add(Ellipse(middle, w * 0.17f, h * 0.09f), Metal(kIconBone));
        c.Add(Disc(middle, h * 0.065f), Metal({0.3f, 0.7f, 0.35f}));
        c.Add(Disc(middle, h * 0.03f), Metal({0.05f, 0.05f, 0.05f}));
    }
    for (const IconPoint corner : {IconPoint{w * 0.8f, h * 0.1f}, IconPoint{w * 0.8f, h * 0.88f}})
        c.Add(Disc(corner, 4), Metal(kIconGold));
}

// A stem containing "fish" gives the fish; other stems give the haunch. The tail and fin go on
// before the body, which covers their roots.
void PetFood(IconCanvas& c, const IconItem& item)
{
    if (Contains(item.stem, "fish"))
    {
        c.View({24, 24}, -25);
        const Colour skin{0.72f, 0.68f, 0.52f};
        c.Add(Polygon({{32, 24}, {42, 17}, {39, 24}, {42, 31}}), Leather(Darker(skin, 0.8f), 111));
        c.Add(Polygon({{14, 19}, {22, 13}, {28, 19}}), Leather(Darker(skin, 0.8f), 112));
        IconLook body = Metal(skin);
        body.bevel = 6;
        body.grain = [](float x, float y)
        { return 0.85f + 0.25f * TileFractal(x * 0.5f, y * 0.5f, 64, 2, 113); };
        c.Add(Ellipse({21, 24}, 15, 7), body);
        c.Add(Capsule({14, 25}, {30, 25}, 0.8f), Leather(Darker(skin, 0.7f), 114));
        c.Add(Disc({11, 22}, 1.9f), Metal({0.08f, 0.08f, 0.08f}));
        return;
    }
    // A smoked haunch on its bone.
    c.View({24, 24}, 0);
    c.Add(Capsule({18, 30}, {10, 38}, 2.8f), Metal(kIconBone));
    c.Add(Union({Disc({7, 37}, 3.2f), Disc({10, 41}, 3.2f)}), Metal(kIconBone));
    IconLook meat = Leather({0.6f, 0.28f, 0.16f}, 115);
    meat.bevel = 7;
    c.Add(Ellipse({28, 21}, 15, 13), meat);
    c.Add(Ellipse({32, 17}, 6, 4), Leather({0.78f, 0.45f, 0.3f}, 116));
}

// The fallback for a type with no painter, drawn in fractions of the size so it fits icons of
// differing shape. Bag and neck meet at 0.3h, and the drawstring at 0.32h covers the join.
void Pouch(IconCanvas& c, const IconItem& item)
{
    const float w = static_cast<float>(item.width), h = static_cast<float>(item.height);
    c.Add(Ellipse({w / 2, h * 0.62f}, w * 0.36f, h * 0.32f), Leather(kBrown, 121));
    c.Add(Polygon(
              {{w * 0.36f, h * 0.3f}, {w * 0.64f, h * 0.3f}, {w * 0.72f, h * 0.14f}, {w * 0.28f, h * 0.14f}}),
          Leather(kBrown, 122));
    c.Add(Capsule({w * 0.34f, h * 0.32f}, {w * 0.66f, h * 0.32f}, 2), Leather(kDarkBrown, 123));
}
} // namespace

IconPictures ItemIconPictures(const IconItem& item)
{
    using Painter = void (*)(IconCanvas&, const IconItem&);
    // Types are compared exactly, capitals included. A new kind of item needs a painter and a row
    // here, or it shows the pouch.
    static const struct
    {
        const char* type;
        Painter paint;
    } kPainters[] = {
        {"SHIELD", Shield}, {"HELMET", Helmet}, {"SHIRT", BodyArmour}, {"GLOVES", Gloves},   {"BOOTS", Boots},
        {"BELT", Sash},     {"RING", Ring},     {"NECKLACE", Amulet},  {"GEM", Gem},         {"GOLD", Gold},
        {"POTION", Potion}, {"SCROLL", Scroll}, {"BOOK", Book},        {"PETFOOD", PetFood},
    };
    // Checked first, since these types are drawn wholly by LongItemIcon and need no canvas from
    // here.
    for (const char* type :
         {"SWORD", "CLUB", "AXE", "HAMMER", "SPEAR", "POLEARM", "STAFF", "BOW", "CROSSBOW", "FISHINGPOLE"})
        if (item.type == type)
            return LongItemIcon(item);
    IconCanvas c(item.width, item.height);
    // Stays in force if no row matches. The loop does not stop at a hit, so if a type were listed
    // twice the later row would win.
    Painter paint = Pouch;
    for (const auto& painter : kPainters)
        if (item.type == painter.type)
            paint = painter.paint;
    paint(c, item);
    return c.Finish();
}
} // namespace content
