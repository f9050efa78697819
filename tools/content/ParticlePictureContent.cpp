// The particle textures the particle definitions name: a hot spark, a soft puff of smoke
// and a flare with rays. White pictures with the shape in alpha, so the particles tint them.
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

// The shape gives brightness and alpha from the offset from the centre (-1..1 each).
RgbaImage Radial(const std::function<float(float, float)>& shape)
{
    RgbaImage image(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
            const float a = shape(dx, dy);
            SetPixel(image, x, y, 1, 1, 1, a);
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
                                          })));
    tree.Write("PARTICLES/smoke.png", formats::WritePng(Radial(
                                          [](float dx, float dy)
                                          {
                                              const float r = std::sqrt(dx * dx + dy * dy);
                                              const float n =
                                                  TileFractal((dx + 1) * 4, (dy + 1) * 4, 8, 4, 29);
                                              const float falloff = std::max(0.0f, 1 - r);
                                              return falloff * falloff * (0.4f + 0.6f * n);
                                          })));
    tree.Write("PARTICLES/flare.png",
               formats::WritePng(Radial(
                   [](float dx, float dy)
                   {
                       const float r = std::sqrt(dx * dx + dy * dy);
                       const float core = std::pow(std::max(0.0f, 1 - r), 4.0f);
                       const float rays = std::pow(std::fabs(std::cos(std::atan2(dy, dx) * 3)), 24.0f) *
                                          std::max(0.0f, 1 - r) * 0.6f;
                       return std::min(1.0f, core + rays);
                   })));
}
} // namespace content
