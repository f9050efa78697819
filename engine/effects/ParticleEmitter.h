#pragma once

// The live particles of one type. Each type has exactly one emitter, made by the particle
// manager; every particle of the type, whoever emitted it, lives here and is owned here.
// An emitter whose quad buffer could not be made is disabled for its whole life: it takes
// no particles, updates nothing and draws nothing.

#include <cstdint>

#include "app/PointerList.h"
#include "platform/core/Math.h"
#include "platform/device/DeviceHandle.h"
#include "platform/device/DeviceResources.h"

class Camera;
class GraphicsDevice;
class Settings;
class VertexBuffer;

struct Particle
{
    Particle(const Vec3& position, const Vec3& velocity, float scale, float lifetime, float rotation,
             float rotationSpeed, uint32_t frame, uint32_t animationLifetime, uint32_t opacity);

    Vec3 position;
    Vec3 velocity;
    float scale;
    float age = 0.0f;
    float lifetime;
    float rotation;
    float rotationSpeed;
    float opacity;
    float frame;
    uint32_t animationLifetime;
    uint32_t cycles = 0;
    bool moving;
};

class ParticleEmitter
{
  public:
    ParticleEmitter(GraphicsDevice* device, Settings* settings, uint32_t maximum, float size,
                    const Vec3& gravity, float scaleSpeed, float fadeSpeed, uint32_t framesPerRow,
                    float frameSpeed, bool multiplicative, bool doubleSided);
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    bool CreateVertexBuffer(GraphicsDevice* device);
    // Takes the particle when enabled and the last update counted fewer than the maximum;
    // a refused particle stays the caller's.
    bool AddParticle(Particle* particle);
    void Update(float seconds);
    // Draws every particle as a quad whose whole transform goes into the view matrix; the
    // world transform must be the identity. Culls against the camera's frustum box when a
    // camera is given. The view is left at the last particle's matrix.
    void Render(GraphicsDevice* device, const Matrix& view, const Camera* camera);
    void Clear();
    void Release();

    Settings* settings;
    Vec3 gravity;
    uint32_t liveCount = 0;
    uint32_t maximum;
    uint32_t framesPerRow;
    uint32_t totalFrames;
    float size;
    float cellSize;
    float scaleSpeed;
    float fadeSpeed;
    // Seconds per frame; 0 or less holds the flipbook on its birth frame.
    float frameSpeed;
    bool enabled = false;
    bool colourFade = false;
    bool multiplicative;
    PointerList<Particle> particles;
    bool directed = false;
    bool doubleSided;
    DeviceHandle<VertexBuffer> vertexBuffer;

  private:
    bool OpacityFading() const;
};
