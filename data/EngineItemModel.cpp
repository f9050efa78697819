#include "data/EngineItemModel.h"

#include "app/CacheList.h"
#include "app/RefManager.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/model/ModelInstance.h"
#include "engine/static/StaticMesh.h"

#include <algorithm>
#include <utility>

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

namespace
{
// The box the segment (or the sphere along it) sweeps: the mesh tests only triangles whose boxes meet it.
void SweptBox(const Vec3& start, const Vec3& end, float grow, Vec3& boxMin, Vec3& boxMax)
{
    boxMin = {std::min(start.x, end.x) - grow, std::min(start.y, end.y) - grow,
              std::min(start.z, end.z) - grow};
    boxMax = {std::max(start.x, end.x) + grow, std::max(start.y, end.y) + grow,
              std::max(start.z, end.z) + grow};
}
} // namespace

bool EngineCollisionMesh::Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal) const
{
    Vec3 boxMin, boxMax;
    SweptBox(start, end, 0.0f, boxMin, boxMax);
    float best = CollisionMesh::kNoHit;
    return mesh->collisionMesh->Raycast(start, end, boxMin, boxMax, point, normal, best);
}

bool EngineCollisionMesh::SweepSphere(const Vec3& start, const Vec3& end, float radius, Vec3& contact,
                                      Vec3& centre, Vec3& normal) const
{
    Vec3 boxMin, boxMax;
    SweptBox(start, end, radius, boxMin, boxMax);
    float best = CollisionMesh::kNoHit;
    return mesh->collisionMesh->SweepSphere(start, end, boxMin, boxMax, radius, centre, contact, normal,
                                            best);
}

std::unique_ptr<ModelHandle> EngineItemModelFactory::CreateModel(GraphicsDevice* device, RefManager* cache,
                                                                 Settings* settings, const std::string& path)
{
    if (!cache || !settings)
        return nullptr;
    // Items name only the model file: its textures and animation list are looked up beside it.
    auto instance = std::make_unique<ModelInstance>(device, *cache, *settings, path, "", "");
    if (!instance->GetStaticMesh() && !instance->GetAnimatedModel() && !instance->GetSkinnedModel())
        return nullptr;
    return instance;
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

ItemModelFactory& EngineItemModels()
{
    static EngineItemModelFactory factory;
    return factory;
}
