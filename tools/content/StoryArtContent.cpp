// The pictures of the story the menus tell: the two intro pages' four paintings, "MENUS/intro.png" (the
// valley and its town at dusk) and "MENUS/intro4.png" (eyes in the caves under the hill) on the first,
// "MENUS/intro2.png" (the sealed gate of the deep ways) and "MENUS/intro5.png" (a hero and a dog before the
// cave) on the second, and the farewell's "MENUS/retire.png" (a cottage at sunset). Each is 512 x 512 in a
// gilt frame with rounded corners, opaque magenta outside it. "MENUS/black.png" with the alpha image
// "MENUS/gradient.png" (256 x 256) is the shade the pages lay over their text's edges: black, clear at the
// top rising to opaque at the bottom.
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
constexpr int kSize = 512;

struct Rgb
{
    float r = 0, g = 0, b = 0;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scaled(const Rgb& c, float k)
{
    return {c.r * k, c.g * k, c.b * k};
}

// Coverage of simple shapes, 1 inside with a soft edge about a pixel wide (coordinates in 0..1).
float Soft(float inside)
{
    return std::clamp(inside * kSize + 0.5f, 0.0f, 1.0f);
}
float Disc(float u, float v, float cu, float cv, float r)
{
    return Soft(r - std::hypot(u - cu, v - cv));
}
float Box(float u, float v, float u0, float v0, float u1, float v1)
{
    return Soft(std::min({u - u0, u1 - u, v - v0, v1 - v}));
}
// A roof or a spire: a triangle standing on the base from u0 to u1 at v1 with its tip at (tip, v0).
float Peak(float u, float v, float u0, float u1, float tip, float v0, float v1)
{
    if (v < v0 || v > v1)
        return 0.0f;
    const float t = (v - v0) / (v1 - v0);
    return Box(u, v, tip + (u0 - tip) * t, v0, tip + (u1 - tip) * t, v1);
}
// The top of a line of hills at u.
float Ridge(float u, float base, float height, std::uint32_t seed)
{
    return base - height * TileFractal(u * 6.0f, 0.5f, 64, 3, seed);
}

// A painting in its frame; the painter gives the colour at (u, v), both 0..1 from the top-left corner.
void WriteFramed(ContentTree& tree, const std::string& name, const std::function<Rgb(float, float)>& paint)
{
    const RgbaImage picture =
        Picture(kSize,
                [&](RgbaImage& image, int x, int y)
                {
                    const float u = (static_cast<float>(x) + 0.5f) / kSize,
                                v = (static_cast<float>(y) + 0.5f) / kSize;
                    const float du = std::fabs(u - 0.5f) * 2.0f, dv = std::fabs(v - 0.5f) * 2.0f;
                    const float rim = std::pow(std::pow(du, 6.0f) + std::pow(dv, 6.0f), 1.0f / 6.0f);
                    if (rim > 0.985f)
                    {
                        SetPixel(image, x, y, 1, 0, 1);
                        return;
                    }
                    Rgb c;
                    if (rim > 0.95f)
                    {
                        const float shine = 0.75f + 0.25f * std::cos((rim - 0.95f) * 90.0f);
                        c = Scaled({0.86f, 0.68f, 0.28f}, shine);
                    }
                    else
                        c = Scaled(paint(u, v), 1.0f - 0.35f * std::pow(rim, 4.0f));
                    SetPixel(image, x, y, c.r, c.g, c.b);
                });
    tree.Write(name, formats::WritePng(picture, false));
}

Rgb Sky(float v, const Rgb& top, const Rgb& horizon, float horizonV)
{
    return Mix(top, horizon, std::pow(std::clamp(v / horizonV, 0.0f, 1.0f), 1.6f));
}

Rgb Valley(float u, float v)
{
    const Rgb night{0.06f, 0.07f, 0.22f}, dusk{0.95f, 0.55f, 0.30f};
    Rgb c = Sky(v, night, dusk, 0.62f);
    if (LatticeNoise(static_cast<int>(u * 300), static_cast<int>(v * 300), 3) > 0.996f && v < 0.4f)
        c = Mix(c, {1, 1, 0.9f}, 0.8f);
    c = Mix(c, {0.95f, 0.93f, 0.80f}, Disc(u, v, 0.74f, 0.2f, 0.055f));
    const float far = Ridge(u, 0.6f, 0.12f, 11);
    if (v > far)
        c = Mix({0.22f, 0.20f, 0.35f}, {0.12f, 0.12f, 0.22f}, (v - far) * 8.0f);
    // The town on its hill: houses under roofs and the bell tower, their windows lit.
    const float hill = 0.7f - 0.12f * std::exp(-std::pow((u - 0.45f) * 4.0f, 2.0f));
    float town = 0.0f;
    for (int house = 0; house < 7; ++house)
    {
        const float left = 0.28f + 0.05f * static_cast<float>(house),
                    top = hill - 0.05f - 0.01f * (house % 3);
        town = std::max({town, Box(u, v, left, top, left + 0.04f, hill + 0.02f),
                         Peak(u, v, left - 0.005f, left + 0.045f, left + 0.02f, top - 0.03f, top)});
    }
    town = std::max({town, Box(u, v, 0.47f, hill - 0.17f, 0.5f, hill),
                     Peak(u, v, 0.465f, 0.505f, 0.485f, hill - 0.24f, hill - 0.17f)});
    if (town > 0.0f)
    {
        const bool window = LatticeNoise(static_cast<int>(u * 90), static_cast<int>(v * 90), 5) > 0.7f;
        c = Mix(c, window ? Rgb{1.0f, 0.8f, 0.35f} : Rgb{0.08f, 0.06f, 0.1f}, town);
    }
    if (v > hill + 0.02f)
    {
        const float grass = TileFractal(u * 20.0f, v * 20.0f, 64, 4, 21);
        c = Mix({0.10f, 0.18f, 0.08f}, {0.18f, 0.28f, 0.10f}, grass);
        c = Scaled(c, 1.0f - (v - hill) * 0.8f);
    }
    return c;
}

Rgb Caves(float u, float v)
{
    const float stone = TileFractal(u * 8.0f, v * 8.0f, 64, 4, 31);
    Rgb c = Mix({0.10f, 0.08f, 0.07f}, {0.32f, 0.27f, 0.22f}, stone);
    // The mouth of a deeper cave, lit red from below.
    const float mouth = std::hypot((u - 0.5f) / 0.32f, (v - 0.62f) / 0.26f);
    if (mouth < 1.0f)
        c = Mix({0.45f, 0.08f, 0.03f}, {0.02f, 0.0f, 0.02f},
                std::pow(1.0f - (v - 0.36f) / 0.52f, 0.5f) * 0.6f + mouth * 0.4f);
    // Teeth of rock hanging from the roof.
    for (int k = 0; k < 9; ++k)
    {
        const float at = 0.08f + 0.105f * static_cast<float>(k),
                    length = 0.1f + 0.12f * LatticeNoise(k, 1, 7);
        // Upside down: the base along the roof, the tip below it.
        c = Mix(c, {0.14f, 0.11f, 0.09f}, Peak(u, 1.0f - v, at - 0.03f, at + 0.03f, at, 1.0f - length, 1.0f));
    }
    // Eyes in the dark, in pairs.
    const float eyes[][2] = {{0.38f, 0.6f}, {0.6f, 0.55f}, {0.5f, 0.72f}, {0.68f, 0.7f}};
    for (const auto& e : eyes)
        for (const float side : {-0.018f, 0.018f})
            c = Mix(c, {1.0f, 0.85f, 0.15f}, Disc(u, v, e[0] + side, e[1], 0.008f));
    return c;
}

Rgb Gate(float u, float v)
{
    const float stone = TileFractal(u * 10.0f, v * 10.0f, 64, 4, 41);
    const bool joint = std::fmod(v * 12.0f, 1.0f) < 0.06f ||
                       std::fmod(u * 6.0f + (static_cast<int>(v * 12.0f) % 2) * 0.5f, 1.0f) < 0.04f;
    Rgb c = Mix({0.18f, 0.17f, 0.16f}, {0.40f, 0.38f, 0.34f}, stone);
    if (joint)
        c = Scaled(c, 0.6f);
    // The arch and its door.
    const float arch = std::max(Box(u, v, 0.3f, 0.4f, 0.7f, 0.95f), Disc(u, v, 0.5f, 0.4f, 0.2f));
    c = Mix(c, {0.10f, 0.06f, 0.04f}, arch);
    if (arch > 0.5f && std::fmod(u * 20.0f, 1.0f) < 0.08f)
        c = Scaled(c, 0.5f);
    // The broken seal.
    const float ring = Soft(0.012f - std::fabs(std::hypot(u - 0.5f, v - 0.55f) - 0.09f));
    const float crack =
        Soft(0.006f - std::fabs((u - 0.5f) - 0.3f * (v - 0.55f))) * Box(u, v, 0.38f, 0.44f, 0.62f, 0.66f);
    c = Mix(c, {0.86f, 0.68f, 0.28f}, std::max(ring - crack, 0.0f));
    // Torches either side.
    for (const float side : {0.17f, 0.83f})
    {
        const float glow = std::exp(-std::pow(std::hypot(u - side, v - 0.45f) / 0.12f, 2.0f));
        c = Mix(c, {1.0f, 0.6f, 0.2f}, glow * 0.8f);
        c = Mix(c, {1.0f, 0.95f, 0.6f}, Disc(u, v, side, 0.45f, 0.02f));
        c = Mix(c, {0.2f, 0.12f, 0.06f}, Box(u, v, side - 0.008f, 0.47f, side + 0.008f, 0.56f));
    }
    return c;
}

Rgb Hero(float u, float v)
{
    Rgb c = Sky(v, {0.20f, 0.12f, 0.35f}, {1.0f, 0.62f, 0.25f}, 0.65f);
    c = Mix(c, {1.0f, 0.9f, 0.55f}, Disc(u, v, 0.3f, 0.62f, 0.08f));
    const float far = Ridge(u, 0.66f, 0.1f, 51);
    if (v > far)
        c = {0.25f, 0.15f, 0.25f};
    // The dark mouth in the far hill.
    if (v > far)
        c = Mix(c, {0.03f, 0.02f, 0.04f}, Box(u, v, 0.68f, 0.6f, 0.76f, 0.7f));
    const float ground = 0.8f + 0.03f * std::sin(u * 7.0f);
    const Rgb shadow{0.05f, 0.04f, 0.06f};
    if (v > ground)
        c = shadow;
    // The hero: legs, body, head, and the sword held up; the dog at his side.
    float figure = std::max(
        {Box(u, v, 0.40f, ground - 0.10f, 0.415f, ground), Box(u, v, 0.43f, ground - 0.10f, 0.445f, ground),
         Box(u, v, 0.395f, ground - 0.23f, 0.45f, ground - 0.09f), Disc(u, v, 0.422f, ground - 0.26f, 0.028f),
         Box(u, v, 0.45f, ground - 0.2f, 0.49f, ground - 0.185f),
         Box(u, v, 0.482f, ground - 0.34f, 0.49f, ground - 0.19f)});
    const float dog = std::max(
        {Disc(u, v, 0.53f, ground - 0.045f, 0.03f), Disc(u, v, 0.565f, ground - 0.07f, 0.02f),
         Box(u, v, 0.515f, ground - 0.03f, 0.522f, ground), Box(u, v, 0.54f, ground - 0.03f, 0.547f, ground),
         Peak(u, v, 0.558f, 0.572f, 0.562f, ground - 0.1f, ground - 0.08f)});
    c = Mix(c, shadow, std::max(figure, dog));
    return c;
}

Rgb Cottage(float u, float v)
{
    Rgb c = Sky(v, {0.30f, 0.35f, 0.6f}, {1.0f, 0.7f, 0.4f}, 0.6f);
    c = Mix(c, {1.0f, 0.85f, 0.5f}, Disc(u, v, 0.78f, 0.56f, 0.07f));
    const float far = Ridge(u, 0.6f, 0.08f, 61);
    if (v > far)
        c = Mix({0.35f, 0.45f, 0.25f}, {0.2f, 0.3f, 0.12f}, (v - far) * 3.0f);
    // The cottage, its thatch, the lit window and the smoke from its chimney.
    const float walls = Box(u, v, 0.25f, 0.55f, 0.55f, 0.75f);
    c = Mix(c, {0.75f, 0.68f, 0.55f}, walls);
    c = Mix(c, {0.55f, 0.42f, 0.2f}, Peak(u, v, 0.22f, 0.58f, 0.4f, 0.38f, 0.56f));
    c = Mix(c, {0.35f, 0.3f, 0.28f}, Box(u, v, 0.47f, 0.38f, 0.51f, 0.5f));
    c = Mix(c, {1.0f, 0.8f, 0.35f}, Box(u, v, 0.3f, 0.6f, 0.36f, 0.66f));
    c = Mix(c, {0.3f, 0.2f, 0.12f}, Box(u, v, 0.42f, 0.62f, 0.48f, 0.75f));
    for (int puff = 0; puff < 5; ++puff)
        c = Mix(c, {0.8f, 0.8f, 0.82f},
                0.5f * Disc(u, v, 0.49f + 0.03f * puff, 0.34f - 0.05f * puff, 0.02f + 0.006f * puff));
    // The old tree beside it.
    c = Mix(c, {0.2f, 0.12f, 0.06f}, Box(u, v, 0.66f, 0.5f, 0.69f, 0.76f));
    c = Mix(c, {0.15f, 0.3f, 0.1f},
            Disc(u, v, 0.675f, 0.45f, 0.09f) * (0.7f + 0.3f * TileFractal(u * 30, v * 30, 64, 2, 63)));
    if (v > 0.75f)
        c = Mix({0.25f, 0.4f, 0.15f}, {0.15f, 0.25f, 0.08f}, TileFractal(u * 25, v * 25, 64, 3, 65));
    return c;
}
} // namespace

void BuildStoryArtContent(ContentTree& tree)
{
    WriteFramed(tree, "MENUS/intro.png", Valley);
    WriteFramed(tree, "MENUS/intro4.png", Caves);
    WriteFramed(tree, "MENUS/intro2.png", Gate);
    WriteFramed(tree, "MENUS/intro5.png", Hero);
    WriteFramed(tree, "MENUS/retire.png", Cottage);

    constexpr int kShadeSize = 256;
    tree.Write("MENUS/black.png", formats::WritePng(Picture(kShadeSize, [](RgbaImage& image, int x, int y)
                                                            { SetPixel(image, x, y, 0, 0, 0); }),
                                                    false));
    tree.Write("MENUS/gradient.png",
               formats::WritePng(Picture(kShadeSize,
                                         [](RgbaImage& image, int x, int y)
                                         {
                                             const float v = (static_cast<float>(y) + 0.5f) / kShadeSize;
                                             const float a = std::clamp((v - 0.1f) / 0.9f, 0.0f, 1.0f);
                                             SetPixel(image, x, y, a, a, a);
                                         }),
                                 false));
}
} // namespace content
