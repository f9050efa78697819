#pragma once

// The particle lookup the game data asks, answered by the engine's particle manager. The manager
// is not owned and must outlive the lookup; a lookup over none knows no particle and emits nothing.

#include "data/ParticleLookup.h"

class ParticleManager;

class EngineParticleLookup final : public ParticleLookup
{
  public:
    explicit EngineParticleLookup(ParticleManager* manager) : manager(manager) {}

    int32_t FindByName(const std::string& name) const override;
    void EmitAtTransform(int32_t type, const Matrix& transform, const Vec3& velocity,
                         float rate) const override;

  private:
    ParticleManager* manager;
};
