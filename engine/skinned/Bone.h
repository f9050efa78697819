#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimationClip;
class SkeletonPose;

// One bone of a skinned mesh's tree. The local transform is the bone relative to its parent
// (the animation writes it); the combined transform is the bone in model space.
class Bone
{
  public:
    Bone(std::string name, const Matrix& m);
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    void AddChild(std::unique_ptr<Bone> child);
    // combined := local x parent's combined, then every child in order.
    void UpdateTransforms(const Matrix& parentCombined);
    // Depth first, this bone before its children; exact comparison.
    bool ContainsName(const std::string& boneName) const { return FindByName(boneName) != nullptr; }
    Bone* FindByName(const std::string& boneName);
    const Bone* FindByName(const std::string& boneName) const;

    Matrix localTransform;
    Matrix bindTransform;
    Matrix combinedTransform;
    std::string name;
    Bone* parent = nullptr;
    std::vector<std::unique_ptr<Bone>> children;
};

// The bone tree of a skinned mesh under the root "SCRoot", with the bones also reachable by
// their file index and, per bone, the pose slot (track index) that drives it.
//
// The bones are scratch space shared by every model of the mesh: building a pose writes
// their local and combined transforms, so poses are built one after the other.
class BoneHierarchy
{
  public:
    BoneHierarchy();
    BoneHierarchy(const BoneHierarchy&) = delete;
    BoneHierarchy& operator=(const BoneHierarchy&) = delete;

    // An empty parent name hangs the bone under the root, any other under the first bone of
    // that name. False, and the bone dropped, when no bone has that name or the index is
    // negative.
    bool AddBone(std::unique_ptr<Bone> bone, int index, const std::string& parentName);
    // The same under a parent already found: the root or a bone of this tree.
    bool AddBone(std::unique_ptr<Bone> bone, int index, Bone& parent);
    void UpdateTransforms();
    // The smallest index whose bone hangs directly under the root; 0 when none does.
    int FindFirstTopLevelBone() const;
    // Every bone whose name is a bone track of the clip takes that track as its slot.
    void BindClip(const AnimationClip& clip);
    // Poses the bones with one frame's local matrices and writes their combined transforms
    // into the pose's slots. Nothing happens when the pose has fewer slots than bones; a
    // bone whose slot lies outside the frame keeps its local transform.
    void BuildPose(SkeletonPose& pose, const std::vector<Matrix>& frame);

    Bone& Root() { return *root; }
    const Bone& Root() const { return *root; }
    std::size_t BoneCount() const { return bones.size(); }

    // By file index; entries no bone filled stay null.
    std::vector<Bone*> bones;
    std::vector<std::int32_t> trackIndices;

  private:
    std::unique_ptr<Bone> root;
};
