/*
 * Allocates scenes and collision models, loads them and returns raw pointers that the caller must
 * hand back to the matching destroy function. A scene receives its hardware record before Load,
 * since loading materials reads it. No load result is checked, so the object is returned either
 * way.
 */
#include "engine/scene/SceneResources.h"

#include "app/RefManager.h"
#include "engine/scene/CollisionModel.h"
#include "engine/scene/Scene.h"

Scene* CreateSceneResource(RefManager& cache, Settings* settings, GraphicsDevice* device,
                           const std::string& name, const std::string& folder, bool collide,
                           bool reflectionTargets, int useQuadtree)
{
    auto* scene = new Scene(&cache, settings);
    // The record the game detected on its device sizes the reflection targets.
    scene->hardware = cache.GetHardware();
    scene->Load(device, name, folder, collide, reflectionTargets, useQuadtree != 0);
    return scene;
}

void DestroySceneResource(Scene* scene)
{
    delete scene;
}

CollisionModel* CreateCollisionModelResource(const std::string& name, int loaderOption)
{
    auto* model = new CollisionModel();
    model->Load(name, loaderOption != 0);
    return model;
}

void DestroyCollisionModelResource(CollisionModel* model)
{
    delete model;
}
