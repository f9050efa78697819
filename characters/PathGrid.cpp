/*
 * Turns two world positions into tiles, searches outward from the start and leaves a linked chain
 * for the cursor to read. FindPath refuses unusable input, moves a cramped start and empties the
 * last search's state before Search runs. Search takes nodes from the front of the open list and
 * expands them through GenerateSuccessors and AddSuccessor, which fill nodeOfCell and keep
 * bestNode current. The chain's links are then turned round, so the reading methods walk from
 * start to end. Nodes live in pooled blocks that the next search overwrites.
 */
#include "characters/PathGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// Cells this far beyond the far edges are no place to walk to or from. Nearer ones still count (a goal just
// past the edge is searched toward), and the bound keeps the start window and the squared distances of the
// cell numbers far from overflowing.
constexpr float kFarCell = 1048576.0f;
// How far around a start that has no room the search looks for a better one.
constexpr int32_t kStartWindow = 16;
// Compared with distances in world units. A window corner is about 22.6 cells away, so with cells
// up to roughly 440 units wide any candidate is nearer than this.
constexpr float kNoStartYet = 9999.0f;
// Below this h a node is the goal or one of its four straight neighbours.
constexpr float kBesideGoal = 2.0f;
constexpr float kStepCost = 1.0f;
} // namespace

// A missing grid gives width and height 0, so IsCellFree refuses a tile before touching either
// pointer. cellCount reads the members width and height, which must stay declared before it.
PathGrid::PathGrid(float originXIn, float originZIn, uint32_t widthIn, uint32_t heightIn,
                   const uint16_t* const* blocked, const int16_t* const* occupancy, float cellSizeIn)
    : width(blocked && occupancy ? widthIn : 0), height(blocked && occupancy ? heightIn : 0),
      cellCount(width * height), cellSize(cellSizeIn), originX(originXIn), originZ(originZIn),
      blockedGrid(blocked), occupancyGrid(occupancy)
{
}

PathGrid::~PathGrid()
{
    ClearLists();
    blockedGrid = nullptr;
    occupancyGrid = nullptr;
}

bool PathGrid::IsCellFree(int32_t x, int32_t y) const
{
    // The cast turns a negative number into a huge one (-1 becomes 4294967295), so one comparison
    // covers both edges. It must come before the grids are indexed.
    if (static_cast<uint32_t>(x) >= width || static_cast<uint32_t>(y) >= height)
        return false;
    return blockedGrid[x][y] != 1 && occupancyGrid[x][y] <= 0;
}

// The tile and its four straight neighbours must be free. A tile on the grid's border fails,
// because the neighbour outside does not count as free.
bool PathGrid::IsStartCell(int32_t x, int32_t y) const
{
    return IsCellFree(x, y) && IsCellFree(x, y - 1) && IsCellFree(x, y + 1) && IsCellFree(x + 1, y) &&
           IsCellFree(x - 1, y);
}

bool PathGrid::ToCell(float worldX, float worldZ, Cell& cell) const
{
    if (!std::isfinite(worldX) || !std::isfinite(worldZ))
        return false;
    // A position before the grid's near edges is drawn onto tile 0. With originZ 100 and cellSize
    // 2, a worldZ of 93 gives 3.5 and so row 3.
    const float cellsX = std::max(0.0f, worldX - originX) / cellSize;
    const float cellsY = std::max(0.0f, originZ - worldZ) / cellSize;
    // This also stops a value that overflowed to infinity, which could not be cast to int32_t with
    // a defined result.
    if (!(cellsX < kFarCell && cellsY < kFarCell))
        return false;
    cell.x = static_cast<int32_t>(std::floor(cellsX));
    cell.y = static_cast<int32_t>(std::floor(cellsY));
    return true;
}

// The square outweighs the step count: five tiles away in a straight line h is 25, though five
// steps suffice. The search therefore presses toward the goal, and its chain need not be the
// shortest.
float PathGrid::GoalDistance(int32_t x, int32_t y, const Cell& goal) const
{
    const float dx = static_cast<float>(x - goal.x);
    const float dy = static_cast<float>(y - goal.y);
    return dy * dy + dx * dx;
}

PathNode* PathGrid::NewNode()
{
    // Blocks stay where they are when nodePool grows, so pointers between nodes hold. The 300th
    // node has nodesUsed 299 and lands in block 1 at place 43.
    const size_t block = nodesUsed / kPoolBlockSize;
    if (block == nodePool.size())
        nodePool.push_back(std::make_unique<PathNode[]>(kPoolBlockSize));
    // The place may still hold a node of an earlier search, so its links, children and costs are
    // reset.
    PathNode* node = &nodePool[block][nodesUsed % kPoolBlockSize];
    *node = PathNode{};
    ++nodesUsed;
    return node;
}

bool PathGrid::FindPath(float startX, float startZ, float goalX, float goalZ)
{
    searchComplete = true;
    goalBlocked = false;
    expansions = 0;
    Cell start;
    Cell goal;
    const bool usable = cellSize > 0.0f && std::isfinite(cellSize) && std::isfinite(originX) &&
                        std::isfinite(originZ) && cellCount != 0;
    if (!usable || !ToCell(startX, startZ, start) || !ToCell(goalX, goalZ, goal))
    {
        // Dropping the old chain also clears the cursor, so a refused search cannot leave it on an
        // earlier path.
        ClearLists();
        pathValid = false;
        return false;
    }

    if (!IsCellFree(goal.x, goal.y))
        goalBlocked = true;
    if (!IsStartCell(start.x, start.y))
        start = FindNearestStartCell(start, goal);

    // Cells are compared by both numbers: the id of a goal past the east edge would name a tile of the next
    // row.
    if (IsCellFree(start.x, start.y) && (start.x != goal.x || start.y != goal.y))
    {
        pathValid = true;
        // Search does not empty nodeOfCell or rewind nodesUsed itself; old entries would pass for
        // tiles already visited.
        ClearLists();
        Search(goal, start, true);
        // Search can still clear pathValid: a start whose four diagonal neighbours are all blocked
        // has no permitted step.
        return pathValid;
    }
    ClearLists();
    pathValid = false;
    return false;
}

PathGrid::Cell PathGrid::FindNearestStartCell(const Cell& start, const Cell& goal) const
{
    // Returning the goal means nothing was found: FindPath then sees start and goal on the same
    // tile and gives no path.
    Cell best = goal;
    float bestDistance = kNoStartYet;
    for (int32_t x = start.x - kStartWindow; x <= start.x + kStartWindow; ++x)
        for (int32_t y = start.y - kStartWindow; y <= start.y + kStartWindow; ++y)
        {
            if (!IsStartCell(x, y))
                continue;
            const float dx = static_cast<float>(x - start.x) * cellSize;
            const float dy = static_cast<float>(y - start.y) * cellSize;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // The strict comparison keeps the first of equally near tiles, which is the one with
            // the lowest x, then the lowest y.
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = {x, y};
            }
        }
    return best;
}

size_t PathGrid::NodeTable::Slot(int32_t id) const
{
    // The high bits of a multiplicative hash spread neighbouring tiles over the table.
    return static_cast<size_t>((static_cast<uint32_t>(id) * 0x9E3779B1u) >> (32u - bits));
}

PathNode* PathGrid::NodeTable::Find(int32_t id) const
{
    // An empty table has bits 0, and Slot would then shift by 32, which is undefined.
    if (slots.empty())
        return nullptr;
    const size_t mask = slots.size() - 1;
    // Probing ends because Insert keeps at least half the slots null. Nodes are not removed
    // singly, so a null slot proves the id absent.
    for (size_t i = Slot(id);; i = (i + 1) & mask)
    {
        PathNode* node = slots[i];
        if (!node || node->id == id)
            return node;
    }
}

void PathGrid::NodeTable::Insert(PathNode* node)
{
    // The table starts at 256 slots, and the 129th node doubles it to 512. A slot depends on bits,
    // so the kept nodes must be placed anew.
    if (2 * (count + 1) > slots.size())
    {
        std::vector<PathNode*> old = std::move(slots);
        bits = std::max(bits + 1, 8u);
        slots.assign(size_t{1} << bits, nullptr);
        count = 0;
        for (PathNode* kept : old)
            if (kept)
                Insert(kept);
    }
    const size_t mask = slots.size() - 1;
    size_t i = Slot(node->id);
    while (slots[i])
        i = (i + 1) & mask;
    slots[i] = node;
    ++count;
}

// The slots and bits keep their size, so a later search of similar extent need not grow the table
// again.
void PathGrid::NodeTable::Clear()
{
    if (count > 0)
        std::fill(slots.begin(), slots.end(), nullptr);
    count = 0;
}

void PathGrid::ClearLists()
{
    nodeOfCell.Clear();
    nodesUsed = 0;
    openList = PathNode{};
    closedList = PathNode{};
    bestNode = nullptr;
    currentNode = nullptr;
    propagationStack.clear();
}

void PathGrid::InsertOpen(PathNode* node)
{
    // Starting at the head spares a special case for an empty list. Given f values 3, 5, 5, 8, a
    // new 5 goes in before the first 5.
    PathNode* before = &openList;
    while (before->next && before->next->f < node->f)
        before = before->next;
    node->next = before->next;
    before->next = node;
    node->open = true;
}

// Carries a cheaper g down to nodes already generated. If a node drops from 6 to 4, a child at 7
// becomes 5 and is relaxed in turn, while a child at 5 or less keeps its parent. The explicit
// stack avoids deep recursion, and strictly falling costs make it end.
void PathGrid::PropagateDown(PathNode* node)
{
    const auto relax = [this](PathNode* from)
    {
        const float g = from->g + kStepCost;
        for (int32_t i = 0; i < from->childCount; ++i)
        {
            PathNode* child = from->children[static_cast<size_t>(i)];
            if (g < child->g)
            {
                child->parent = from;
                child->g = g;
                child->f = g + child->h;
                propagationStack.push_back(child);
            }
        }
    };
    relax(node);
    while (!propagationStack.empty())
    {
        PathNode* top = propagationStack.back();
        propagationStack.pop_back();
        relax(top);
    }
}

void PathGrid::AddSuccessor(PathNode* parent, int32_t x, int32_t y, const Cell& goal)
{
    const float newG = parent->g + kStepCost;
    // Nodes are made just for tiles inside the grid, so ids are unique: with width 100, tile (7,
    // 3) is 307.
    const int32_t id = static_cast<int32_t>(width) * y + x;
    if (PathNode* known = nodeOfCell.Find(id))
    {
        // Eight places suffice: a node is expanded at most once, with at most one call for each
        // direction.
        parent->children[static_cast<size_t>(parent->childCount++)] = known;
        if (newG < known->g)
        {
            known->parent = parent;
            known->g = newG;
            known->f = newG + known->h;
            // An open node has not been expanded and has no children to correct.
            if (!known->open)
                PropagateDown(known);
        }
        return;
    }

    PathNode* node = NewNode();
    node->parent = parent;
    node->g = newG;
    node->id = id;
    node->x = x;
    node->y = y;
    node->h = GoalDistance(x, y, goal);
    node->f = node->g + node->h;
    nodeOfCell.Insert(node);
    InsertOpen(node);
    parent->children[static_cast<size_t>(parent->childCount++)] = node;
    // The start does not pass through here, so bestNode is a tile other than the start, even when
    // the start itself is nearer the goal.
    if (!bestNode || bestNode->h > node->h)
        bestNode = node;
}

// Tiles outside the grid read as not free, so borders act like walls. The order of the calls
// matters: among new successors with equal f, the later one goes in front and is expanded sooner.
void PathGrid::GenerateSuccessors(PathNode* node, const Cell& goal)
{
    const int32_t x = node->x;
    const int32_t y = node->y;
    const bool upLeft = IsCellFree(x - 1, y - 1);
    const bool up = IsCellFree(x, y - 1);
    const bool upRight = IsCellFree(x + 1, y - 1);
    const bool right = IsCellFree(x + 1, y);
    const bool downRight = IsCellFree(x + 1, y + 1);
    const bool down = IsCellFree(x, y + 1);
    const bool downLeft = IsCellFree(x - 1, y + 1);
    const bool left = IsCellFree(x - 1, y);

    // A diagonal step needs both straight cells beside it; a straight step needs one of the two cells that
    // flank it, so a gap one cell wide between two walls is never entered.
    if (up && left && upLeft)
        AddSuccessor(node, x - 1, y - 1, goal);
    if ((upLeft || upRight) && up)
        AddSuccessor(node, x, y - 1, goal);
    if (up && right && upRight)
        AddSuccessor(node, x + 1, y - 1, goal);
    if ((upRight || downRight) && right)
        AddSuccessor(node, x + 1, y, goal);
    if (down && right && downRight)
        AddSuccessor(node, x + 1, y + 1, goal);
    if ((downLeft || downRight) && down)
        AddSuccessor(node, x, y + 1, goal);
    if (down && left && downLeft)
        AddSuccessor(node, x - 1, y + 1, goal);
    if ((upLeft || downLeft) && left)
        AddSuccessor(node, x - 1, y, goal);
}

void PathGrid::Search(const Cell& goal, const Cell& start, bool reverse)
{
    bestNode = nullptr;
    pathValid = true;
    openList = PathNode{};
    closedList = PathNode{};

    PathNode* first = NewNode();
    first->x = start.x;
    first->y = start.y;
    first->id = static_cast<int32_t>(width) * start.y + start.x;
    first->h = GoalDistance(start.x, start.y, goal);
    first->f = first->h;
    nodeOfCell.Insert(first);
    InsertOpen(first);

    PathNode* taken = nullptr;
    int32_t count = 0;
    for (;;)
    {
        PathNode* node = openList.next;
        if (node)
        {
            // The head must move on before node->next is reused for the closed list, or the rest
            // of the open list would be lost.
            openList.next = node->next;
            node->open = false;
            node->next = closedList.next;
            closedList.next = node;
        }

        // A blocked goal cannot be popped, so arriving beside it ends the search. For goal (5, 5),
        // tile (5, 4) has h 1 and qualifies; the diagonal (4, 4) has h 2 and does not.
        if (goalBlocked && bestNode && bestNode->h < kBesideGoal)
        {
            taken = bestNode;
            searchComplete = false;
            break;
        }
        // Every tile the start can reach was tried, or the budget is spent: the walk goes to the tile nearest
        // the goal. A goal shut off in a small room is walked toward like one shut off in a large one, rather
        // than leaving the click on it unanswered.
        if (!node || count > nodeLimit)
        {
            if (bestNode)
            {
                taken = bestNode;
                searchComplete = false;
            }
            else
            {
                pathValid = false;
            }
            break;
        }
        if (node->x == goal.x && node->y == goal.y)
        {
            taken = node;
            break;
        }
        GenerateSuccessors(node, goal);
        ++count;
    }
    // The limit is tested with a greater-than before each expansion, so a nodeLimit of 150 allows
    // a count of 151.
    expansions = count;

    if (!reverse)
    {
        currentNode = taken;
        return;
    }
    // For start S, middle B and end G, G's parent becomes null, B's becomes G and S's becomes B,
    // leaving the cursor on S. The old parent is saved first because the link is overwritten.
    PathNode* towardGoal = nullptr;
    for (PathNode* node = taken; node;)
    {
        PathNode* back = node->parent;
        node->parent = towardGoal;
        towardGoal = node;
        node = back;
    }
    currentNode = towardGoal;
}

bool PathGrid::IsAtEnd() const
{
    // The last tile already counts as the end, since it has no successor; its centre can still be
    // read there.
    return !pathValid || !currentNode || !currentNode->parent;
}

void PathGrid::Advance()
{
    if (!IsAtEnd())
        currentNode = currentNode->parent;
}

float PathGrid::CurrentX() const
{
    // Without a cursor this gives the centre of column 0, so the value means something only after
    // a successful search.
    const float x = currentNode ? static_cast<float>(currentNode->x) : 0.0f;
    return (x + 0.5f) * cellSize + originX;
}

float PathGrid::CurrentZ() const
{
    const float y = currentNode ? static_cast<float>(currentNode->y) : 0.0f;
    // The half puts the point in the tile's middle: originZ 100, cellSize 2 and row 3 give 93,
    // which ToCell maps back to row 3.
    return originZ - (y + 0.5f) * cellSize;
}
