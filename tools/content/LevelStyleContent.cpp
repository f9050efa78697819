// The four level styles the manifest names, with what they dress a level in: wall pieces for
// every corner kind the maze gives (shared by all four; the styles differ in their pictures,
// ranges, water and props), ground atlases, water pictures, the fog video and sound, and the dungeon props
// (staircases for every facing, pillars, rubble, torches, lilies and spikes).
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "tools/formats/AviWriter.h"
#include "tools/formats/LevelStyleFile.h"
#include "tools/formats/StaticMeshFile.h"
#include "tools/formats/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace formats;

namespace content
{
namespace
{
// Every style is built on cells of this width and rock of this height, the size the pieces
// are modelled for.
constexpr float kTileWidth = 8.0f;
constexpr float kTileHeight = 10.0f;

// The piece kinds the maze classifiers give that carry a piece, and their file names.
const char* const kPieceKinds[] = {
    "NWCORNER",      "SWCORNER",      "NECORNER",      "SECORNER",     "NWINNERCORNER",
    "SWINNERCORNER", "NEINNERCORNER", "SEINNERCORNER", "NWCORNERJOIN", "SWCORNERJOIN",
    "NECORNERJOIN",  "SECORNERJOIN",  "NWHORIZONTAL",  "SWHORIZONTAL", "NEHORIZONTAL",
    "SEHORIZONTAL",  "NWVERTICAL",    "SWVERTICAL",    "NEVERTICAL",   "SEVERTICAL",
};

std::string PieceFile(const std::string& kind)
{
    std::string name = kind;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    return "TILES/" + name + ".mdl";
}

// One corner piece of a rock cell, around the cell's centre: the rock over the corner's
// quadrant, its top and the faces toward the lower ground. A horizontal edge faces north or
// south, a vertical one west or east; an inner corner is the top alone.
StaticMeshFile CornerPiece(const std::string& kind)
{
    const bool north = kind[0] == 'N', west = kind[1] == 'W';
    const std::string group = kind.substr(2);
    const float half = kTileWidth * 0.5f;
    const Vec3f lo{west ? -half : 0.0f, 0.0f, north ? 0.0f : -half};
    const Vec3f hi{west ? 0.0f : half, kTileHeight, north ? half : 0.0f};
    const std::vector<Quad> box = BoxQuads(lo, hi);
    // BoxQuads: south, north, west, east, top, bottom.
    std::vector<Quad> faces = {box[4]};
    const bool horizontal = group == "CORNER" || group == "CORNERJOIN" || group == "HORIZONTAL";
    const bool vertical = group == "CORNER" || group == "CORNERJOIN" || group == "VERTICAL";
    if (horizontal)
        faces.push_back(box[north ? 1 : 0]);
    if (vertical)
        faces.push_back(box[west ? 2 : 3]);
    StaticMeshFile file;
    file.objects.push_back(QuadsObject(faces));
    return file;
}

// A textured prop made of boxes (minimum and maximum corners), one material.
std::vector<std::uint8_t> BoxProp(const std::string& picture,
                                  const std::vector<std::pair<Vec3f, Vec3f>>& boxes)
{
    StaticMeshFile file;
    PaintWithPicture(file, picture, "PROP");
    std::vector<Quad> quads;
    for (const auto& [lo, hi] : boxes)
        for (const Quad& quad : BoxQuads(lo, hi))
            quads.push_back(quad);
    file.objects.push_back(QuadsObject(quads));
    return WriteStaticMesh(file);
}

struct Tint
{
    float r, g, b;
};

RgbaImage StonePicture(int size, std::uint32_t seed, Tint tint, bool blocks)
{
    RgbaImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = static_cast<float>(x) / static_cast<float>(size);
            const float v = static_cast<float>(y) / static_cast<float>(size);
            float shade = 0.65f + 0.45f * TileFractal(u * 8, v * 8, 8, 4, seed);
            if (blocks)
            {
                // Courses of blocks, every other course shifted by half a block.
                const float row = v * 4;
                const float shift = static_cast<int>(row) % 2 ? 0.5f : 0.0f;
                const float col = u * 2 + shift;
                if (std::fabs(row - std::round(row)) < 0.04f || std::fabs(col - std::round(col)) < 0.02f)
                    shade *= 0.45f;
            }
            SetPixel(image, x, y, tint.r * shade, tint.g * shade, tint.b * shade);
        }
    return image;
}

// A ground atlas of 4 x 4 blend shapes. Shape m covers the corners whose bits it holds (8 the
// smaller x and y, 4 larger x, 2 larger y, 1 both larger), fading between them; shape 0 is
// full cover.
RgbaImage GroundAtlas(int cell, std::uint32_t seed, Tint tint)
{
    const int size = cell * 4;
    RgbaImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const int m = (y / cell) * 4 + x / cell;
            const float u = static_cast<float>(x % cell) / static_cast<float>(cell - 1);
            const float v = static_cast<float>(y % cell) / static_cast<float>(cell - 1);
            float alpha = 1.0f;
            if (m != 0)
            {
                const auto bit = [m](int b) { return (m & b) ? 1.0f : 0.0f; };
                alpha =
                    bit(8) * (1 - u) * (1 - v) + bit(4) * u * (1 - v) + bit(2) * (1 - u) * v + bit(1) * u * v;
                alpha = std::clamp((alpha - 0.2f) * 1.6f, 0.0f, 1.0f);
            }
            const float fu = static_cast<float>(x % cell) / static_cast<float>(cell);
            const float fv = static_cast<float>(y % cell) / static_cast<float>(cell);
            const float shade = 0.7f + 0.4f * TileFractal(fu * 4, fv * 4, 4, 3, seed);
            SetPixel(image, x, y, tint.r * shade, tint.g * shade, tint.b * shade, alpha);
        }
    return image;
}

struct StyleArt
{
    const char* name;
    Tint wall, wallEdge, floor, floorVariant, edge, rim;
};

const StyleArt kStyles[] = {
    {"catacombs",
     {0.78f, 0.74f, 0.62f},
     {0.6f, 0.56f, 0.46f},
     {0.55f, 0.5f, 0.42f},
     {0.62f, 0.6f, 0.5f},
     {0.45f, 0.42f, 0.35f},
     {0.3f, 0.28f, 0.24f}},
    {"caverns",
     {0.5f, 0.46f, 0.42f},
     {0.38f, 0.4f, 0.36f},
     {0.42f, 0.4f, 0.36f},
     {0.3f, 0.42f, 0.28f},
     {0.35f, 0.33f, 0.3f},
     {0.25f, 0.3f, 0.3f}},
    {"crypt",
     {0.52f, 0.5f, 0.56f},
     {0.4f, 0.36f, 0.44f},
     {0.4f, 0.38f, 0.42f},
     {0.46f, 0.44f, 0.5f},
     {0.3f, 0.28f, 0.34f},
     {0.22f, 0.2f, 0.26f}},
    {"mines",
     {0.55f, 0.42f, 0.3f},
     {0.45f, 0.32f, 0.2f},
     {0.45f, 0.36f, 0.26f},
     {0.38f, 0.34f, 0.3f},
     {0.34f, 0.26f, 0.18f},
     {0.28f, 0.24f, 0.22f}},
};

void BuildPieces(ContentTree& tree)
{
    for (const char* kind : kPieceKinds)
        tree.Write(PieceFile(kind), WriteStaticMesh(CornerPiece(kind)));
}

void BuildProps(ContentTree& tree)
{
    const float s = kTileWidth * 0.5f;
    // Steps rising toward the wall behind them (local -z), up to the rock's top.
    std::vector<std::pair<Vec3f, Vec3f>> stairs;
    for (int step = 0; step < 5; ++step)
    {
        const float z = s - static_cast<float>(step) * kTileWidth / 5.0f;
        stairs.push_back(
            {{-s, 0, z - kTileWidth / 5.0f}, {s, kTileHeight * static_cast<float>(step + 1) / 5.0f, z}});
    }
    tree.Write("PROPS/DUNGEON/stairs_up.mdl", BoxProp("stairs.png", stairs));
    // A rim around the hole of the stairs down, and the first steps into it.
    tree.Write("PROPS/DUNGEON/stairs_down.mdl", BoxProp("stairs.png", {{{-s, 0, -s}, {-s + 0.6f, 0.4f, s}},
                                                                       {{s - 0.6f, 0, -s}, {s, 0.4f, s}},
                                                                       {{-s, -2.0f, -s}, {s, -1.6f, 0}},
                                                                       {{-s, -4.0f, 0}, {s, -3.6f, s}}}));
    tree.Write("PROPS/DUNGEON/pillar.mdl",
               BoxProp("pillar.png", {{{-1.2f, 0, -1.2f}, {1.2f, kTileHeight, 1.2f}},
                                      {{-1.6f, 0, -1.6f}, {1.6f, 0.6f, 1.6f}}}));
    tree.Write("PROPS/DUNGEON/rubble.mdl", BoxProp("pillar.png", {{{-0.8f, 0, -0.5f}, {0.4f, 0.5f, 0.6f}},
                                                                  {{0.2f, 0, -0.9f}, {0.9f, 0.35f, -0.2f}}}));
    tree.Write("PROPS/DUNGEON/torch.mdl",
               BoxProp("torch.png", {{{-0.15f, 4.5f, s - 0.6f}, {0.15f, 6.0f, s}},
                                     {{-0.3f, 6.0f, s - 0.75f}, {0.3f, 6.5f, s - 0.15f}}}));
    tree.Write("PROPS/DUNGEON/lily.mdl",
               BoxProp("lily.png", {{{-0.6f, -0.05f, -0.6f}, {0.6f, 0.05f, 0.6f}}}));
    tree.Write("PROPS/DUNGEON/spikes.mdl",
               BoxProp("pillar.png", {{{-1.5f, -kTileHeight, -0.2f}, {-1.1f, -kTileHeight + 1.5f, 0.2f}},
                                      {{-0.2f, -kTileHeight, -0.2f}, {0.2f, -kTileHeight + 1.8f, 0.2f}},
                                      {{1.1f, -kTileHeight, -0.2f}, {1.5f, -kTileHeight + 1.4f, 0.2f}}}));
    tree.Write("PROPS/DUNGEON/stairs.png", WritePng(StonePicture(64, 41, {0.6f, 0.58f, 0.55f}, true), false));
    tree.Write("PROPS/DUNGEON/pillar.png",
               WritePng(StonePicture(64, 43, {0.7f, 0.68f, 0.64f}, false), false));
    tree.Write("PROPS/DUNGEON/torch.png", WritePng(StonePicture(32, 47, {0.45f, 0.3f, 0.16f}, false), false));
    tree.Write("PROPS/DUNGEON/lily.png", WritePng(StonePicture(32, 53, {0.25f, 0.6f, 0.3f}, false), false));
    RgbaImage glow(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float d = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f) / 32.0f;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            SetPixel(glow, x, y, 1.0f * a, 0.75f * a, 0.4f * a);
        }
    tree.Write("PROPS/DUNGEON/torchglow.png", WritePng(glow, false));
}

void BuildWater(ContentTree& tree)
{
    RgbaImage colour(128, 128), alpha(128, 128), layer(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float u = static_cast<float>(x) / 128.0f, v = static_cast<float>(y) / 128.0f;
            const float ripple = TileFractal(u * 4, v * 4, 4, 3, 61);
            SetPixel(colour, x, y, 0.2f + 0.2f * ripple, 0.3f + 0.2f * ripple, 0.45f + 0.3f * ripple);
            const float a = 0.55f + 0.3f * ripple;
            SetPixel(alpha, x, y, a, a, a);
            const float glint = std::pow(TileFractal(u * 8, v * 8, 8, 2, 67), 3.0f);
            SetPixel(layer, x, y, glint, glint, glint);
        }
    tree.Write("WATER/water.png", WritePng(colour, false));
    tree.Write("WATER/watera.png", WritePng(alpha, false));
    tree.Write("WATER/waterlayer.png", WritePng(layer, false));

    // The animated fog over the dungeon's floor: dark clouds drifting across a loop of sixteen frames (a
    // tile's width in all, so the last frame leads back into the first).
    constexpr int kFogSize = 64, kFogFrames = 16;
    std::vector<RgbaImage> fog;
    for (int f = 0; f < kFogFrames; ++f)
    {
        RgbaImage frame(kFogSize, kFogSize);
        const float drift = static_cast<float>(f) / kFogFrames * 4;
        for (int y = 0; y < kFogSize; ++y)
            for (int x = 0; x < kFogSize; ++x)
            {
                const float u = static_cast<float>(x) / kFogSize * 4,
                            v = static_cast<float>(y) / kFogSize * 4;
                const float cloud = 0.5f + 0.4f * TileFractal(u + drift, v, 4, 3, 71);
                SetPixel(frame, x, y, cloud, cloud, cloud);
            }
        fog.push_back(std::move(frame));
    }
    tree.Write("WATER/dark.avi", WriteAvi(fog, 8));

    // Drops falling into still water: a few decaying chirps over a low murmur, two seconds
    // that loop.
    constexpr int kRate = 22050;
    std::vector<std::int16_t> samples(static_cast<size_t>(kRate * 2));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double value = (LatticeNoise(static_cast<int>(i / 8), 0, 71) - 0.5) * 0.08;
        for (const double drop : {0.2, 0.85, 1.4})
            if (t > drop)
            {
                const double local = t - drop;
                value +=
                    std::sin(6.283185307179586 * (900 + 1400 * local) * local) * std::exp(-local * 22) * 0.5;
            }
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 20000.0));
    }
    tree.Write("SOUNDS/AMBIENT/water.wav", WriteWav(samples, kRate, 1));
}

StyleLines Prop(const std::string& model)
{
    StyleLines prop;
    prop.Set("MODEL", "PROPS/DUNGEON/" + model + ".mdl");
    return prop;
}

// One staircase block per facing; the turn follows the side of the floor the wall is on.
void AddStairs(LevelStyleFile& style, const std::string& model, const std::string& what, const char* flag)
{
    const struct
    {
        const char* side;
        float rotation;
    } facings[] = {{"NORTH", 0.0f}, {"EAST", 90.0f}, {"SOUTH", 180.0f}, {"WEST", 270.0f}};
    for (const auto& facing : facings)
    {
        StyleLines stairs = Prop(model);
        stairs.Set("NAME", what)
            .Set("LOCATION", std::string(facing.side) + what)
            .Set("ROTATEABLE", 0)
            .Set("BASE_ROTATION", facing.rotation)
            .Set(flag, 1)
            .Set("ACTIVATE_RADIUS", 6.0f)
            .Set("STRUCTURAL", 1);
        style.props.push_back(stairs);
    }
}

struct Ranges
{
    int width[2], height[2], rooms[2], roomSide[2], pits[2], twistiness[2], connectedness[2], sparseness[2];
    float heightDistortion, xyDistortion;
    bool water;
};

LevelStyleFile Style(const StyleArt& art, const Ranges& r)
{
    LevelStyleFile style;
    const std::string name = art.name;
    style.keys.Set("TILEWIDTH", kTileWidth)
        .Set("TILEHEIGHT", kTileHeight)
        .Set("HEIGHT_DISTORTION", r.heightDistortion)
        .Set("XY_DISTORTION", r.xyDistortion)
        .Set("MINIMUMWIDTH", r.width[0])
        .Set("MAXIMUMWIDTH", r.width[1])
        .Set("MINIMUMHEIGHT", r.height[0])
        .Set("MAXIMUMHEIGHT", r.height[1])
        .Set("MINIMUMROOMS", r.rooms[0])
        .Set("MAXIMUMROOMS", r.rooms[1])
        .Set("MINIMUMROOMWIDTH", r.roomSide[0])
        .Set("MAXIMUMROOMWIDTH", r.roomSide[1])
        .Set("MINIMUMROOMHEIGHT", r.roomSide[0])
        .Set("MAXIMUMROOMHEIGHT", r.roomSide[1])
        .Set("MINIMUMPITS", r.pits[0])
        .Set("MAXIMUMPITS", r.pits[1])
        .Set("MINIMUMTWISTINESS", r.twistiness[0])
        .Set("MAXIMUMTWISTINESS", r.twistiness[1])
        .Set("MINIMUMCONNECTEDNESS", r.connectedness[0])
        .Set("MAXIMUMCONNECTEDNESS", r.connectedness[1])
        .Set("MINIMUMSPARSENESS", r.sparseness[0])
        .Set("MAXIMUMSPARSENESS", r.sparseness[1])
        .Set("DARK_START", 6)
        .Set("DARK_END", 24)
        .Set("CEILING_TILE", 0);
    if (r.water)
        style.keys.Set("WATER", "WATER/water.png", "WATER/watera.png", "WATER/waterlayer.png")
            .Set("WATER_COLOR", 60, 80, 120)
            .Set("WATER_DEPTH", -4.0f)
            .Set("WATER_SOUND", "SOUNDS/AMBIENT/water.wav")
            .Set("WATER_SOUND_RADIUS", 48.0f);

    // Set 0 dresses rooms and halls and stands on the edge tile; set 1 dresses pits and the
    // stairs down and stands on the rim tile.
    for (const auto& [picture, level] : {std::pair{"wall", 2}, std::pair{"pitwall", 3}})
    {
        LevelStyleFile::WallSet wall;
        wall.tileLevel = level;
        wall.texture = "TILES/" + name + "_" + picture + ".png";
        for (const char* kind : kPieceKinds)
            wall.pieces.push_back({kind, PieceFile(kind), ""});
        style.walls.push_back(wall);
    }
    style.ground = std::vector<LevelStyleFile::GroundTile>{
        {0, 1, 0, "GROUND/" + name + "_floor.png", ""},
        {1, 1, 700, "GROUND/" + name + "_variant.png", ""},
        {2, 0, 0, "GROUND/" + name + "_edge.png", ""},
        {3, 0, 0, "GROUND/" + name + "_rim.png", ""},
    };

    AddStairs(style, "stairs_up", "STAIRSUP", "STAIRS_UP");
    AddStairs(style, "stairs_down", "STAIRSDOWN", "STAIRS_DOWN");
    StyleLines pillar = Prop("pillar");
    pillar.Set("LOCATION", "ROOM")
        .Set("RARITY", 600)
        .Set("ROTATEABLE", 0)
        .Set("BUFFER_N", 1)
        .Set("BUFFER_S", 1);
    StyleLines rubble = Prop("rubble");
    rubble.Set("LOCATION", "ROOM")
        .Set("LOCATION", "HALL")
        .Set("COLLIDEABLE", 0)
        .Set("SHADOW", 0)
        .Set("MINIMUM_BUNCH", 1)
        .Set("MAXIMUM_BUNCH", 3)
        .Set("MINIMUM_OFFSET", -2.5f, 0.0f, -2.5f)
        .Set("MAXIMUM_OFFSET", 2.5f, 0.0f, 2.5f)
        .Set("SCALE_VARIATION", 0.4f);
    style.props.push_back(pillar);
    style.props.push_back(rubble);
    const struct
    {
        const char* side;
        float rotation;
    } walls[] = {{"NORTH", 0.0f}, {"EAST", 90.0f}, {"SOUTH", 180.0f}, {"WEST", 270.0f}};
    for (const auto& wall : walls)
    {
        StyleLines torch = Prop("torch");
        torch.Set("LOCATION", std::string(wall.side) + "TORCH")
            .Set("LOCATION", std::string(wall.side) + "HALLWALL")
            .Set("RARITY", 300)
            .Set("COLLIDEABLE", 0)
            .Set("ROTATEABLE", 0)
            .Set("BASE_ROTATION", wall.rotation)
            .Set("LIGHT", "PROPS/DUNGEON/torchglow.png", 18.0f, "PULSE");
        style.props.push_back(torch);
    }
    if (r.water)
    {
        StyleLines lily = Prop("lily");
        lily.Set("LOCATION", "WATER")
            .Set("COLLIDEABLE", 0)
            .Set("SHADOW", 0)
            .Set("MAXIMUM_BUNCH", 2)
            .Set("MAXIMUM_OFFSET", 2.0f, 0.0f, 2.0f);
        style.props.push_back(lily);
    }
    StyleLines spikes = Prop("spikes");
    spikes.Set("LOCATION", "PIT").Set("ROTATEABLE", 1);
    style.props.push_back(spikes);
    return style;
}

void BuildStylePictures(ContentTree& tree, const StyleArt& art, std::uint32_t seed)
{
    const std::string name = art.name;
    tree.Write("TILES/" + name + "_wall.png", WritePng(StonePicture(128, seed, art.wall, true), false));
    tree.Write("TILES/" + name + "_pitwall.png",
               WritePng(StonePicture(128, seed + 1, art.wallEdge, false), false));
    tree.Write("GROUND/" + name + "_floor.png", WritePng(GroundAtlas(64, seed + 2, art.floor)));
    tree.Write("GROUND/" + name + "_variant.png", WritePng(GroundAtlas(64, seed + 3, art.floorVariant)));
    tree.Write("GROUND/" + name + "_edge.png", WritePng(GroundAtlas(64, seed + 4, art.edge)));
    tree.Write("GROUND/" + name + "_rim.png", WritePng(GroundAtlas(64, seed + 5, art.rim)));
}
} // namespace

void BuildLevelStyleContent(ContentTree& tree)
{
    BuildPieces(tree);
    BuildProps(tree);
    BuildWater(tree);
    const Ranges ranges[] = {
        // catacombs: many small rooms along long straight halls, dry.
        {{32, 40}, {32, 40}, {5, 10}, {3, 7}, {0, 3}, {100, 500}, {100, 500}, {20, 200}, 1.5f, 0.8f, false},
        // caverns: wide, twisting and wet, with many pits.
        {{36, 48}, {36, 48}, {3, 6}, {4, 9}, {4, 10}, {600, 1000}, {300, 800}, {0, 60}, 3.0f, 1.6f, true},
        // crypt: tight and orderly, dry.
        {{28, 40}, {28, 40}, {6, 12}, {3, 6}, {0, 2}, {0, 300}, {0, 300}, {100, 400}, 1.0f, 0.5f, false},
        // mines: long and wet, a few big halls.
        {{32, 48}, {28, 40}, {2, 6}, {4, 9}, {2, 8}, {300, 700}, {200, 600}, {10, 120}, 2.0f, 1.0f, true},
    };
    for (size_t i = 0; i < std::size(kStyles); ++i)
    {
        BuildStylePictures(tree, kStyles[i], 100 + static_cast<std::uint32_t>(i) * 10);
        LevelStyleFile style = Style(kStyles[i], ranges[i]);
        style.comment = std::string(" Level style ") + kStyles[i].name + ", written by the content builder.";
        tree.WriteText(std::string("TEMPLATES/") + kStyles[i].name + ".dat", WriteLevelStyle(style));
    }
}
} // namespace content
