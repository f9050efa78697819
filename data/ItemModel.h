#pragma once

#include "engine/model/ModelHandle.h"
#include "platform/core/Math.h"

#include <memory>
#include <string>

class GraphicsDevice;
class RefManager;
class Settings;

// A COLLISION mesh an item holds from the resource cache: only its box is read here. Gives its reference
// back when destroyed.
class ItemCollisionMesh
{
  public:
    virtual ~ItemCollisionMesh() = default;
    virtual Vec3 GetBoundsMin() const = 0;
    virtual Vec3 GetBoundsMax() const = 0;
    // Nearest hit of a segment, or of a sphere swept along it, in the mesh's own space; a mesh that cannot
    // answer keeps these misses.
    virtual bool Raycast(const Vec3& /*start*/, const Vec3& /*end*/, Vec3& /*point*/, Vec3& /*normal*/) const
    {
        return false;
    }
    virtual bool SweepSphere(const Vec3& /*start*/, const Vec3& /*end*/, float /*radius*/, Vec3& /*contact*/,
                             Vec3& /*centre*/, Vec3& /*normal*/) const
    {
        return false;
    }
};

// Makes the models of items: the services bundle holds the one its items use, the engine's own unless a test
// puts a recording one there. Either call may return null for a file that does not load; items work without.
class ItemModelFactory
{
  public:
    virtual ~ItemModelFactory() = default;
    virtual std::unique_ptr<ModelHandle> CreateModel(GraphicsDevice* device, RefManager* cache,
                                                     Settings* settings, const std::string& path) = 0;
    virtual std::unique_ptr<ItemCollisionMesh> LoadCollisionMesh(GraphicsDevice* device, RefManager* cache,
                                                                 const std::string& path) = 0;
};
