#include "engine/mesh/VertexCacheScore.h"

#include <array>
#include <cmath>

namespace
{
constexpr float kCacheDecayPower = 1.5f;
constexpr float kLastFaceScore = 0.75f;
constexpr float kValenceBoostScale = 2.0f;
constexpr float kValenceBoostPower = 0.5f;

float CacheTerm(int cachePosition)
{
    if (cachePosition < 0)
        return 0.0f;
    // The face just drawn: its vertices are cheap, but reusing them all at once tends to
    // strand the rest of the strip, so they score below the front of the cache.
    if (cachePosition < 3)
        return kLastFaceScore;
    const float t = 1.0f - static_cast<float>(cachePosition - 3) / static_cast<float>(kOrderCacheSize - 3);
    return std::pow(t, kCacheDecayPower);
}

// Vertices with few faces left are finished first, so they leave the working set.
float ValenceTerm(std::uint32_t remainingFaces)
{
    return kValenceBoostScale * std::pow(static_cast<float>(remainingFaces), -kValenceBoostPower);
}

struct ScoreTables
{
    std::array<float, kOrderCacheSize + 1> cache{}; // by cache position + 1
    std::array<float, kScoreTableFaces + 1> valence{};
};

const ScoreTables& Tables()
{
    static const ScoreTables tables = []
    {
        ScoreTables t;
        for (int p = -1; p < kOrderCacheSize; ++p)
            t.cache[static_cast<std::size_t>(p + 1)] = CacheTerm(p);
        for (std::uint32_t n = 1; n <= kScoreTableFaces; ++n)
            t.valence[n] = ValenceTerm(n);
        return t;
    }();
    return tables;
}
} // namespace

float VertexScoreFormula(int cachePosition, std::uint32_t remainingFaces)
{
    if (remainingFaces == 0)
        return -1.0f;
    float score = CacheTerm(cachePosition);
    score += ValenceTerm(remainingFaces);
    return score;
}

float VertexScore(int cachePosition, std::uint32_t remainingFaces)
{
    if (remainingFaces == 0)
        return -1.0f;
    const ScoreTables& tables = Tables();
    const float valence =
        remainingFaces <= kScoreTableFaces ? tables.valence[remainingFaces] : ValenceTerm(remainingFaces);
    const bool cached = cachePosition >= 0 && cachePosition < kOrderCacheSize;
    return (cached ? tables.cache[static_cast<std::size_t>(cachePosition + 1)] : 0.0f) + valence;
}
