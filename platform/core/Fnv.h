#pragma once

#include <cstddef>
#include <cstdint>

// 64-bit FNV-1a: a quick, well-spread hash for lookup keys and for digests that must come out the same on
// every machine. Pass the previous result as `hash` to fold more bytes into it.
inline constexpr uint64_t kFnvOffsetBasis = 14695981039346656037ull;

inline uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = kFnvOffsetBasis)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}
