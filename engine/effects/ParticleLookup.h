#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>

// What the game data and the creatures ask of the particles: a type by the name their files give, and a burst
// of it at a place. ParticleManager answers it; the layers above ask only this, and their tests answer from
// a table.
class ParticleLookup
{
  public:
    virtual ~ParticleLookup() = default;

    // The index of the particle type of that name, -1 when there is none.
    virtual int32_t FindByName(const std::string& name) const = 0;
    // Emits a particle of the type at a world point with the type's own spread, by its birth chance; a type
    // outside the table emits nothing.
    virtual void Emit(int32_t type, const Vec3& position, const Vec3& baseVelocity, float scale) = 0;
    // Emits particles of the type at the transform; a type outside the table emits nothing.
    virtual void EmitAtTransform(int32_t type, const Matrix& transform, const Vec3& baseVelocity,
                                 float scale) = 0;
};
