#pragma once

#include <cstddef>
#include <vector>

// A weighted random choice: index i is picked with probability weight i / total weight.
class WeightedTable
{
  public:
    // Grows the table to index + 1 entries (new ones weigh 0) when needed. Negative
    // indexes are ignored.
    void SetWeight(int index, int weight);
    // Always draws one value, even from an empty table (which gives 0).
    int Pick();

    int Size() const { return static_cast<int>(weights.size()); }
    // 0 for an index the table does not reach.
    int Weight(int index) const
    {
        return index >= 0 && index < Size() ? weights[static_cast<std::size_t>(index)] : 0;
    }

  private:
    std::vector<int> weights;
    std::vector<float> probabilities;
    bool dirty = true;
};
