#include "app/WeightedTable.h"

#include "app/RandomUtils.h"
#include "platform/core/Random.h"

#include <cstddef>
#include <cstdint>

void WeightedTable::SetWeight(int index, int weight)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= weights.size())
    {
        weights.resize(static_cast<size_t>(index) + 1, 0);
        probabilities.resize(static_cast<size_t>(index) + 1, 0.0f);
    }
    weights[static_cast<size_t>(index)] = weight;
    dirty = true;
}

int WeightedTable::Pick()
{
    if (dirty)
    {
        std::int64_t total = 0;
        for (int w : weights)
            total += w;
        for (size_t i = 0; i < weights.size(); ++i)
            probabilities[i] = total > 0 ? static_cast<float>(weights[i]) / static_cast<float>(total) : 0.0f;
        dirty = false;
    }
    const float target = static_cast<float>(GameRand()) * kRandUnit;
    if (weights.empty())
        return 0;
    float sum = 0.0f;
    int lastPossible = 0;
    for (size_t i = 0; i < probabilities.size(); ++i)
    {
        sum += probabilities[i];
        if (sum > target)
            return static_cast<int>(i);
        if (weights[i] > 0)
            lastPossible = static_cast<int>(i);
    }
    // The top draw (target 1.0) or float round-off leaves no sum above the target; the
    // last entry that can be picked at all takes it rather than index 0, which may weigh 0.
    return lastPossible;
}
