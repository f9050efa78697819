#pragma once

#include <cstdint>
#include <vector>

// The explored cells of one level's map: the live map of the level being played, and the snapshot the hero
// keeps of a level it left. The outer ring of cells (first and last column and row) is never read or written
// through Get and Set: it reads 0 and stays as Clear or Fill left it.
class VisitedLevel
{
  public:
    // Every cell 0; a negative side counts as 0.
    VisitedLevel(int32_t depth, int32_t width, int32_t height);
    // Size and depth, and the inner cells; the ring stays 0 and the owner sets the time stamp.
    VisitedLevel(const VisitedLevel& other);
    VisitedLevel& operator=(const VisitedLevel&) = delete;
    ~VisitedLevel();

    void Clear();
    void Fill();
    // 0 on the ring and outside.
    uint8_t Get(int32_t x, int32_t y) const;
    // Nothing on the ring and outside.
    void Set(int32_t x, int32_t y, uint8_t value);
    // Copies the inner cells of a map of the same size; another size changes nothing.
    void CopyCells(const VisitedLevel& other);

    int32_t width;
    int32_t height;
    int32_t depth;
    // Column by column: the cell (x, y) is at x * height + y; 1 explored, 0 not.
    std::vector<uint8_t> cells;
    // The hero's age in seconds when the level was first stored.
    float timeStamp = 0.0f;

  private:
    bool IsInner(int32_t x, int32_t y) const { return x >= 1 && y >= 1 && x < width - 1 && y < height - 1; }
};
