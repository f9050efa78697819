#pragma once

#include "app/widgets/UiImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class GraphicsDevice;
class Material;

// The colour bands the statistics windows lay behind a value that bonuses move: band 2 where equipment and
// effects raise it, band 1 where they lower it, each a thin strip from the middle of its tenth of the band
// picture, stretched over the value's box.
class ValueBands
{
  public:
    static constexpr int kNone = -1;
    static constexpr int kLowered = 1;
    static constexpr int kRaised = 2;

    ValueBands(GraphicsDevice* device, Material* bandArt);

    static int BandOf(int64_t effective, int64_t base);
    // What the value's tooltip says: the base text, then the bonus or the shortfall highlighted.
    static std::string Breakdown(const std::string& base, int64_t effective, int64_t baseValue);
    // Draws the band over the box at once; nothing for kNone.
    void Draw(GraphicsDevice* device, int band, float x, float y, float width, float height);

  private:
    std::array<std::unique_ptr<UiImage>, 10> bands;
};
