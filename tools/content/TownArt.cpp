// The sample town's pictures, the houses and trees its scene is built of, and the models of its props.
#include "tools/content/TownArt.h"

#include "tools/formats/StaticMeshFile.h"

#include <algorithm>
#include <cmath>

using namespace formats;

namespace content::town
{
namespace
{
constexpr float kPi = 3.14159265f;
// Width and height in pixels of each picture made here. The shade functions work in fractions of
// the picture, so changing this alters the sharpness and not the layout.
constexpr int kPictureSize = 128;

Vec3f Sub(const Vec3f& a, const Vec3f& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The order of the arguments decides the sign: up (0, 1, 0) crossed with right (1, 0, 0) gives (0,
// 0, -1), and swapping them gives (0, 0, 1). Face and AddTriangle rely on this to turn a corner
// order into an outward normal.
Vec3f Cross(const Vec3f& a, const Vec3f& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vec3f& a, const Vec3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const Vec3f& a)
{
    return std::sqrt(Dot(a, a));
}

// A vector without length gives straight up instead of a division by zero, so a triangle with no
// area still gets a usable normal.
Vec3f Unit(const Vec3f& a)
{
    const float l = Length(a);
    return l > 0 ? Vec3f{a.x / l, a.y / l, a.z / l} : Vec3f{0, 1, 0};
}

// A face of the corners given bottom-left, top-left, top-right, bottom-right; turned round when its normal
// would face away from outward.
Quad Face(const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d, const Vec3f& outward)
{
    // The first three corners alone set the normal. They must not lie on one line, and the fourth
    // should lie in their plane.
    Vec3f n = Unit(Cross(Sub(b, a), Sub(c, a)));
    // Only the sign of the product matters, so outward may be a rough direction of any length,
    // such as (-1, 1, 0) for a roof slope. Reversing the corners swaps left and right but keeps
    // bottom and top in their places, so the picture stays upright.
    if (Dot(n, outward) < 0)
        return {{d, c, b, a}, {-n.x, -n.y, -n.z}};
    return {{a, b, c, d}, n};
}

// Coordinates that repeat the picture every scale units along the quad's sides.
void TiledUv(const Quad& quad, float scale, Vec2f (&uv)[4])
{
    // Corner 0 to corner 3 is measured as the width and corner 0 to corner 1 as the height. A side
    // 4.4 by 4.6 at scale 2 shows the picture 2.2 times across and 2.3 times up. The v coordinate
    // grows downward from 0 at the top edge, so a cut-off repeat falls at the bottom.
    const float w = Length(Sub(quad.corners[3], quad.corners[0])) / scale;
    const float h = Length(Sub(quad.corners[1], quad.corners[0])) / scale;
    uv[0] = {0, h};
    uv[1] = {0, 0};
    uv[2] = {w, 0};
    uv[3] = {w, h};
}

// The faces of a box but its floor (never seen), for the props.
std::vector<Quad> OpenBox(const Vec3f& lo, const Vec3f& hi)
{
    // Relies on BoxQuads giving the floor as its last face.
    std::vector<Quad> faces = BoxQuads(lo, hi);
    faces.pop_back();
    return faces;
}

// A prop model of several pictures: the quads of each picture in a face group of its own slot.
struct PropModel
{
    // Runs in step with quads: entry i of both belongs together, and i also becomes the texture
    // index, the material slot and the object's place in the written model.
    std::vector<std::string> pictures;
    std::vector<std::vector<Quad>> quads;

    // Finds the list of a picture or starts an empty one, growing both vectors together. The
    // reference holds only until a call with a new picture, which may move the lists in memory, so
    // it shouldn't be kept.
    std::vector<Quad>& Of(const std::string& picture)
    {
        for (size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i] == picture)
                return quads[i];
        pictures.push_back(picture);
        quads.emplace_back();
        return quads.back();
    }
    // Adding to a picture already in use extends its group, so parts can be added in any order
    // without using up more slots.
    void Add(const std::string& picture, const std::vector<Quad>& faces)
    {
        std::vector<Quad>& list = Of(picture);
        list.insert(list.end(), faces.begin(), faces.end());
    }

    std::vector<std::uint8_t> Write(float uvScale) const
    {
        StaticMeshFile mesh;
        // Gives each picture a texture, a material and an object, tied together by the same index.
        // A stall with a cloth1 awning gets timber as 0, cloth1 as 1, iron as 2 and cloth0 as 3.
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            mesh.textures.push_back({pictures[i], static_cast<std::int32_t>(i)});
            MaterialRecord material;
            material.name = "TOWNPROP" + std::to_string(i);
            material.slot = static_cast<std::int32_t>(i);
            material.textures[MaterialRecord::Colour] = static_cast<std::int32_t>(i);
            mesh.materials.push_back(material);
            std::vector<std::array<Vec2f, 4>> coords;
            // Coordinates are added in the order of the quads, because QuadsObject is given the
            // two lists side by side.
            for (const Quad& quad : quads[i])
            {
                Vec2f uv[4];
                TiledUv(quad, uvScale, uv);
                coords.push_back({uv[0], uv[1], uv[2], uv[3]});
            }
            StaticMeshFile::Object object = QuadsObject(quads[i], coords);
            // The group's slot is what links the object to its material, so it must equal the slot
            // set above. It is a 16-bit field, unlike the material's.
            object.groups.front().slot = static_cast<std::int16_t>(i);
            mesh.objects.push_back(object);
        }
        return WriteStaticMesh(mesh);
    }
};

// A picture of the shade function over the unit square.
RgbaImage ShadedPicture(float (*shade)(float u, float v, float (&rgb)[3]))
{
    // Pixel positions become fractions of the side, so x = 64 gives u = 0.5. Passing the shade as
    // a plain function pointer lets one routine draw the pictures of both the town and the props.
    return Picture(kPictureSize,
                   [shade](RgbaImage& image, int x, int y)
                   {
                       // Left unset here, so a shade function must fill all three values on every
                       // path. What it returns is the alpha, which is 1 in all the shades below.
                       float rgb[3];
                       const float u = static_cast<float>(x) / kPictureSize,
                                   v = static_cast<float>(y) / kPictureSize;
                       const float a = shade(u, v, rgb);
                       SetPixel(image, x, y, rgb[0], rgb[1], rgb[2], a);
                   });
}

void Set(float (&rgb)[3], float r, float g, float b, float k)
{
    rgb[0] = r * k;
    rgb[1] = g * k;
    rgb[2] = b * k;
}

float GrassShade(float u, float v, float (&rgb)[3])
{
    // The noise repeats after the period given as the third argument. Stretching the unit square
    // over 8 with a period of 8 makes opposite edges meet, so the picture can be tiled without a
    // seam. A stretch that is no whole multiple of the period would show one.
    const float n = TileFractal(u * 8, v * 8, 8, 4, 5);
    // Each channel has its own base and range, so the noise shifts the hue a little as well as the
    // brightness. At n = 0.5 the colour is 0.275, 0.55, 0.17.
    rgb[0] = 0.2f + 0.15f * n;
    rgb[1] = 0.4f + 0.3f * n;
    rgb[2] = 0.12f + 0.1f * n;
    return 1;
}

// Rounded setts in offset rows with dark joints.
float CobbleShade(float u, float v, float (&rgb)[3])
{
    // Six rows of four setts, with odd rows moved by half a sett. The row count must stay even, or
    // the offset would not alternate where the picture repeats.
    const float row = v * 6;
    const float col = u * 4 + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
    const float dx = std::fmod(col, 1.0f) - 0.5f, dy = std::fmod(row, 1.0f) - 0.5f;
    // Distance from the sett's centre, weighted more heavily up and down. Halfway along a side it
    // is about 0.39 and at the middle of the top edge about 0.63, so with the limit of 0.5 below,
    // the dark joints run between the rows and reach between neighbours at the corners.
    const float round = std::sqrt(dx * dx * 0.6f + dy * dy * 1.6f);
    const float n = TileFractal(u * 8, v * 8, 8, 3, 31);
    // One brightness per sett. The remainders let the half sett cut off at the right edge share
    // its value with the other half at the left: in an odd row, columns 0 and 4 both look up 0.
    const float stone = LatticeNoise(static_cast<int>(col) % 4, static_cast<int>(row) % 6, 9);
    const float k = round > 0.5f ? 0.5f : (0.8f + 0.12f * stone + 0.12f * n) * (1.05f - 0.3f * round);
    Set(rgb, 0.8f, 0.74f, 0.64f, k);
    return 1;
}

// Light plaster between dark beams along the edges and one across the middle.
float PlasterShade(float u, float v, float (&rgb)[3])
{
    const float n = TileFractal(u * 8, v * 8, 8, 3, 41);
    // The beams are part of the picture, so a wall must show it once per panel; tiling it by size
    // would cut the frame at odd places.
    const bool beam = u < 0.06f || u > 0.94f || v < 0.06f || v > 0.94f || std::fabs(v - 0.5f) < 0.03f;
    if (beam)
        Set(rgb, 0.36f, 0.24f, 0.14f, 0.8f + 0.2f * n);
    else
        Set(rgb, 0.9f, 0.85f, 0.72f, 0.85f + 0.15f * n);
    return 1;
}

// Overlapping red clay tiles in courses.
float RoofShade(float u, float v, float (&rgb)[3])
{
    const float row = v * 8;
    const float col = u * 6 + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
    // Runs from 0 at the top of a course to 1 at its lower edge. The brightness rises with it from
    // 0.55 to 1, which makes the upper part of a tile look shaded by the course above.
    const float inRow = std::fmod(row, 1.0f);
    const float edge = std::fmod(col, 1.0f) < 0.06f ? 0.6f : 1.0f;
    const float n = TileFractal(u * 8, v * 8, 8, 3, 51);
    Set(rgb, 0.62f, 0.24f, 0.16f, (0.55f + 0.45f * inRow) * edge * (0.85f + 0.25f * n));
    return 1;
}

float TimberShade(float u, float v, float (&rgb)[3])
{
    const float grain = TileFractal(u * 2, v * 16, 2, 3, 61);
    // Darkens the 4% at either side of each of the four planks. The dark halves of neighbours meet
    // as one joint, also across the picture's edge.
    const float plank = std::fabs(std::fmod(u * 4, 1.0f) - 0.5f) > 0.46f ? 0.55f : 1.0f;
    Set(rgb, 0.5f, 0.34f, 0.2f, (0.7f + 0.35f * grain) * plank);
    return 1;
}

// A plank door in a stone surround.
float DoorShade(float u, float v, float (&rgb)[3])
{
    // The surround covers the sides and the top but not the bottom, so the planks reach the
    // ground.
    if (u < 0.1f || u > 0.9f || v < 0.08f)
    {
        Set(rgb, 0.55f, 0.53f, 0.5f, 0.8f + 0.2f * TileFractal(u * 8, v * 8, 8, 2, 71));
        return 1;
    }
    const float grain = TileFractal(u * 3, v * 12, 3, 3, 73);
    const float plank = std::fabs(std::fmod(u * 5, 1.0f) - 0.5f) > 0.44f ? 0.5f : 1.0f;
    // A brighter spot at the right, just below the middle. It multiplies the plank colour, so the
    // grain still shows in it.
    const float knob = std::hypot(u - 0.78f, v - 0.55f) < 0.04f ? 1.6f : 1.0f;
    Set(rgb, 0.38f, 0.22f, 0.1f, (0.75f + 0.3f * grain) * plank * knob);
    return 1;
}

// Four warm panes in a wooden frame.
float WindowShade(float u, float v, float (&rgb)[3])
{
    const bool frame = u < 0.1f || u > 0.9f || v < 0.1f || v > 0.9f || std::fabs(u - 0.5f) < 0.04f ||
                       std::fabs(v - 0.5f) < 0.04f;
    if (frame)
        Set(rgb, 0.33f, 0.2f, 0.1f, 1.0f);
    else
        Set(rgb, 0.95f, 0.75f, 0.35f, 0.65f + 0.35f * (1 - v));
    return 1;
}

// A colour that noise darkens and lightens: the noise's stretch across and down, its period and octaves and
// seed, and the brightness it varies about.
struct Noisy
{
    float r, g, b;
    // These should be whole multiples of the period to keep the picture seamless. Bark uses 4
    // across and 16 down with a period of 4, so its noise repeats four times down and looks drawn
    // out into upright streaks.
    float across, down;
    int period, octaves;
    std::uint32_t seed;
    float base, amount;
};
// The values index kNoisy, so the two must keep the same order and length.
enum NoisyKind
{
    BarkNoise,
    LeavesNoise,
    IronNoise,
    WaterNoise
};
constexpr Noisy kNoisy[] = {
    {0.35f, 0.25f, 0.16f, 4, 16, 4, 3, 81, 0.6f, 0.5f},
    {0.16f, 0.38f, 0.14f, 8, 8, 8, 4, 91, 0.55f, 0.6f},
    {0.22f, 0.22f, 0.24f, 8, 8, 8, 2, 111, 0.8f, 0.3f},
    {0.18f, 0.34f, 0.5f, 4, 4, 4, 3, 121, 0.7f, 0.35f},
};

// A shade pointer has no room for extra arguments, so the kind is a template argument and each
// kind becomes a plain function with the signature that ShadedPicture takes.
template <NoisyKind Kind> float NoisyShade(float u, float v, float (&rgb)[3])
{
    const Noisy& n = kNoisy[Kind];
    Set(rgb, n.r, n.g, n.b,
        n.base + n.amount * TileFractal(u * n.across, v * n.down, n.period, n.octaves, n.seed));
    return 1;
}

float StoneShade(float u, float v, float (&rgb)[3])
{
    const float row = v * 4;
    const float col = u * 2 + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
    // Joints lie along the start of each block. A row is a quarter of the picture and a block half
    // of it, so 7% of the one and 4% of the other come out nearly equal, at 0.0175 and 0.02.
    const bool joint = std::fmod(row, 1.0f) < 0.07f || std::fmod(col, 1.0f) < 0.04f;
    const float n = TileFractal(u * 8, v * 8, 8, 3, 101);
    Set(rgb, 0.55f, 0.55f, 0.58f, joint ? 0.4f : 0.7f + 0.25f * n);
    return 1;
}

// The crypt's way down: steps fading into the dark.
float StairwellShade(float, float v, float (&rgb)[3])
{
    const float step = std::fmod(v * 5, 1.0f) < 0.12f ? 0.6f : 1.0f;
    // Falls to black at v = 0.9, and the maximum stops it going negative below that. Halfway down
    // it is 0.4 * 1 * 0.6 = 0.24.
    Set(rgb, 0.3f, 0.28f, 0.27f, std::max(0.0f, 0.9f - v) * step * 0.6f);
    return 1;
}

float LanternShade(float u, float v, float (&rgb)[3])
{
    const bool frame = u < 0.12f || u > 0.88f || v < 0.12f || v > 0.88f;
    if (frame)
        Set(rgb, 0.2f, 0.2f, 0.2f, 1.0f);
    else
        Set(rgb, 1.0f, 0.85f, 0.45f, 1.0f);
    return 1;
}

// Awning cloth in broad stripes of a colour and cream.
template <int Colour> float ClothShade(float u, float v, float (&rgb)[3])
{
    static constexpr float colours[][3] = {
        {0.7f, 0.15f, 0.12f}, {0.15f, 0.35f, 0.7f}, {0.2f, 0.55f, 0.25f}, {0.6f, 0.2f, 0.6f}};
    // Stripes 0, 2 and 4 take the colour and 1, 3 and 5 the cream. The even number keeps them
    // alternating when the awning repeats the picture.
    const bool stripe = static_cast<int>(u * 6) % 2 == 0;
    const float n = 0.9f + 0.1f * TileFractal(u * 8, v * 8, 8, 2, 131);
    if (stripe)
        Set(rgb, colours[Colour][0], colours[Colour][1], colours[Colour][2], n);
    else
        Set(rgb, 0.92f, 0.88f, 0.78f, n);
    return 1;
}

// The crypt over the way down: a stone house with a dark doorway on its south side and steps before it.
// Its front stands 2.2 in front of its origin, where the marker puts it.
std::vector<std::uint8_t> CryptModel()
{
    PropModel model;
    // w and d are half the width and depth, so the walls measure 4.4 by 4.4 about the origin.
    const float w = 2.2f, d = 2.2f, h = 4.6f;
    model.Add("stone.png", OpenBox({-w, 0, -d}, {w, h, d}));
    // A pitched stone roof over the walls, its gables closed.
    const float top = h + 1.8f, eave = h, over = 0.3f;
    // The slopes reach 0.3 past the walls and meet at x = 0. The gables name their top corner
    // twice, which makes a triangle out of a quad; the first three corners still differ, so Face
    // can find the normal.
    model.Add("stone.png", {Face({-w - over, eave, -d - over}, {0, top, -d - over}, {0, top, d + over},
                                 {-w - over, eave, d + over}, {-1, 1, 0}),
                            Face({w + over, eave, d + over}, {0, top, d + over}, {0, top, -d - over},
                                 {w + over, eave, -d - over}, {1, 1, 0}),
                            Face({-w, eave, -d}, {0, top, -d}, {0, top, -d}, {w, eave, -d}, {0, 0, -1}),
                            Face({w, eave, d}, {0, top, d}, {0, top, d}, {-w, eave, d}, {0, 0, 1})});
    // The doorway: the way down in the dark, framed by two pillars, and a step before it.
    model.Add("stairwell.png", {Face({-1.2f, 0.0f, -d - 0.02f}, {-1.2f, 3.4f, -d - 0.02f},
                                     {1.2f, 3.4f, -d - 0.02f}, {1.2f, 0.0f, -d - 0.02f}, {0, 0, -1})});
    // Here x is a pillar's left edge. With a width of 0.4 the pillars fill -1.6 to -1.2 and 1.2 to
    // 1.6, just beside the doorway's 2.4 width.
    for (const float x : {-1.6f, 1.2f})
        model.Add("stone.png", OpenBox({x, 0, -d - 0.4f}, {x + 0.4f, 3.8f, -d}));
    // The lintel starts at 3.8, where the pillars end, and spans both.
    model.Add("stone.png", OpenBox({-1.6f, 3.8f, -d - 0.4f}, {1.6f, 4.3f, -d}));
    model.Add("stone.png", OpenBox({-1.4f, 0, -d - 1.0f}, {1.4f, 0.25f, -d}));
    return model.Write(2.0f);
}

// A market stall: a counter, four posts and a sloping striped awning, open toward -z (the customers' side).
std::vector<std::uint8_t> StallModel(const std::string& cloth)
{
    PropModel model;
    const float w = 2.4f, d = 1.0f;
    model.Add("timber.png", OpenBox({-w, 0, -d}, {w, 1.2f, d}));
    // The second value takes off the post's width of 0.25, so the right-hand posts end flush with
    // the counter at 2.4.
    for (const float x : {-w, w - 0.25f})
    {
        model.Add("timber.png", OpenBox({x, 0, d - 0.25f}, {x + 0.25f, 4.4f, d}));
        // The front posts stand on the counter and stop at 3.8, just under the awning, which is
        // about 3.83 high at the counter's front edge.
        model.Add("timber.png", OpenBox({x, 1.2f, -d}, {x + 0.25f, 3.8f, -d + 0.25f}));
    }
    const Quad awning = Face({-w - 0.3f, 3.6f, -d - 0.8f}, {-w - 0.3f, 4.5f, d + 0.3f},
                             {w + 0.3f, 4.5f, d + 0.3f}, {w + 0.3f, 3.6f, -d - 0.8f}, {0, 1, -0.3f});
    // The same corners in reverse with the normal turned round, so the cloth can also be seen from
    // below. The corners are taken from the finished awning, in whichever order Face left them.
    const Quad under{{awning.corners[3], awning.corners[2], awning.corners[1], awning.corners[0]},
                     {-awning.normal.x, -awning.normal.y, -awning.normal.z}};
    model.Add(cloth, {awning, under});
    // Wares on the counter.
    model.Add("iron.png", OpenBox({-1.6f, 1.2f, -0.4f}, {-0.6f, 1.7f, 0.4f}));
    // Used for the wares whatever the awning is. In the stall whose awning is cloth0 too, these
    // faces join the awning's group, so that model has three pictures instead of four.
    model.Add("cloth0.png", OpenBox({0.4f, 1.2f, -0.5f}, {1.6f, 1.5f, 0.3f}));
    return model.Write(1.5f);
}

// A lamp post: an iron post with a lantern at its top, 7.4 above the ground.
std::vector<std::uint8_t> LampModel()
{
    PropModel model;
    // The boxes are stacked from the ground up, each starting at the height where the one below
    // ends, so changing one height means moving those above it. The lantern from 6.95 to 7.85 has
    // its middle at the 7.4 named above.
    model.Add("stone.png", OpenBox({-0.45f, 0, -0.45f}, {0.45f, 0.5f, 0.45f}));
    model.Add("iron.png", OpenBox({-0.15f, 0.5f, -0.15f}, {0.15f, 6.8f, 0.15f}));
    model.Add("iron.png", OpenBox({-0.5f, 6.8f, -0.5f}, {0.5f, 6.95f, 0.5f}));
    model.Add("lantern.png", OpenBox({-0.4f, 6.95f, -0.4f}, {0.4f, 7.85f, 0.4f}));
    model.Add("iron.png", OpenBox({-0.55f, 7.85f, -0.55f}, {0.55f, 8.05f, 0.55f}));
    return model.Write(1.0f);
}

// What a lamp post takes of the ground: a box a movement tile and a bit across, so the tiles the post stands
// on are closed to walks (the post itself is thinner than a tile).
std::vector<std::uint8_t> PostCollisionModel()
{
    PropModel model;
    // A model needs a picture for its faces, so the box borrows the iron one.
    model.Add("iron.png", OpenBox({-0.8f, 0, -0.8f}, {0.8f, 8.0f, 0.8f}));
    return model.Write(1.0f);
}

// A stone well with a little roof on two posts.
std::vector<std::uint8_t> WellModel()
{
    PropModel model;
    const float r = 1.6f;
    model.Add("stone.png", OpenBox({-r, 0, -r}, {r, 1.2f, r}));
    // The stone box below is closed at 1.2. The water lies 0.02 above its top, since two faces at
    // the same height would flicker through each other, and leaves a rim of 0.3 all round.
    model.Add("water.png", {Face({-r + 0.3f, 1.22f, -r + 0.3f}, {-r + 0.3f, 1.22f, r - 0.3f},
                                 {r - 0.3f, 1.22f, r - 0.3f}, {r - 0.3f, 1.22f, -r + 0.3f}, {0, 1, 0})});
    for (const float x : {-r, r - 0.3f})
        model.Add("timber.png", OpenBox({x, 1.2f, -0.15f}, {x + 0.3f, 4.2f, 0.15f}));
    model.Add("timber.png", OpenBox({-r, 3.6f, -0.1f}, {r, 3.8f, 0.1f}));
    model.Add("roof.png", {Face({-r - 0.4f, 3.9f, -r - 0.3f}, {0, 5.0f, -r - 0.3f}, {0, 5.0f, r + 0.3f},
                                {-r - 0.4f, 3.9f, r + 0.3f}, {-1, 1, 0}),
                           Face({r + 0.4f, 3.9f, r + 0.3f}, {0, 5.0f, r + 0.3f}, {0, 5.0f, -r - 0.3f},
                                {r + 0.4f, 3.9f, -r - 0.3f}, {1, 1, 0})});
    return model.Write(1.5f);
}

// The fish pond: water in an eight-sided ring of stones, 6 across.
std::vector<std::uint8_t> PondModel()
{
    PropModel model;
    const int sides = 8;
    // Distances from the centre to the corners of the two rings.
    const float inner = 5.0f, outer = 6.0f;
    std::vector<Quad> water, rim;
    for (int k = 0; k < sides; ++k)
    {
        // Each side spans 45 degrees, from a0 to a1, and the last one ends back at the first
        // corner.
        const float a0 = 2 * kPi * static_cast<float>(k) / sides,
                    a1 = 2 * kPi * static_cast<float>(k + 1) / sides;
        const Vec3f i0{inner * std::cos(a0), 0.1f, inner * std::sin(a0)};
        const Vec3f i1{inner * std::cos(a1), 0.1f, inner * std::sin(a1)};
        // The centre stands as both the first and the last corner, making each piece of water a
        // triangle.
        water.push_back(Face({0, 0.1f, 0}, i0, i1, {0, 0.1f, 0}, {0, 1, 0}));
        const Vec3f o0{outer * std::cos(a0), 0.7f, outer * std::sin(a0)};
        const Vec3f o1{outer * std::cos(a1), 0.7f, outer * std::sin(a1)};
        const Vec3f t0{i0.x, 0.7f, i0.z}, t1{i1.x, 0.7f, i1.z};
        rim.push_back(Face(t0, o0, o1, t1, {0, 1, 0}));
        // The direction at a0 is 22.5 degrees off the true middle of the side. That is near
        // enough, as Face only needs to know which way is out.
        rim.push_back(Face({o0.x, 0, o0.z}, o0, o1, {o1.x, 0, o1.z}, {std::cos(a0), 0, std::sin(a0)}));
        // The inner wall points toward the centre, so the ring can be seen across the water.
        rim.push_back(Face(i0, t0, t1, i1, {-std::cos(a0), 0, -std::sin(a0)}));
    }
    model.Add("water.png", water);
    model.Add("stone.png", rim);
    return model.Write(2.0f);
}
} // namespace

void QuadMesh::Add(const Vec3f (&corners)[4], const Vec3f& normal, const Vec2f (&uv)[4], Material material)
{
    geometry.AddQuad(corners, normal, uv, material);
}

// Unlike Face, this has no outward direction to correct the winding. The corners must come as
// bottom-left, top, bottom-right seen from outside, or the normal points inward.
void QuadMesh::AddTriangle(const Vec3f& a, const Vec3f& b, const Vec3f& c, Material material, float uvScale)
{
    // A quad whose last corner repeats the third: its second triangle has no area.
    const Vec3f n = Unit(Cross(Sub(b, a), Sub(c, a)));
    const Vec3f along = Unit(Sub(c, a));
    // Measures u along the base from a to c and v by height from the ground. A base 10 long at a
    // scale of 5 runs from u = 0 to 2, with the top at 1 when it stands over the middle. The base
    // should be level for the picture to sit straight.
    const auto uv = [&](const Vec3f& p) { return Vec2f{Dot(Sub(p, a), along) / uvScale, -p.y / uvScale}; };
    const Vec3f corners[4] = {a, b, c, c};
    const Vec2f coords[4] = {uv(a), uv(b), uv(c), uv(c)};
    geometry.AddQuad(corners, n, coords, material);
}

void QuadMesh::AddBox(const Vec3f& minimum, const Vec3f& maximum, Material material, float uvScale)
{
    // Drops the floor as OpenBox does, so a box that can be seen from below would look open.
    std::vector<Quad> faces = BoxQuads(minimum, maximum);
    faces.pop_back();
    for (const Quad& quad : faces)
    {
        Vec2f uv[4];
        TiledUv(quad, uvScale, uv);
        Add(quad.corners, quad.normal, uv, material);
    }
}

// Uses one fixed set of coordinates whatever the quad's size, so the picture is stretched to fit
// instead of tiled. Doors, windows and wall panels need this to show their frames whole.
void QuadMesh::AddPanel(const Quad& quad, Material material)
{
    Add(quad.corners, quad.normal, kQuadUv, material);
}

void QuadMesh::Bake()
{
    // The shade depends on the direction of a face and not on its place, so buildings cast no
    // shadow on one another here.
    geometry.Bake(
        [](const Vec3f&, const Vec3f& normal)
        {
            const float shade = SunShade(normal);
            return Vec3f{shade, shade, shade};
        });
}

float SunShade(const Vec3f& normal)
{
    // Toward the sun of the town's scene, which shines down from (-0.4, -1, 0.3).
    const Vec3f toSun = Unit({0.4f, 1.0f, -0.3f});
    // Faces turned away from the sun stay at 0.5 instead of going black. A flat roof gets about
    // 0.95, a wall facing -z about 0.63, and one facing +z exactly 0.5.
    return std::clamp(0.5f + 0.5f * std::max(0.0f, Dot(Unit(normal), toSun)), 0.0f, 1.0f);
}

// Builds walls, gables, roof, openings and chimney from the footprint in lo and hi. The house
// stands on y = 0 and lo.y is not used; hi.y is the height of the walls, above which the roof
// rises.
void AddHouse(QuadMesh& mesh, const Vec3f& lo, const Vec3f& hi, Facing door, bool chimney)
{
    const float wallHeight = hi.y;
    const float sx = hi.x - lo.x, sz = hi.z - lo.z;
    // The ridge follows the longer side, so the roof spans the shorter one and stays low. A square
    // house gets its ridge along z.
    const bool ridgeAlongZ = sz >= sx;
    const float span = ridgeAlongZ ? sx : sz;
    // A span of 10 lifts the ridge 4.5 above the walls.
    const float top = wallHeight + span * 0.45f;
    const float over = 0.8f;
    // Walls in panels of about 5 units so each shows its frame of beams.
    const auto walls = [&](const Quad& wall, int panels)
    {
        const Vec3f& a = wall.corners[0];
        const Vec3f& d = wall.corners[3];
        for (int p = 0; p < panels; ++p)
        {
            // The end of one panel and the start of the next come from the same division, so they
            // meet without a crack.
            const float t0 = static_cast<float>(p) / panels, t1 = static_cast<float>(p + 1) / panels;
            const Vec3f b0{a.x + (d.x - a.x) * t0, 0, a.z + (d.z - a.z) * t0};
            const Vec3f b1{a.x + (d.x - a.x) * t1, 0, a.z + (d.z - a.z) * t1};
            mesh.AddPanel(Face(b0, {b0.x, wallHeight, b0.z}, {b1.x, wallHeight, b1.z}, b1, wall.normal),
                          Plaster);
        }
    };
    std::vector<Quad> faces = BoxQuads({lo.x, 0, lo.z}, {hi.x, wallHeight, hi.z});
    // Takes just the four walls, counting on BoxQuads to give the two sides along x first and the
    // two along z next. The top is hidden by the roof.
    for (int f = 0; f < 4; ++f)
    {
        const float width = f < 2 ? sx : sz;
        // Rounds to the nearest number of panels: a side of 12 gets two panels of 6. The minimum
        // of one keeps a side shorter than 2.5 from losing its wall.
        walls(faces[static_cast<size_t>(f)], std::max(1, static_cast<int>(std::lround(width / 5.0f))));
    }
    // The gables under the roof's ends.
    const float cx = (lo.x + hi.x) * 0.5f, cz = (lo.z + hi.z) * 0.5f;
    if (ridgeAlongZ)
    {
        // Each gable lists its corners so that AddTriangle's normal points away from the house,
        // which is why the far end runs from hi to lo.
        mesh.AddTriangle({lo.x, wallHeight, lo.z}, {cx, top, lo.z}, {hi.x, wallHeight, lo.z}, Plaster, 5.0f);
        mesh.AddTriangle({hi.x, wallHeight, hi.z}, {cx, top, hi.z}, {lo.x, wallHeight, hi.z}, Plaster, 5.0f);
    }
    else
    {
        mesh.AddTriangle({lo.x, wallHeight, hi.z}, {lo.x, top, cz}, {lo.x, wallHeight, lo.z}, Plaster, 5.0f);
        mesh.AddTriangle({hi.x, wallHeight, lo.z}, {hi.x, top, cz}, {hi.x, wallHeight, hi.z}, Plaster, 5.0f);
    }
    // The two slopes of the roof, reaching out over the walls, and their undersides.
    const auto slope = [&](const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d, const Vec3f& out)
    {
        const Quad roof = Face(a, b, c, d, out);
        Vec2f uv[4];
        TiledUv(roof, 6.0f, uv);
        mesh.Add(roof.corners, roof.normal, uv, Roof);
        const Quad under{{roof.corners[3], roof.corners[2], roof.corners[1], roof.corners[0]},
                         {-roof.normal.x, -roof.normal.y, -roof.normal.z}};
        mesh.Add(under.corners, under.normal, uv, Timber);
    };
    // Carries the slope on past the wall, so the roof still meets the wall's top edge exactly. The
    // rise is 0.45 of the span over half the span, a slope of 0.9, so an overhang of 0.8 drops the
    // eaves 0.72 whatever the size of the house.
    const float drop = over * (top - wallHeight) / (span * 0.5f);
    if (ridgeAlongZ)
    {
        slope({lo.x - over, wallHeight - drop, lo.z - over}, {cx, top, lo.z - over}, {cx, top, hi.z + over},
              {lo.x - over, wallHeight - drop, hi.z + over}, {-1, 1, 0});
        slope({hi.x + over, wallHeight - drop, hi.z + over}, {cx, top, hi.z + over}, {cx, top, lo.z - over},
              {hi.x + over, wallHeight - drop, lo.z - over}, {1, 1, 0});
    }
    else
    {
        slope({hi.x + over, wallHeight - drop, lo.z - over}, {hi.x + over, top, cz}, {lo.x - over, top, cz},
              {lo.x - over, wallHeight - drop, lo.z - over}, {0, 1, -1});
        slope({lo.x - over, wallHeight - drop, hi.z + over}, {lo.x - over, top, cz}, {hi.x + over, top, cz},
              {hi.x + over, wallHeight - drop, hi.z + over}, {0, 1, 1});
    }
    // The door in the middle of its side and a window either side of it; windows on the other sides.
    const float gap = 0.05f;
    // Here along is the middle of the opening, measured on the axis its wall runs along: x for
    // north and south, z for east and west.
    const auto opening = [&](Facing side, float along, float width, float bottom, float height, Material m)
    {
        Vec3f a, b, c, d, out;
        switch (side)
        {
        // In each case a is the bottom-left corner and d the bottom-right as seen from outside, so
        // the signs swap between opposite sides. Mixing them up would mirror the picture, because
        // Face would then turn the corners round.
        case Facing::South:
            a = {along - width / 2, bottom, lo.z - gap};
            d = {along + width / 2, bottom, lo.z - gap};
            out = {0, 0, -1};
            break;
        case Facing::North:
            a = {along + width / 2, bottom, hi.z + gap};
            d = {along - width / 2, bottom, hi.z + gap};
            out = {0, 0, 1};
            break;
        case Facing::West:
            a = {lo.x - gap, bottom, along + width / 2};
            d = {lo.x - gap, bottom, along - width / 2};
            out = {-1, 0, 0};
            break;
        case Facing::East:
            a = {hi.x + gap, bottom, along - width / 2};
            d = {hi.x + gap, bottom, along + width / 2};
            out = {1, 0, 0};
            break;
        }
        b = {a.x, bottom + height, a.z};
        c = {d.x, bottom + height, d.z};
        mesh.AddPanel(Face(a, b, c, d, out), m);
    };
    for (const Facing side : {Facing::North, Facing::South, Facing::East, Facing::West})
    {
        const bool alongX = side == Facing::North || side == Facing::South;
        const float middle = alongX ? cx : cz;
        const float length = alongX ? sx : sz;
        if (side == door)
        {
            opening(side, middle, 2.8f, 0.0f, 5.2f, Door);
            // The windows sit at 0.3 of the side's length from its middle. On a side of 12 they
            // cover 2.5 to 4.7, clear of the door's edge at 1.4; a side shorter than about 8.4
            // would make them overlap the door. They reach up to 6.6, so the walls must be at
            // least that high.
            for (const float s : {-1.0f, 1.0f})
                opening(side, middle + s * length * 0.3f, 2.2f, 4.0f, 2.6f, Window);
        }
        else
            opening(side, middle, 2.2f, 4.0f, 2.6f, Window);
    }
    if (chimney)
    {
        // A quarter of the way along the ridge and 1.0 to one side of it. The outer face is then
        // 1.9 from the ridge, where the roof lies 1.71 below it, so starting the chimney 2.0 below
        // the ridge hides its open bottom.
        const float x = ridgeAlongZ ? cx + 1.0f : lo.x + sx * 0.25f;
        const float z = ridgeAlongZ ? lo.z + sz * 0.25f : cz + 1.0f;
        mesh.AddBox({x - 0.9f, top - 2.0f, z - 0.9f}, {x + 0.9f, top + 2.2f, z + 0.9f}, Cobble, 2.0f);
    }
}

void AddTree(QuadMesh& mesh, float x, float z, float height)
{
    // Half the trunk's width. Its top at 0.45 of the height ends inside the lowest tier, which
    // starts at 0.3.
    const float trunk = height * 0.06f;
    mesh.AddBox({x - trunk, 0, z - trunk}, {x + trunk, height * 0.45f, z + trunk}, Bark, 2.0f);
    // Three tiers of four-sided cones, narrowing upward.
    for (int tier = 0; tier < 3; ++tier)
    {
        // For a height of 10 the tiers start at 3, 5.2 and 7.4 and end at 7.2, 9.4 and 11.6, each
        // one overlapping the next. The tip therefore stands 1.16 times as high as the height
        // asked for.
        const float base = height * (0.3f + 0.22f * static_cast<float>(tier));
        const float top = base + height * 0.42f;
        const float r = height * (0.3f - 0.07f * static_cast<float>(tier));
        const Vec3f apex{x, top, z};
        // Listed in order round the square, so neighbours in the list share a side. Taking the
        // later corner first in the loop below makes the triangles face outward, and the remainder
        // joins the last corner to the first.
        const Vec3f corners[4] = {
            {x - r, base, z - r}, {x - r, base, z + r}, {x + r, base, z + r}, {x + r, base, z - r}};
        // The camera always looks down on the town, so the tiers need no undersides.
        for (int k = 0; k < 4; ++k)
            mesh.AddTriangle(corners[(k + 1) % 4], apex, corners[k], Leaves, 4.0f);
    }
}

void WriteTownPictures(ContentTree& tree)
{
    // Indexed by material, in step with kMaterialPictures. A material added without a shade here
    // would leave a null pointer at the end of the table, and the loop would call it.
    float (*const shades[MaterialCount])(float, float, float(&)[3]) = {
        GrassShade,  CobbleShade,           PlasterShade,           RoofShade, TimberShade, DoorShade,
        WindowShade, NoisyShade<BarkNoise>, NoisyShade<LeavesNoise>};
    for (int m = 0; m < MaterialCount; ++m)
        tree.Write(std::string("TOWN/") + kMaterialPictures[m], WritePng(ShadedPicture(shades[m]), false));
}

void WriteTownProps(ContentTree& tree)
{
    // The models refer to these pictures by bare file name, so a name changed here must be changed
    // in the model functions as well.
    const struct
    {
        const char* name;
        float (*shade)(float, float, float (&)[3]);
    } pictures[] = {{"stone.png", StoneShade},
                    {"stairwell.png", StairwellShade},
                    {"timber.png", TimberShade},
                    {"roof.png", RoofShade},
                    {"iron.png", NoisyShade<IronNoise>},
                    {"lantern.png", LanternShade},
                    {"water.png", NoisyShade<WaterNoise>},
                    {"cloth0.png", ClothShade<0>},
                    {"cloth1.png", ClothShade<1>},
                    {"cloth2.png", ClothShade<2>},
                    {"cloth3.png", ClothShade<3>}};
    for (const auto& picture : pictures)
        tree.Write(std::string("TOWN/PROPS/") + picture.name, WritePng(ShadedPicture(picture.shade), false));
    tree.Write("TOWN/PROPS/crypt.mdl", CryptModel());
    tree.Write("TOWN/PROPS/lamp.mdl", LampModel());
    tree.Write("TOWN/PROPS/post.mdl", PostCollisionModel());
    tree.Write("TOWN/PROPS/well.mdl", WellModel());
    tree.Write("TOWN/PROPS/pond.mdl", PondModel());
    // Stall k takes cloth k as its awning, so this count must match the four cloth pictures above
    // and the four colours of ClothShade.
    for (int k = 0; k < 4; ++k)
        tree.Write("TOWN/PROPS/stall" + std::to_string(k) + ".mdl",
                   StallModel("cloth" + std::to_string(k) + ".png"));
}
} // namespace content::town
