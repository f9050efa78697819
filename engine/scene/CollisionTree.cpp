/*
 * Files numbered boxes into an octree or quadtree, and lists the quadtree's items that meet a
 * query box. Insert leaves the choice of node to the shared spatial helper; Query then tests a
 * node's own items before it walks down.
 */
#include "engine/scene/CollisionTree.h"

#include "app/Geometry.h"

template <spatial::TreeShape Shape>
CollisionTreeNode<Shape>::CollisionTreeNode(const Vec3& minimum, const Vec3& maximum)
    : boxMaximum(maximum), boxMinimum(minimum)
{
}

template <spatial::TreeShape Shape>
void CollisionTreeNode<Shape>::Insert(std::uint32_t item, const Vec3& itemMinimum, const Vec3& itemMaximum,
                                      float minimumSize)
{
    CollisionTreeNode& node = spatial::FindInsertionNode(*this, itemMinimum, itemMaximum, minimumSize);
    node.itemNumbers.push_back(item);
    node.itemBoxes.push_back({itemMinimum, itemMaximum});
}

template <spatial::TreeShape Shape>
void CollisionTreeNode<Shape>::Query(const Vec3& queryMinimum, const Vec3& queryMaximum, bool test,
                                     std::vector<std::uint32_t>& out) const
    requires(Shape == spatial::TreeShape::Square)
{
    for (std::size_t i = 0; i < itemNumbers.size(); ++i)
    {
        if (BoxesOverlapXZ(queryMinimum, queryMaximum, itemBoxes[i].minimum, itemBoxes[i].maximum))
            out.push_back(itemNumbers[i]);
    }
    if (!split)
        return;
    for (const auto& child : children)
    {
        // Containment is asked before overlap because a contained child also overlaps, and would
        // otherwise keep being tested all the way down.
        if (!test)
            child->Query(queryMinimum, queryMaximum, false, out);
        else if (BoxContainsBoxXZ(queryMinimum, queryMaximum, child->boxMinimum, child->boxMaximum))
            child->Query(queryMinimum, queryMaximum, false, out);
        else if (BoxesOverlapXZ(queryMinimum, queryMaximum, child->boxMinimum, child->boxMaximum))
            child->Query(queryMinimum, queryMaximum, true, out);
    }
}

// The member bodies are visible only here, so both shapes are instantiated to match the header's
// extern declarations; the requires clause leaves Query out of the cube.
template class CollisionTreeNode<spatial::TreeShape::Cube>;
template class CollisionTreeNode<spatial::TreeShape::Square>;
