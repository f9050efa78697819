#include "characters/Character.h"

#include "app/RefManager.h"
#include "engine/model/ModelInstance.h"
#include "engine/static/StaticMesh.h"

namespace
{
// The collision mesh's box is wider than the body it wraps.
constexpr float kCollisionRadiusFactor = 0.6f;
} // namespace

void Character::BuildVisuals(const std::string& bodyPath, const std::string& upperBodyPath,
                             const std::string& headPath, const std::string& hairPath,
                             const std::string& textureFolder, const std::string& collisionPath,
                             const std::string& animationFolder)
{
    RefManager* cache = services.cache;
    if (!cache || !services.settings)
        return;
    GraphicsDevice* device = services.device;

    // Built again (a loaded hero takes its own body over the one its constructor made), the character gives
    // back its reference on the old mesh after taking the new one, so a mesh used by both stays loaded.
    const ResourceId previousMesh = visuals.collisionMeshId;
    visuals.collisionMeshId = cache->AddStaticMesh(device, collisionPath, "", true, false, false);
    cache->ReleaseStaticMesh(previousMesh);
    // A mesh that did not load keeps the radius the character had.
    if (const StaticMesh* mesh = FromId<StaticMesh>(visuals.collisionMeshId); mesh && mesh->IsLoaded())
        placement.collisionRadius = kCollisionRadiusFactor * mesh->boxMax.x;

    const auto model = [&](const std::string& path)
    {
        return std::make_unique<ModelInstance>(device, *cache, *services.settings, path, textureFolder,
                                               animationFolder);
    };
    visuals.bodyModel = model(bodyPath);
    if (!upperBodyPath.empty())
        visuals.partModels[PartModels::kUpperBody] = model(upperBodyPath);
    if (!headPath.empty())
        visuals.partModels[PartModels::kHead] = model(headPath);
    if (!hairPath.empty())
        visuals.partModels[PartModels::kHair] = model(hairPath);
}

void Character::PlayAnimation(const std::string& name, bool loop, float speed)
{
    for (ModelInstance* model : {visuals.bodyModel.get(), HeadModel(), HairModel()})
        if (model)
            model->PlayAnimationByName(name, loop, speed);
}

void Character::BlendAnimation(const std::string& name, bool loop, float blendTime, float speed)
{
    for (ModelInstance* model : {visuals.bodyModel.get(), HeadModel(), HairModel()})
        if (model)
            model->BlendToAnimationByName(name, loop, blendTime, speed);
}

void Character::QueueAnimation(const std::string& name, bool loop, float blendTime, float speed)
{
    for (ModelInstance* model : {visuals.bodyModel.get(), HeadModel(), HairModel()})
        if (model)
            model->QueueAnimationByName(name, loop, blendTime, speed);
}
