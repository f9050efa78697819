#pragma once

#include "platform/core/Random.h"

#include <initializer_list>

// Scripts the game's generator for one scope: the draws come first, then the seeded sequence goes on. What
// the scope did not draw is dropped at its end, so a test that stops half-way leaves nothing for the next.
class ScopedRandScript
{
  public:
    explicit ScopedRandScript(std::initializer_list<int> draws)
    {
        ClearGameRandScript();
        ScriptGameRand(draws);
    }
    ~ScopedRandScript() { ClearGameRandScript(); }
    ScopedRandScript(const ScopedRandScript&) = delete;
    ScopedRandScript& operator=(const ScopedRandScript&) = delete;
};
