#pragma once

#include "platform/core/Random.h"

// Counts the draws taken from the game's generator since it was seeded: the next two values
// are looked up in the seed's own sequence, which pins both how many draws a call made and
// that nothing reseeded the generator behind the caller's back.
class DrawCounter
{
  public:
    explicit DrawCounter(unsigned seed) : seed(seed) { GameSrand(seed); }

    // -1 when the generator is no longer on the seed's sequence within the limit.
    int DrawsSoFar(int limit = 64) const
    {
        const int next = GameRand();
        const int afterNext = GameRand();
        GameSrand(seed);
        int previous = GameRand();
        for (int draws = 0; draws <= limit; ++draws)
        {
            const int current = GameRand();
            if (previous == next && current == afterNext)
                return draws;
            previous = current;
        }
        return -1;
    }

  private:
    unsigned seed;
};
