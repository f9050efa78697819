#pragma once

#include <cstdint>
#include <string>

// How the game data turns a particle name from its files into a particle type. The engine's particle manager
// answers it; the data layer only needs this one question of it, and its tests answer from a table.
class ParticleLookup
{
  public:
    virtual ~ParticleLookup() = default;

    // The index of the particle type of that name, -1 when there is none.
    virtual int32_t FindByName(const std::string& name) const = 0;
};
