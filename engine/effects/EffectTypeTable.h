#pragma once

// What the particle and glow managers do alike over their tables of types: one emitter and
// one cache material per type, updated, cleared, released and drawn the same way. Local to
// the effects area; the emitter is ParticleEmitter or GlowEmitter.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/DataFile.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "engine/effects/EffectDefinitions.h"
#include "platform/device/GraphicsDevice.h"

class Camera;

namespace effects
{
inline std::uint32_t BlendValue(Blend blend)
{
    return static_cast<std::uint32_t>(blend);
}

// A count from a data file; a negative one is 0.
inline std::uint32_t NonNegative(std::int32_t value)
{
    return value > 0 ? static_cast<std::uint32_t>(value) : 0u;
}

// A type's material, with one reference for the manager; none without a cache or without a
// colour or second texture to show.
inline Material* LoadTypeMaterial(RefManager* cache, GraphicsDevice* device, const std::string& colourTexture,
                                  const std::string& alphaTexture, const std::string& secondTexture)
{
    if (!cache || (colourTexture.empty() && secondTexture.empty()))
        return nullptr;
    return FromId<Material>(
        cache->AddMaterial(device, colourTexture, alphaTexture, secondTexture, "", "", false, true));
}

// Every block of the given name in the definitions file, in file order, read by read.
template <class Type, class Read>
void ReadTypeBlocks(const std::string& path, const char* blockName, Read read, std::vector<Type>& types)
{
    const DataFile file(path);
    const int count = file.CountBlocks(blockName);
    for (int i = 0; i < count; ++i)
        if (const DataBlock* block = file.FindBlock(blockName, i))
            types.push_back(read(*block));
}

// The index of the type of that name (any case; the table holds upper case), or -1.
template <class Type> std::int32_t FindTypeByName(const std::vector<Type>& types, const std::string& name)
{
    const std::string wanted = UpperCase(name);
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].name == wanted)
            return static_cast<std::int32_t>(i);
    return -1;
}

template <class Emitter> struct EffectTypeTable
{
    std::vector<std::unique_ptr<Emitter>>& emitters;
    const std::vector<Material*>& materials;

    void Update(float seconds) const
    {
        for (auto& emitter : emitters)
            if (emitter)
                emitter->Update(seconds);
    }

    void Clear() const
    {
        for (auto& emitter : emitters)
            if (emitter)
                emitter->Clear();
    }

    // Gives back each type's material reference and the emitters' device resources.
    void Release(RefManager* cache) const
    {
        for (std::size_t i = 0; i < emitters.size(); ++i)
        {
            if (cache && i < materials.size())
                cache->ReleaseTexture(IdOf(materials[i]));
            if (emitters[i])
                emitters[i]->Release();
            emitters[i].reset();
        }
        emitters.clear();
    }

    // A type takes part in a pass when it has a loaded material and something live.
    bool Drawable(std::size_t type) const
    {
        return type < materials.size() && type < emitters.size() && materials[type] &&
               materials[type]->hasTexture && emitters[type] && emitters[type]->liveCount > 0;
    }

    // Draws, in type order, every drawable type the filter takes, with its material's first
    // or second texture.
    template <class Filter>
    void Draw(GraphicsDevice* device, const Matrix& view, const Camera* camera, std::size_t typeCount,
              bool secondTexture, Filter takes) const
    {
        for (std::size_t i = 0; i < typeCount; ++i)
            if (Drawable(i) && takes(i))
            {
                device->SetTexture(0, secondTexture ? materials[i]->GetSecondTexture()
                                                    : materials[i]->GetTexture());
                emitters[i]->Render(device, view, camera);
            }
    }
};
} // namespace effects
