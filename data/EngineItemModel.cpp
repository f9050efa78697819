#include "data/EngineItemModel.h"

#include "app/CacheList.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/model/ModelInstance.h"
#include "engine/scene/Marker.h"
#include "engine/static/StaticMesh.h"

#include <algorithm>
#include <utility>

EngineItemModel::EngineItemModel(std::unique_ptr<ModelInstance> instanceIn) : instance(std::move(instanceIn))
{
}

EngineItemModel::~EngineItemModel() = default;

bool EngineItemModel::HasAnimation(const std::string& name) const
{
    return instance->HasAnimation(name);
}

int EngineItemModel::GetAnimationCount() const
{
    return instance->GetAnimationCount();
}

std::string EngineItemModel::GetAnimationName(int index) const
{
    return instance->GetAnimationName(index);
}

void EngineItemModel::PlayAnimationByName(const std::string& name, bool loop, float speed)
{
    instance->PlayAnimationByName(name, loop, speed);
}

Vec3 EngineItemModel::GetBoundsMin() const
{
    return instance->GetBoundsMin();
}

Vec3 EngineItemModel::GetBoundsMax() const
{
    return instance->GetBoundsMax();
}

bool EngineItemModel::HoldsStaticMesh() const
{
    return instance->GetStaticMesh() != nullptr;
}

bool EngineItemModel::IsPlaying() const
{
    return instance->IsPlaying();
}

bool EngineItemModel::IsPlayingAnimation(const std::string& name) const
{
    return instance->IsAnimationPlaying(name);
}

int EngineItemModel::GetChannelCount() const
{
    return instance->GetChannelCount();
}

void EngineItemModel::QueueAnimation(const std::string& name, bool loop, float crossFade, float speed)
{
    instance->QueueAnimationByName(name, loop, crossFade, speed);
}

void EngineItemModel::Advance(float seconds)
{
    instance->Update(seconds);
}

void EngineItemModel::SetMaterialColour(const Vec3& colour)
{
    // The materials are the cache's and shared by every item of the model, so each item writes its
    // tint just before it draws; only the diffuse colour is the tint's, the alpha stays the file's.
    for (int slot = 0; slot < instance->GetMaterialCount(); ++slot)
        if (Material* material = instance->GetMaterialTexture(slot))
        {
            material->deviceMaterial.diffuse.r = colour.x;
            material->deviceMaterial.diffuse.g = colour.y;
            material->deviceMaterial.diffuse.b = colour.z;
        }
}

void EngineItemModel::SetSunDirection(const Vec3& direction)
{
    sunDirection = direction;
}

void EngineItemModel::Render(GraphicsDevice* device, const Matrix& world, const Matrix& view)
{
    // An item is drawn once a frame, so every draw poses the model afresh.
    instance->Render(device, world * view, sunDirection, true);
}

void EngineItemModel::RenderSimple(GraphicsDevice* device, const Matrix& world)
{
    instance->RenderSimple(device, world, true);
}

int EngineItemModel::GetMarkerCount() const
{
    return instance->GetMarkerCount();
}

ItemModelMarker EngineItemModel::GetMarker(int i) const
{
    const Marker* marker = instance->GetMarker(i);
    if (!marker)
        return {};
    return {marker->name, marker->dataText, marker->position, marker->matrix};
}

int EngineItemModel::GetTagCount() const
{
    return instance->GetTagCount();
}

std::string EngineItemModel::GetTagName(int i) const
{
    return instance->GetTagName(i);
}

std::string EngineItemModel::GetTagData(int i) const
{
    return instance->GetTagData(i);
}

Matrix EngineItemModel::GetTagTransform(int i) const
{
    Matrix out;
    return instance->GetTagTransform(out, i);
}

EngineCollisionMesh::EngineCollisionMesh(RefManager& cacheIn, StaticMesh& meshIn)
    : cache(&cacheIn), mesh(&meshIn)
{
}

EngineCollisionMesh::~EngineCollisionMesh()
{
    cache->ReleaseStaticMesh(IdOf(mesh));
}

Vec3 EngineCollisionMesh::GetBoundsMin() const
{
    return mesh->collisionMesh->GetBoxMin();
}

Vec3 EngineCollisionMesh::GetBoundsMax() const
{
    return mesh->collisionMesh->GetBoxMax();
}

bool EngineCollisionMesh::Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal) const
{
    return mesh->Raycast(start, end, point, normal);
}

bool EngineCollisionMesh::SweepSphere(const Vec3& start, const Vec3& end, float radius, Vec3& contact,
                                      Vec3& centre, Vec3& normal) const
{
    return mesh->SweepSphere(start, end, radius, centre, contact, normal);
}

std::unique_ptr<ItemModel> EngineItemModelFactory::CreateModel(GraphicsDevice* device, RefManager* cache,
                                                               Settings* settings, const std::string& path)
{
    if (!cache || !settings)
        return nullptr;
    // Items name only the model file: its textures and animation list are looked up beside it.
    auto instance = std::make_unique<ModelInstance>(device, *cache, *settings, path, "", "");
    if (!instance->GetStaticMesh() && !instance->GetAnimatedModel() && !instance->GetSkinnedModel())
        return nullptr;
    return std::make_unique<EngineItemModel>(std::move(instance));
}

std::unique_ptr<ItemCollisionMesh>
EngineItemModelFactory::LoadCollisionMesh(GraphicsDevice* device, RefManager* cache, const std::string& path)
{
    if (!cache || path.empty())
        return nullptr;
    // The same flags as a model handle's: the cache keys meshes by name alone, so the first request
    // decides how the mesh loads for every later one.
    const ResourceId id = cache->AddStaticMesh(device, path, "", true, true, false);
    StaticMesh* mesh = FromId<StaticMesh>(id);
    if (!mesh)
        return nullptr;
    if (!mesh->collisionMesh)
    {
        cache->ReleaseStaticMesh(id);
        return nullptr;
    }
    return std::make_unique<EngineCollisionMesh>(*cache, *mesh);
}
