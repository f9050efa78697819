#pragma once

// The scene and collision-model halves of the engine's EngineResources: the engine's one
// implementation of that interface forwards its CreateScene, CreateCollisionModel and the
// two matching Destroy calls here. Both creations always return an object; a file that is
// missing or rejected gives an empty one (with an empty collision mesh).

#include <string>

class CollisionModel;
class GraphicsDevice;
class RefManager;
class Scene;
class Settings;

// collide, reflectionTargets and useQuadtree are the cache's first flag, second flag and mode.
Scene* CreateSceneResource(RefManager& cache, Settings* settings, GraphicsDevice* device,
                           const std::string& name, const std::string& folder, bool collide,
                           bool reflectionTargets, int useQuadtree);
// Gives back the scene's material references through the cache, then frees it.
void DestroySceneResource(Scene* scene);
// loaderOption 0 builds the octree, anything else the quadtree.
CollisionModel* CreateCollisionModelResource(const std::string& name, int loaderOption);
void DestroyCollisionModelResource(CollisionModel* model);
