/*
 * Pins down which generator draws lead to which results in RandomInt, RandomFloat and
 * WeightedTable. One helper seeds the generator so that the next draw is a chosen number, which
 * lets boundary draws be tested directly. Another compares against a fixed seed to show whether a
 * call used up a draw.
 */
#include "app/RandomUtils.h"
#include "app/WeightedTable.h"

#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace
{
// Seeds the generator so that its next draw is exactly value: the state after one step
// must be value << 16, so the seed is that state stepped back once.
void SeedForNextDraw(int value)
{
    std::uint32_t inverse = 214013u; // Newton's iteration for the inverse modulo 2^32
    // An odd number is its own inverse modulo 8, so the start has three correct bits. Each round
    // doubles them to 6, 12, 24 and 48, so five rounds are more than enough for 32.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    const std::uint32_t target = static_cast<std::uint32_t>(value) << 16;
    GameSrand((target - 2531011u) * inverse);
}

// The first draw after seeding 99, to tell whether a call drew anything.
int FirstDrawOfSeed99()
{
    // This leaves the generator one draw on, so callers seed 99 again before the calls they
    // measure.
    GameSrand(99);
    return GameRand();
}
} // namespace

TEST(RandomUtilsTest, SeedHelperHitsTheDraw)
{
    for (int v : {0, 1, 8191, 8192, 32767})
    {
        SeedForNextDraw(v);
        EXPECT_EQ(v, GameRand());
    }
}

TEST(RandomUtilsTest, EmptyRangesReturnLowWithoutDrawing)
{
    const int expected = FirstDrawOfSeed99();
    GameSrand(99);
    EXPECT_EQ(5, RandomInt(5, 5));
    EXPECT_EQ(7, RandomInt(7, 3));
    EXPECT_EQ(2.0f, RandomFloat(2.0f, 2.0f));
    EXPECT_EQ(expected, GameRand());
}

TEST(RandomUtilsTest, RandomIntUsesTheDrawModuloTheRange)
{
    // The result is lo + draw % (hi - lo + 1). For -3 to 3 the range is 7, and 32767 is 7 * 4681,
    // so it gives -3. A range above 32768 is never filled: 0 to 40000 stops at 32767. The full int
    // range has 2^32 values, more than 32 bits can hold.
    const struct
    {
        int draw, lo, hi, expected;
    } cases[] = {
        {6, 0, 1, 0},
        {7, 0, 1, 1},
        {100, 0, 100, 100},
        {101, 0, 100, 0},
        {32767, -3, 3, -3},
        {5, -3, 3, 2},
        {32767, 0, 40000, 32767},
        {0, INT_MIN, INT_MAX, INT_MIN},
        {32767, INT_MAX - 1, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases)
    {
        SeedForNextDraw(c.draw);
        EXPECT_EQ(c.expected, RandomInt(c.lo, c.hi)) << c.draw << " in " << c.lo << ".." << c.hi;
    }
}

TEST(RandomUtilsTest, RandomFloatReachesBothEndsAndStaysBetweenThem)
{
    const struct
    {
        int draw;
        float lo, hi, expected;
    } cases[] = {
        {0, 1.5f, 4.0f, 1.5f}, {32767, 1.5f, 4.0f, 4.0f}, {32767, 4.0f, 1.5f, 1.5f},
        {0, 4.0f, 1.5f, 4.0f}, {32767, 0.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SeedForNextDraw(c.draw);
        EXPECT_FLOAT_EQ(c.expected, RandomFloat(c.lo, c.hi)) << c.draw;
    }
    // Rounding must not push a result past either end, so many ordinary draws are checked as well.
    GameSrand(7);
    for (int i = 0; i < 2000; ++i)
    {
        const float v = RandomFloat(-0.3f, 0.7f);
        ASSERT_GE(v, -0.3f);
        ASSERT_LE(v, 0.7f);
    }
}

TEST(WeightedTableTest, PicksByCumulativeWeight)
{
    WeightedTable table;
    table.SetWeight(0, 1);
    table.SetWeight(1, 3);
    const struct
    {
        // The weights add up to 4, so entry 0 owns a quarter of the 32768 draws, 0 to 8191, and
        // entry 1 the rest.
        int draw, expected;
    } cases[] = {{0, 0}, {8191, 0}, {8192, 1}, {20000, 1}, {32767, 1}};
    for (const auto& c : cases)
    {
        SeedForNextDraw(c.draw);
        EXPECT_EQ(c.expected, table.Pick()) << "draw " << c.draw;
    }
}

TEST(WeightedTableTest, TopDrawNeverPicksAWeightlessEntry)
{
    WeightedTable table;
    table.SetWeight(3, 0); // grows to four entries, all weightless
    table.SetWeight(1, 2);
    table.SetWeight(0, 0);
    EXPECT_EQ(4, table.Size());
    for (int draw : {0, 16000, 32767})
    {
        SeedForNextDraw(draw);
        EXPECT_EQ(1, table.Pick()) << "draw " << draw;
    }
    // With no weight left the pick falls back to entry 0. A negative index is ignored and leaves
    // the size alone.
    table.SetWeight(1, 0);
    SeedForNextDraw(32767);
    EXPECT_EQ(0, table.Pick());
    table.SetWeight(-1, 5);
    EXPECT_EQ(4, table.Size());
}

TEST(WeightedTableTest, EmptyTableGivesZeroAndStillDraws)
{
    const int first = FirstDrawOfSeed99();
    GameSrand(99);
    GameRand();
    const int second = GameRand();

    GameSrand(99);
    WeightedTable table;
    EXPECT_EQ(0, table.Pick());
    EXPECT_EQ(second, GameRand());
    (void)first;
}
