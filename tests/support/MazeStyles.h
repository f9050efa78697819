#pragma once

// Level styles for the maze tests and benchmarks, written with the format writer and read by
// the game's own reader, without a device or a cache (no model or texture is loaded). The
// programs that include this link the format writers.

#include <memory>
#include <string>

#include "tests/support/TempFolder.h"
#include "tools/formats/LevelStyleFile.h"
#include "world/style/LevelStyle.h"

namespace maze_styles
{
inline formats::StyleLines Prop(const std::string& model)
{
    formats::StyleLines prop;
    prop.Set("MODEL", model);
    return prop;
}

// A prop for each of four locations of one kind ("NORTH" + what, "SOUTH" + what, ...).
inline formats::StyleLines FourWays(const std::string& model, const std::string& what)
{
    formats::StyleLines prop = Prop(model);
    for (const char* side : {"NORTH", "SOUTH", "EAST", "WEST"})
        prop.Set("LOCATION", side + what);
    return prop;
}

inline formats::LevelStyleFile::WallSet Wall(int tileLevel, const std::string& texture)
{
    formats::LevelStyleFile::WallSet wall;
    wall.tileLevel = tileLevel;
    wall.texture = texture;
    return wall;
}

// What the maze needs and nothing else: sizes, two wall sets, one ground tile and a staircase
// each way; every range at its default.
inline formats::LevelStyleFile MinimalStyle()
{
    formats::LevelStyleFile style;
    style.keys.Set("TILEWIDTH", 8.0f)
        .Set("TILEHEIGHT", 10.0f)
        .Set("HEIGHT_DISTORTION", 1.5f)
        .Set("XY_DISTORTION", 1.0f);
    style.walls = {Wall(0, "WALLS/stone.png"), Wall(0, "WALLS/stone.png")};
    style.ground = std::vector<formats::LevelStyleFile::GroundTile>{{0, 1, 0, "GROUND/floor.png", ""}};
    style.props = {FourWays("PROPS/stairs_up.mdl", "STAIRSUP"),
                   FourWays("PROPS/stairs_down.mdl", "STAIRSDOWN")};
    return style;
}

// The ranges of the full style: mid-sized mazes with pits, and some dead ends removed.
inline formats::StyleLines FullRanges()
{
    formats::StyleLines ranges;
    ranges.Set("MINIMUMWIDTH", 28)
        .Set("MAXIMUMWIDTH", 44)
        .Set("MINIMUMHEIGHT", 28)
        .Set("MAXIMUMHEIGHT", 40)
        .Set("MINIMUMPITS", 1)
        .Set("MAXIMUMPITS", 6)
        .Set("MINIMUMROOMS", 3)
        .Set("MAXIMUMROOMS", 9)
        .Set("MAXIMUMROOMWIDTH", 8)
        .Set("MINIMUMSPARSENESS", 5)
        .Set("MAXIMUMSPARSENESS", 60);
    return ranges;
}

// The largest work the benchmark asks of the generator: 48 x 48 with every dead end removal
// pass, twelve rooms and twelve pits.
inline formats::StyleLines LargeRanges()
{
    formats::StyleLines ranges;
    ranges.Set("MINIMUMWIDTH", 48)
        .Set("MAXIMUMWIDTH", 48)
        .Set("MINIMUMHEIGHT", 48)
        .Set("MAXIMUMHEIGHT", 48)
        .Set("MINIMUMSPARSENESS", 1000)
        .Set("MAXIMUMSPARSENESS", 1000)
        .Set("MINIMUMROOMS", 12)
        .Set("MAXIMUMROOMS", 12)
        .Set("MINIMUMPITS", 12)
        .Set("MAXIMUMPITS", 12);
    return ranges;
}

// Water with its sound, three ground tiles (one never drawn), two wall sets on their own
// tiles, and props for rooms, halls, walls, torches, doors, water and pits with bunches,
// offsets, buffers, turns and sizes.
inline formats::LevelStyleFile FullStyle(const formats::StyleLines& ranges = FullRanges())
{
    formats::LevelStyleFile style = MinimalStyle();
    style.keys.Set("WATER", "WATER/water.png", "WATER/waterbump.png", "WATER/waterlayer.png")
        .Set("WATER_SOUND", "SOUNDS/drip.wav")
        .Set("WATER_SOUND_RADIUS", 48.0f);
    style.keys.lines.insert(style.keys.lines.end(), ranges.lines.begin(), ranges.lines.end());
    style.walls = {Wall(1, "WALLS/stone.png"), Wall(2, "WALLS/brick.png")};
    style.ground = std::vector<formats::LevelStyleFile::GroundTile>{{0, 1, 0, "GROUND/floor.png", ""},
                                                                    {1, 1, 500, "GROUND/moss.png", ""},
                                                                    {2, 0, 0, "GROUND/rim.png", ""}};

    formats::StyleLines pillar = Prop("PROPS/pillar.mdl");
    pillar.Set("LOCATION", "ROOM").Set("BUFFER_N", 1).Set("BUFFER_S", 1).Set("ROTATEABLE", 0);
    formats::StyleLines barrel = Prop("PROPS/barrel.mdl");
    barrel.Set("LOCATION", "room")
        .Set("LOCATION", "HALL")
        .Set("RARITY", 400)
        .Set("MINIMUM_BUNCH", 1)
        .Set("MAXIMUM_BUNCH", 3)
        .Set("MINIMUM_OFFSET", -2.0f, 0.0f, -2.0f)
        .Set("MAXIMUM_OFFSET", 2.0f, 0.0f, 2.0f)
        .Set("SCALE_VARIATION", 0.25f);
    formats::StyleLines banner = FourWays("PROPS/banner.mdl", "WALL");
    banner.Set("REQUIRES_FLAT", 1).Set("COLLIDEABLE", 0).Set("ROTATEABLE", 0);
    formats::StyleLines shelf = FourWays("PROPS/shelf.mdl", "HALLWALL");
    shelf.Set("BUFFER_E", 1).Set("BUFFER_W", 1);
    formats::StyleLines torch = FourWays("PROPS/torch.mdl", "TORCH");
    torch.Set("COLLIDEABLE", 0).Set("ROTATEABLE", 0).Set("LIGHT", "IMAGES/torchlight.png", 12.0f, "PULSE");
    formats::StyleLines arch = Prop("PROPS/arch.mdl");
    arch.Set("LOCATION", "NSDOOR").Set("LOCATION", "EWDOOR").Set("COLLIDEABLE", 0);
    formats::StyleLines lily = Prop("PROPS/lily.mdl");
    lily.Set("LOCATION", "WATER").Set("COLLIDEABLE", 0).Set("MAXIMUM_BUNCH", 2);
    formats::StyleLines spikes = Prop("PROPS/spikes.mdl");
    spikes.Set("LOCATION", "PIT");
    formats::StyleLines rubble = Prop("PROPS/rubble.mdl");
    rubble.Set("COLLIDEABLE", 0).Set("RARITY", 900);
    style.props.insert(style.props.end(), {pillar, barrel, banner, shelf, torch, arch, lily, spikes, rubble});
    return style;
}

inline std::unique_ptr<LevelStyle> LoadStyle(const TempFolder& folder, const formats::LevelStyleFile& file,
                                             const std::string& name = "TEMPLATES/test.dat")
{
    const std::string path = folder.Write(name, formats::WriteLevelStyle(file).Str());
    return std::make_unique<LevelStyle>(nullptr, nullptr, path);
}
} // namespace maze_styles
