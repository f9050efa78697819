/*
 * Serves scripted draws first, then steps a 32-bit linear congruential state.
 */
#include "platform/core/Random.h"

#include <cstdint>
#include <deque>

namespace
{
// A fresh process behaves as if seeded with 1.
std::uint32_t g_state = 1;
std::deque<int> g_script;
} // namespace

void GameSrand(unsigned seed)
{
    g_state = static_cast<std::uint32_t>(seed);
}

int GameRand()
{
    if (!g_script.empty())
    {
        const int draw = g_script.front();
        g_script.pop_front();
        return draw;
    }
    // Unsigned wraparound is the modulus. Seed 1 gives state 2745024, whose bits 16 to 30 make the
    // first draw 41.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

void ScriptGameRand(std::initializer_list<int> draws)
{
    for (const int draw : draws)
        g_script.push_back(draw & kGameRandMax);
}

void ClearGameRandScript()
{
    g_script.clear();
}

int GameRandScriptLeft()
{
    return static_cast<int>(g_script.size());
}
