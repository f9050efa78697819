#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>

// How the game data turns a particle name from its files into a particle type. The engine's particle manager
// answers it; the data layer asks only this and, for particles attached to lying items, to emit, and its
// tests answer from a table.
class ParticleLookup
{
  public:
    virtual ~ParticleLookup() = default;

    // The index of the particle type of that name, -1 when there is none.
    virtual int32_t FindByName(const std::string& name) const = 0;
    // Emits particles of the type at the transform; the manager behind the lookup owns them, so the lookup
    // itself does not change.
    virtual void EmitAtTransform(int32_t /*type*/, const Matrix& /*transform*/, const Vec3& /*velocity*/,
                                 float /*rate*/) const
    {
    }
};
