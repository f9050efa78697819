#pragma once

// The maze of one dungeon level: a rectangle of cells, each with a height level, a cell kind,
// the wall set and ground tile that dress it, three small distortion offsets, a room index
// and three flags; with the rooms, the props generation placed and the water sounds of the
// pits. A maze is a pure function of (style, seed, depth): the constructor seeds the game's
// generator and every draw comes from it in one fixed order, so a depth looks the same on
// every visit. Nothing here draws on screen or loads a file.
//
// Contract:
// - The style must outlive the maze; the maze draws props from it (its weighted tables move)
//   and otherwise only reads it.
// - Grids are stored row by row (index y * width + x); north is y - 1, east is x + 1. After
//   generation the border ring keeps levels above 0.
// - Readers use the bounded accessors: outside reads give the neutral values, outside writes
//   are dropped; GetRoomId alone expects an inside cell.
// - Generation stays safe on any style: the corridor walk and the relaxed stairs search end
//   after a fixed amount of work, a style without stairs props leaves a staircase missing,
//   and empty room ranges give rooms of the minimum side.

#include "platform/core/Math.h"
#include "world/style/StyleKeywords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LevelStyle;
class PropTemplate;

enum class MazeCellKind : int32_t
{
    Room = 0, // room floor, and floor opened at a pit's rim or around the stairs down
    RoomWall, // rock around a room, and pillars along its edge
    Hall,     // corridor floor
    Solid,    // untouched rock
    Pit,
    NsDoor,    // doorway crossed north-south
    EwDoor,    // doorway crossed east-west
    StairUp,   // where the hero arrives from above; never changed once set
    StairDown, // the way to the next depth; never changed once set
};

// One prop generation put into the maze. Building it draws its turn and its size.
class PropPlacement
{
  public:
    PropPlacement(const PropTemplate* propTemplate, int32_t cellX, int32_t cellY, const Vec3& offset);

    const PropTemplate* propTemplate;
    Vec3 offset; // from the cell, world units
    float rotation = 0.0f;
    float scale = 1.0f;
    int32_t cellX = 0;
    int32_t cellY = 0;
};

class Maze
{
  public:
    // Builds and generates the maze of that depth: seed x depth x 2 seeds the generator.
    Maze(LevelStyle& style, int32_t seed, int32_t depth);
    // A maze of that size that was never generated: every cell rock (level 1, SOLID, no
    // room, ground tile 0), no draw made. For layouts built by hand.
    static std::unique_ptr<Maze> Blank(LevelStyle& style, int32_t width, int32_t height);
    Maze(const Maze&) = delete;
    Maze& operator=(const Maze&) = delete;

    // Bounded accessors.
    int16_t GetLevel(int32_t x, int32_t y) const;         // 1 outside
    uint16_t GetWallSet(int32_t x, int32_t y) const;      // 1 outside
    int32_t GetGroundTile(int32_t x, int32_t y) const;    // 1 outside
    float GetHeightOffset(int32_t x, int32_t y) const;    // 0 outside
    float GetXOffset(int32_t x, int32_t y) const;         // 0 outside
    float GetZOffset(int32_t x, int32_t y) const;         // 0 outside
    uint8_t IsWater(int32_t x, int32_t y) const;          // 0 outside
    uint8_t IsFishingSpot(int32_t x, int32_t y) const;    // 0 outside
    uint8_t HasProp(int32_t x, int32_t y) const;          // 0 outside
    MazeCellKind GetCellKind(int32_t x, int32_t y) const; // of the nearest inside cell
    int32_t GetRoomId(int32_t x, int32_t y) const;
    void SetLevel(int32_t x, int32_t y, int16_t level);
    void SetFishingSpot(int32_t x, int32_t y, uint8_t flag);
    // Leaves STAIRUP and STAIRDOWN cells alone.
    void SetCellKind(int32_t x, int32_t y, MazeCellKind kind);

    // The wall piece of one corner of a cell, from the levels of the 2 x 2 block meeting
    // there; only 0 to 24 come out.
    WallPieceKind CornerShapeNW(int32_t x, int32_t y) const;
    WallPieceKind CornerShapeSW(int32_t x, int32_t y) const;
    WallPieceKind CornerShapeNE(int32_t x, int32_t y) const;
    WallPieceKind CornerShapeSE(int32_t x, int32_t y) const;
    // Bits of the block cells sharing the cell's ground tile (8 smaller x and y, 4 larger x,
    // 2 larger y, 1 both larger); 0 when all four share it.
    int32_t GroundBlendNW(int32_t x, int32_t y) const;
    int32_t GroundBlendSW(int32_t x, int32_t y) const;
    int32_t GroundBlendNE(int32_t x, int32_t y) const;
    int32_t GroundBlendSE(int32_t x, int32_t y) const;

    // Cell tests and pickers of generation.
    int32_t FloorNeighbourCount(int32_t x, int32_t y) const;
    bool IsPlainFloorKind(int32_t x, int32_t y) const;
    bool IsPassableKind(int32_t x, int32_t y) const;
    bool HasEdgeCorner(int32_t x, int32_t y) const;
    bool HasNoCornerPiece(int32_t x, int32_t y) const;
    bool HasCornerJoin(int32_t x, int32_t y) const;
    void SetGroundTileCross(int32_t x, int32_t y, int32_t tile);
    bool PickStartCell(int32_t& x, int32_t& y) const;
    bool RandomCellWithLevel(int32_t& x, int32_t& y, int16_t level) const;
    bool RandomCellWithKind(int32_t& x, int32_t& y, MazeCellKind kind) const;

    // Generation, in the order Generate runs the steps.
    void Generate();
    void InitGrids(int16_t level);
    void CarveCorridors();
    void RemoveDeadEnds();
    void PlaceRooms(int32_t count);
    int32_t ScoreRoomPlacement(int32_t x, int32_t y, int32_t w, int32_t h) const;
    void AddRectRoom(int32_t x, int32_t y, int32_t w, int32_t h);
    void AddOvalRoom(int32_t x, int32_t y, int32_t w, int32_t h);
    void AddRingRoom(int32_t x, int32_t y, int32_t w, int32_t h);
    void CountRoomExits();
    void ConnectIsolatedRooms();
    void ConnectDeadEnds();
    void PlacePits(int32_t count);
    int32_t ScorePitPlacement(int32_t x, int32_t y, int32_t w, int32_t h) const;
    void AddPit(int32_t x, int32_t y, int32_t w, int32_t h);
    void FixFloorWalls();
    void FillStrayFloor();
    void PlaceStairs();
    void RaiseInnerLevels();
    void PaintWallSetGround();
    void MarkDoors();
    void PlaceProps();

    // The maze as text: seed, room count, pit count, one line per row ("X" rock, "." floor,
    // "O" pit, a room's number on its floor, "*" room floor of no room), then each room's
    // exits. Writes nothing when the file cannot be opened.
    void WriteDebugText(const std::string& path) const;

    // Work limits with a defined end: the corridor walk stops carving after this many steps
    // per cell of the maze, the relaxed stairs search after this many scans.
    static constexpr int32_t kCorridorStepsPerCell = 100;
    static constexpr int32_t kStairsScanLimit = 1000;
    // The corridor walk's limit for this maze, kCorridorStepsPerCell per cell.
    int64_t corridorStepLimit = 0;

    int32_t width = 0;
    int32_t height = 0;
    int32_t seed = 0;
    int32_t sparseness = 0;
    int32_t roundedness = 0;
    int32_t connectedness = 0;
    int32_t twistiness = 0;
    int32_t roomCount = 0;
    int32_t minRoomWidth = 3, maxRoomWidth = 9;
    int32_t minRoomHeight = 3, maxRoomHeight = 9;
    int32_t pitCount = 0;
    int32_t minPitWidth = 2, maxPitWidth = 6;
    int32_t minPitHeight = 2, maxPitHeight = 6;
    uint16_t groundTileCount = 0;
    std::vector<int16_t> levels;
    std::vector<uint16_t> wallSets;
    std::vector<int32_t> groundTiles;
    std::vector<float> heightOffsets;
    std::vector<float> xOffsets;
    std::vector<float> zOffsets;
    std::vector<uint8_t> waterCells;
    std::vector<uint8_t> fishingSpots;
    std::vector<uint8_t> propCells;
    std::vector<int32_t> roomIds;
    float heightDistortion = 0.0f;
    float xyDistortion = 0.0f;
    std::vector<uint8_t> visited;
    std::vector<MazeCellKind> kinds;
    int32_t visitedCount = 0;
    LevelStyle* style;
    std::vector<std::unique_ptr<PropPlacement>> props;
    std::vector<std::string> soundNames;
    std::vector<Vec3> soundPositions;
    std::vector<float> soundRadii;
    std::vector<bool> roomIsolated;
    std::vector<int32_t> roomCentreX;
    std::vector<int32_t> roomCentreY;
    std::vector<int32_t> roomWidths;
    std::vector<int32_t> roomHeights;
    std::vector<int32_t> roomExits;

  private:
    struct BlankTag
    {
    };
    Maze(BlankTag, LevelStyle& style, int32_t width, int32_t height);

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    size_t Index(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }
    void Allocate();
    void MarkVisited(int32_t x, int32_t y);
    WallPieceKind CornerShape(int32_t x, int32_t y, int32_t dx, int32_t dy) const;
    int32_t GroundBlend(int32_t x, int32_t y, int32_t dx, int32_t dy) const;
    using CellTest = std::function<bool(int32_t, int32_t)>;
    // The steps every room shape shares over the block around its rectangle; gives whether
    // the room touches no corridor.
    bool PrepareRoomBlock(int32_t x, int32_t y, int32_t w, int32_t h, const CellTest& inside,
                          const CellTest& takesSet, const CellTest& wall);
    void AddRoomRecord(bool isolated, int32_t centreX, int32_t centreY, int32_t w, int32_t h);
    void AddRoundRoom(int32_t x, int32_t y, int32_t w, int32_t h, bool ring);
    int32_t RandomSide(int32_t lo, int32_t hi) const;
    bool TryStairsUp(int32_t x, int32_t y, bool relaxed);
    bool TryStairsDown(int32_t x, int32_t y, bool relaxed);
    // One inner scan of the stairs search; gives the number of candidate cells it met.
    int32_t StairsScan(bool relaxed, bool anyKind, bool& placedUp, bool& placedDown);
    void PlaceBunch(const PropTemplate& prop, int32_t x, int32_t y);
    bool FishingSpotAllowed(int32_t x, int32_t y) const;
};
