#pragma once

// A character's path finder: a bounded A* search over the level's movement tiles that turns a start and a
// goal in world units into a chain of tiles, read afterwards through a cursor (IsAtEnd, Advance, CurrentX,
// CurrentZ).
//
// Ownership: the character owns its PathGrid and the PathGrid owns its nodes. The two grids are the level's:
// they are read through their column pointers at every search, never copied, so a search always sees the
// current occupancy, and they must outlive the PathGrid. Column x of each grid holds the tiles y = 0 ..
// height - 1. A tile is blocked when its value is exactly 1 and occupied when its count, read as signed, is
// above 0.
//
// Failure shows only in FindPath's answer: no path leaves the cursor at its end. A start or goal that is not
// a finite number, or lies absurdly far beyond the grid's far edges, a cell size that is not above 0, an
// empty grid, a start with no room around it and a start on the goal's tile give no path. A goal that cannot
// be reached gives the chain to the tile nearest it that was reached, whether the budget ran out or every
// tile the start reaches was tried.
//
// The search order decides which of several equally short paths is taken, and the chains are pinned by
// tests: the open list pops its head, a new node goes in front of the first node whose f is not smaller, an
// improved open node keeps its place, and bestNode keeps the earliest node of the smallest h.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct PathNode
{
    // g + h.
    float f = 0.0f;
    // The squared cell distance to the goal.
    float h = 0.0f;
    // Steps from the start; straight and diagonal steps cost the same.
    float g = 0.0f;
    int32_t x = 0;
    int32_t y = 0;
    // width x y + x.
    int32_t id = 0;
    // While searching, the node this one was reached from; once the chain is turned round, the next node
    // toward the goal.
    PathNode* parent = nullptr;
    // The successors generated from this node, from the front.
    std::array<PathNode*, 8> children{};
    int32_t childCount = 0;
    // The link in the open or the closed list.
    PathNode* next = nullptr;
    bool open = false;
};

class PathGrid
{
  public:
    // Expansions a search may make after construction; the hero and its pet are given more.
    static constexpr int32_t kDefaultNodeLimit = 150;

    struct Cell
    {
        int32_t x = 0;
        int32_t y = 0;
    };

    PathGrid(float originX, float originZ, uint32_t width, uint32_t height,
             const uint16_t* const* blockedGrid, const int16_t* const* occupancyGrid, float cellSize);
    ~PathGrid();
    PathGrid(const PathGrid&) = delete;
    PathGrid& operator=(const PathGrid&) = delete;

    // Searches from the start to the goal (world x and z) and answers pathValid. On true the cursor stands on
    // the start tile and leads tile by tile to the goal tile, or to the tile nearest the goal that was
    // reached when searchComplete is false. The chain lasts until the next search.
    bool FindPath(float startX, float startZ, float goalX, float goalZ);
    bool IsAtEnd() const;
    void Advance();
    // The world centre of the cursor's tile.
    float CurrentX() const;
    float CurrentZ() const;
    bool IsCellFree(int32_t x, int32_t y) const;

    // The result of the last FindPath.
    bool pathValid = false;
    // The goal tile was outside the grid, blocked or occupied.
    bool goalBlocked = false;
    // The goal tile itself was reached; false when the search stopped at the node limit, beside a goal that
    // cannot be entered, or fell back on the nearest tile.
    bool searchComplete = true;
    int32_t nodeLimit = kDefaultNodeLimit;
    // The expansions the last search made.
    int32_t expansions = 0;

    const uint32_t width;
    const uint32_t height;
    const uint32_t cellCount;
    const float cellSize;
    // The world x of the grid's edge at x = 0 and the world z of its edge at y = 0; y grows toward smaller z.
    const float originX;
    const float originZ;

  private:
    bool ToCell(float worldX, float worldZ, Cell& cell) const;
    bool IsStartCell(int32_t x, int32_t y) const;
    float GoalDistance(int32_t x, int32_t y, const Cell& goal) const;
    PathNode* NewNode();

    void ClearLists();
    void InsertOpen(PathNode* node);
    Cell FindNearestStartCell(const Cell& start, const Cell& goal) const;
    void AddSuccessor(PathNode* parent, int32_t x, int32_t y, const Cell& goal);
    void PropagateDown(PathNode* node);
    void GenerateSuccessors(PathNode* node, const Cell& goal);
    void Search(const Cell& goal, const Cell& start, bool reverse);

    const uint16_t* const* blockedGrid;
    const int16_t* const* occupancyGrid;

    // Heads of the two lists; they take no part in the search, the lists hang from their next.
    PathNode openList;
    PathNode closedList;
    PathNode* bestNode = nullptr;
    PathNode* currentNode = nullptr;
    std::vector<PathNode*> propagationStack;

    // Nodes come from blocks kept from one search to the next; nodesUsed of them belong to this search.
    static constexpr size_t kPoolBlockSize = 256;
    std::vector<std::unique_ptr<PathNode[]>> nodePool;
    size_t nodesUsed = 0;
    // The node of every tile this search has visited, found by its id: open addressing over a table twice
    // the size of the search, rather than a slot for every tile of the level in every creature.
    struct NodeTable
    {
        PathNode* Find(int32_t id) const;
        // The id must not be in the table yet.
        void Insert(PathNode* node);
        void Clear();
        size_t Slot(int32_t id) const;

        std::vector<PathNode*> slots;
        size_t count = 0;
        uint32_t bits = 0;
    };
    NodeTable nodeOfCell;
};
