#pragma once

// The engine's side of the item model seam: items hold their models as `ModelInstance` handles and the
// collision mesh of a cached static mesh through `EngineCollisionMesh`; the factory makes both, and the
// services bundle uses the one of EngineItemModels() unless it is given another.
//
// Contract:
// - The factory keeps no device, cache or settings of its own: every call gets them from the item being
//   built, so it holds no state at all.
// - `CreateModel` answers null without a cache or settings, and for a file that holds none of the
//   three model kinds once loaded (an unknown ending, a file the cache refused). A static mesh
//   whose file is broken is still held, and then draws nothing and collides with nothing.
// - `LoadCollisionMesh` takes one cache reference of the static mesh of that file and answers null,
//   giving the reference straight back, when the mesh has no collision mesh (a missing or broken
//   file). The mesh is entered the way a model handle enters it, so a file used as both a model and
//   a collision mesh is one cache entry with one set of materials.
// - Each object gives back exactly the references it took when it is destroyed; the cache must
//   outlive it.

#include "data/ItemModel.h"

#include <memory>

class StaticMesh;

class EngineCollisionMesh final : public ItemCollisionMesh
{
  public:
    // Takes over one reference of the mesh, which must hold a collision mesh.
    EngineCollisionMesh(RefManager& cache, StaticMesh& mesh);
    ~EngineCollisionMesh() override;
    EngineCollisionMesh(const EngineCollisionMesh&) = delete;
    EngineCollisionMesh& operator=(const EngineCollisionMesh&) = delete;

    Vec3 GetBoundsMin() const override;
    Vec3 GetBoundsMax() const override;
    bool Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal) const override;
    bool SweepSphere(const Vec3& start, const Vec3& end, float radius, Vec3& contact, Vec3& centre,
                     Vec3& normal) const override;

    const StaticMesh& Mesh() const { return *mesh; }

  private:
    RefManager* cache;
    StaticMesh* mesh;
};

class EngineItemModelFactory final : public ItemModelFactory
{
  public:
    std::unique_ptr<ModelHandle> CreateModel(GraphicsDevice* device, RefManager* cache, Settings* settings,
                                             const std::string& path) override;
    std::unique_ptr<ItemCollisionMesh> LoadCollisionMesh(GraphicsDevice* device, RefManager* cache,
                                                         const std::string& path) override;
};

// The engine's factory; it holds nothing, so one serves every bundle.
ItemModelFactory& EngineItemModels();
