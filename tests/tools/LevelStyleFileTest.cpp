/*
 * Checks the text that WriteLevelStyle makes from a LevelStyleFile: tabs inside blocks, colons
 * between fields, CRLF line ends. The expected order is comment, keys, walls, ground, props,
 * whatever order a caller fills the fields in. One test compares a filled style with its whole
 * text, the other covers a style without ground and a name that makes the writer fail.
 */
#include "tools/formats/LevelStyleFile.h"

#include <gtest/gtest.h>

using namespace formats;

TEST(LevelStyleFileTest, WritesKeysWallsGroundAndPropsInTheirOrder)
{
    LevelStyleFile style;
    // The leading space belongs to the text: the writer puts only the # before it, which gives "#
    // a test style".
    style.comment = " a test style";
    style.keys.Set("TILEWIDTH", 8.0f).Set("WATER_COLOR", 300, 64, 128);
    LevelStyleFile::WallSet first;
    first.tileLevel = 2;
    first.texture = "TILES/wall.png";
    first.pieces = {{"NWCORNER", "TILES/a.mdl", ""}, {"SEVERTICAL", "TILES/b.mdl", "TILES/b_col.mdl"}};
    LevelStyleFile::WallSet bare;
    // A wall set with nothing filled in still gives its [WALL] and [/WALL] lines, without a
    // TILELEVEL or TEXTURE line between them.
    style.walls = {first, bare};
    // The first tile's empty last name drops out together with its colon, so its line ends at
    // GROUND/a.png, while the second line carries both names.
    style.ground = std::vector<LevelStyleFile::GroundTile>{{0, 1, 0, "GROUND/a.png", ""},
                                                           {1, 2, 700, "GROUND/b.png", "GROUND/ba.png"}};
    StyleLines prop;
    prop.Set("MODEL", "PROPS/p.mdl").Set("LOCATION", "ROOM").Set("MINIMUM_OFFSET", -1.5f, 0.0f, 2.0f);
    style.props = {prop, StyleLines{}};
    const BlockTextWriter writer = WriteLevelStyle(style);
    EXPECT_TRUE(writer.Ok());
    EXPECT_EQ(writer.Str(), "# a test style\r\n"
                            "<TILEWIDTH>:8\r\n"
                            "<WATER_COLOR>:300:64:128\r\n"
                            "[WALL]\r\n"
                            "\t<TILELEVEL>:2\r\n"
                            "\t<TEXTURE>:TILES/wall.png\r\n"
                            "\t<NWCORNER>:TILES/a.mdl\r\n"
                            "\t<SEVERTICAL>:TILES/b.mdl:TILES/b_col.mdl\r\n"
                            "[/WALL]\r\n"
                            "[WALL]\r\n"
                            "[/WALL]\r\n"
                            "[GROUND]\r\n"
                            "\t<TILES>:0:1:0:GROUND/a.png\r\n"
                            "\t<TILES>:1:2:700:GROUND/b.png:GROUND/ba.png\r\n"
                            "[/GROUND]\r\n"
                            "[PROP]\r\n"
                            "\t<MODEL>:PROPS/p.mdl\r\n"
                            "\t<LOCATION>:ROOM\r\n"
                            "\t<MINIMUM_OFFSET>:-1.5:0:2\r\n"
                            "[/PROP]\r\n"
                            "[PROP]\r\n"
                            "[/PROP]\r\n");
}

TEST(LevelStyleFileTest, AFileWithoutGroundHasNoGroundBlockAndABadNameFailsTheWriter)
{
    LevelStyleFile style;
    style.keys.Set("TILEHEIGHT", 10.0f);
    EXPECT_EQ(WriteLevelStyle(style).Str(), "<TILEHEIGHT>:10\r\n");
    style.walls.push_back({});
    // The colon separates fields, so a name holding one would be read as two; the writer reports
    // it through Ok().
    style.walls[0].texture = "TILES/a:b.png";
    EXPECT_FALSE(WriteLevelStyle(style).Ok());
}
