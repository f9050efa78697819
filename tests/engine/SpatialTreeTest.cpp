/*
 * Checks the octree and quadtree that index boxes by item number, and their scene versions that
 * hold pointers to parts. Insert takes an item's box and a minimum size, splits nodes as it goes
 * down and leaves the item in the deepest node that holds it whole; what straddles a dividing line
 * stays higher up. Query and CollectVisible then gather items from the nodes. The helpers read the
 * nodes directly, so storage is tested apart from searching, and searching is also compared with a
 * plain loop over the boxes.
 */
#include "engine/scene/CollisionTree.h"
#include "engine/scene/SceneTree.h"

#include "app/Geometry.h"
#include "app/RandomUtils.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
void ExpectVec(const Vec3& expected, const Vec3& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
}

template <class Node> std::size_t CountItems(const Node& node)
{
    // Children are read only on a split node. An item stored in two nodes would count twice, so a
    // total equal to the number inserted speaks against both losses and duplicates.
    std::size_t count = node.itemNumbers.size();
    if (node.split)
        for (const auto& child : node.children)
            count += CountItems(*child);
    return count;
}

// Depth of the node holding the item, or -1.
template <class Node> int DepthOf(const Node& node, std::uint32_t item, int depth = 0)
{
    if (std::find(node.itemNumbers.begin(), node.itemNumbers.end(), item) != node.itemNumbers.end())
        return depth;
    // A miss in one child gives -1 and the search goes on with the next. The node itself is looked
    // at first, so an item stored both here and below reports the smaller depth.
    if (node.split)
        for (const auto& child : node.children)
            if (const int found = DepthOf(*child, item, depth + 1); found >= 0)
                return found;
    return -1;
}

// Stands in for a scene part in the tree templates. Corners 0 and 7 are the box's minimum and
// maximum and are what the tests pass to Insert; renderClass and materialSlot pick the output
// list, and id serves the tests alone.
struct FakePart
{
    Vec3 boxCorners[8];
    int renderClass = 0;
    int materialSlot = 0;
    int id = 0;
};

FakePart MakePart(int id, const Vec3& minimum, const Vec3& maximum, int renderClass = 0, int slot = 0)
{
    FakePart part;
    ComputeBoxCorners(minimum, maximum, part.boxCorners);
    part.renderClass = renderClass;
    part.materialSlot = slot;
    part.id = id;
    return part;
}

ScenePartLists<FakePart> EmptyLists(std::size_t slots)
{
    // Lists are indexed by render class, then by material slot. Only the slot dimension is sized
    // here, and a part whose slot lies beyond it is left out by the walk.
    ScenePartLists<FakePart> lists;
    for (auto& perClass : lists)
        perClass.resize(slots);
    return lists;
}

std::vector<int> Ids(const std::vector<FakePart*>& parts)
{
    // Keeps the order of the list, so comparing ids also compares the order of the walk.
    std::vector<int> ids;
    for (const FakePart* part : parts)
        ids.push_back(part->id);
    return ids;
}

// Every point is in front of these, or behind them.
const Plane kAcceptAll[6] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                             {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
// With a zero normal, a plane's value at any point is its last number: 1 for the set above, -1 for
// this one.
const Plane kRejectAll[6] = {{0, 0, 0, -1}, {0, 0, 0, -1}, {0, 0, 0, -1},
                             {0, 0, 0, -1}, {0, 0, 0, -1}, {0, 0, 0, -1}};
} // namespace

TEST(SpatialTreeTest, RootIsACubeOrSquareAroundTheGivenBounds)
{
    const Vec3 minimum{0, 0, 0};
    const Vec3 maximum{100, 10, 50};
    const Octree octree(minimum, maximum, 1.0f);
    // The longest edge, 100 along x, becomes the edge of the cube, centred on the bounds: y is 5 -
    // 50 to 5 + 50 and z is 25 - 50 to 25 + 50. The bounds as given stay available separately.
    ExpectVec({0, -45, -25}, octree.Root()->boxMinimum);
    ExpectVec({100, 55, 75}, octree.Root()->boxMaximum);
    ExpectVec(minimum, octree.BoundsMinimum());
    ExpectVec(maximum, octree.BoundsMaximum());

    const Quadtree quadtree(minimum, maximum, 1.0f);
    // Only x and z are squared up; y keeps its 0 to 10.
    ExpectVec({0, 0, -25}, quadtree.Root()->boxMinimum);
    ExpectVec({100, 10, 75}, quadtree.Root()->boxMaximum);

    const SceneOctree<FakePart> sceneOctree(minimum, maximum, 1.0f);
    ExpectVec({100, 55, 75}, sceneOctree.Root()->boxMaximum);
    ExpectVec({100, 55, 75}, sceneOctree.Root()->corners[7]);
    const SceneQuadtree<FakePart> sceneQuadtree(minimum, maximum, 1.0f);
    ExpectVec({0, 0, -25}, sceneQuadtree.Root()->corners[0]);
    ExpectVec(maximum, sceneQuadtree.BoundsMaximum());
}

TEST(SpatialTreeTest, OctreeChildrenFollowTheChildTable)
{
    // Child k of the cube 0..8: X upper for odd k, Y upper for k < 4, Z upper for k mod 4 < 2.
    for (std::uint32_t k = 0; k < 8; ++k)
    {
        SCOPED_TRACE(k);
        // An edge of 8 with a minimum size of 4 allows one split. Each k gets a new tree, so the
        // item found in child k is the only one there.
        Octree tree({0, 0, 0}, {8, 8, 8}, 4.0f);
        const float x = (k & 1) ? 6.0f : 2.0f;
        const float y = k < 4 ? 6.0f : 2.0f;
        const float z = (k % 4) < 2 ? 6.0f : 2.0f;
        // For k = 5 the centre is (6, 2, 6). The box reaches half a unit to each side and so stays
        // clear of the dividing planes at 4.
        tree.Root()->Insert(k, {x - 0.5f, y - 0.5f, z - 0.5f}, {x + 0.5f, y + 0.5f, z + 0.5f},
                            tree.MinimumSize());
        ASSERT_TRUE(tree.Root()->split);
        const OctreeNode& child = *tree.Root()->children[k];
        EXPECT_EQ(std::vector<std::uint32_t>{k}, child.itemNumbers);
        EXPECT_FALSE(child.split) << "an edge equal to the minimum size does not split";
        EXPECT_EQ(4.0f, child.boxMaximum.x - child.boxMinimum.x);
    }
}

TEST(SpatialTreeTest, WhereItemsAreStored)
{
    Quadtree tree({0, 0, 0}, {100, 10, 100}, 1.0f);
    QuadtreeNode& root = *tree.Root();
    // Tiny, but across the centre line x = 50.
    root.Insert(1, {49.99f, 4, 10}, {50.01f, 5, 11}, tree.MinimumSize());
    // Outside the root box altogether.
    root.Insert(2, {150, 0, 150}, {160, 1, 160}, tree.MinimumSize());
    // Y plays no part in a quadtree: a box far above still goes down.
    root.Insert(3, {10, 500, 10}, {11, 600, 11}, tree.MinimumSize());
    // An item that no child can hold stays at the root, and so does one outside the root box: it
    // is kept, not dropped.
    EXPECT_EQ(0, DepthOf(root, 1));
    EXPECT_EQ(0, DepthOf(root, 2));
    // Halving 100 gives 50, 25, 12.5 and 6.25. The square from 6.25 to 12.5 at depth 4 still holds
    // 10 to 11 on both axes, so the item gets past depth 3.
    EXPECT_GT(DepthOf(root, 3), 3);
    EXPECT_EQ(3u, CountItems(root));

    Octree whole({0, 0, 0}, {8, 8, 8}, 8.0f);
    whole.Root()->Insert(0, {1, 1, 1}, {2, 2, 2}, whole.MinimumSize());
    EXPECT_FALSE(whole.Root()->split) << "the root's edge equals the minimum size";
}

TEST(SpatialTreeTest, AnItemOnADividingLineGoesUnderTheFirstChildThatHoldsIt)
{
    // Children of a square: 0 low x and high z, 1 high x and high z, 2 low x and low z, 3 high x and low z.
    const struct
    {
        const char* where;
        Vec3 minimum, maximum;
        // -1 means that no child holds the box and it stays at the root.
        int child;
    } cases[] = {
        {"inside the low x, high z quarter", {10, 0, 60}, {20, 1, 70}, 0},
        {"inside the high x, low z quarter", {60, 0, 10}, {70, 1, 20}, 3},
        {"flat on x = 50 in the high z half", {50, 0, 60}, {50, 1, 70}, 0},
        {"flat on x = 50 in the low z half", {50, 0, 10}, {50, 1, 20}, 2},
        {"flat on z = 50 in the high x half", {60, 0, 50}, {70, 1, 50}, 1},
        {"a point on the centre", {50, 0, 50}, {50, 1, 50}, 0},
        {"across x = 50", {49, 0, 60}, {51, 1, 70}, -1},
    };
    // Touching a dividing line counts as inside for the children on both sides, and the lowest
    // number wins. A box flat on x = 50 in the high z half fits children 0 and 1 and goes to 0;
    // the point on the centre fits four children and also goes to 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        Quadtree tree({0, 0, 0}, {100, 10, 100}, 1.0f);
        QuadtreeNode& root = *tree.Root();
        // Splits the root first, so the case's item chooses among children that exist.
        root.Insert(0, {1, 0, 1}, {2, 1, 2}, tree.MinimumSize());
        root.Insert(1, c.minimum, c.maximum, tree.MinimumSize());
        int holder = -1;
        for (int k = 0; k < 4; ++k)
            if (DepthOf(*root.children[static_cast<size_t>(k)], 1u) >= 0)
                holder = k;
        EXPECT_EQ(c.child, holder);
        // A depth counted from the child is one less than from the root. The comparison also shows
        // that the root does not hold the item itself, since DepthOf would then give 0.
        EXPECT_EQ(c.child < 0 ? 0 : DepthOf(*root.children[static_cast<size_t>(c.child)], 1u) + 1,
                  DepthOf(root, 1u));
    }
}

TEST(SpatialTreeTest, DegenerateMinimumSizeStopsSplittingAtTheFloor)
{
    for (const float minimumSize : {0.0f, -5.0f, std::nanf("")})
    {
        SCOPED_TRACE(minimumSize);
        Octree tree({0, 0, 0}, {1000, 1000, 1000}, minimumSize);
        // The constructor replaces an unusable size by a positive one. A comparison with NaN is
        // false, so this check also fails if NaN gets through.
        EXPECT_GT(tree.MinimumSize(), 0.0f);
        // A point-sized item, as a triangle of a degenerate mesh gives.
        tree.Root()->Insert(0, {300, 300, 300}, {300, 300, 300}, tree.MinimumSize());
        const int depth = DepthOf(*tree.Root(), 0);
        // Ten halvings of 1000 leave an edge of about 0.98, so going deeper than that shows that
        // the replacement size is smaller still.
        EXPECT_GT(depth, 10);
        EXPECT_LE(depth, spatial::kMaximumDepth);
    }
    // A caller passing its own size of 0 is held by the depth limit as well.
    Quadtree tree({0, 0, 0}, {1, 1, 1}, 1.0f);
    // A point fits some child at every level, even when it lies on a dividing line as 0.25 does at
    // depth 1. Nothing but the depth limit ends the descent, so the depth must equal it exactly.
    tree.Root()->Insert(0, {0.25f, 0, 0.25f}, {0.25f, 0, 0.25f}, 0.0f);
    EXPECT_EQ(spatial::kMaximumDepth, DepthOf(*tree.Root(), 0));
}

TEST(SpatialTreeTest, QueryCountsTouchingBoxes)
{
    Quadtree tree({0, 0, 0}, {100, 10, 100}, 1.0f);
    tree.Root()->Insert(7, {10, 0, 10}, {20, 1, 20}, tree.MinimumSize());
    std::vector<std::uint32_t> found;
    // The query meets the item just at x = 20. Its y range of 50 to 60 is far above the item's 0
    // to 1, which must not matter in a quadtree.
    tree.Root()->Query({20, 50, 5}, {30, 60, 15}, true, found);
    EXPECT_EQ(std::vector<std::uint32_t>{7}, found);
    found.clear();
    tree.Root()->Query({20.01f, 0, 5}, {30, 1, 15}, true, found);
    EXPECT_TRUE(found.empty());
}

TEST(SpatialTreeTest, QueryEqualsBruteForceOnRandomBoxes)
{
    // A fixed seed gives the same boxes on each run, so a failing query number can be looked into
    // again.
    GameSrand(1818);
    struct Box
    {
        Vec3 minimum;
        Vec3 maximum;
    };
    const auto randomBox = [](float maxSize)
    {
        // Corners start as low as -20 and boxes can reach beyond 1000, so some lie partly outside
        // the root and must still be found. Braced lists are evaluated left to right, which fixes
        // the order of the random numbers.
        const Vec3 corner{RandomFloat(-20, 980), RandomFloat(0, 50), RandomFloat(-20, 980)};
        return Box{corner,
                   corner + Vec3{RandomFloat(0, maxSize), RandomFloat(0, 5), RandomFloat(0, maxSize)}};
    };
    std::vector<Box> items;
    // Every tenth box may be up to 200 wide. Large boxes tend to stay in high nodes, small ones go
    // deep, and a query has to gather from both.
    for (int i = 0; i < 1000; ++i)
        items.push_back(randomBox(i % 10 == 0 ? 200.0f : 15.0f));

    Quadtree tree({0, 0, 0}, {1000, 60, 1000}, 5.0f);
    for (std::uint32_t i = 0; i < items.size(); ++i)
        tree.Root()->Insert(i, items[i].minimum, items[i].maximum, tree.MinimumSize());
    EXPECT_EQ(items.size(), CountItems(*tree.Root()));

    for (int q = 0; q < 300; ++q)
    {
        SCOPED_TRACE(q);
        const Box query = randomBox(q % 3 == 0 ? 400.0f : 40.0f);
        std::vector<std::uint32_t> found;
        tree.Root()->Query(query.minimum, query.maximum, true, found);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < items.size(); ++i)
            if (BoxesOverlapXZ(query.minimum, query.maximum, items[i].minimum, items[i].maximum))
                expected.push_back(i);
        // The tree returns items in the order of its walk, the loop in rising order. After
        // sorting, a missing item, an extra one or one reported twice makes the lists differ.
        std::sort(found.begin(), found.end());
        ASSERT_EQ(expected, found);
    }
}

TEST(SpatialTreeTest, VisibilityWalkTakesNodeBeforeChildrenInChildOrder)
{
    SceneQuadtree<FakePart> tree({0, 0, 0}, {100, 10, 100}, 10.0f);
    // Inserted out of walk order: child 3 (x high, z low), the root, child 0 (x low, z high),
    // child 1 (x high, z high).
    std::vector<FakePart> parts = {
        MakePart(3, {60, 0, 10}, {70, 1, 20}), MakePart(0, {45, 0, 45}, {55, 1, 55}),
        MakePart(1, {10, 0, 60}, {20, 1, 70}), MakePart(2, {60, 0, 60}, {70, 1, 70}),
        MakePart(4, {61, 0, 11}, {62, 1, 12}), MakePart(99, {10, 0, 10}, {12, 1, 12}, 2, 1),
    };
    // The tree keeps pointers into the vector, so parts must not grow or move once insertion has
    // begun.
    for (FakePart& part : parts)
        tree.Root()->Insert(&part, part.boxCorners[0], part.boxCorners[7], tree.MinimumSize());

    auto visible = EmptyLists(2);
    tree.Root()->CollectVisible(kAcceptAll, {-1, -1, -1}, {200, 20, 200}, true, visible);
    // Part 0 straddles the centre and comes first, from the root. Part 4 lies in a smaller square
    // below the node of part 3 and follows it. Part 99 is met in child 2, before them, but has
    // class 2 and slot 1 and so lands in another list.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), Ids(visible[0][0]));
    EXPECT_EQ((std::vector<int>{99}), Ids(visible[2][1]));
}

TEST(SpatialTreeTest, VisibilityWalkTestsPartsOnlyWhileNodesStraddleTheFrustumBox)
{
    SceneOctree<FakePart> tree({0, 0, 0}, {100, 100, 100}, 10.0f);
    FakePart atRoot = MakePart(1, {45, 45, 45}, {55, 55, 55});
    FakePart inside = MakePart(2, {10, 60, 60}, {20, 70, 70});  // under child 0
    FakePart outside = MakePart(3, {60, 10, 10}, {70, 20, 20}); // under child 7
    for (FakePart* part : {&atRoot, &inside, &outside})
        tree.Root()->Insert(part, part->boxCorners[0], part->boxCorners[7], tree.MinimumSize());

    // The frustum's box holds child 0 wholly and misses child 7; its planes reject
    // everything, so only what is taken untested shows.
    auto visible = EmptyLists(1);
    tree.Root()->CollectVisible(kRejectAll, {-5, 45, 45}, {55, 105, 105}, true, visible);
    // The root is only partly inside the frustum's box, so part 1 is tested and the planes reject
    // it. Child 0 is wholly inside, and part 2 is taken without a test.
    EXPECT_EQ((std::vector<int>{2}), Ids(visible[0][0]));

    // Without the test flag everything is taken.
    visible = EmptyLists(1);
    // The empty box and the rejecting planes play no part when the flag is off. The ids show the
    // walk: root, child 0, child 7.
    tree.Root()->CollectVisible(kRejectAll, {0, 0, 0}, {0, 0, 0}, false, visible);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Ids(visible[0][0]));
}

TEST(SpatialTreeTest, VisibilityWalkLeavesOutPartsWithoutAList)
{
    SceneQuadtree<FakePart> tree({0, 0, 0}, {100, 10, 100}, 10.0f);
    std::vector<FakePart> parts = {
        MakePart(1, {1, 0, 1}, {2, 1, 2}, 13, 0), MakePart(2, {1, 0, 1}, {2, 1, 2}, -1, 0),
        MakePart(3, {1, 0, 1}, {2, 1, 2}, 0, 5),  MakePart(4, {1, 0, 1}, {2, 1, 2}, 0, -1),
        MakePart(5, {1, 0, 1}, {2, 1, 2}, 12, 0),
    };
    for (FakePart& part : parts)
        tree.Root()->Insert(&part, part.boxCorners[0], part.boxCorners[7], tree.MinimumSize());
    // With one slot per class, slots 5 and -1 have no list, and neither have classes 13 and -1.
    // Class 12 is the last valid one.
    auto visible = EmptyLists(1);
    tree.Root()->CollectVisible(kAcceptAll, {0, 0, 0}, {100, 10, 100}, true, visible);
    // Counts over every list, so a part filed in a wrong place would be noticed as well as one
    // missing from its own.
    std::size_t taken = 0;
    for (const auto& perClass : visible)
        for (const auto& list : perClass)
            taken += list.size();
    EXPECT_EQ(1u, taken);
    EXPECT_EQ((std::vector<int>{5}), Ids(visible[12][0]));
}
