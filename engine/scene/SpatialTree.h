#pragma once

// The construction and insertion rules the four spatial trees share (collision octree and
// quadtree, scene octree and quadtree). Local to engine/scene: callers use CollisionTree.h
// and SceneTree.h.
//
// A node type provides: static constexpr TreeShape kShape, a constructor from its box
// (minimum, maximum), and the fields boxMaximum, boxMinimum, split, childBlock (the owned
// children, made in one allocation when the node splits) and children (an array of pointers
// into that block, all null until the node is split).

#include "app/Geometry.h"
#include "platform/core/Math.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>

namespace spatial
{
// Cubes with eight children, or squares in X/Z with four and the parent's full height.
enum class TreeShape
{
    Cube,
    Square,
};

constexpr int ChildCount(TreeShape shape)
{
    return shape == TreeShape::Cube ? 8 : 4;
}

// However small the minimum size asked for, a node this many halvings below the root never
// splits: a degenerate mesh (a diagonal of 0) once let nodes halve until the floats ran out.
inline constexpr int kMaximumDepth = 20;

inline bool Contains(TreeShape shape, const Vec3& aMin, const Vec3& aMax, const Vec3& bMin, const Vec3& bMax)
{
    return shape == TreeShape::Cube ? BoxContains(aMin, aMax, bMin, bMax)
                                    : BoxContainsBoxXZ(aMin, aMax, bMin, bMax);
}

inline bool Overlaps(TreeShape shape, const Vec3& aMin, const Vec3& aMax, const Vec3& bMin, const Vec3& bMax)
{
    return shape == TreeShape::Cube ? BoxOverlaps(aMin, aMax, bMin, bMax)
                                    : BoxesOverlapXZ(aMin, aMax, bMin, bMax);
}

// The given bounds widened about their centre into a cube (a square in X/Z, Y unchanged).
inline void RootBox(TreeShape shape, const Vec3& minimum, const Vec3& maximum, Vec3& rootMinimum,
                    Vec3& rootMaximum)
{
    const float dx = std::fabs(maximum.x - minimum.x);
    const float dy = std::fabs(maximum.y - minimum.y);
    const float dz = std::fabs(maximum.z - minimum.z);
    float edge = dx > dz ? dx : dz;
    if (shape == TreeShape::Cube && dy > edge)
        edge = dy;
    rootMinimum = minimum;
    rootMaximum = maximum;
    const auto widen = [edge](float extent, float& low, float& high)
    {
        if (extent < edge)
        {
            const float grow = (edge - extent) * 0.5f;
            low -= grow;
            high += grow;
        }
    };
    widen(dx, rootMinimum.x, rootMaximum.x);
    if (shape == TreeShape::Cube)
        widen(dy, rootMinimum.y, rootMaximum.y);
    widen(dz, rootMinimum.z, rootMaximum.z);
}

// The minimum size a holder keeps: never below the edge of a node kMaximumDepth halvings
// under the root (a NaN request takes the floor too).
inline float FlooredMinimumSize(float requested, const Vec3& rootMinimum, const Vec3& rootMaximum)
{
    const float floor = std::ldexp(rootMaximum.x - rootMinimum.x, -kMaximumDepth);
    return requested >= floor ? requested : floor;
}

// Child boxes of a node of half edge h: child 0 is (low X, high Y, high Z), then X varies
// fastest, Z next, Y last, high halves first; squares keep the parent's Y range.
inline void ChildBox(TreeShape shape, int child, const Vec3& minimum, const Vec3& maximum, Vec3& childMinimum,
                     Vec3& childMaximum)
{
    const float h = 0.5f * (maximum.x - minimum.x);
    const auto half = [h](bool upper, float low, float high, float& outLow, float& outHigh)
    {
        outLow = upper ? low + h : low;
        outHigh = upper ? high : low + h;
    };
    half((child & 1) != 0, minimum.x, maximum.x, childMinimum.x, childMaximum.x);
    half((child & 2) == 0, minimum.z, maximum.z, childMinimum.z, childMaximum.z);
    if (shape == TreeShape::Cube)
    {
        half((child & 4) == 0, minimum.y, maximum.y, childMinimum.y, childMaximum.y);
    }
    else
    {
        childMinimum.y = minimum.y;
        childMaximum.y = maximum.y;
    }
}

// Child c of the node, a new node over its part of the node's box.
template <class Node> Node ChildNode(const Node& parent, int c)
{
    Vec3 childMinimum;
    Vec3 childMaximum;
    ChildBox(Node::kShape, c, parent.boxMinimum, parent.boxMaximum, childMinimum, childMaximum);
    return Node(childMinimum, childMaximum);
}

// Splits the node: every child made in one block (a build of thousands of nodes spent much of
// its time in the allocator otherwise), in child order.
template <class Node, std::size_t... C> void SplitNode(Node& node, std::index_sequence<C...>)
{
    node.childBlock.reset(new Node[sizeof...(C)]{ChildNode(node, static_cast<int>(C))...});
    ((node.children[C] = &node.childBlock[C]), ...);
    node.split = true;
}

// The first child of a split square node, in child order, that contains the box; null when none does. A
// level's collision tree takes every triangle down this way: the four children pair two x ranges with two
// z ranges, so two tests an axis decide it instead of a box test a child.
template <class Node>
Node* ContainingChild(const Node& node, const Vec3& itemMinimum, const Vec3& itemMaximum)
{
    // Children 0 and 2 share the low x half, 1 and 3 the high; 0 and 1 the high z half, 2 and 3 the low.
    const Node& lowXHighZ = *node.children[0];
    const Node& highX = *node.children[1];
    const Node& lowZ = *node.children[2];
    const auto inside = [](float low, float high, float itemLow, float itemHigh)
    { return itemHigh <= high && itemLow >= low; };
    const bool inLowX = inside(lowXHighZ.boxMinimum.x, lowXHighZ.boxMaximum.x, itemMinimum.x, itemMaximum.x);
    const bool inHighX = inside(highX.boxMinimum.x, highX.boxMaximum.x, itemMinimum.x, itemMaximum.x);
    if (!inLowX && !inHighX)
        return nullptr;
    const int x = inLowX ? 0 : 1;
    if (inside(lowXHighZ.boxMinimum.z, lowXHighZ.boxMaximum.z, itemMinimum.z, itemMaximum.z))
        return node.children[x];
    if (inside(lowZ.boxMinimum.z, lowZ.boxMaximum.z, itemMinimum.z, itemMaximum.z))
        return node.children[2 + x];
    return nullptr;
}

// Walks down from the node to where an item of box (itemMinimum, itemMaximum) is stored,
// splitting unsplit nodes on the way that are larger than the minimum size and contain the
// item. The item stays at the first node none of whose children contain it.
template <class Node>
Node& FindInsertionNode(Node& start, const Vec3& itemMinimum, const Vec3& itemMaximum, float minimumSize)
{
    constexpr TreeShape shape = Node::kShape;
    Node* node = &start;
    for (int depth = 0;; ++depth)
    {
        const float edge = node->boxMaximum.x - node->boxMinimum.x;
        if (!node->split && depth < kMaximumDepth && edge > minimumSize &&
            Contains(shape, node->boxMinimum, node->boxMaximum, itemMinimum, itemMaximum))
            SplitNode(*node, std::make_index_sequence<ChildCount(shape)>{});
        Node* next = nullptr;
        if (node->split)
        {
            if constexpr (shape == TreeShape::Square)
                next = ContainingChild(*node, itemMinimum, itemMaximum);
            else
                for (Node* child : node->children)
                {
                    if (Contains(shape, child->boxMinimum, child->boxMaximum, itemMinimum, itemMaximum))
                    {
                        next = child;
                        break;
                    }
                }
        }
        if (next == nullptr)
            return *node;
        node = next;
    }
}

// What the four holders share: the given bounds, the floored minimum size, the owned root.
template <class Node> class TreeHolder
{
  public:
    TreeHolder(const Vec3& boundsMinimum, const Vec3& boundsMaximum, float minimumSize)
        : boundsMaximum_(boundsMaximum), boundsMinimum_(boundsMinimum)
    {
        Vec3 rootMinimum;
        Vec3 rootMaximum;
        RootBox(Node::kShape, boundsMinimum, boundsMaximum, rootMinimum, rootMaximum);
        minimumSize_ = FlooredMinimumSize(minimumSize, rootMinimum, rootMaximum);
        root_ = std::make_unique<Node>(rootMinimum, rootMaximum);
    }

    // Callers insert at the root with this size.
    float MinimumSize() const { return minimumSize_; }
    // The bounds as given, not the root's widened box.
    const Vec3& BoundsMinimum() const { return boundsMinimum_; }
    const Vec3& BoundsMaximum() const { return boundsMaximum_; }
    Node* Root() { return root_.get(); }
    const Node* Root() const { return root_.get(); }

  private:
    float minimumSize_ = 0.0f;
    Vec3 boundsMaximum_;
    Vec3 boundsMinimum_;
    std::unique_ptr<Node> root_;
};
} // namespace spatial
