#include "engine/EngineLoaders.h"

#include "app/RefManager.h"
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
        auto* mesh = new StaticMesh(&cache, settings);
        mesh->Load(device, name, textureFolder, ignoreObjectOrigins, loadMaterials);
        return mesh;
    }
    Scene* CreateScene(RefManager&, Settings*, GraphicsDevice*, const std::string&, const std::string&, bool,
                       bool, int) override
    {
        return nullptr;
    }
    CollisionModel* CreateCollisionModel(const std::string&, int) override { return nullptr; }
    AnimatedMesh* CreateAnimatedMesh(RefManager&, Settings*, GraphicsDevice*, const std::string&,
                                     const std::string&) override
    {
        return nullptr;
    }
    AnimatedModel* CreateAnimatedModel(RefManager&, Settings*, GraphicsDevice*, const std::string&,
                                       const std::string&, std::string&) override
    {
        return nullptr;
    }
    SkinnedMesh* CreateSkinnedMesh(RefManager&, Settings*, GraphicsDevice*, const std::string&,
                                   const std::string&) override
    {
        return nullptr;
    }
    SkinnedModel* CreateSkinnedModel(RefManager&, Settings*, GraphicsDevice*, const std::string&,
                                     const std::string&, std::string&) override
    {
        return nullptr;
    }
    AnimationClip* CreateAnimationClip(const std::string&, const std::string&, SkinnedMesh*, float) override
    {
        return nullptr;
    }

    void Destroy(StaticMesh* mesh) override { delete mesh; }
    // Nothing of these kinds is ever made here.
    void Destroy(Scene*) override {}
    void Destroy(CollisionModel*) override {}
    void Destroy(AnimatedMesh*) override {}
    void Destroy(AnimatedModel*) override {}
    void Destroy(SkinnedMesh*) override {}
    void Destroy(SkinnedModel*) override {}
    void Destroy(AnimationClip*) override {}

    void InvalidateDeviceObjects(AnimatedMesh*) override {}
    void RestoreDeviceObjects(AnimatedMesh*, GraphicsDevice*) override {}
    void InvalidateDeviceObjects(SkinnedMesh*) override {}
    void RestoreDeviceObjects(SkinnedMesh*, GraphicsDevice*) override {}
    void InvalidateDeviceObjects(StaticMesh* mesh) override { mesh->InvalidateDeviceObjects(); }
    void RestoreDeviceObjects(StaticMesh* mesh, GraphicsDevice* device) override
    {
        mesh->RestoreDeviceObjects(device);
    }
};
} // namespace

EngineResources& GetEngineLoaders()
{
    static EngineLoaders loaders;
    return loaders;
}

void InstallEngineLoaders()
{
    RefManager::InstallEngineResources(&GetEngineLoaders());
}
