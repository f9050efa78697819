#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> FirstTen(unsigned seed)
{
    GameSrand(seed);
    std::vector<int> values;
    for (int i = 0; i < 10; ++i)
        values.push_back(GameRand());
    return values;
}
} // namespace

// Levels, loot and names are rebuilt from seeds; a change here changes every saved world.
TEST(RandomTest, SequencesPerSeedArePinned)
{
    EXPECT_EQ((std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}),
              FirstTen(1));
    EXPECT_EQ((std::vector<int>{7584, 19164, 25795, 22125, 5828, 23405, 27477, 5413, 29072, 23404}),
              FirstTen(12345));
    EXPECT_EQ(FirstTen(1), FirstTen(1));
}

TEST(RandomTest, ValuesStayInRangeForLargeSeeds)
{
    GameSrand(0xFFFFFFFFu);
    for (int i = 0; i < 10000; ++i)
    {
        const int v = GameRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kGameRandMax);
    }
}

// Tests choose the draws a rule sees; the seeded sequence is neither advanced nor disturbed by them.
TEST(RandomTest, ScriptedDrawsComeFirstThenTheSequenceResumes)
{
    GameSrand(1);
    ScriptGameRand({0, 32767, 40000, -1});
    ScriptGameRand({7});
    EXPECT_EQ(5, GameRandScriptLeft());
    std::vector<int> values;
    for (int i = 0; i < 7; ++i)
        values.push_back(GameRand());
    EXPECT_EQ((std::vector<int>{0, 32767, 40000 & 32767, 32767, 7, 41, 18467}), values);
    EXPECT_EQ(0, GameRandScriptLeft());

    ScriptGameRand({1, 2});
    GameSrand(12345);
    EXPECT_EQ(1, GameRand());
    ClearGameRandScript();
    EXPECT_EQ(0, GameRandScriptLeft());
    EXPECT_EQ(7584, GameRand());
}
