#pragma once

// The animated kinds' half of the engine's side of the resource cache: what an
// EngineResources implementation calls for animated meshes and animated models. Both
// creations always return an object (a file that fails to load gives an empty mesh, a
// model without a list one without animations); destruction gives back, through the
// cache, what the object holds from it.

#include <string>

class AnimatedMesh;
class AnimatedModel;
class GraphicsDevice;
class RefManager;
class Settings;

namespace morph
{
AnimatedMesh* CreateAnimatedMesh(RefManager& cache, const Settings& settings, GraphicsDevice* device,
                                 const std::string& name, const std::string& folder);
// An empty list path becomes the model folder's "animation.dat".
AnimatedModel* CreateAnimatedModel(RefManager& cache, const Settings& settings, GraphicsDevice* device,
                                   const std::string& name, const std::string& folder,
                                   const std::string& animationListPath);
void Destroy(AnimatedMesh* mesh);
void Destroy(AnimatedModel* model);
void InvalidateDeviceObjects(AnimatedMesh* mesh);
void RestoreDeviceObjects(AnimatedMesh* mesh, GraphicsDevice* device);
} // namespace morph
