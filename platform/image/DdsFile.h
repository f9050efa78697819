#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A texture as stored in a .dds file: one 2D picture with its mip chain, or the six faces of
// a cube (+X, -X, +Y, -Y, +Z, -Z), each with the same chain. Level data is packed as
// surface::Encode packs it.
struct DdsTexture
{
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    bool cube = false;
    // Face-major: surfaces[face * levels + level].
    std::vector<std::vector<uint8_t>> surfaces;

    uint32_t FaceCount() const { return cube ? 6u : 1u; }
    uint32_t LevelWidth(uint32_t level) const
    {
        return level >= 32 ? 1 : (width >> level) ? (width >> level) : 1;
    }
    uint32_t LevelHeight(uint32_t level) const
    {
        return level >= 32 ? 1 : (height >> level) ? (height >> level) : 1;
    }
    const std::vector<uint8_t>& Surface(uint32_t face, uint32_t level) const
    {
        return surfaces[face * levels + level];
    }
};

// Parses a .dds file held in memory; false for anything truncated, inconsistent or in a
// layout the game does not use.
bool ReadDds(const uint8_t* data, size_t size, DdsTexture& out);

// Serialises a texture; false when its levels do not match its size and layout.
bool WriteDds(const DdsTexture& texture, std::vector<uint8_t>& out);
