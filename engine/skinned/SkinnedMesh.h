#pragma once

#include "engine/skinned/Bone.h"
#include "engine/skinned/MeshSkin.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DeviceCubeTexture;
class DrawSegment;
class GraphicsDevice;
class Material;
class RefManager;
class Settings;
class SkeletonPose;

// The shared, read-only part of a skeletal model (".sms"): its bone tree, its skin (the
// deformable geometry with one draw segment per used material, filed into 13 render groups
// by material kind), its material names and its tag points. Made and loaded by the resource
// cache, shared by every SkinnedModel of that file; each model poses the shared bones and
// skins the shared geometry right before it draws.
//
// Load rejects a file whole (false, the mesh left empty, nothing taken from the cache) when
// it is missing or breaks the format: a count or offset past the end of the file, a texture,
// slot, triangle or bone index outside its table, segment vertex counts that do not add up,
// more than 65,536 vertices, vertices without any bone, or a bone whose parent chain never
// reaches the top.
class SkinnedMesh
{
  public:
    static constexpr int kRenderGroupCount = 13;

    SkinnedMesh(RefManager& cache, Settings* settings);
    ~SkinnedMesh();
    SkinnedMesh(const SkinnedMesh&) = delete;
    SkinnedMesh& operator=(const SkinnedMesh&) = delete;

    bool Load(GraphicsDevice* device, const std::string& path, const std::string& textureFolder);
    void InvalidateDeviceObjects();
    void RestoreDeviceObjects(GraphicsDevice* device);

    // Render group 4 or 10 holds a segment.
    bool UsesEnvironmentMap() const;
    // The first segment of the slot, null when the slot has none.
    Material* GetMaterialTexture(int slot) const;
    Material* GetSegmentTexture(std::uint32_t segmentIndex) const;
    // Every segment of the slot whose material differs gives its material back and takes
    // this one.
    void SetMaterialTexture(int slot, Material* material);

    std::size_t GetTagCount() const { return tagNames.size(); }
    // No range check: callers stay below the tag count.
    const std::string& GetTagName(std::size_t i) const { return tagNames[i]; }
    const std::string& GetTagData(std::size_t i) const { return tagData[i]; }
    // Exact, case-sensitive; -1 when no tag has the name.
    int FindTag(const std::string& name) const;

    // Drawing: every draw puts the matrix into the view transform; with skin set the skin is
    // first deformed with the pose. The device is left in the frame's default states.
    void Render(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose, bool skin,
                DeviceCubeTexture* cubeTexture, const Vec3& lightDirection);
    void RenderPlain(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose, bool skin,
                     const Vec3& lightDirection)
    {
        Render(device, modelView, pose, skin, nullptr, lightDirection);
    }
    void RenderWithCubeMap(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose,
                           bool skin, DeviceCubeTexture* cubeTexture, const Vec3& lightDirection)
    {
        Render(device, modelView, pose, skin, cubeTexture, lightDirection);
    }
    void RenderAdditive(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose, bool skin,
                        const Vec3& lightDirection);
    // Every segment's triangles, hidden ones too, with no state of its own.
    void RenderSimple(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose, bool skin);
    void DrawSubsets(GraphicsDevice* device, const std::vector<DrawSegment*>& list) const;
    void DrawSecondLayers(GraphicsDevice* device, const std::vector<DrawSegment*>& list,
                          int secondLayerKind) const;

    BoneHierarchy* GetHierarchy() const { return hierarchy.get(); }
    MeshSkin* GetSkin() const { return skin.get(); }

    float scale = 1.0f;
    Vec3 boundsMax;
    Vec3 boundsMin;
    std::vector<std::string> materialNames;
    std::vector<std::string> tagNames;
    std::vector<std::string> tagData;
    std::array<std::vector<DrawSegment*>, kRenderGroupCount> renderGroups;
    std::uint32_t materialSlotCount = 0;

  private:
    // The set-up every draw starts with.
    bool BeginDraw(GraphicsDevice* device, const Matrix& modelView, const SkeletonPose& pose, bool skinFirst);
    void NormalMapOn(GraphicsDevice* device, const Vec3& lightDirection) const;
    void NormalMapOff(GraphicsDevice* device) const;
    void EnvironmentOn(GraphicsDevice* device, int group, DeviceCubeTexture* cubeTexture) const;
    void EnvironmentOff(GraphicsDevice* device, int group) const;

    RefManager& cache;
    Settings* settings;
    std::unique_ptr<BoneHierarchy> hierarchy;
    std::unique_ptr<MeshSkin> skin;
};
