#pragma once

// Insert-only trees over the parts of a scene (and the patches of dungeon geometry), built
// once after the geometry is read. They point to parts without owning them; nodes own
// their children and a holder owns its root. Each frame the visibility walk files the parts
// inside the view into lists by render class and material slot, in walk order (a node's
// own parts before its children's, children in child order).
//
// A part type provides boxCorners (its box's eight corners, in the order of
// ComputeBoxCorners), renderClass and materialSlot.

#include "engine/scene/BoundingBox.h"
#include "engine/scene/SpatialTree.h"
#include "platform/core/Math.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <memory>
#include <vector>

inline constexpr int kRenderClassCount = 13;

// [render class][material slot] -> parts.
template <class Part> using ScenePartLists = std::array<std::vector<std::vector<Part*>>, kRenderClassCount>;

template <class Part>
concept TreeScenePart = requires(const Part& part)
{
    {
        part.boxCorners[0]
        } -> std::convertible_to<const Vec3&>;
    {
        part.renderClass
        } -> std::convertible_to<long long>;
    {
        part.materialSlot
        } -> std::convertible_to<long long>;
};

template <TreeScenePart Part, spatial::TreeShape Shape> class SceneTreeNode
{
  public:
    static constexpr spatial::TreeShape kShape = Shape;
    static constexpr int kChildCount = spatial::ChildCount(Shape);

    SceneTreeNode(const Vec3& minimum, const Vec3& maximum) : boxMaximum(maximum), boxMinimum(minimum)
    {
        ComputeBoxCorners(minimum, maximum, corners);
    }

    // Called on the root with the holder's minimum size; only the pointer is kept.
    void Insert(Part* part, const Vec3& partMinimum, const Vec3& partMaximum, float minimumSize)
    {
        spatial::FindInsertionNode(*this, partMinimum, partMaximum, minimumSize).parts.push_back(part);
    }

    // Appends the parts in view to visible. Callers start at the root with test set. While
    // testing, a part is dropped when all its corners lie behind one frustum plane; children
    // are tested against the frustum's box only, and a child wholly inside that box is
    // taken with everything under it untested. A part whose render class or material slot
    // has no list is left out rather than written past the lists.
    void CollectVisible(const Plane planes[6], const Vec3& frustumMinimum, const Vec3& frustumMaximum,
                        bool test, ScenePartLists<Part>& visible) const
    {
        for (Part* part : parts)
        {
            if (test && BoxInFrustum(planes, part->boxCorners) == FrustumResult::Outside)
                continue;
            const long long renderClass = part->renderClass;
            const long long slot = part->materialSlot;
            if (renderClass < 0 || renderClass >= kRenderClassCount)
                continue;
            auto& slots = visible[static_cast<std::size_t>(renderClass)];
            if (slot < 0 || static_cast<unsigned long long>(slot) >= slots.size())
                continue;
            slots[static_cast<std::size_t>(slot)].push_back(part);
        }
        if (!split)
            return;
        for (const auto& child : children)
        {
            if (!test)
                child->CollectVisible(planes, frustumMinimum, frustumMaximum, false, visible);
            else if (spatial::Overlaps(Shape, child->boxMinimum, child->boxMaximum, frustumMinimum,
                                       frustumMaximum))
            {
                const bool inside = spatial::Contains(Shape, frustumMinimum, frustumMaximum,
                                                      child->boxMinimum, child->boxMaximum);
                child->CollectVisible(planes, frustumMinimum, frustumMaximum, !inside, visible);
            }
        }
    }

    Vec3 boxMaximum;
    Vec3 boxMinimum;
    Vec3 corners[8];
    bool split = false;
    std::unique_ptr<SceneTreeNode[]> childBlock;
    std::array<SceneTreeNode*, kChildCount> children{};
    std::vector<Part*> parts;
};

template <class Part> using SceneOctreeNode = SceneTreeNode<Part, spatial::TreeShape::Cube>;
template <class Part> using SceneQuadtreeNode = SceneTreeNode<Part, spatial::TreeShape::Square>;

// Holders: constructed from the bounds and the minimum node size; the root is widened to a
// cube (a square in X/Z) about the bounds' centre.
template <class Part> using SceneOctree = spatial::TreeHolder<SceneOctreeNode<Part>>;
template <class Part> using SceneQuadtree = spatial::TreeHolder<SceneQuadtreeNode<Part>>;
