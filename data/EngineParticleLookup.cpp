/*
 * Forwards particle lookups and emissions to the particle manager; with a null manager, a lookup
 * answers -1 and an emission does nothing.
 */
#include "data/EngineParticleLookup.h"

#include "engine/effects/ParticleManager.h"

int32_t EngineParticleLookup::FindByName(const std::string& name) const
{
    return manager ? manager->FindByName(name) : -1;
}

void EngineParticleLookup::EmitAtTransform(int32_t type, const Matrix& transform, const Vec3& velocity,
                                           float rate) const
{
    if (manager)
        manager->EmitAtTransform(type, transform, velocity, rate);
}
