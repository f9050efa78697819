#pragma once

// How much the face ordering of Mesh::Optimize wants a vertex next: by its place in the
// simulated cache and the faces it has left. Scores come from tables filled once from the
// formula; a vertex with more faces left than the table holds is worked out directly.

#include <cstdint>

// Face ordering aims at a least-recently-used cache of this many entries; it does well on
// the smaller first-in-first-out caches of older cards too.
inline constexpr int kOrderCacheSize = 32;
// Faces left up to this many are looked up.
inline constexpr std::uint32_t kScoreTableFaces = 256;

// The score worked out from the formula; cachePosition -1 is a vertex outside the cache.
float VertexScoreFormula(int cachePosition, std::uint32_t remainingFaces);

// The same score from the tables.
float VertexScore(int cachePosition, std::uint32_t remainingFaces);
