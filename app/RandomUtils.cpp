#include "app/RandomUtils.h"

#include "platform/core/Random.h"

#include <algorithm>
#include <cstdint>

int RandomInt(int lo, int hi)
{
    if (hi <= lo)
        return lo;
    // 64-bit so that the widest ranges neither overflow nor wrap.
    const std::int64_t span = static_cast<std::int64_t>(hi) - lo + 1;
    const std::int64_t value = lo + GameRand() % span;
    return static_cast<int>(std::min<std::int64_t>(value, hi));
}

float RandomFloat(float lo, float hi)
{
    if (lo == hi)
        return lo;
    const float value = static_cast<float>(GameRand()) * (hi - lo) * kRandUnit + lo;
    // The top draw can land one rounding step past the far end; keep it inside.
    return std::clamp(value, std::min(lo, hi), std::max(lo, hi));
}
