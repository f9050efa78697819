#pragma once

// The one handle through which a game object holds a model and plays its animations,
// whatever the model's kind. The kind comes from the last three characters of the file name
// (upper-cased, no dot looked for): "MDL" a static mesh shared through the cache, "AMS" an
// animated model of its own over a shared animated mesh, "SMS" a skinned model of its own
// over a shared skinned mesh and clips. Any other ending, or a name of three characters or
// fewer, holds nothing.
//
// Contract:
// - Each owner creates its own handle and destroys it; the handle is never shared or copied.
//   It loads once, in its constructor, and keeps that model until it is destroyed. It holds
//   one cache reference of its model and, when the model's mesh has reflective segments and
//   CUBEMAPPING was on at construction, one of the shared environment cube; destruction
//   gives back exactly those.
// - Every operation forwards to the held model. A kind without the notion (a static mesh has
//   no animations, the animated kinds no markers) and a handle holding nothing answer a
//   neutral value: false, 0, an empty name, a null material, the identity, the origin; the
//   draws then draw nothing.
// - Indices past a list (animation names, fired keys, tags, markers) answer the same
//   neutral values rather than reading past the list.
// - Names are compared exactly, case-sensitively, by the held model's own lookup. Bad
//   animation indices and unknown names are passed on; the models ignore them.
// - The draws put the model-view matrix into the view transform; the light direction is in
//   the model's own space; a set skin flag recomputes the posed vertices first (callers set it
//   on an object's first draw of a frame).

#include "engine/model/ModelHandle.h"
#include "platform/core/Math.h"

#include <string>

class AnimatedModel;
class CubeTexture;
class GraphicsDevice;
class Marker;
class Material;
class RefManager;
class Settings;
class SkinnedMesh;
class SkinnedModel;
class StaticMesh;

class ModelInstance final : public ModelHandle
{
  public:
    // The folder is where the model's textures and animation list are looked up, empty for the
    // model file's own folder; an empty animation list path means "animation.dat" there.
    ModelInstance(GraphicsDevice* device, RefManager& cache, const Settings& settings, std::string modelPath,
                  std::string folder, std::string animationListPath);
    ~ModelInstance() override;
    ModelInstance(const ModelInstance&) = delete;
    ModelInstance& operator=(const ModelInstance&) = delete;

    // Animation state; the pose and the fired keys advance only in Update.
    void Update(float elapsedSeconds) override;
    bool HasAnimation(const std::string& name) const override;
    bool IsPlaying() const override;
    bool IsAnimationPlaying(const std::string& name) const override;
    bool IsAnimationQueued(const std::string& name) const;
    bool IsAnimationIndexPlaying(int index) const;
    void PlayAnimationByName(const std::string& name, bool loop, float speed) override;
    void QueueAnimationByName(const std::string& name, bool loop, float blendTime, float speed) override;
    void BlendToAnimationByName(const std::string& name, bool loop, float blendTime, float speed);
    void PlayAnimation(int index, bool loop, float speed);
    void QueueAnimation(int index, bool loop, float blendTime, float speed);
    void BlendToAnimation(int index, bool loop, float blendTime, float speed);
    void ClearQueuedAnimations();
    // Only between two handles of the same animated kind (both skinned or both animated).
    void CopyAnimationState(const ModelInstance& other);

    int GetAnimationCount() const override;
    std::string GetAnimationName(int index) const override;
    int FindAnimation(const std::string& name) const;
    float GetAnimationLength(int index) const;
    float GetAnimationLengthByName(const std::string& name) const;
    int GetChannelCount() const override;

    // The key events passed during the last update.
    int GetFiredKeyCount() const;
    std::string GetFiredKey(int i) const;
    void ClearFiredKeys();

    // Tag points of the animated kinds.
    int GetTagCount() const override;
    std::string GetTagName(int i) const override;
    std::string GetTagData(int i) const override;
    Matrix& GetTagTransform(Matrix& out, int i) override;
    Vec3& GetTagPosition(Vec3& out, int i);

    // Markers of a static mesh; null past the list.
    int GetMarkerCount() const override;
    const Marker* GetMarker(int i) const override;

    Vec3 GetBoundsMin() const override;
    Vec3 GetBoundsMax() const override;

    int GetMaterialCount() const override;
    Material* GetMaterialTexture(int slot) const override;
    Material* GetSegmentTexture(int segment) const;
    // Every segment of the slot takes the material; each replaced one goes back to the cache.
    void SetMaterialTexture(int slot, Material* material);

    // With the environment cube loaded, Render draws the reflective segments with it.
    void Render(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection,
                bool skin) override;
    void RenderAdditive(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection,
                        bool skin);
    void RenderSimple(GraphicsDevice* device, const Matrix& modelView, bool skin) override;

    // What the handle holds; at most one of the three models is set.
    StaticMesh* GetStaticMesh() const { return staticMesh; }
    bool HoldsStaticMesh() const override { return staticMesh != nullptr; }
    AnimatedModel* GetAnimatedModel() const { return animatedModel; }
    SkinnedModel* GetSkinnedModel() const { return skinnedModel; }
    CubeTexture* GetEnvironmentMap() const { return environmentMap; }
    const std::string& GetPath() const { return path; }
    const std::string& GetFolder() const { return folder; }

  private:
    void Load(GraphicsDevice* device, std::string modelPath, std::string modelFolder,
              std::string animationListPath);
    bool HeldMeshUsesEnvironmentMap() const;
    SkinnedMesh* HeldSkinnedMesh() const;

    RefManager* cache;
    const Settings* settings;
    SkinnedModel* skinnedModel = nullptr;
    AnimatedModel* animatedModel = nullptr;
    StaticMesh* staticMesh = nullptr;
    CubeTexture* environmentMap = nullptr;
    std::string path;
    std::string folder;
};
