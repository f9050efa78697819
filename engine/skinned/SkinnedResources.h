#pragma once

#include <string>

class AnimationClip;
class GraphicsDevice;
class RefManager;
class Settings;
class SkinnedMesh;
class SkinnedModel;

// The skinned share of the engine's EngineResources: the engine's implementation of that
// interface forwards its skinned-mesh, skinned-model and clip calls here. Each Make returns
// the object (never null), loaded or, when its file was missing or refused, empty; the cache
// keeps it like any other.

SkinnedMesh* MakeSkinnedMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                             const std::string& name, const std::string& folder);
SkinnedModel* MakeSkinnedModel(RefManager& cache, Settings* settings, GraphicsDevice* device,
                               const std::string& name, const std::string& folder,
                               const std::string& animationListPath);
AnimationClip* MakeAnimationClip(const std::string& clipName, const std::string& fileName, SkinnedMesh* mesh,
                                 float frameRate);

// Destruction gives back, through the cache, whatever the object holds from it.
void DestroySkinnedMesh(SkinnedMesh* mesh);
void DestroySkinnedModel(SkinnedModel* model);
void DestroyAnimationClip(AnimationClip* clip);

void InvalidateSkinnedMesh(SkinnedMesh* mesh);
void RestoreSkinnedMesh(SkinnedMesh* mesh, GraphicsDevice* device);
