/*
 * Holds a bone tree and turns one frame of local matrices into a model-space pose. Each bone is
 * owned by its parent, while the index list keeps plain pointers to the same bones. BuildPose
 * writes the local matrices, lets the tree combine them from the root down, then copies the
 * results out by track slot. BindClip chooses those slots and so belongs before the first pose
 * that depends on them.
 */
#include "engine/skinned/Bone.h"

#include "engine/skinned/AnimationClip.h"
#include "engine/skinned/SkeletonPose.h"

Bone::Bone(std::string boneName, const Matrix& m)
    : localTransform(m), bindTransform(m), combinedTransform(m), name(std::move(boneName))
{
}

void Bone::AddChild(std::unique_ptr<Bone> child)
{
    child->parent = this;
    children.push_back(std::move(child));
}

void Bone::UpdateTransforms(const Matrix& parentCombined)
{
    // The parent's matrix must be final before its children use it. Without rotation, a local x of
    // 2 under a parent at 5 gives 7.
    combinedTransform = MatrixMultiply(localTransform, parentCombined);
    for (const std::unique_ptr<Bone>& child : children)
        child->UpdateTransforms(combinedTransform);
}

const Bone* Bone::FindByName(const std::string& boneName) const
{
    if (name == boneName)
        return this;
    for (const std::unique_ptr<Bone>& child : children)
        if (const Bone* found = child->FindByName(boneName))
            return found;
    return nullptr;
}

Bone* Bone::FindByName(const std::string& boneName)
{
    return const_cast<Bone*>(static_cast<const Bone*>(this)->FindByName(boneName));
}

BoneHierarchy::BoneHierarchy() : root(std::make_unique<Bone>("SCRoot", MatrixIdentity())) {}

bool BoneHierarchy::AddBone(std::unique_ptr<Bone> bone, int index, const std::string& parentName)
{
    // The search covers only bones already added, so a parent has to be added before its children.
    Bone* parent = parentName.empty() ? root.get() : root->FindByName(parentName);
    return parent && AddBone(std::move(bone), index, *parent);
}

bool BoneHierarchy::AddBone(std::unique_ptr<Bone> bone, int index, Bone& parent)
{
    if (!bone || index < 0)
        return false;
    Bone* added = bone.get();
    parent.AddChild(std::move(bone));
    const auto needed = static_cast<std::size_t>(index) + 1;
    // Indices may arrive in any order: index 5 with 3 entries present grows both lists to 6 and
    // leaves 3 and 4 null until filled. The two lists must keep the same length.
    if (bones.size() < needed)
    {
        bones.resize(needed, nullptr);
        trackIndices.resize(needed, 0);
    }
    bones[index] = added;
    trackIndices[index] = index;
    return true;
}

void BoneHierarchy::UpdateTransforms()
{
    root->UpdateTransforms(MatrixIdentity());
}

int BoneHierarchy::FindFirstTopLevelBone() const
{
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i] && bones[i]->parent == root.get())
            return static_cast<int>(i);
    return 0;
}

void BoneHierarchy::BindClip(const AnimationClip& clip)
{
    for (std::size_t i = 0; i < bones.size(); ++i)
    {
        if (!bones[i])
            continue;
        const int track = clip.FindTrackByName(bones[i]->name);
        // A bone the clip does not name keeps its earlier slot, which is its own index if it was
        // never bound.
        if (track != -1)
            trackIndices[i] = track;
    }
}

void BoneHierarchy::BuildPose(SkeletonPose& pose, const std::vector<Matrix>& frame)
{
    if (pose.Size() < bones.size())
        return;
    for (std::size_t i = 0; i < bones.size(); ++i)
    {
        const auto slot = static_cast<std::size_t>(trackIndices[i]);
        if (bones[i] && i < frame.size() && slot < frame.size())
            bones[i]->localTransform = frame[slot];
    }
    // All local matrices must be in place first, because a combined matrix depends on every
    // ancestor, whatever its index.
    UpdateTransforms();
    for (std::size_t i = 0; i < bones.size(); ++i)
    {
        const auto slot = static_cast<std::size_t>(trackIndices[i]);
        if (!bones[i] || slot >= pose.Size())
            continue;
        const Matrix& m = bones[i]->combinedTransform;
        pose.matrices[slot] = m;
        pose.positions[slot] = {m.m[3][0], m.m[3][1], m.m[3][2]};
        pose.rotations[slot] = QuatRotationMatrix(m);
    }
}
