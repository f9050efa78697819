/*
 * A particle lookup that draws nothing: it answers names from a fixed table and appends each
 * request to a list in the order it came. A test fills the table, hands the object to the code
 * under test and then reads asked, emitted and bursts, which keep growing because nothing here
 * empties them.
 */
#pragma once

#include "engine/effects/ParticleLookup.h"

#include <map>
#include <string>
#include <vector>

// Particle types by name, every name asked for and every particle and burst emitted.
class TableParticles final : public ParticleLookup
{
  public:
    explicit TableParticles(std::map<std::string, int32_t> types = {}) : types(std::move(types)) {}

    int32_t FindByName(const std::string& name) const override
    {
        // Noted before the search, so names missing from the table are recorded too, and repeated
        // ones each time.
        asked.push_back(name);
        const auto found = types.find(name);
        // -1 tells the caller that the name is unknown, so a table should not use it as a type.
        return found == types.end() ? -1 : found->second;
    }

    void Emit(int32_t type, const Vec3& position, const Vec3& velocity, float scale) override
    {
        bursts.push_back({type, position, velocity, scale});
    }
    void EmitAtTransform(int32_t type, const Matrix& transform, const Vec3& velocity, float rate) override
    {
        emitted.push_back({type, transform, rate, velocity});
    }
    struct Emitted
    {
        int32_t type;
        Matrix transform;
        float rate;
        Vec3 velocity;
    };
    // What Emit was asked, in world space.
    struct Burst
    {
        int32_t type;
        Vec3 position;
        Vec3 velocity;
        float scale;
    };

    std::map<std::string, int32_t> types;
    // Mutable because FindByName is const in the interface but still has to note the name.
    mutable std::vector<std::string> asked;
    std::vector<Emitted> emitted;
    std::vector<Burst> bursts;
};
