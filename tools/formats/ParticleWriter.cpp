/*
 * Turns effect descriptions into block text, one opened and closed block per description. Both
 * public functions share the same loop and differ in the block name they pass, so a change to the
 * key order affects particles and glows alike.
 */
#include "tools/formats/ParticleWriter.h"

namespace formats
{
namespace
{
BlockTextWriter WriteBlocks(const char* blockName, const std::vector<EffectDescription>& types)
{
    BlockTextWriter writer;
    for (const EffectDescription& type : types)
    {
        writer.Open(blockName);
        if (!type.name.empty())
            writer.Value("NAME", {type.name});
        if (!type.texture.empty())
            writer.Value("TEXTURE", type.texture);
        // Keys are written without merging, so a key set twice appears twice, in the order it was
        // set.
        for (const EffectLine& line : type.lines)
            writer.Value(line.key, line.values);
        writer.Close();
    }
    return writer;
}
} // namespace

BlockTextWriter WriteParticleDefinitions(const std::vector<EffectDescription>& types)
{
    return WriteBlocks("PARTICLE", types);
}

BlockTextWriter WriteGlowDefinitions(const std::vector<EffectDescription>& types)
{
    return WriteBlocks("GLOW", types);
}
} // namespace formats
