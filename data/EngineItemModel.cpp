/*
 * Loads item models and collision meshes through the shared mesh cache and passes box, ray and
 * sphere queries on to the cached mesh. LoadCollisionMesh takes a cache reference and checks the
 * mesh before wrapping it, and the wrapper's destructor returns that reference.
 */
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
    // The constructor adds no reference, so this release pairs with the AddStaticMesh call in
    // LoadCollisionMesh.
    cache->ReleaseStaticMesh(IdOf(mesh));
}

Vec3 EngineCollisionMesh::GetBoundsMin() const
{
    // No null check is needed here because LoadCollisionMesh refuses a mesh without a collision
    // mesh.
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
    // The mesh takes centre before contact, the reverse of this interface; both are Vec3, so a
    // mix-up would still compile.
    return mesh->SweepSphere(start, end, radius, centre, contact, normal);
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
        // No wrapper exists yet to release the reference, so it must be given back by hand.
        cache->ReleaseStaticMesh(id);
        return nullptr;
    }
    return std::make_unique<EngineCollisionMesh>(*cache, *mesh);
}

ItemModelFactory& EngineItemModels()
{
    // Built on the first call, so the default member value in GameServices can use it even during
    // static initialisation.
    static EngineItemModelFactory factory;
    return factory;
}
