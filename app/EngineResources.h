#pragma once

#include <string>

class AnimatedMesh;
class AnimatedModel;
class AnimationClip;
class CollisionModel;
class GraphicsDevice;
class RefManager;
class Scene;
class Settings;
class SkinnedMesh;
class SkinnedModel;
class StaticMesh;

// The meshes, scenes, collision models, animated and skinned models and clips are the engine's, a layer
// above the cache. The cache keeps their lists and their counts; building, destroying and resetting them
// goes through this interface, which the engine implements and hands to RefManager::SetEngineResources.
// Each Create returns the loaded object (never null: a file that fails to load still gives an object,
// which is cached like any other) and receives the cache's canonical file name.
class EngineResources
{
  public:
    virtual ~EngineResources() = default;

    virtual StaticMesh* CreateStaticMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                         const std::string& name, const std::string& textureFolder,
                                         bool ignoreObjectOrigins, bool loadMaterials) = 0;
    virtual Scene* CreateScene(RefManager& cache, Settings* settings, GraphicsDevice* device,
                               const std::string& name, const std::string& folder, bool firstFlag,
                               bool secondFlag, int mode) = 0;
    virtual CollisionModel* CreateCollisionModel(const std::string& name, int loaderOption) = 0;
    virtual AnimatedMesh* CreateAnimatedMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                             const std::string& name, const std::string& folder) = 0;
    virtual AnimatedModel* CreateAnimatedModel(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                               const std::string& name, const std::string& folder,
                                               std::string& animationListPath) = 0;
    virtual SkinnedMesh* CreateSkinnedMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                           const std::string& name, const std::string& folder) = 0;
    virtual SkinnedModel* CreateSkinnedModel(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                             const std::string& name, const std::string& folder,
                                             std::string& animationListPath) = 0;
    virtual AnimationClip* CreateAnimationClip(const std::string& clipName, const std::string& fileName,
                                               SkinnedMesh* mesh, float frameRate) = 0;

    // Destruction gives back, through the cache, whatever the object holds from it.
    virtual void Destroy(StaticMesh* mesh) = 0;
    virtual void Destroy(Scene* scene) = 0;
    virtual void Destroy(CollisionModel* model) = 0;
    virtual void Destroy(AnimatedMesh* mesh) = 0;
    virtual void Destroy(AnimatedModel* model) = 0;
    virtual void Destroy(SkinnedMesh* mesh) = 0;
    virtual void Destroy(SkinnedModel* model) = 0;
    virtual void Destroy(AnimationClip* clip) = 0;

    // Device objects of the meshes around a device reset.
    virtual void InvalidateDeviceObjects(AnimatedMesh* mesh) = 0;
    virtual void RestoreDeviceObjects(AnimatedMesh* mesh, GraphicsDevice* device) = 0;
    virtual void InvalidateDeviceObjects(SkinnedMesh* mesh) = 0;
    virtual void RestoreDeviceObjects(SkinnedMesh* mesh, GraphicsDevice* device) = 0;
    virtual void InvalidateDeviceObjects(StaticMesh* mesh) = 0;
    virtual void RestoreDeviceObjects(StaticMesh* mesh, GraphicsDevice* device) = 0;
};
