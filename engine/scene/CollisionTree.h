#pragma once

// Insert-only trees over numbered boxes (triangle indices of a collision mesh with their
// boxes), built once when a scene or collision file is loaded and never changed after.
// Each item is stored in exactly one node: the smallest that contains its box, or the root
// when it lies outside it, so queries need no duplicate removal. Nodes own their children;
// a holder owns its root. The octree works in three axes and has no query; the quadtree
// works in X and Z over the full height and answers which items overlap a box.

#include "engine/scene/SpatialTree.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

template <spatial::TreeShape Shape> class CollisionTreeNode
{
  public:
    static constexpr spatial::TreeShape kShape = Shape;
    static constexpr int kChildCount = spatial::ChildCount(Shape);

    CollisionTreeNode(const Vec3& minimum, const Vec3& maximum);

    // Called on the root with the holder's minimum size.
    void Insert(std::uint32_t item, const Vec3& itemMinimum, const Vec3& itemMaximum, float minimumSize);
    // Appends every item whose box overlaps (or touches) the query box in X and Z. Callers
    // start at the root with test set; a child wholly inside the query box is then walked
    // without further box tests, though its items are still tested.
    void Query(const Vec3& queryMinimum, const Vec3& queryMaximum, bool test,
               std::vector<std::uint32_t>& out) const requires(Shape == spatial::TreeShape::Square);

    Vec3 boxMaximum;
    Vec3 boxMinimum;
    bool split = false;
    std::unique_ptr<CollisionTreeNode[]> childBlock;
    std::array<CollisionTreeNode*, kChildCount> children{};
    // Two parallel lists, one entry per item stored here: its number and its box.
    struct ItemBox
    {
        Vec3 minimum;
        Vec3 maximum;
    };
    std::vector<std::uint32_t> itemNumbers;
    std::vector<ItemBox> itemBoxes;
};

using OctreeNode = CollisionTreeNode<spatial::TreeShape::Cube>;
using QuadtreeNode = CollisionTreeNode<spatial::TreeShape::Square>;

extern template class CollisionTreeNode<spatial::TreeShape::Cube>;
extern template class CollisionTreeNode<spatial::TreeShape::Square>;

// Holders: constructed from the bounds and the minimum node size; the root is widened to a
// cube (a square in X/Z) about the bounds' centre.
class Octree : public spatial::TreeHolder<OctreeNode>
{
  public:
    using TreeHolder::TreeHolder;
};

class Quadtree : public spatial::TreeHolder<QuadtreeNode>
{
  public:
    using TreeHolder::TreeHolder;
};
