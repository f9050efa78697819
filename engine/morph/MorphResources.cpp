/*
 * Creates, destroys and forwards device events to animated meshes and models through free
 * functions, so that callers need only forward declarations of both classes.
 */
#include "engine/morph/MorphResources.h"

#include "engine/morph/AnimatedMesh.h"
#include "engine/morph/AnimatedModel.h"

namespace morph
{
AnimatedMesh* CreateAnimatedMesh(RefManager& cache, const Settings& settings, GraphicsDevice* device,
                                 const std::string& name, const std::string& folder)
{
    // The caller owns the object and hands it back to Destroy.
    auto* mesh = new AnimatedMesh(cache, settings);
    mesh->LoadFile(device, name, folder);
    return mesh;
}

AnimatedModel* CreateAnimatedModel(RefManager& cache, const Settings& settings, GraphicsDevice* device,
                                   const std::string& name, const std::string& folder,
                                   const std::string& animationListPath)
{
    auto* model = new AnimatedModel(cache, settings);
    model->Load(device, name, folder, animationListPath);
    return model;
}

void Destroy(AnimatedMesh* mesh)
{
    // Null is accepted, since delete does nothing with it.
    delete mesh;
}

void Destroy(AnimatedModel* model)
{
    delete model;
}

void InvalidateDeviceObjects(AnimatedMesh* mesh)
{
    if (mesh)
        mesh->InvalidateDeviceObjects();
}

// The device is not needed, as the mesh restores itself without one; the parameter only completes
// the signature.
void RestoreDeviceObjects(AnimatedMesh* mesh, GraphicsDevice*)
{
    if (mesh)
        mesh->RestoreDeviceObjects();
}
} // namespace morph
