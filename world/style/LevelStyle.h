#pragma once

// A level style: the parsed form of one style file, which dresses a dungeon level (wall
// pieces per corner kind, ground tiles, water, darkness) and gives the maze its parameter
// ranges and its props by location.
//
// Contract:
// - The style owns its tile models, its prop templates and one cache reference for every
//   wall texture and ground material it holds; it gives them back when it is destroyed.
//   Without a cache (tests and tools) no material is asked for and the material lists hold
//   nulls, each list still as long as the file says.
// - Reading never fails: a missing file, block or key keeps the default, a missing model
//   file leaves an empty tile model in its list, and a file name that is absolute or climbs
//   with ".." counts as a missing file. Short and unknown lines are skipped and written to
//   stderr once per file. Whether a style can dress a level is Validate's answer. A style
//   whose numbers a level of its size cannot hold (ValueProblems) is refused by the level,
//   which plays with a style of every default instead; the maze generator stays safe on any
//   style.
// - This header names no device and no cache type, so the maze, which reads a style, stays
//   apart from both.

#include "app/WeightedTable.h"
#include "world/style/PropTemplate.h"
#include "world/style/StyleKeywords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The sides a maze can have: the style's width and height ranges are held to these before
// the generator draws.
inline constexpr int32_t kMazeSideMin = 8;
inline constexpr int32_t kMazeSideMax = 256;
// Where the water of a level stands when its style names no WATER_DEPTH.
inline constexpr float kDefaultWaterDepth = -4.0f;
// The most movement tiles along one side of a level's grids: the grids of the largest maze must fit in
// memory.
inline constexpr int32_t kMostGridTilesPerSide = 2048;

class GraphicsDevice;
class Material;
class RefManager;
class TileModel;

class LevelStyle
{
  public:
    using PieceLists = std::array<std::vector<std::unique_ptr<TileModel>>, kWallPieceKindCount>;

    // Keeps the cache (which may be null) and reads the file at path (a full path).
    LevelStyle(GraphicsDevice* device, RefManager* resources, const std::string& path);
    ~LevelStyle();
    LevelStyle(const LevelStyle&) = delete;
    LevelStyle& operator=(const LevelStyle&) = delete;

    // Null when the set, kind or index is outside the lists.
    TileModel* GetWallModel(int32_t set, int32_t kind, int32_t index) const;
    TileModel* GetWallCollisionModel(int32_t set, int32_t kind, int32_t index) const;
    // 0 when there is no such wall set or the kind lies outside 0 to 32.
    int32_t CountWallModels(int32_t set, int32_t kind) const;
    // Null, without a draw, when the location has no props; otherwise one draw of the
    // location's weighted table.
    const PropTemplate* RandomProp(PropLocation location);

    int32_t WallSetCount() const { return static_cast<int32_t>(wallModels.size()); }
    int32_t GroundTileCount() const { return static_cast<int32_t>(groundMaterials.size()); }
    // The ground tile that goes with a wall set; 0 when the set gave no TILELEVEL.
    int32_t WallTileLevel(int32_t set) const;

    // What keeps the style from dressing a level, one line each; empty for a usable style. It includes the
    // value problems.
    std::vector<std::string> Validate() const;
    // The numbers no level of this style's sizes can hold, one line each: one that is no number, counts of
    // rooms and pits beyond what its largest maze has room for, distortions that move a corner further than
    // half a cell or a floor further than half a step, a tile so wide that the movement grid of its largest
    // maze would not fit in memory, and the props' offsets, rays and radii beyond their cells and sounds.
    std::vector<std::string> ValueProblems() const;
    // The tile width and height can size a level: at least one movement tile to a cell and a step height.
    bool SizesALevel() const;
    // The movement tiles along one side of a cell (0 when the style cannot size a level).
    int32_t TilesPerCell() const;

    RefManager* resources;
    std::vector<PieceLists> wallModels;
    std::vector<PieceLists> wallCollisionModels;
    std::vector<Material*> wallTextures;
    std::vector<int32_t> wallTileLevels;
    float tileWidth = 0.0f;
    float tileHeight = 0.0f;
    std::vector<Material*> groundMaterials;
    std::vector<bool> groundTileRandom;
    std::vector<std::unique_ptr<PropTemplate>> props;
    std::array<std::vector<PropTemplate*>, kPropLocationCount> propsByLocation;
    std::array<WeightedTable, kPropLocationCount> propPickers;
    WeightedTable groundPicker;
    int32_t ceilingTile = 0;
    std::array<std::string, 3> waterTextures;
    std::string waterSound;
    bool hasWater = false;
    float waterDepth = kDefaultWaterDepth;
    float waterSoundRadius = 64.0f;
    float heightDistortion = 0.0f;
    float xyDistortion = 0.0f;
    int32_t minWidth = 24, maxWidth = 48;
    int32_t minHeight = 24, maxHeight = 48;
    int32_t minRoomWidth = 3, maxRoomWidth = 9;
    int32_t minRoomHeight = 3, maxRoomHeight = 9;
    int32_t minPits = 0, maxPits = 12;
    int32_t minRooms = 4, maxRooms = 12;
    int32_t minTwistiness = 0, maxTwistiness = 1000;
    int32_t minConnectedness = 0, maxConnectedness = 1000;
    int32_t minSparseness = 0, maxSparseness = 1000;
    int32_t minRoundedness = 0, maxRoundedness = 1000;
    float darkStart = 7.0f;
    float darkEnd = 20.0f;
    uint32_t waterColor = 0xFF404080u;

  private:
    void Load(GraphicsDevice* device, const std::string& path);
    void AddToLocation(PropTemplate* prop, int32_t location);
    TileModel* Piece(const std::vector<PieceLists>& sets, int32_t set, int32_t kind, int32_t index) const;

    // What only the reading can see: a GROUND block at all, TILES out of order.
    bool hasGround = false;
    std::vector<std::string> readProblems;
};
