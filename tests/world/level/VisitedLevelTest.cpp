#include "world/level/VisitedLevel.h"

#include <gtest/gtest.h>

// The outer ring of the map is never read or written through Get and Set, whatever Fill did to it.
TEST(VisitedLevelTest, TheOuterRingStaysOutOfReach)
{
    VisitedLevel map(4, 5, 6);
    EXPECT_EQ(4, map.depth);
    EXPECT_EQ(30u, map.cells.size());
    EXPECT_EQ(0.0f, map.timeStamp);
    map.Fill();
    EXPECT_EQ(1, map.cells[0]);
    struct Case
    {
        int32_t x, y;
        bool inner;
    };
    const Case cases[] = {{0, 0, false},  {0, 3, false}, {3, 0, false}, {4, 3, false}, {3, 5, false},
                          {-1, 2, false}, {2, 9, false}, {1, 1, true},  {3, 4, true},  {2, 2, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.x << ", " << test.y);
        EXPECT_EQ(test.inner ? 1 : 0, map.Get(test.x, test.y));
        map.Set(test.x, test.y, 7);
        EXPECT_EQ(test.inner ? 7 : 0, map.Get(test.x, test.y));
    }
    // Column by column: (3, 4) is cell 3 x 6 + 4.
    EXPECT_EQ(7, map.cells[3 * 6 + 4]);
    EXPECT_EQ(1, map.cells[4 * 6 + 3]);
    map.Clear();
    for (const uint8_t cell : map.cells)
        EXPECT_EQ(0, cell);
}

TEST(VisitedLevelTest, CopiesTakeTheInnerCellsOfTheSameSizeOnly)
{
    VisitedLevel live(2, 4, 4);
    live.Fill();
    live.Set(1, 2, 0);
    live.timeStamp = 12.5f;

    const VisitedLevel snapshot(live);
    EXPECT_EQ(2, snapshot.depth);
    EXPECT_EQ(4, snapshot.width);
    EXPECT_EQ(4, snapshot.height);
    EXPECT_EQ(0.0f, snapshot.timeStamp);
    EXPECT_EQ(1, snapshot.Get(1, 1));
    EXPECT_EQ(0, snapshot.Get(1, 2));
    EXPECT_EQ(0, snapshot.cells[0]);

    VisitedLevel wider(2, 5, 4);
    wider.CopyCells(live);
    EXPECT_EQ(0, wider.Get(1, 1));
    VisitedLevel same(9, 4, 4);
    same.CopyCells(live);
    EXPECT_EQ(1, same.Get(2, 2));
    EXPECT_EQ(0, same.cells[0]);

    const VisitedLevel empty(0, -3, 2);
    EXPECT_EQ(0, empty.width);
    EXPECT_TRUE(empty.cells.empty());
    EXPECT_EQ(0, empty.Get(0, 0));
}
