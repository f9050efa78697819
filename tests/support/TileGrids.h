#pragma once

// A blocked grid and an occupancy grid stored as a level stores them, one column per x, for path finders
// under test and under measurement: open, drawn from rows of text ('#' blocked), or blocked at random by the
// game's seeded generator.

#include "characters/PathGrid.h"
#include "platform/core/Random.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TileGrids
{
    TileGrids(int32_t widthIn, int32_t heightIn)
        : width(widthIn), height(heightIn),
          blocked(static_cast<size_t>(widthIn), std::vector<uint16_t>(static_cast<size_t>(heightIn), 0)),
          occupancy(static_cast<size_t>(widthIn), std::vector<int16_t>(static_cast<size_t>(heightIn), 0))
    {
        for (int32_t x = 0; x < width; ++x)
        {
            blockedColumns.push_back(blocked[static_cast<size_t>(x)].data());
            occupancyColumns.push_back(occupancy[static_cast<size_t>(x)].data());
        }
    }

    // The column pointers point into the grids, which a move keeps in place.
    TileGrids(TileGrids&&) = default;
    TileGrids(const TileGrids&) = delete;
    TileGrids& operator=(const TileGrids&) = delete;

    // Row y of the text is y; '#' is blocked.
    static TileGrids FromRows(const std::vector<std::string>& rows)
    {
        TileGrids grids(static_cast<int32_t>(rows.front().size()), static_cast<int32_t>(rows.size()));
        for (int32_t y = 0; y < grids.height; ++y)
            for (int32_t x = 0; x < grids.width; ++x)
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                    grids.Blocked(x, y) = 1;
        return grids;
    }

    // Each tile blocked when its draw, in column order, is a multiple of everyNth.
    static TileGrids Random(int32_t widthIn, int32_t heightIn, unsigned seed, int32_t everyNth)
    {
        TileGrids grids(widthIn, heightIn);
        GameSrand(seed);
        for (int32_t x = 0; x < grids.width; ++x)
            for (int32_t y = 0; y < grids.height; ++y)
                grids.Blocked(x, y) = GameRand() % everyNth == 0 ? 1 : 0;
        return grids;
    }

    uint16_t& Blocked(int32_t x, int32_t y)
    {
        return blocked[static_cast<size_t>(x)][static_cast<size_t>(y)];
    }
    int16_t& Occupancy(int32_t x, int32_t y)
    {
        return occupancy[static_cast<size_t>(x)][static_cast<size_t>(y)];
    }

    // Cell size 1 and origin (0, 0) unless told: tile (x, y) is centred at world (x + 0.5, -(y + 0.5)).
    std::unique_ptr<PathGrid> MakePathGrid(float cellSize = 1.0f, float originX = 0.0f,
                                           float originZ = 0.0f) const
    {
        return std::make_unique<PathGrid>(originX, originZ, static_cast<uint32_t>(width),
                                          static_cast<uint32_t>(height), blockedColumns.data(),
                                          occupancyColumns.data(), cellSize);
    }

    int32_t width;
    int32_t height;
    std::vector<std::vector<uint16_t>> blocked;
    std::vector<std::vector<int16_t>> occupancy;
    std::vector<const uint16_t*> blockedColumns;
    std::vector<const int16_t*> occupancyColumns;
};
