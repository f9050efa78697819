#include "world/level/VisitedLevel.h"

#include <algorithm>

VisitedLevel::VisitedLevel(int32_t depthIn, int32_t widthIn, int32_t heightIn)
    : width(std::max(widthIn, 0)), height(std::max(heightIn, 0)), depth(depthIn),
      cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
{
}

VisitedLevel::VisitedLevel(const VisitedLevel& other) : VisitedLevel(other.depth, other.width, other.height)
{
    CopyCells(other);
}

VisitedLevel::~VisitedLevel() = default;

void VisitedLevel::Clear()
{
    std::fill(cells.begin(), cells.end(), uint8_t{0});
}

void VisitedLevel::Fill()
{
    std::fill(cells.begin(), cells.end(), uint8_t{1});
}

uint8_t VisitedLevel::Get(int32_t x, int32_t y) const
{
    return IsInner(x, y) ? cells[static_cast<std::size_t>(x) * height + y] : 0;
}

void VisitedLevel::Set(int32_t x, int32_t y, uint8_t value)
{
    if (IsInner(x, y))
        cells[static_cast<std::size_t>(x) * height + y] = value;
}

void VisitedLevel::CopyCells(const VisitedLevel& other)
{
    if (other.width != width || other.height != height)
        return;
    for (int32_t x = 1; x < width - 1; ++x)
        for (int32_t y = 1; y < height - 1; ++y)
            cells[static_cast<std::size_t>(x) * height + y] =
                other.cells[static_cast<std::size_t>(x) * height + y];
}
