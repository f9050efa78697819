/*
 * Forwards the calls for animated meshes and models to the functions of the morph namespace,
 * adding no state or checks of its own. Creation, device loss handling and destruction all go to
 * the same place, so what morph made is also what morph destroys.
 */
#include "tests/support/MorphOnlyEngine.h"

#include "engine/morph/MorphResources.h"

AnimatedMesh* MorphOnlyEngine::CreateAnimatedMesh(RefManager& cache, Settings* settings,
                                                  GraphicsDevice* device, const std::string& name,
                                                  const std::string& folder)
{
    // The settings are dereferenced here, so unlike the interface's pointer suggests, they must
    // not be null.
    return morph::CreateAnimatedMesh(cache, *settings, device, name, folder);
}

AnimatedModel* MorphOnlyEngine::CreateAnimatedModel(RefManager& cache, Settings* settings,
                                                    GraphicsDevice* device, const std::string& name,
                                                    const std::string& folder, std::string& animationListPath)
{
    return morph::CreateAnimatedModel(cache, *settings, device, name, folder, animationListPath);
}

void MorphOnlyEngine::Destroy(AnimatedMesh* mesh)
{
    morph::Destroy(mesh);
}

void MorphOnlyEngine::Destroy(AnimatedModel* model)
{
    morph::Destroy(model);
}

void MorphOnlyEngine::InvalidateDeviceObjects(AnimatedMesh* mesh)
{
    morph::InvalidateDeviceObjects(mesh);
}

void MorphOnlyEngine::RestoreDeviceObjects(AnimatedMesh* mesh, GraphicsDevice* device)
{
    morph::RestoreDeviceObjects(mesh, device);
}
