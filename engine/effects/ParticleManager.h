#pragma once

// Every particle effect is an instance of a named type read from "PARTICLES\particles.dat"
// ("PARTICLE" blocks, numbered from 0 in file order). For each type the manager holds one
// shared material from the cache (one reference, given back by ReleaseAll) and one emitter
// that owns all live particles of the type. Callers look a type up once by name and emit
// by number; a number outside the table (the -1 of a failed lookup included) emits nothing.
//
// Drawing leaves the view transform at the last particle's matrix and every other state at
// the frame's defaults.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/ParticleEmitter.h"
#include "engine/effects/ParticleLookup.h"
#include "platform/core/Math.h"

class Camera;
class GraphicsDevice;
class Material;
class RefManager;
class Settings;

struct ParticleType
{
    std::string name;
    float frequency = 0.25f;
    std::string colourTexture;
    std::string alphaTexture;
    std::string secondTexture;
    bool multiplicative = false;
    float size = 1.0f;
    int32_t maximumParticles = 200;
    float fadeSpeed = 0.0f;
    int32_t frames = 0;
    float frameSpeed = 0.1f;
    Vec3 gravity{0.0f, -10.0f, 0.0f};
    float scaleSpeed = 0.0f;
    float minRotationSpeed = 0.0f, maxRotationSpeed = 0.0f;
    Vec3 minStartingOffset, maxStartingOffset;
    Vec3 minStartingVelocity, maxStartingVelocity;
    float minStartingScale = 1.0f, maxStartingScale = 1.0f;
    float minStartingZOrientation = 1.0f, maxStartingZOrientation = 1.0f;
    float minStartingOpacity = 255.0f, maxStartingOpacity = 255.0f;
    float minLifetime = 1.0f, maxLifetime = 1.0f;
    int32_t minAnimationLifetime = 0, maxAnimationLifetime = 0;
    int32_t minStartingFrame = 0, maxStartingFrame = 0;
    bool blur = false;
    bool doubleSided = false;
    bool directed = false;
};

class ParticleManager final : public ParticleLookup
{
  public:
    ParticleManager(GraphicsDevice* device, RefManager* cache, Settings* settings, const std::string& path);
    ~ParticleManager() override;
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    void ParseDefinitions(const std::string& path);
    void CreateEmitters(GraphicsDevice* device);
    // Exact match after upper-casing; the lowest number wins; -1 when none.
    int32_t FindByName(const std::string& name) const override;
    void ReleaseAll();

    void Emit(int32_t type, const Vec3& position, const Vec3& baseVelocity, float scale) override;
    // Offset and velocity (base velocity given in the transform's frame) turn with the
    // transform; the birth chance is scaled by "PARTICLEDETAIL".
    void EmitAtTransform(int32_t type, const Matrix& transform, const Vec3& baseVelocity,
                         float scale) override;
    void Update(float seconds);
    void ClearAll();
    void Render(GraphicsDevice* device, const Matrix& view, const Camera* camera);
    void RenderBlurred(GraphicsDevice* device, const Matrix& view, const Camera* camera);

    // The birth-chance factor of a "PARTICLEDETAIL" value; values below 0 count as 0 and
    // above 2 as 2.
    static float DetailFactor(int detail);

    uint32_t TypeCount() const { return static_cast<uint32_t>(types.size()); }
    const ParticleType& Type(int32_t type) const { return types[static_cast<size_t>(type)]; }
    ParticleEmitter* Emitter(int32_t type) const;
    Material* TypeMaterial(int32_t type) const;

  private:
    bool Valid(int32_t type) const { return type >= 0 && static_cast<size_t>(type) < types.size(); }
    void EmitWithChance(int32_t type, float chance, const Matrix* transform, const Vec3& position,
                        const Vec3& baseVelocity, float scale);

    Settings* settings;
    RefManager* cache;
    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
    std::vector<Material*> materials;
    std::vector<ParticleType> types;
};
