/*
 * Connects the EngineResources interface to the loaders for static meshes, scenes, collision
 * models, morph and skinned meshes and models, and animation clips. The create calls forward their
 * arguments and return a raw pointer, which goes back through the Destroy overload for its type.
 * Meshes also have a pair of calls that drop and rebuild what they hold on the graphics device.
 * The class has no state of its own, so a single instance behind GetEngineLoaders serves every
 * caller.
 */
#include "engine/EngineLoaders.h"

#include "app/RefManager.h"
#include "engine/morph/MorphResources.h"
#include "engine/scene/SceneResources.h"
#include "engine/skinned/SkinnedResources.h"
#include "engine/static/StaticMesh.h"

namespace
{
class EngineLoaders final : public EngineResources
{
  public:
    StaticMesh* CreateStaticMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                 const std::string& name, const std::string& textureFolder,
                                 bool ignoreObjectOrigins, bool loadMaterials) override
    {
        // Allocated with new here, which is why Destroy can simply delete it. The cache and
        // settings are fixed at construction, and Load then fills the mesh using the device.
        auto* mesh = new StaticMesh(&cache, settings);
        mesh->Load(device, name, textureFolder, ignoreObjectOrigins, loadMaterials);
        return mesh;
    }
    Scene* CreateScene(RefManager& cache, Settings* settings, GraphicsDevice* device, const std::string& name,
                       const std::string& folder, bool collide, bool reflectionTargets, int mode) override
    {
        return CreateSceneResource(cache, settings, device, name, folder, collide, reflectionTargets, mode);
    }
    CollisionModel* CreateCollisionModel(const std::string& name, int loaderOption) override
    {
        return CreateCollisionModelResource(name, loaderOption);
    }
    AnimatedMesh* CreateAnimatedMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                     const std::string& name, const std::string& folder) override
    {
        // The morph loaders take the settings by reference, so a null pointer cannot be passed on;
        // the caller gets null and nothing is loaded.
        return settings ? morph::CreateAnimatedMesh(cache, *settings, device, name, folder) : nullptr;
    }
    AnimatedModel* CreateAnimatedModel(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                       const std::string& name, const std::string& folder,
                                       std::string& animationListPath) override
    {
        // With null settings, animationListPath is also left as the caller set it.
        return settings
                   ? morph::CreateAnimatedModel(cache, *settings, device, name, folder, animationListPath)
                   : nullptr;
    }
    SkinnedMesh* CreateSkinnedMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                   const std::string& name, const std::string& folder) override
    {
        // The skinned loaders take the settings as a pointer, so null is handed on to them rather
        // than handled here.
        return MakeSkinnedMesh(cache, settings, device, name, folder);
    }
    SkinnedModel* CreateSkinnedModel(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                     const std::string& name, const std::string& folder,
                                     std::string& animationListPath) override
    {
        return MakeSkinnedModel(cache, settings, device, name, folder, animationListPath);
    }
    AnimationClip* CreateAnimationClip(const std::string& clipName, const std::string& fileName,
                                       SkinnedMesh* mesh, float frameRate) override
    {
        return MakeAnimationClip(clipName, fileName, mesh, frameRate);
    }

    // Each overload must use the counterpart of the function that made the object; plain delete
    // fits only the static mesh, the one type allocated in this class.
    void Destroy(StaticMesh* mesh) override { delete mesh; }
    void Destroy(Scene* scene) override { DestroySceneResource(scene); }
    void Destroy(CollisionModel* model) override { DestroyCollisionModelResource(model); }
    // The morph qualifier is needed: inside this class a bare Destroy finds the member overloads
    // first, and the call would come straight back here.
    void Destroy(AnimatedMesh* mesh) override { morph::Destroy(mesh); }
    void Destroy(AnimatedModel* model) override { morph::Destroy(model); }
    void Destroy(SkinnedMesh* mesh) override { DestroySkinnedMesh(mesh); }
    void Destroy(SkinnedModel* model) override { DestroySkinnedModel(model); }
    void Destroy(AnimationClip* clip) override { DestroyAnimationClip(clip); }

    void InvalidateDeviceObjects(AnimatedMesh* mesh) override { morph::InvalidateDeviceObjects(mesh); }
    void RestoreDeviceObjects(AnimatedMesh* mesh, GraphicsDevice* device) override
    {
        morph::RestoreDeviceObjects(mesh, device);
    }
    void InvalidateDeviceObjects(SkinnedMesh* mesh) override { InvalidateSkinnedMesh(mesh); }
    void RestoreDeviceObjects(SkinnedMesh* mesh, GraphicsDevice* device) override
    {
        RestoreSkinnedMesh(mesh, device);
    }
    // Calls through the pointer, so the mesh must not be null, whereas deleting a null static mesh
    // in Destroy does nothing.
    void InvalidateDeviceObjects(StaticMesh* mesh) override { mesh->InvalidateDeviceObjects(); }
    void RestoreDeviceObjects(StaticMesh* mesh, GraphicsDevice* device) override
    {
        mesh->RestoreDeviceObjects(device);
    }
};
} // namespace

EngineResources& GetEngineLoaders()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static EngineLoaders loaders;
    return loaders;
}
