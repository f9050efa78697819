#pragma once

#include <string>
#include <vector>

#include "tools/formats/BlockTextWriter.h"

namespace formats
{
// One key line of an effect definition, values as the file spells them.
struct EffectLine
{
    std::string key;
    std::vector<std::string> values;
};

// One particle or glow type as plain data. An empty name writes no "NAME" line and an
// empty texture list no "TEXTURE" line, so fixtures can leave either out; every other
// key is written in the order given.
struct EffectDescription
{
    std::string name;
    std::vector<std::string> texture;
    std::vector<EffectLine> lines;

    template <typename... Args> EffectDescription& Set(const std::string& key, const Args&... values)
    {
        lines.push_back({key, {BlockTextWriter::Text(values)...}});
        return *this;
    }
};

// "PARTICLES\particles.dat": one "PARTICLE" block per type, in order.
BlockTextWriter WriteParticleDefinitions(const std::vector<EffectDescription>& types);
// "PARTICLES\glows.dat": one "GLOW" block per type, in order.
BlockTextWriter WriteGlowDefinitions(const std::vector<EffectDescription>& types);
} // namespace formats
