/*
 * Implements the engine's resource interface so that only animated meshes and animated models are
 * really made, both by the morph code. For the other kinds, creation returns null and the matching
 * destroy, invalidate and restore calls do nothing. The class holds no data, so one object can
 * serve several caches.
 */
#pragma once

// The engine side of the resource cache for the animated (morph) kinds alone, for the
// tests and benchmarks of that area: the other kinds are made by nothing here.

#include "app/EngineResources.h"

#include <string>

// The overloads of Destroy, InvalidateDeviceObjects and RestoreDeviceObjects are chosen by the
// pointer's static type, so a new kind needs its own overload beside its create method.
class MorphOnlyEngine : public EngineResources
{
  public:
    StaticMesh* CreateStaticMesh(RefManager&, Settings*, GraphicsDevice*, const std::string&,
                                 const std::string&, bool, bool) override
    {
        // Null is the answer for a kind not supported here, so a test that asks for one must be
        // ready for it.
        return nullptr;
    }
    Scene* CreateScene(RefManager&, Settings*, GraphicsDevice*, const std::string&, const std::string&, bool,
                       bool, int) override
    {
        return nullptr;
    }
    CollisionModel* CreateCollisionModel(const std::string&, int) override { return nullptr; }
    AnimatedMesh* CreateAnimatedMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                     const std::string& name, const std::string& folder) override;
    AnimatedModel* CreateAnimatedModel(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                       const std::string& name, const std::string& folder,
                                       std::string& animationListPath) override;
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
    // Nothing to free: the create method for this kind returned null.
    void Destroy(StaticMesh*) override {}
    void Destroy(Scene*) override {}
    void Destroy(CollisionModel*) override {}
    void Destroy(AnimatedMesh* mesh) override;
    void Destroy(AnimatedModel* model) override;
    void Destroy(SkinnedMesh*) override {}
    void Destroy(SkinnedModel*) override {}
    void Destroy(AnimationClip*) override {}
    void InvalidateDeviceObjects(AnimatedMesh* mesh) override;
    void RestoreDeviceObjects(AnimatedMesh* mesh, GraphicsDevice* device) override;
    // The device object calls for skinned and static meshes are empty for the same reason. Only
    // animated meshes have device objects to drop and rebuild around a reset.
    void InvalidateDeviceObjects(SkinnedMesh*) override {}
    void RestoreDeviceObjects(SkinnedMesh*, GraphicsDevice*) override {}
    void InvalidateDeviceObjects(StaticMesh*) override {}
    void RestoreDeviceObjects(StaticMesh*, GraphicsDevice*) override {}
};
