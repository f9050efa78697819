#pragma once

#include "platform/core/Math.h"

#include <string>

class GraphicsDevice;
class Marker;
class Material;

// What a game object asks of the model it holds: the calls of ModelInstance, which implements it, that items
// (and the creatures after them) make. The layers above see a model only through this, so their tests can
// hold a recording one. The answers a model without the notion gives are the handle's own: false, 0, an
// empty name, null, the identity; the draws then draw nothing.
class ModelHandle
{
  public:
    virtual ~ModelHandle() = default;

    virtual bool HasAnimation(const std::string& name) const = 0;
    virtual int GetAnimationCount() const = 0;
    virtual std::string GetAnimationName(int index) const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsAnimationPlaying(const std::string& name) const = 0;
    virtual int GetChannelCount() const = 0;
    virtual void PlayAnimationByName(const std::string& name, bool loop, float speed) = 0;
    virtual void QueueAnimationByName(const std::string& name, bool loop, float blendTime, float speed) = 0;
    virtual void Update(float elapsedSeconds) = 0;

    virtual Vec3 GetBoundsMin() const = 0;
    virtual Vec3 GetBoundsMax() const = 0;
    // Whether a static mesh is held: what an item without a collision mesh of its own collides with.
    virtual bool HoldsStaticMesh() const = 0;

    virtual int GetMaterialCount() const = 0;
    virtual Material* GetMaterialTexture(int slot) const = 0;
    virtual void Render(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection,
                        bool skin) = 0;
    virtual void RenderSimple(GraphicsDevice* device, const Matrix& modelView, bool skin) = 0;

    virtual int GetMarkerCount() const = 0;
    virtual const Marker* GetMarker(int i) const = 0;
    virtual int GetTagCount() const = 0;
    virtual std::string GetTagName(int i) const = 0;
    virtual std::string GetTagData(int i) const = 0;
    virtual Matrix& GetTagTransform(Matrix& out, int i) = 0;
};
