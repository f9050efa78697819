#include "world/maze/MazeSampling.h"

#include "world/maze/Maze.h"
#include "world/style/LevelStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float kTile = 8.0f;

// A 4 x 3 maze whose grid points (i, j) hold 10 i + j in the height grid, 100 + 10 i + j in the x
// offsets and 200 + 10 i + j in the z offsets, so every sample names the points it blended.
class MazeSamplingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (int32_t j = 0; j < maze->height; ++j)
            for (int32_t i = 0; i < maze->width; ++i)
            {
                const size_t k = static_cast<size_t>(j * maze->width + i);
                maze->heightOffsets[k] = static_cast<float>(10 * i + j);
                maze->xOffsets[k] = static_cast<float>(100 + 10 * i + j);
                maze->zOffsets[k] = static_cast<float>(200 + 10 * i + j);
            }
    }

    LevelStyle style{nullptr, nullptr, ""};
    std::unique_ptr<Maze> maze = Maze::Blank(style, 4, 3);
};

TEST_F(MazeSamplingTest, HeightsBlendTheFourGridPointsAroundThePoint)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float gx, gz; // in cells: world x = gx T, world z = -gz T
        float expected;
    } cases[] = {
        {"on a grid point", 2.0f, 1.0f, 21.0f},
        {"middle of a cell", 1.5f, 1.5f, 0.25f * (11 + 21 + 12 + 22)},
        {"u below a tenth is the left edge line", 1.05f, 1.5f, 11.5f},
        {"v below a tenth is the north edge line", 1.5f, 1.05f, 16.0f},
        {"a tenth in is blended", 1.1f, 1.0f, 0.9f * 11 + 0.1f * 21},
        {"the east column blends with outside", 3.5f, 0.0f, 0.5f * 30},
        {"north of the maze", 1.0f, -0.5f, 0.5f * 10},
        {"far outside", 40.0f, 1.0f, 0.0f},
        {"far west", -3.0f, 1.0f, 0.0f},
        {"not a number", nan, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(SampleFloorHeight(*maze, kTile, c.gx * kTile, -c.gz * kTile), c.expected, 1e-4f);
    }
}

TEST_F(MazeSamplingTest, EachSamplerReadsItsOwnGrid)
{
    const Vec3 point{1.5f * kTile, 7.0f, -1.0f * kTile};
    const float mix = 0.5f * (11 + 21);
    EXPECT_NEAR(SampleFloorHeight(*maze, kTile, point), mix, 1e-4f);
    EXPECT_NEAR(SampleOffsetX(*maze, kTile, point), 100 + mix, 1e-4f);
    EXPECT_NEAR(SampleOffsetZ(*maze, kTile, point), 200 + mix, 1e-4f);
    // The tile width scales the grid: the same world point is a grid point of a 2-wide tile.
    EXPECT_NEAR(SampleFloorHeight(*maze, 6.0f, 6.0f, -12.0f), 12.0f, 1e-4f);
}
} // namespace
