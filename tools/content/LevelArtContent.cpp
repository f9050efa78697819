// The art every level loads: the arrow trail ("EFFECTS/arrowtrail.mdl", a streak one unit long down +z, with
// "EFFECTS/arrowtrail.png"), the hero's torch light "IMAGES/torchlight.png", the red light and red shadow
// decals keyed on magenta, the shadow fades of the dungeon and of the town by day with their alpha images,
// the plain white picture, the seven map icons with their alpha images (the character, neutral, quest-giver
// and quest-giver-done icons share "IMAGES/charactericona.png"), and the dungeon mesh's overlays: the fog
// sheet's picture "IMAGES/black.png" and the map atlas "IMAGES/minimap.png" with "IMAGES/minimapa.png".
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "tools/formats/StaticMeshFile.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace formats;

namespace content
{
namespace
{
constexpr int kLightSize = 64;
constexpr int kIconSize = 32;
constexpr int kAtlasTile = 32;
constexpr int kFogSize = 64;

RgbaImage TorchLight()
{
    return Picture(kLightSize,
                   [](RgbaImage& image, int x, int y)
                   {
                       const float r = Radial(x, y, kLightSize);
                       const float glow = r * r * (3.0f - 2.0f * r);
                       SetPixel(image, x, y, glow, 0.8f * glow, 0.55f * glow);
                   });
}

// A soft disc of the colour on opaque magenta, which the colour key cuts away.
RgbaImage KeyedDisc(float red, float green, float blue)
{
    return Picture(kLightSize,
                   [=](RgbaImage& image, int x, int y)
                   {
                       const float r = Radial(x, y, kLightSize);
                       if (r <= 0.0f)
                           SetPixel(image, x, y, 1, 0, 1);
                       else
                           SetPixel(image, x, y, red * (0.4f + 0.6f * r), green * r, blue * r);
                   });
}

RgbaImage Grey(int size, const std::function<float(int, int)>& value)
{
    return Picture(size,
                   [&](RgbaImage& image, int x, int y)
                   {
                       const float v = value(x, y);
                       SetPixel(image, x, y, v, v, v);
                   });
}

RgbaImage Flat(int size, float r, float g, float b)
{
    return Picture(size, [=](RgbaImage& image, int x, int y) { SetPixel(image, x, y, r, g, b); });
}

// The streak: white along its middle, fading to the sides and toward its tail.
RgbaImage TrailPicture()
{
    return Picture(kLightSize,
                   [](RgbaImage& image, int x, int y)
                   {
                       const float across = 1.0f - std::fabs((static_cast<float>(x) + 0.5f) / 32.0f - 1.0f);
                       const float along = (static_cast<float>(y) + 0.5f) / kLightSize;
                       const float v = across * across * along;
                       SetPixel(image, x, y, v, v, 0.85f * v);
                   });
}

// Arrows for the stairs icons' alpha: a triangle pointing up or down over a bar.
float ArrowCoverage(int x, int y, bool up)
{
    const float u = (static_cast<float>(x) + 0.5f) / kIconSize;
    float v = (static_cast<float>(y) + 0.5f) / kIconSize;
    if (!up)
        v = 1.0f - v;
    if (v >= 0.1f && v < 0.55f)
        return std::fabs(u - 0.5f) <= (v - 0.1f) * 0.9f ? 1.0f : 0.0f;
    if (v >= 0.55f && v < 0.9f)
        return std::fabs(u - 0.5f) <= 0.14f ? 1.0f : 0.0f;
    return 0.0f;
}

Quad MakeQuad(const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d, const Vec3f& normal)
{
    return {{a, b, c, d}, normal};
}

void BuildArrowTrail(ContentTree& tree)
{
    constexpr float w = 0.15f;
    StaticMeshFile trail;
    trail.textures = {{"arrowtrail.png", 0}};
    MaterialRecord material;
    material.name = "ARROWTRAIL";
    material.textures[MaterialRecord::Colour] = 0;
    trail.materials = {material};
    // Two crossed strips, each with a face to either side, so the streak shows from every angle.
    trail.objects.push_back(QuadsObject({
        MakeQuad({-w, 0, 0}, {-w, 0, 1}, {w, 0, 1}, {w, 0, 0}, {0, 1, 0}),
        MakeQuad({w, 0, 0}, {w, 0, 1}, {-w, 0, 1}, {-w, 0, 0}, {0, -1, 0}),
        MakeQuad({0, -w, 0}, {0, w, 0}, {0, w, 1}, {0, -w, 1}, {1, 0, 0}),
        MakeQuad({0, -w, 1}, {0, w, 1}, {0, w, 0}, {0, -w, 0}, {-1, 0, 0}),
    }));
    tree.Write("EFFECTS/arrowtrail.mdl", WriteStaticMesh(trail));
    tree.Write("EFFECTS/arrowtrail.png", WritePng(TrailPicture(), false));
}

void BuildLights(ContentTree& tree)
{
    tree.Write("IMAGES/torchlight.png", WritePng(TorchLight(), false));
    tree.Write("IMAGES/redlight.png", WritePng(KeyedDisc(1.0f, 0.15f, 0.1f), false));
    tree.Write("IMAGES/redshadow.png", WritePng(KeyedDisc(0.35f, 0.02f, 0.02f), false));
    tree.Write("IMAGES/shadowfade.png", WritePng(Flat(kLightSize, 0.0f, 0.0f, 0.0f), false));
    tree.Write("IMAGES/shadowfadea.png",
               WritePng(Grey(kLightSize, [](int x, int y) { return Radial(x, y, kLightSize); }), false));
    // By day the town's shadows are the sun's: a softer grey under the same round fade.
    tree.Write("IMAGES/dayshadowfade.png", WritePng(Flat(kLightSize, 0.3f, 0.3f, 0.32f), false));
    tree.Write(
        "IMAGES/dayshadowfadea.png",
        WritePng(Grey(kLightSize, [](int x, int y) { return 0.6f * Radial(x, y, kLightSize); }), false));
    tree.Write("IMAGES/white.png", WritePng(Flat(kLightSize, 1.0f, 1.0f, 1.0f), false));
}

void BuildMapIcons(ContentTree& tree)
{
    const auto disc = [](int x, int y) { return Radial(x, y, kIconSize) > 0.2f ? 1.0f : 0.0f; };
    const auto ring = [](int x, int y)
    {
        const float r = Radial(x, y, kIconSize);
        return r > 0.1f && r < 0.45f ? 1.0f : 0.0f;
    };
    tree.Write("IMAGES/charactericona.png", WritePng(Grey(kIconSize, disc), false));
    tree.Write("IMAGES/portalicona.png", WritePng(Grey(kIconSize, ring), false));
    tree.Write("IMAGES/ascendicona.png",
               WritePng(Grey(kIconSize, [](int x, int y) { return ArrowCoverage(x, y, true); }), false));
    tree.Write("IMAGES/descendicona.png",
               WritePng(Grey(kIconSize, [](int x, int y) { return ArrowCoverage(x, y, false); }), false));

    const struct
    {
        const char* name;
        float r, g, b;
    } icons[] = {
        {"IMAGES/charactericon.png", 0.2f, 0.9f, 0.25f},
        {"IMAGES/neutralicon.png", 0.95f, 0.85f, 0.2f},
        {"IMAGES/portalicon.png", 0.3f, 0.5f, 1.0f},
        {"IMAGES/ascendicon.png", 0.9f, 0.9f, 0.9f},
        {"IMAGES/descendicon.png", 0.9f, 0.6f, 0.3f},
        {"IMAGES/questgivericon.png", 1.0f, 0.75f, 0.1f},
        {"IMAGES/questgiverdoneicon.png", 0.6f, 0.6f, 0.65f},
    };
    for (const auto& icon : icons)
        tree.Write(icon.name, WritePng(Flat(kIconSize, icon.r, icon.g, icon.b), false));
}
// Map tile m of the 4 x 4 atlas covers the four cells around a corner point, one quadrant each (8 the
// north-west, 4 the north-east, 2 the south-west, 1 the south-east). Tile 15 is open floor all round; any
// other tile but 0 names the cells that are not floor, so the floor is the quadrants whose bit is clear,
// drawn with a bright rim where it meets the rock. Tile 0 shows nothing.
float MapCoverage(int tile, int px, int py)
{
    const auto floorAt = [tile](int x, int y)
    {
        if (tile == 0)
            return false;
        if (tile == 15)
            return true;
        const int bit = y < kAtlasTile / 2 ? (x < kAtlasTile / 2 ? 8 : 4) : (x < kAtlasTile / 2 ? 2 : 1);
        return (tile & bit) == 0;
    };
    if (!floorAt(px, py))
        return 0.0f;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const int x = std::clamp(px + dx, 0, kAtlasTile - 1);
            const int y = std::clamp(py + dy, 0, kAtlasTile - 1);
            if (!floorAt(x, y))
                return 0.95f;
        }
    return 0.55f;
}

void BuildMeshOverlays(ContentTree& tree)
{
    // Soft clouds: the fog's own dark colour is multiplied by them.
    tree.Write("IMAGES/black.png", WritePng(Grey(kFogSize,
                                                 [](int x, int y)
                                                 {
                                                     const float fx = static_cast<float>(x) * 0.19634954f;
                                                     const float fy = static_cast<float>(y) * 0.19634954f;
                                                     return 0.75f +
                                                            0.12f * std::sin(fx + 2.0f * std::sin(fy)) +
                                                            0.08f * std::cos(2.0f * fy - fx);
                                                 }),
                                            false));
    const int side = 4 * kAtlasTile;
    tree.Write("IMAGES/minimap.png", WritePng(Flat(side, 0.85f, 0.8f, 0.62f), false));
    tree.Write("IMAGES/minimapa.png",
               WritePng(Grey(side,
                             [](int x, int y)
                             {
                                 const int tile = (y / kAtlasTile) * 4 + x / kAtlasTile;
                                 return MapCoverage(tile, x % kAtlasTile, y % kAtlasTile);
                             }),
                        false));
}
} // namespace

void BuildLevelArtContent(ContentTree& tree)
{
    BuildArrowTrail(tree);
    BuildLights(tree);
    BuildMapIcons(tree);
    BuildMeshOverlays(tree);
}
} // namespace content
