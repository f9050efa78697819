// The particle textures the particle definitions name: a hot spark, a soft puff of smoke
// and a flare with rays. The shape is in alpha, so the particles tint them; the spark and
// the flare are also added onto the frame as second layers, where alpha is never read, so
// they carry the shape in their brightness as well (black where clear): the spark white hot,
// the flare the gold of a flame.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include <cmath>
#include <functional>

using formats::RgbaImage;

namespace content
{
namespace
{
constexpr int kSize = 64;

struct Tint
{
    float r, g, b;
};
constexpr Tint kWhite{1, 1, 1};

// The shape gives alpha from the offset from the centre (-1..1 each), and with `added` the
// brightness of the tint too.
RgbaImage Radial(const std::function<float(float, float)>& shape, bool added, Tint tint = kWhite)
{
    RgbaImage image(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
            const float a = shape(dx, dy);
            const float v = added ? a : 1.0f;
            SetPixel(image, x, y, v * tint.r, v * tint.g, v * tint.b, a);
        }
    return image;
}
} // namespace

void BuildParticlePictureContent(ContentTree& tree)
{
    tree.Write("PARTICLES/spark.png", formats::WritePng(Radial(
                                          [](float dx, float dy)
                                          {
                                              const float r = std::sqrt(dx * dx + dy * dy);
                                              return std::pow(std::max(0.0f, 1 - r), 3.0f);
                                          },
                                          true)));
    tree.Write("PARTICLES/smoke.png", formats::WritePng(Radial(
                                          [](float dx, float dy)
                                          {
                                              const float r = std::sqrt(dx * dx + dy * dy);
                                              const float n =
                                                  TileFractal((dx + 1) * 4, (dy + 1) * 4, 8, 4, 29);
                                              const float falloff = std::max(0.0f, 1 - r);
                                              return falloff * falloff * (0.4f + 0.6f * n);
                                          },
                                          false)));
    tree.Write("PARTICLES/flare.png",
               formats::WritePng(Radial(
                   [](float dx, float dy)
                   {
                       const float r = std::sqrt(dx * dx + dy * dy);
                       const float core = std::pow(std::max(0.0f, 1 - r), 4.0f);
                       const float rays = std::pow(std::fabs(std::cos(std::atan2(dy, dx) * 3)), 24.0f) *
                                          std::max(0.0f, 1 - r) * 0.6f;
                       return std::min(1.0f, core + rays);
                   },
                   true, Tint{1.0f, 0.82f, 0.55f})));
}
} // namespace content
