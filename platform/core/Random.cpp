#include "platform/core/Random.h"

#include <cstdint>

namespace
{
// A fresh process behaves as if seeded with 1.
std::uint32_t g_state = 1;
} // namespace

void GameSrand(unsigned seed)
{
    g_state = static_cast<std::uint32_t>(seed);
}

int GameRand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}
