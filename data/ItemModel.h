#pragma once

#include "platform/core/Math.h"

#include <memory>
#include <string>

class GraphicsDevice;
class RefManager;
class Settings;

// A named point of a model file, with the text its author put on it.
struct ItemModelMarker
{
    std::string name;
    std::string data;
    Vec3 position;
    Matrix frame = MatrixIdentity();
};

// What an item asks of the model it shows: the handful of calls creation and restoring make of the model
// handle. The model handle implements it; the data layer sees only this, and its tests record the calls.
class ItemModel
{
  public:
    virtual ~ItemModel() = default;

    virtual bool HasAnimation(const std::string& name) const = 0;
    // 0 for a static model.
    virtual int GetAnimationCount() const = 0;
    virtual std::string GetAnimationName(int index) const = 0;
    // Stops every channel and plays at once.
    virtual void PlayAnimationByName(const std::string& name, bool loop, float speed) = 0;
    // The corners of the model's box in model space.
    virtual Vec3 GetBoundsMin() const = 0;
    virtual Vec3 GetBoundsMax() const = 0;
    // Whether the model holds a static mesh, which is what an item without a collision mesh collides with.
    virtual bool HoldsStaticMesh() const = 0;

    // Whether any animation is running, and whether that one is.
    virtual bool IsPlaying() const { return false; }
    virtual bool IsPlayingAnimation(const std::string&) const { return false; }
    // Animation channels of the model: 1 for a model with one body, 0 for a static one.
    virtual int GetChannelCount() const { return 0; }
    // Plays after what is queued, cross-fading over the seconds given.
    virtual void QueueAnimation(const std::string&, bool /*loop*/, float /*crossFade*/, float /*speed*/) {}
    virtual void Advance(float /*seconds*/) {}

    // Drawing: the tint goes into every material colour; the sun direction is given in model space.
    virtual void SetMaterialColour(const Vec3& /*colour*/) {}
    virtual void SetSunDirection(const Vec3& /*direction*/) {}
    virtual void Render(GraphicsDevice* /*device*/, const Matrix& /*world*/, const Matrix& /*view*/) {}
    // Untextured and unlit, for shadows.
    virtual void RenderSimple(GraphicsDevice* /*device*/, const Matrix& /*world*/) {}

    // Markers of the model and tags of an animated model; a model without them keeps these answers.
    virtual int GetMarkerCount() const { return 0; }
    virtual ItemModelMarker GetMarker(int) const { return {}; }
    virtual int GetTagCount() const { return 0; }
    virtual std::string GetTagName(int) const { return {}; }
    virtual std::string GetTagData(int) const { return {}; }
    // Where the tag is this frame, in model space.
    virtual Matrix GetTagTransform(int) const { return MatrixIdentity(); }
};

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

// Makes the models of items. The game installs one at start-up; until then items have no models and no
// collision meshes, and work without them. Either call may return null for a file that does not load.
class ItemModelFactory
{
  public:
    virtual ~ItemModelFactory() = default;
    virtual std::unique_ptr<ItemModel> CreateModel(GraphicsDevice* device, RefManager* cache,
                                                   Settings* settings, const std::string& path) = 0;
    virtual std::unique_ptr<ItemCollisionMesh> LoadCollisionMesh(GraphicsDevice* device, RefManager* cache,
                                                                 const std::string& path) = 0;
};

// The factory is not owned; null uninstalls it.
void SetItemModelFactory(ItemModelFactory* factory);
ItemModelFactory* GetItemModelFactory();
