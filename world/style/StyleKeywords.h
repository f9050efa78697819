#pragma once

// The two keyword tables of the level style, shared by the style reader, the maze and the
// dungeon mesh: the wall piece kinds a cell corner can carry and the places a prop can
// stand. Files name entries by keyword; the code stores the index.

#include <cstdint>
#include <string_view>

// The corner classifiers of the maze give only 0 to 24; the last eight kinds are named so
// that style files may list them.
enum class WallPieceKind : int32_t
{
    Open = 0,
    NwSolid,
    SwSolid,
    NeSolid,
    SeSolid,
    NwCorner,
    SwCorner,
    NeCorner,
    SeCorner,
    NwInnerCorner,
    SwInnerCorner,
    NeInnerCorner,
    SeInnerCorner,
    NwCornerJoin,
    SwCornerJoin,
    NeCornerJoin,
    SeCornerJoin,
    NwHorizontal,
    SwHorizontal,
    NeHorizontal,
    SeHorizontal,
    NwVertical,
    SwVertical,
    NeVertical,
    SeVertical,
    NwHorizontalCorner,
    SwHorizontalCorner,
    NeHorizontalCorner,
    SeHorizontalCorner,
    NwVerticalCorner,
    SwVerticalCorner,
    NeVerticalCorner,
    SeVerticalCorner,
};
inline constexpr int32_t kWallPieceKindCount = 33;

inline constexpr std::string_view kWallPieceKindNames[kWallPieceKindCount] = {
    "OPEN",
    "NWSOLID",
    "SWSOLID",
    "NESOLID",
    "SESOLID",
    "NWCORNER",
    "SWCORNER",
    "NECORNER",
    "SECORNER",
    "NWINNERCORNER",
    "SWINNERCORNER",
    "NEINNERCORNER",
    "SEINNERCORNER",
    "NWCORNERJOIN",
    "SWCORNERJOIN",
    "NECORNERJOIN",
    "SECORNERJOIN",
    "NWHORIZONTAL",
    "SWHORIZONTAL",
    "NEHORIZONTAL",
    "SEHORIZONTAL",
    "NWVERTICAL",
    "SWVERTICAL",
    "NEVERTICAL",
    "SEVERTICAL",
    "NWHORIZONTALCORNER",
    "SWHORIZONTALCORNER",
    "NEHORIZONTALCORNER",
    "SEHORIZONTALCORNER",
    "NWVERTICALCORNER",
    "SWVERTICALCORNER",
    "NEVERTICALCORNER",
    "SEVERTICALCORNER",
};

// The direction word names the side of the floor cell on which the wall, stairs or torch
// stands. Anywhere is never a list of its own: a prop for "anywhere" goes into Room to
// WestWall, and the props code uses it to mean "no location".
enum class PropLocation : int32_t
{
    Room = 0,
    Hall,
    NorthHallWall,
    SouthHallWall,
    EastHallWall,
    WestHallWall,
    NorthRoomWall,
    SouthRoomWall,
    EastRoomWall,
    WestRoomWall,
    NorthWall,
    SouthWall,
    EastWall,
    WestWall,
    NorthStairsUp,
    SouthStairsUp,
    EastStairsUp,
    WestStairsUp,
    NorthStairsDown,
    SouthStairsDown,
    EastStairsDown,
    WestStairsDown,
    NsDoor,
    EwDoor,
    NorthTorch,
    SouthTorch,
    EastTorch,
    WestTorch,
    Water,
    Pit,
    Anywhere,
};
inline constexpr int32_t kPropLocationCount = 31;

inline constexpr std::string_view kPropLocationNames[kPropLocationCount] = {
    "ROOM",           "HALL",           "NORTHHALLWALL", "SOUTHHALLWALL",   "EASTHALLWALL",
    "WESTHALLWALL",   "NORTHROOMWALL",  "SOUTHROOMWALL", "EASTROOMWALL",    "WESTROOMWALL",
    "NORTHWALL",      "SOUTHWALL",      "EASTWALL",      "WESTWALL",        "NORTHSTAIRSUP",
    "SOUTHSTAIRSUP",  "EASTSTAIRSUP",   "WESTSTAIRSUP",  "NORTHSTAIRSDOWN", "SOUTHSTAIRSDOWN",
    "EASTSTAIRSDOWN", "WESTSTAIRSDOWN", "NSDOOR",        "EWDOOR",          "NORTHTORCH",
    "SOUTHTORCH",     "EASTTORCH",      "WESTTORCH",     "WATER",           "PIT",
    "ANYWHERE",
};
