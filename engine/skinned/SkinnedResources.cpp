/*
 * Makes and destroys the skinned objects with plain new and delete, and passes device loss and
 * restore on to a mesh. Every object made here has to end in the matching Destroy function,
 * because nothing else in this code owns it.
 */
#include "engine/skinned/SkinnedResources.h"

#include "engine/mesh/AnimationListText.h"
#include "engine/skinned/AnimationClip.h"
#include "engine/skinned/SkinnedMesh.h"
#include "engine/skinned/SkinnedModel.h"

SkinnedMesh* MakeSkinnedMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                             const std::string& name, const std::string& folder)
{
    auto* mesh = new SkinnedMesh(cache, settings);
    // Without a folder the textures lie beside the file.
    mesh->Load(device, name, AnimationModelFolder(name, folder));
    return mesh;
}

SkinnedModel* MakeSkinnedModel(RefManager& cache, Settings* settings, GraphicsDevice* device,
                               const std::string& name, const std::string& folder,
                               const std::string& animationListPath)
{
    auto* model = new SkinnedModel(cache, settings);
    // Load's result is not passed on: the caller receives the model whether loading worked or not.
    model->Load(device, name, folder, animationListPath);
    return model;
}

AnimationClip* MakeAnimationClip(const std::string& clipName, const std::string& fileName, SkinnedMesh* mesh,
                                 float frameRate)
{
    return new AnimationClip(clipName, fileName, mesh, frameRate);
}

void DestroySkinnedMesh(SkinnedMesh* mesh)
{
    // Deleting null does nothing, so the three Destroy functions need no check of their own.
    delete mesh;
}

void DestroySkinnedModel(SkinnedModel* model)
{
    delete model;
}

void DestroyAnimationClip(AnimationClip* clip)
{
    delete clip;
}

void InvalidateSkinnedMesh(SkinnedMesh* mesh)
{
    // Unlike delete, a member call needs a real object, so null is skipped here.
    if (mesh)
        mesh->InvalidateDeviceObjects();
}

void RestoreSkinnedMesh(SkinnedMesh* mesh, GraphicsDevice* device)
{
    if (mesh)
        mesh->RestoreDeviceObjects(device);
}
