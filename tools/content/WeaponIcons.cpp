// The icons of long things: blades, hafts, shafts, bows and the fishing pole. Each is drawn upright, its tip
// at y 0 and its butt at y `length`, across x about 0, and the canvas lays it along the icon: straight up a
// one-cell column, corner to corner over a wider icon, the way a pack holds a sword.
#include "tools/content/ItemIcons.h"

#include <cmath>

namespace content
{
namespace
{
constexpr Colour kBronze{0.8f, 0.52f, 0.26f};
constexpr Colour kAsh{0.74f, 0.6f, 0.42f};
constexpr Colour kOak{0.5f, 0.33f, 0.18f};
constexpr Colour kDarkWood{0.36f, 0.22f, 0.12f};
constexpr Colour kGrip{0.36f, 0.2f, 0.12f};
constexpr Colour kString{0.92f, 0.9f, 0.82f};
constexpr Colour kEmber{1.0f, 0.55f, 0.12f};

// A grip wound with a strap: bands across the length.
IconLook Wrapped(Colour colour)
{
    // The parameter is the y in the shape's own units, so the bands cross the grip whatever its
    // width; x is ignored.
    IconLook look = Leather(colour, 5);
    // Repeats every 4 units of y: the first 2.4 give 0.75 + 0.35 = 1.1 and the other 1.6 give
    // 0.75. fmod keeps the sign of its first argument, so without fabs every negative y would pass
    // the < 2.4 test and the bands would vanish there.
    look.grain = [](float, float y)
    { return 0.75f + 0.35f * (std::fmod(std::fabs(y), 4.0f) < 2.4f ? 1.0f : 0.0f); };
    look.bevel = 3;
    return look;
}

IconLook Bladed(Colour colour)
{
    IconLook look = Metal(colour);
    look.bevel = 2.5f;
    return look;
}

// Worth picks the metals and the extras: cheap is iron with bronze fittings, common is a wider
// steel blade with gold, and anything else is dark steel with gold. Only a dear sword glows. Terms
// in l grow with the icon, while bare numbers are fixed units, so the grip keeps its thickness at
// any length.
void Sword(IconCanvas& c, float l, const IconItem& item)
{
    const Worth worth = WorthOf(item.value);
    const float half = l * (worth == Worth::Common ? 0.055f : 0.045f);
    const Colour blade = worth == Worth::Cheap    ? kIconIron
                         : worth == Worth::Common ? kIconSteel
                                                  : kIconDarkSteel;
    const Colour fittings = worth == Worth::Cheap ? kBronze : kIconGold;
    // The y where blade and hilt meet; the parts below are placed from it. For l = 100 the blade
    // ends at 69, the crossguard lies at 71, the grip runs from 75 to 91 and the pommel sits at
    // 95.
    const float guard = 0.69f * l;
    c.Add(Polygon({{0, 0}, {half, 0.12f * l}, {half, guard}, {-half, guard}, {-half, 0.12f * l}}),
          Bladed(blade));
    // A shade darker than the blade, so the groove shows against it; a dear sword replaces the
    // whole look with a glow.
    IconLook fuller = Metal({blade.r * 0.8f, blade.g * 0.8f, blade.b * 0.8f});
    fuller.bevel = 1.2f;
    if (worth == Worth::Dear)
        fuller = Glow(kEmber);
    c.Add(Capsule({0, 0.14f * l}, {0, guard - 4}, 1.3f), fuller);
    // The glowing lines run 1.2 units inside each edge with a radius of 0.6, so they stay on the
    // blade.
    if (worth == Worth::Dear)
        for (const float side : {-1.0f, 1.0f})
            c.Add(Capsule({side * (half - 1.2f), 0.16f * l}, {side * (half - 1.2f), guard - 6}, 0.6f),
                  Glow({1.0f, 0.8f, 0.35f}));
    // The crossguard is longer on the common sword to match its wider blade. Its radius of 3.4
    // about guard + 2 makes it overlap both the end of the blade and the start of the grip,
    // leaving no gap.
    const float reach = l * (worth == Worth::Common ? 0.15f : 0.13f);
    c.Add(Capsule({-reach, guard + 2}, {reach, guard + 2}, 3.4f), Metal(fittings));
    c.Add(Capsule({0, guard + 6}, {0, 0.91f * l}, 3.2f), Wrapped(kGrip));
    c.Add(Disc({0, 0.93f * l + 2}, 5.2f), Metal(fittings));
}

void Club(IconCanvas& c, float l, const IconItem& item)
{
    // A cheap club is one piece of knotted wood and returns early; every other worth gets the
    // flanged metal head below.
    if (WorthOf(item.value) == Worth::Cheap)
    {
        // Runs from butt to head, widening from 3.8 to 0.11 l. With l = 100 the thick end is
        // centred at y 16 with radius 11, so its round top reaches y 5.
        c.Add(Capsule({0, l - 4}, {0, 0.16f * l}, 3.8f, 0.11f * l), Wood(kOak, 31));
        for (const IconPoint knot :
             {IconPoint{-4, 0.22f * l}, IconPoint{5, 0.35f * l}, IconPoint{-2, 0.5f * l}})
            c.Add(Disc(knot, 1.8f), Wood(kDarkWood, 32));
        c.Add(Capsule({0, 0.82f * l}, {0, l - 5}, 4.2f), Wrapped(kGrip));
        return;
    }
    // The head's half width, from which the flanges and spike take their widths.
    const float r = 0.1f * l;
    c.Add(Capsule({0, 0.2f * l}, {0, l - 4}, 3.4f), Wood(kDarkWood, 33));
    c.Add(Capsule({0, 0.8f * l}, {0, l - 5}, 4.0f), Wrapped(kGrip));
    // The flanges stand out round the head, the near one in front.
    for (const float side : {-1.0f, 1.0f})
        c.Add(Polygon({{side * r * 0.4f, 0.04f * l},
                       {side * r * 1.7f, 0.12f * l},
                       {side * r * 1.6f, 0.2f * l},
                       {side * r * 0.4f, 0.28f * l}}),
              Bladed(kIconDarkSteel));
    // The top spike passes y 0: its point is at 0.02 l - 0.06 l = -0.04 l, or -4 for l = 100.
    c.Add(Polygon({{0, 0.02f * l - r * 0.6f}, {r * 0.5f, 0.06f * l}, {-r * 0.5f, 0.06f * l}}),
          Bladed(kIconDarkSteel));
    // Spans 0.04 l to 0.28 l, the same height as the side flanges, and is added after them so that
    // it covers their inner edges.
    c.Add(Ellipse({0, 0.16f * l}, r, r * 1.2f), Metal(kIconIron));
    c.Add(
        Polygon(
            {{-r * 0.35f, 0.05f * l}, {r * 0.35f, 0.05f * l}, {r * 0.3f, 0.27f * l}, {-r * 0.3f, 0.27f * l}}),
        Bladed(kIconSteel));
    // The collar sits just below the head and hides where it meets the haft.
    c.Add(Capsule({-5, 0.29f * l}, {5, 0.29f * l}, 2.2f), Metal(kIconGold));
}

void Axe(IconCanvas& c, float l, const IconItem& item)
{
    // Anything above cheap gets the bearded steel head, whose edge sweeps further towards the
    // butt, and a spike at the back.
    const bool bearded = WorthOf(item.value) != Worth::Cheap;
    c.Add(Capsule({0, 0.03f * l}, {0, l - 4}, 3.8f), Wood(kOak, 41));
    c.Add(Capsule({0, 0.84f * l}, {0, l - 5}, 4.3f), Wrapped(kGrip));
    const float reach = bearded ? 0.26f * l : 0.28f * l;
    // Centre of the cutting edge's arc. Angle 0 points along +x and positive angles turn towards
    // the butt, so with l = 100 the bearded edge runs from about (18, -2) at -38 degrees to (10,
    // 37) at 62.
    const IconPoint hub{-0.02f * l, 0.14f * l};
    // The outline leaves the haft at x 3, follows the arc and comes back to x 3, which closes the
    // head.
    std::vector<IconPoint> head{{3, 0.09f * l}};
    for (const IconPoint p : ArcPoints(hub, reach, bearded ? -38.0f : -42.0f, bearded ? 62.0f : 40.0f, 12))
        head.push_back(p);
    head.push_back({3, bearded ? 0.2f * l : 0.19f * l});
    if (bearded)
        head.back() = {3, 0.24f * l};
    c.Add(Polygon(head), Bladed(bearded ? kIconSteel : kIconIron));
    // The ground edge catches the light.
    std::vector<IconPoint> edge =
        ArcPoints(hub, reach - 1.5f, bearded ? -34.0f : -38.0f, bearded ? 58.0f : 36.0f, 10);
    // Short capsules joined end to end trace the edge. Its arc is 1.5 units smaller than the
    // head's and stops 4 degrees short at both ends, so the highlight keeps within the blade.
    for (std::size_t i = 0; i + 1 < edge.size(); ++i)
        c.Add(Capsule(edge[i], edge[i + 1], 0.9f), Bladed({0.95f, 0.96f, 1.0f}));
    // Added after haft and head, so the socket covers the straight side of the head at x 3.
    c.Add(RoundedBox({-5.5f, 0.06f * l}, {5.5f, 0.22f * l}, 2.5f), Metal(kIconDarkSteel));
    if (bearded)
        c.Add(Polygon({{-5, 0.1f * l}, {-0.14f * l, 0.13f * l}, {-5, 0.18f * l}}), Bladed(kIconDarkSteel));
}

// Worth plays no part here: every hammer looks the same apart from its length.
void Hammer(IconCanvas& c, float l, const IconItem&)
{
    c.Add(Capsule({0, 0.1f * l}, {0, l - 4}, 3.8f), Wood(kOak, 51));
    c.Add(Capsule({0, 0.8f * l}, {0, l - 5}, 4.3f), Wrapped(kGrip));
    // The back spike comes before the block, whose left side at -0.13 l then hides the spike's
    // base at -0.1 l.
    c.Add(Polygon({{-0.1f * l, 0.06f * l}, {-0.3f * l, 0.1f * l}, {-0.1f * l, 0.15f * l}}),
          Bladed(kIconDarkSteel));
    c.Add(RoundedBox({-0.13f * l, 0.02f * l}, {0.13f * l, 0.18f * l}, 3), Metal(kIconDarkSteel));
    // The striking face overlaps the block from 0.11 l to 0.13 l and stands 0.02 l taller at each
    // end.
    c.Add(RoundedBox({0.11f * l, 0.0f}, {0.19f * l, 0.2f * l}, 2.5f), Metal(kIconIron));
    c.Add(Capsule({-4.5f, 0.21f * l}, {4.5f, 0.21f * l}, 2), Metal(kBronze));
    c.Add(Polygon({{-3, 0.02f * l}, {0, -0.04f * l}, {3, 0.02f * l}}), Bladed(kIconIron));
}

// Spears and polearms share the shaft and the iron butt; the polearm then draws its own head and
// returns.
void Spear(IconCanvas& c, float l, bool polearm)
{
    c.Add(Capsule({0, 0.22f * l}, {0, l - 3}, 2.8f), Wood(kAsh, 61));
    c.Add(Capsule({0, l - 8}, {0, l - 3}, 3.2f), Metal(kIconIron));
    if (polearm)
    {
        // A long single-edged blade curving forward, with a hook at its back.
        c.Add(Polygon({{-3, 0.29f * l},
                       {-3.5f, 0.12f * l},
                       {-1, 0.04f * l},
                       {4, 0.0f},
                       {8, 0.05f * l},
                       {9.5f, 0.13f * l},
                       {7, 0.22f * l},
                       {3, 0.29f * l}}),
              Bladed(kIconSteel));
        c.Add(Polygon({{-3, 0.15f * l}, {-12, 0.12f * l}, {-3, 0.2f * l}}), Bladed(kIconIron));
        c.Add(Capsule({0, 0.28f * l}, {0, 0.33f * l}, 4), Metal(kBronze));
        return;
    }
    c.Add(Polygon({{0, 0},
                   {7, 0.09f * l},
                   {6, 0.15f * l},
                   {2.5f, 0.2f * l},
                   {-2.5f, 0.2f * l},
                   {-6, 0.15f * l},
                   {-7, 0.09f * l}}),
          Bladed(kIconSteel));
    IconLook rib = Metal(kIconIron);
    rib.bevel = 1.2f;
    c.Add(Capsule({0, 0.03f * l}, {0, 0.18f * l}, 1.1f), rib);
    // The socket bridges the blade, which ends at 0.2 l, and the shaft, which starts at 0.22 l.
    c.Add(Capsule({0, 0.19f * l}, {0, 0.26f * l}, 3.6f, 3.0f), Metal(kIconIron));
    // The lugs that stop a boar running up the shaft.
    c.Add(Capsule({-10, 0.245f * l}, {10, 0.245f * l}, 2), Metal(kIconDarkSteel));
}

void Staff(IconCanvas& c, float l, const IconItem&)
{
    // A little crooked, as a staff cut from an ash would be.
    const IconPoint bends[] = {
        {0, 0.1f * l}, {1.5f, 0.3f * l}, {-1.2f, 0.5f * l}, {1.0f, 0.72f * l}, {0, l - 3}};
    // Each piece begins at the radius where the last one ended, 3.4 to 3.2, then 3.2 to 3.0, down
    // to 2.6 at the butt, so the bends join without a step.
    for (std::size_t i = 0; i + 1 < std::size(bends); ++i)
        c.Add(Capsule(bends[i], bends[i + 1], 3.4f - 0.2f * i, 3.2f - 0.2f * i), Wood(kAsh, 71));
    // Two prongs fork from the top of the shaft and hold the bone disc with its glowing centre;
    // the gold bands bind the fork just below.
    c.Add(Capsule({-2, 0.1f * l}, {-7, 0.03f * l}, 3, 2), Wood(kAsh, 72));
    c.Add(Capsule({2, 0.1f * l}, {7, 0.035f * l}, 3, 2), Wood(kAsh, 73));
    c.Add(Disc({0, 0.045f * l}, 5.5f), Metal(kIconBone));
    c.Add(Disc({0, 0.045f * l}, 2.8f), Glow({0.45f, 0.75f, 1.0f}));
    c.Add(Capsule({-4.5f, 0.12f * l}, {4.5f, 0.12f * l}, 2.4f), Metal(kIconGold));
    c.Add(Capsule({-4.2f, 0.15f * l}, {4.2f, 0.15f * l}, 1.8f), Metal(kIconGold));
}

void Bow(IconCanvas& c, float l, const IconItem&)
{
    // The limbs follow an arc through the tips, bowed out 0.28 of the length from the string.
    const float stringX = -0.14f * l, chord = 0.46f * l, bend = 0.28f * l;
    // Circle through both tips from half chord and depth: for l = 100, (46² + 28²) / 56 is about
    // 51.8. The belly then lies at x 14 and the tips at x -14, on the string.
    const float radius = (chord * chord + bend * bend) / (2 * bend);
    const IconPoint centre{stringX + bend - radius, 0.5f * l};
    // Half the arc's angle, about 62.7 degrees. asin can only give up to 90, so bend must stay
    // below chord.
    const float sweep = std::asin(chord / radius) * 180 / kPi;
    const std::vector<IconPoint> limb = ArcPoints(centre, radius, -sweep, sweep, 16);
    // The string goes first, so the limbs and bone tips cover its ends.
    c.Add(Capsule(limb.front(), limb.back(), 0.8f), IconLook{kString, 1, 0.1f, {}, false});
    for (std::size_t i = 0; i + 1 < limb.size(); ++i)
    {
        // Radius 1.8 at the tips, swelling to 4.6 in the middle. Neighbouring pieces ask for the
        // same k where they meet, so the limb stays smooth.
        const auto thickness = [&](std::size_t k)
        { return 1.8f + 2.8f * std::sin(kPi * k / (limb.size() - 1)); };
        c.Add(Capsule(limb[i], limb[i + 1], thickness(i), thickness(i + 1)), Wood(kDarkWood, 81));
    }
    const IconPoint grip = limb[limb.size() / 2];
    c.Add(Capsule({grip.x - 0.5f, grip.y - 0.08f * l}, {grip.x - 0.5f, grip.y + 0.08f * l}, 4.2f),
          Wrapped(kGrip));
    for (const IconPoint tip : {limb.front(), limb.back()})
        c.Add(Disc(tip, 2.4f), Metal(kIconBone));
}

void Crossbow(IconCanvas& c, float l, const IconItem&)
{
    c.Add(Polygon({{-4, 0.12f * l},
                   {4, 0.12f * l},
                   {5, 0.7f * l},
                   {9, 0.97f * l},
                   {-9, 0.97f * l},
                   {-5, 0.7f * l}}),
          Wood(kOak, 91));
    c.Add(Capsule({0, 0.56f * l}, {2, 0.66f * l}, 1.6f), Metal(kIconDarkSteel));
    // Centred on -90 degrees, towards the tip: the crown lies at y 0.18 l and the ends near x
    // ±0.28 l, y 0.28 l.
    const std::vector<IconPoint> prod = ArcPoints({0, 0.62f * l}, 0.44f * l, -130, -50, 10);
    // The drawn string is two straight halves meeting at y 0.43 l, where the bolt's butt also
    // rests.
    c.Add(Capsule(prod.front(), {0, 0.43f * l}, 0.7f), IconLook{kString, 1, 0.1f, {}, false});
    c.Add(Capsule(prod.back(), {0, 0.43f * l}, 0.7f), IconLook{kString, 1, 0.1f, {}, false});
    for (std::size_t i = 0; i + 1 < prod.size(); ++i)
        c.Add(Capsule(prod[i], prod[i + 1], 3.2f, 3.2f), Metal(kIconDarkSteel));
    c.Add(Capsule({0, 0.06f * l}, {0, 0.43f * l}, 1.4f), Wood(kAsh, 92));
    c.Add(Polygon({{0, 0.01f * l}, {3, 0.07f * l}, {-3, 0.07f * l}}), Bladed(kIconIron));
    // Added last, so it clamps over both the prod's crown and the bolt.
    c.Add(RoundedBox({-5, 0.16f * l}, {5, 0.22f * l}, 2), Metal(kIconIron));
}

void FishingPole(IconCanvas& c, float l)
{
    // Splits the line in two: slanting from the rod's tip to here, then straight down to the hook.
    const IconPoint bobber{10, 0.46f * l};
    c.Add(Capsule({0, 0.02f * l}, bobber, 0.55f), IconLook{kString, 1, 0.1f, {}, false});
    c.Add(Capsule(bobber, {10, 0.56f * l}, 0.55f), IconLook{kString, 1, 0.1f, {}, false});
    // Dots along a half circle that begins beside the line's end and curves round towards the
    // butt.
    for (const IconPoint p : ArcPoints({8, 0.56f * l}, 2.2f, 0, 180, 4))
        c.Add(Disc(p, 0.7f), Metal(kIconSteel));
    c.Add(Disc(bobber, 3.6f), Metal({0.85f, 0.12f, 0.1f}));
    // Whitens only the half of the bobber nearer the tip, since the box ends at the bobber's
    // centre; its x range of 0 to 20 takes in the full width.
    c.Add(Intersect(Disc(bobber, 3.6f), RoundedBox({0, 0}, {20, bobber.y}, 0)), Metal({0.95f, 0.95f, 0.9f}));
    // Willow: pale, with a darker node where each length is joined.
    c.Add(Capsule({0, 0.02f * l}, {0, 0.8f * l}, 1.1f, 3.0f), Wood({0.78f, 0.68f, 0.42f}, 101));
    // The nodes thicken with the rod, from 1.4 at 0.25 l to 2.16 at 0.63 l.
    for (const float node : {0.25f, 0.45f, 0.63f})
        c.Add(Capsule({-2, node * l}, {2, node * l}, 0.9f + 2.0f * node), Wood(kOak, 102));
    c.Add(Capsule({0, 0.8f * l}, {0, l - 4}, 4.0f), Leather({0.78f, 0.6f, 0.4f}, 103));
    c.Add(Disc({5.5f, 0.74f * l}, 5.2f), Metal(kIconDarkSteel));
    c.Add(Disc({5.5f, 0.74f * l}, 2.0f), Metal(kIconSteel));
    c.Add(Capsule({5.5f, 0.74f * l}, {10, 0.77f * l}, 1.0f), Metal(kIconIron));
}
} // namespace

IconPictures LongItemIcon(const IconItem& item)
{
    IconCanvas c(item.width, item.height);
    const float w = static_cast<float>(item.width), h = static_cast<float>(item.height);
    const std::string& type = item.type;
    // Up a single column, or from the bottom-left corner to the top-right one, tip uppermost; a head that
    // stands out to one side, a bow's belly and a crossbow's prod need room across as well.
    const bool column = item.width < 2 * 48;
    // The margin keeps the ends inside the icon. A 96 by 144 icon gives a diagonal of about 173,
    // so a length of 151, tilted 33.7 degrees from upright.
    float length = column ? h - 6 : std::sqrt(w * w + h * h) - 22;
    float degrees = column ? 0 : std::atan2(w, h) * 180 / kPi;
    float across = 0, along = 0;
    if (!column && (type == "AXE" || type == "HAMMER"))
    {
        // Shorten first: both shifts are fractions of the reduced length. The 96 by 144 axe drops
        // to about 113, shifted 13.6 across and -6.8 along.
        length -= 38;
        across = type == "AXE" ? 0.12f * length : 0.05f * length;
        along = -0.06f * length;
        degrees -= 6;
    }
    else if (!column && (type == "BOW" || type == "CROSSBOW"))
    {
        // Sized by height rather than diagonal and tilted only slightly, to leave room for the
        // width.
        length = h - 18;
        degrees = 16;
    }
    // Looks at the item's midpoint plus the shifts, which stay 0 for everything but a wide axe or
    // hammer.
    c.View({across, length / 2 + along}, degrees);
    // A type that matches none of these names is drawn as a fishing pole.
    if (type == "SWORD")
        Sword(c, length, item);
    else if (type == "CLUB")
        Club(c, length, item);
    else if (type == "AXE")
        Axe(c, length, item);
    else if (type == "HAMMER")
        Hammer(c, length, item);
    else if (type == "SPEAR" || type == "POLEARM")
        Spear(c, length, type == "POLEARM");
    else if (type == "STAFF")
        Staff(c, length, item);
    else if (type == "BOW")
        Bow(c, length, item);
    else if (type == "CROSSBOW")
        Crossbow(c, length, item);
    else
        FishingPole(c, length);
    return c.Finish();
}
} // namespace content
