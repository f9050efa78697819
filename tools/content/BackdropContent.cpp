// The menus' backdrop "TOWN/splash.scn": a hilltop at dusk, a ring of standing stones behind the hero's
// and the pet's marks, a stone gate with a burning torch on either side, a camp fire in front, hills rising
// all round under a sky that glows where the sun went down. The backdrop draws its scene unlit, so the dusk
// is in the pictures and the light in the corners' colours: moonlight and shade, warmth near the fire and the
// torches, the evening haze far off. The previews' shadow multiplies every opaque face by the shadow map and
// by its corners' colour once more, so only the ground round the previews' marks is opaque, with white
// corners; everything else is given a white opacity picture, which files it with the blended faces the
// shadow pass leaves alone (and saves that pass redrawing the whole frame). The fire's warmth lies on the
// ground as an added layer. Only the embers are laid into the blur target. The markers: the fire's and the
// torches' glows, the fire's crackle and the wind on the hill, where the camera starts and what it looks
// at, and a small closed CAMERAPATH it drifts around.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"
#include "tools/content/SceneArt.h"

#include "tools/formats/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace formats;

namespace content
{
namespace
{
constexpr float kPi = 3.14159265f;

// The blended faces are drawn in this order, the sky last, so that the hills and the stones hide most of it
// before it is drawn.
enum Material : int
{
    Ground,
    Field,
    Hills,
    Rock,
    Wood,
    Embers,
    FireLight,
    Sky,
    MaterialCount
};

// The inner square is flat, so the previews and their shadows stand on level ground; the hills rise beyond.
constexpr float kFlatHalf = 48;
// The previews' shadow falls only on the opaque ground round their marks; the rest of the flat square is
// the same grass among the blended faces, which the shadow pass leaves out.
constexpr float kShadowedHalf = 12;
constexpr float kFineCell = 4;
constexpr float kGroundHalf = 128;
constexpr float kCoarseCell = 16;
constexpr float kHillHeight = 26;
constexpr float kSkyRadius = 200;
constexpr float kSkyBottom = -5;
constexpr float kSkyTop = 150;
constexpr int kSkySides = 32;
// How many times the sky picture goes round.
constexpr float kSkyRepeats = 3;

const Vec3f kFire{-9, 0, 3};
const Vec3f kGate{2, 0, 30};
const Vec3f kRingCentre{1, 0, 17};
constexpr float kRingRadius = 14;
const Vec3f kTorches[2] = {{-3.5f, 0, 27}, {7.5f, 0, 27}};
constexpr float kTorchHeight = 6.5f;

// The camera drifts round a small loop a little left of the hero, looking past him at the stones.
const Vec3f kCameraCentre{-6, 7, -26};
const Vec3f kTarget{-5, 4.5f, 2};

Vec3f Add(const Vec3f& a, const Vec3f& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3f Scale(const Vec3f& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

float Length(const Vec3f& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

Vec3f Normalise(const Vec3f& a)
{
    const float length = Length(a);
    return length > 0 ? Scale(a, 1 / length) : a;
}

float Dot(const Vec3f& a, const Vec3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3f Mix(const Vec3f& a, const Vec3f& b, float t)
{
    return Add(Scale(a, 1 - t), Scale(b, t));
}

float GroundHeight(float x, float z)
{
    const float out = std::max(std::fabs(x), std::fabs(z)) - kFlatHalf;
    if (out <= 0)
        return 0;
    const float rise = std::pow(out / (kGroundHalf - kFlatHalf), 1.5f);
    const float lumps = TileFractal(x / 32 + 8, z / 32 + 8, 16, 3, 71);
    return rise * (kHillHeight * (0.55f + 0.9f * lumps));
}

Vec3f GroundNormal(float x, float z)
{
    const float e = 1;
    const float dx = GroundHeight(x + e, z) - GroundHeight(x - e, z);
    const float dz = GroundHeight(x, z + e) - GroundHeight(x, z - e);
    return Normalise({-dx, 2 * e, -dz});
}

void AddGroundCell(SceneGeometry& scene, float x0, float z0, float cell, int material)
{
    Vec3f corners[4] = {{x0, 0, z0}, {x0, 0, z0 + cell}, {x0 + cell, 0, z0 + cell}, {x0 + cell, 0, z0}};
    Vec2f uv[4];
    Vec3f normal{0, 0, 0};
    for (int k = 0; k < 4; ++k)
    {
        corners[k].y = GroundHeight(corners[k].x, corners[k].z);
        uv[k] = {corners[k].x / 8, corners[k].z / 8};
        normal = Add(normal, GroundNormal(corners[k].x, corners[k].z));
    }
    scene.AddQuad(corners, Normalise(normal), uv, material);
}

void AddFlatGround(SceneGeometry& scene)
{
    for (float z = -kFlatHalf; z < kFlatHalf; z += kFineCell)
        for (float x = -kFlatHalf; x < kFlatHalf; x += kFineCell)
            AddGroundCell(scene, x, z, kFineCell,
                          std::max(std::fabs(x + kFineCell / 2), std::fabs(z + kFineCell / 2)) < kShadowedHalf
                              ? Ground
                              : Field);
}

void AddHills(SceneGeometry& scene)
{
    for (float z = -kGroundHalf; z < kGroundHalf; z += kCoarseCell)
        for (float x = -kGroundHalf; x < kGroundHalf; x += kCoarseCell)
            if (x < -kFlatHalf || x >= kFlatHalf || z < -kFlatHalf || z >= kFlatHalf)
                AddGroundCell(scene, x, z, kCoarseCell, Hills);
}

// Warm light on the ground round a fire, a square the picture fades out in.
void AddLightPool(SceneGeometry& scene, const Vec3f& at, float radius)
{
    const Vec3f corners[4] = {{at.x - radius, 0.06f, at.z - radius},
                              {at.x - radius, 0.06f, at.z + radius},
                              {at.x + radius, 0.06f, at.z + radius},
                              {at.x + radius, 0.06f, at.z - radius}};
    scene.AddQuad(corners, {0, 1, 0}, kQuadUv, FireLight);
}

// A box standing on `base`, turned by `yaw` about the vertical and leaning by `lean` about its own width;
// its faces but the bottom, the picture repeating every `tile` units.
void AddBlock(SceneGeometry& scene, const Vec3f& base, const Vec3f& size, float yaw, float lean, int material,
              float tile)
{
    const float cy = std::cos(yaw), sy = std::sin(yaw), cl = std::cos(lean), sl = std::sin(lean);
    const auto turn = [&](const Vec3f& p)
    {
        // Lean about x first, then turn about y, as a row vector times the two rotations.
        const Vec3f leaned{p.x, p.y * cl + p.z * sl, -p.y * sl + p.z * cl};
        return Vec3f{leaned.x * cy + leaned.z * sy, leaned.y, -leaned.x * sy + leaned.z * cy};
    };
    const Vec3f lo{-size.x / 2, 0, -size.z / 2};
    const Vec3f hi{size.x / 2, size.y, size.z / 2};
    for (const Quad& quad : BoxQuads(lo, hi))
    {
        if (quad.normal.y < 0)
            continue;
        Vec3f corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = Add(base, turn(quad.corners[k]));
        // The face's own width and height in units, so the picture keeps its scale on every face.
        const float width =
            Length({quad.corners[3].x - quad.corners[0].x, quad.corners[3].y - quad.corners[0].y,
                    quad.corners[3].z - quad.corners[0].z});
        const float height =
            Length({quad.corners[1].x - quad.corners[0].x, quad.corners[1].y - quad.corners[0].y,
                    quad.corners[1].z - quad.corners[0].z});
        const float u = width / tile, v = height / tile;
        const Vec2f uv[4] = {{0, v}, {0, 0}, {u, 0}, {u, v}};
        scene.AddQuad(corners, Normalise(turn(quad.normal)), uv, material);
    }
}

void AddStoneRing(SceneGeometry& scene)
{
    // The gap of the ring faces the camera; two of its stones have fallen.
    struct Standing
    {
        float degrees, width, height, lean;
    };
    const Standing stones[] = {{-20, 2.6f, 7.5f, 0.05f}, {8, 2.2f, 9.0f, -0.04f},   {34, 2.8f, 10.5f, 0.0f},
                               {62, 2.4f, 8.0f, 0.12f},  {118, 2.5f, 9.5f, -0.06f}, {146, 2.9f, 11.0f, 0.03f},
                               {172, 2.3f, 8.5f, -0.1f}, {200, 2.6f, 7.0f, 0.08f}};
    for (const Standing& stone : stones)
    {
        const float a = stone.degrees * kPi / 180;
        const Vec3f at = Add(kRingCentre, {kRingRadius * std::cos(a), 0, kRingRadius * std::sin(a)});
        // Each stone turns its broad side to the middle of the ring.
        AddBlock(scene, at, {stone.width, stone.height, 1.4f}, kPi / 2 - a, stone.lean, Rock, 4);
    }
    AddBlock(scene, Add(kRingCentre, {-6, 0, 15}), {2.6f, 1.3f, 8.0f}, 0.4f, 0, Rock, 4);
    AddBlock(scene, Add(kRingCentre, {15, 0, -4}), {7.0f, 1.2f, 2.4f}, -0.3f, 0, Rock, 4);
}

void AddGate(SceneGeometry& scene)
{
    AddBlock(scene, Add(kGate, {-4.5f, 0, 0}), {2.2f, 12, 2.2f}, 0, 0, Rock, 4);
    AddBlock(scene, Add(kGate, {4.5f, 0, 0}), {2.2f, 12, 2.2f}, 0, 0, Rock, 4);
    AddBlock(scene, Add(kGate, {0, 12, 0}), {13, 2.2f, 2.6f}, 0.03f, 0, Rock, 4);
    for (const Vec3f& torch : kTorches)
    {
        AddBlock(scene, torch, {0.45f, kTorchHeight, 0.45f}, 0.2f, 0, Wood, 2);
        AddBlock(scene, Add(torch, {0, kTorchHeight, 0}), {0.8f, 0.7f, 0.8f}, 0.2f, 0, Embers, 1);
    }
}

void AddCampFire(SceneGeometry& scene)
{
    for (int k = 0; k < 9; ++k)
    {
        const float a = 2 * kPi * static_cast<float>(k) / 9;
        AddBlock(scene, Add(kFire, {1.5f * std::cos(a), 0, 1.5f * std::sin(a)}), {0.8f, 0.5f, 0.6f}, a, 0,
                 Rock, 2);
    }
    for (int k = 0; k < 3; ++k)
    {
        const float a = kPi * static_cast<float>(k) / 3;
        AddBlock(scene, Add(kFire, {0, 0.05f * static_cast<float>(k), 0}), {0.35f, 0.35f, 2.4f}, a, 0, Wood,
                 2);
    }
    const float r = 1.1f;
    const Vec3f bed[4] = {Add(kFire, {-r, 0.03f, -r}), Add(kFire, {-r, 0.03f, r}), Add(kFire, {r, 0.03f, r}),
                          Add(kFire, {r, 0.03f, -r})};
    scene.AddQuad(bed, {0, 1, 0}, kQuadUv, Embers);
}

// A cylinder seen from inside, round the whole hilltop.
void AddSky(SceneGeometry& scene)
{
    for (int k = 0; k < kSkySides; ++k)
    {
        const float a0 = 2 * kPi * static_cast<float>(k) / kSkySides;
        const float a1 = 2 * kPi * static_cast<float>(k + 1) / kSkySides;
        const float x0 = kSkyRadius * std::cos(a0), z0 = kSkyRadius * std::sin(a0);
        const float x1 = kSkyRadius * std::cos(a1), z1 = kSkyRadius * std::sin(a1);
        const float u0 = kSkyRepeats * static_cast<float>(k) / kSkySides;
        const float u1 = kSkyRepeats * static_cast<float>(k + 1) / kSkySides;
        // Clockwise seen from the middle, so the inside is the front.
        const Vec3f corners[4] = {
            {x1, kSkyBottom, z1}, {x1, kSkyTop, z1}, {x0, kSkyTop, z0}, {x0, kSkyBottom, z0}};
        // The scene file counts v from the bottom of the picture.
        const Vec2f uv[4] = {{u1, 0}, {u1, 1}, {u0, 1}, {u0, 0}};
        const float mid = (a0 + a1) / 2;
        scene.AddQuad(corners, {-std::cos(mid), 0, -std::sin(mid)}, uv, Sky);
    }
}

// The light in the corners of the faces that carry it: full where the moon falls on level ground, down to
// the shade of faces turned from it, warmer near the fire and the torches, and dimmer and bluer in the
// evening haze far off. Level ground at the flat square's edge comes out white, as the square's own corners.
Vec3f DuskLight(const Vec3f& point, const Vec3f& normal)
{
    const Vec3f moon = Normalise({0.35f, 0.8f, 0.45f});
    const float lit = std::min(1.0f, 0.4f + 0.6f * std::max(0.0f, Dot(normal, moon)) / moon.y);
    Vec3f colour{lit, lit, lit};
    const auto warm = [&](const Vec3f& light, float radius, float strength)
    {
        const Vec3f to{light.x - point.x, light.y - point.y, light.z - point.z};
        const float distance = Length(to);
        const float reach = std::max(0.0f, 1 - distance / radius);
        const float facing = distance > 0 ? std::max(0.25f, Dot(normal, Scale(to, 1 / distance))) : 1.0f;
        const float heat = strength * reach * reach * facing;
        colour = {colour.x + heat, colour.y + heat * 0.5f, colour.z + heat * 0.15f};
    };
    warm(Add(kFire, {0, 1.2f, 0}), 22, 1.2f);
    for (const Vec3f& torch : kTorches)
        warm(Add(torch, {0, kTorchHeight + 0.4f, 0}), 12, 0.9f);
    // A warm face keeps its hue when it is brighter than the corner can hold.
    const float top = std::max({colour.x, colour.y, colour.z});
    if (top > 1)
        colour = Scale(colour, 1 / top);
    const float out = std::max(std::fabs(point.x), std::fabs(point.z)) - kFlatHalf;
    const float far = std::clamp(out / (kGroundHalf - kFlatHalf), 0.0f, 1.0f) * 0.6f;
    return Mix(colour, {0.55f, 0.5f, 0.75f}, far);
}

SceneGeometry MakeBackdrop()
{
    SceneGeometry scene(MaterialCount);
    AddSky(scene);
    AddFlatGround(scene);
    AddLightPool(scene, kFire, 11);
    for (const Vec3f& torch : kTorches)
        AddLightPool(scene, torch, 6);
    scene.Bake([](const Vec3f&, const Vec3f&) { return Vec3f{1, 1, 1}; });
    AddHills(scene);
    AddStoneRing(scene);
    AddGate(scene);
    AddCampFire(scene);
    scene.Bake(DuskLight);
    // The coals and the torch heads glow whatever falls on them.
    for (const Triangle& triangle : scene.triangles[Embers])
        for (const std::int32_t corner : triangle)
            scene.colours[static_cast<std::size_t>(corner)] = {255, 255, 255};
    return scene;
}

PlacedRecords BackdropRecords()
{
    PathRecord path;
    path.name = "CAMERAPATH";
    path.origin = kCameraCentre;
    PathRecord::SubPath loop;
    loop.closed = true;
    for (int k = 0; k < 10; ++k)
    {
        const float a = 2 * kPi * static_cast<float>(k) / 10;
        loop.points.push_back({2.5f * std::cos(a), 0.6f * std::sin(2 * a), 1.5f * std::sin(a)});
    }
    path.subPaths.push_back(loop);

    PlacedRecords records;
    const Vec3f start = Add(kCameraCentre, loop.points.front());
    // The hero faces the camera, turned a little toward the fire; the pet looks up at the camera.
    records.markers = {
        MarkerAt("CAMERA", start),
        MarkerAt("TARGET", kTarget),
        MarkerAt("PLAYER", {0, 1.5f, 0}, nullptr, 200),
        MarkerAt("PET", {-3.8f, 1.2f, -1.8f}, nullptr, 165),
        MarkerAt("GLOWFIRE", Add(kFire, {0, 1.4f, 0}), "TORCH"),
        MarkerAt("GLOWTORCHWEST", Add(kTorches[0], {0, kTorchHeight + 0.6f, 0}), "TORCH"),
        MarkerAt("GLOWTORCHEAST", Add(kTorches[1], {0, kTorchHeight + 0.6f, 0}), "TORCH"),
        MarkerAt("SOUNDFIRE", Add(kFire, {0, 1, 0}), "PATH=SOUNDS/AMBIENT/fire.wav\nRADIUS=45\nVOLUME=230"),
        MarkerAt("SOUNDWIND", {0, 12, 20},
                 "PATH=SOUNDS/AMBIENT/wind.wav\r\nRADIUS=150\r\nVOLUME=120 # over the hill"),
    };
    records.paths = {path};
    return records;
}

SceneFile BackdropScene()
{
    SceneFile scene;
    scene.firstColour = {0.3f, 0.32f, 0.45f};
    scene.secondColour = {0.2f, 0.2f, 0.3f};
    scene.textures = {{"splashgrass.png", 0}, {"splashrock.png", 1},   {"splashsky.png", 2},
                      {"splashwood.png", 3},  {"splashembers.png", 4}, {"splashfirelight.png", 5},
                      {"splashsolid.png", 6}};
    struct Look
    {
        const char* name;
        std::int32_t picture;
        bool blended;
    };
    const Look looks[MaterialCount] = {{"GROUND", 0, false},    {"FIELD", 0, true}, {"HILLS", 0, true},
                                       {"ROCK", 1, true},       {"WOOD", 3, true},  {"EMBERS", 4, false},
                                       {"FIRELIGHT", 5, false}, {"SKY", 2, true}};
    for (int m = 0; m < MaterialCount; ++m)
    {
        MaterialRecord material;
        material.name = looks[m].name;
        material.slot = m;
        if (m == FireLight)
            material.textures[MaterialRecord::AdditiveLayer] = looks[m].picture;
        else
            material.textures[MaterialRecord::Colour] = looks[m].picture;
        if (looks[m].blended)
            material.textures[MaterialRecord::Opacity] = 6;
        material.materialValue = m == Embers ? 100 : 0;
        scene.materials.push_back(material);
    }
    scene.meshes.push_back(MakeBackdrop().Mesh());
    scene.records = BackdropRecords();
    return scene;
}

// A square picture of the colour at each place, u and v from 0 to 1 across it.
RgbaImage Painted(int size, const std::function<Vec3f(float, float)>& colour)
{
    return Picture(size,
                   [&](RgbaImage& image, int x, int y)
                   {
                       const float step = 1.0f / static_cast<float>(size);
                       const Vec3f c = colour(static_cast<float>(x) * step, static_cast<float>(y) * step);
                       SetPixel(image, x, y, c.x, c.y, c.z);
                   });
}

// Night above, the last of the sunset low down, stars where it is dark enough to see them, and the moon.
RgbaImage SkyPicture(int width, int height)
{
    const Vec3f stops[] = {{0.02f, 0.03f, 0.1f},
                           {0.08f, 0.08f, 0.25f},
                           {0.32f, 0.17f, 0.38f},
                           {0.85f, 0.45f, 0.32f},
                           {0.55f, 0.25f, 0.2f}};
    const float at[] = {0.0f, 0.42f, 0.56f, 0.7f, 1.0f};
    const float moonX = 0.58f * static_cast<float>(width), moonY = 0.56f * static_cast<float>(height);
    const float moonRadius = 0.014f * static_cast<float>(width);
    const Vec3f moonlight{0.95f, 0.95f, 0.85f};
    return Picture(
        width, height,
        [&](RgbaImage& image, int x, int y)
        {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            const float v = static_cast<float>(y) / static_cast<float>(height - 1);
            int band = 0;
            while (band < 3 && v > at[band + 1])
                ++band;
            const float t = (v - at[band]) / (at[band + 1] - at[band]);
            const Vec3f base = Mix(stops[band], stops[band + 1], t * t * (3 - 2 * t));
            const float cloud = TileFractal(u * 8, v * 4, 8, 4, 91);
            Vec3f c = Mix(base, Scale(base, 1.35f), std::max(0.0f, cloud - 0.5f) * 2 * std::min(1.0f, v * 2));
            const float star = LatticeNoise(x, y, 93);
            if (v < 0.58f && star > 0.995f)
                c = Mix(c, {1, 1, 0.9f}, (1 - v / 0.58f) * (star - 0.995f) / 0.005f);
            const float d = std::hypot(static_cast<float>(x) - moonX, static_cast<float>(y) - moonY);
            const float disc = std::clamp(moonRadius + 0.5f - d, 0.0f, 1.0f);
            const float halo = 0.35f * std::exp(-std::max(0.0f, d - moonRadius) / (moonRadius * 1.5f));
            c = Mix(c, moonlight, disc);
            c = Add(c, Scale({1 - c.x, 1 - c.y, 1 - c.z}, halo));
            SetPixel(image, x, y, c.x, c.y, c.z);
        });
}

// Grass in the last of the light: dark, cool and a little blue.
Vec3f GrassColour(float u, float v)
{
    const float n = TileFractal(u * 8, v * 8, 8, 4, 67);
    return {0.07f + 0.07f * n, 0.15f + 0.14f * n, 0.14f + 0.09f * n};
}

// Weathered grey stone: rough grain, streaks where the rain ran down, and patches of pale lichen.
Vec3f RockColour(float u, float v)
{
    const float grain = TileFractal(u * 8, v * 8, 8, 5, 63);
    const float streaks = TileFractal(u * 16, v * 2, 16, 2, 64);
    const float lichen = std::max(0.0f, TileFractal(u * 4, v * 4, 4, 3, 65) - 0.6f) * 3;
    const float g = (0.2f + 0.2f * grain) * (0.8f + 0.25f * streaks);
    return Mix({g, g * 0.98f, g * 1.08f}, {0.28f, 0.32f, 0.22f}, std::min(1.0f, lichen));
}

Vec3f WoodColour(float u, float v)
{
    const float g = 0.14f + 0.2f * TileFractal(u * 16, v * 2, 16, 3, 61);
    return {g * 1.3f, g * 0.85f, g * 0.5f};
}

Vec3f EmbersColour(float u, float v)
{
    const float heat = TileFractal(u * 4, v * 4, 4, 4, 81);
    return {0.6f + 0.4f * heat, 0.15f + 0.6f * heat * heat, 0.05f + 0.2f * heat * heat * heat};
}

// The glow a fire throws on the ground round it, added onto the grass: warm at the middle, nothing at the
// edge.
RgbaImage FireLightPicture(int size)
{
    return Picture(size,
                   [size](RgbaImage& image, int x, int y)
                   {
                       const float fall = Radial(x, y, size);
                       const float heat = fall * fall * 0.45f;
                       SetPixel(image, x, y, heat, heat * 0.5f, heat * 0.18f);
                   });
}
} // namespace

void BuildBackdropContent(ContentTree& tree)
{
    tree.Write("TOWN/splash.scn", WriteScene(BackdropScene()));
    tree.Write("TOWN/splashsky.png", WritePng(SkyPicture(512, 256), false));
    tree.Write("TOWN/splashgrass.png", WritePng(Painted(128, GrassColour), false));
    tree.Write("TOWN/splashrock.png", WritePng(Painted(128, RockColour), false));
    tree.Write("TOWN/splashwood.png", WritePng(Painted(64, WoodColour), false));
    tree.Write("TOWN/splashembers.png", WritePng(Painted(64, EmbersColour), false));
    tree.Write("TOWN/splashfirelight.png", WritePng(FireLightPicture(64), false));
    tree.Write("TOWN/splashsolid.png", WritePng(Painted(8,
                                                        [](float, float) {
                                                            return Vec3f{1, 1, 1};
                                                        }),
                                                false));
}
} // namespace content
