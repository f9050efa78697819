#pragma once

// The engine's side of the item model seam: items hold a `ModelInstance` through `EngineItemModel`
// and the collision mesh of a cached static mesh through `EngineCollisionMesh`; the factory makes
// both and is installed once at start-up, beside the engine loaders:
//
//     static EngineItemModelFactory itemModels;
//     SetItemModelFactory(&itemModels);
//
// Contract:
// - The factory keeps no device, cache or settings of its own: every call gets them from the item
//   being built, so installing it needs nothing but its address.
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

class ModelInstance;
class StaticMesh;

class EngineItemModel final : public ItemModel
{
  public:
    explicit EngineItemModel(std::unique_ptr<ModelInstance> instance);
    ~EngineItemModel() override;
    EngineItemModel(const EngineItemModel&) = delete;
    EngineItemModel& operator=(const EngineItemModel&) = delete;

    bool HasAnimation(const std::string& name) const override;
    int GetAnimationCount() const override;
    std::string GetAnimationName(int index) const override;
    void PlayAnimationByName(const std::string& name, bool loop, float speed) override;
    Vec3 GetBoundsMin() const override;
    Vec3 GetBoundsMax() const override;
    bool HoldsStaticMesh() const override;

    bool IsPlaying() const override;
    bool IsPlayingAnimation(const std::string& name) const override;
    int GetChannelCount() const override;
    void QueueAnimation(const std::string& name, bool loop, float crossFade, float speed) override;
    void Advance(float seconds) override;

    void SetMaterialColour(const Vec3& colour) override;
    void SetSunDirection(const Vec3& direction) override;
    void Render(GraphicsDevice* device, const Matrix& world, const Matrix& view) override;
    void RenderSimple(GraphicsDevice* device, const Matrix& world) override;

    int GetMarkerCount() const override;
    ItemModelMarker GetMarker(int i) const override;
    int GetTagCount() const override;
    std::string GetTagName(int i) const override;
    std::string GetTagData(int i) const override;
    Matrix GetTagTransform(int i) const override;

    ModelInstance& Instance() const { return *instance; }

  private:
    std::unique_ptr<ModelInstance> instance;
    // Straight down, as the scene lighting's own sun until a level has one.
    Vec3 sunDirection{0.0f, -1.0f, 0.0f};
};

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
    std::unique_ptr<ItemModel> CreateModel(GraphicsDevice* device, RefManager* cache, Settings* settings,
                                           const std::string& path) override;
    std::unique_ptr<ItemCollisionMesh> LoadCollisionMesh(GraphicsDevice* device, RefManager* cache,
                                                         const std::string& path) override;
};
