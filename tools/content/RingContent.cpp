// The alignment rings drawn about every creature: one flat quad each, its picture a soft ring
// on black, for the additive ring pass, which takes the material's second texture. A ring
// is placed at the creature's centre and not scaled with it, so it lies a little below the
// hero's feet, under the floor, where the pass (which draws only behind nearer geometry)
// shows it whole through the ground.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "tools/formats/StaticMeshFile.h"

#include <cmath>

using namespace formats;

namespace content
{
namespace
{
constexpr float kRingHalfSize = 2.0f;
constexpr float kRingHeight = -1.6f;
constexpr int kRingPicture = 64;

RgbaImage RingPicture(float r, float g, float b)
{
    RgbaImage image(kRingPicture, kRingPicture);
    for (int y = 0; y < kRingPicture; ++y)
        for (int x = 0; x < kRingPicture; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / kRingPicture * 2 - 1;
            const float v = (static_cast<float>(y) + 0.5f) / kRingPicture * 2 - 1;
            const float band = (std::sqrt(u * u + v * v) - 0.8f) / 0.09f;
            const float glow = std::exp(-band * band);
            SetPixel(image, x, y, r * glow, g * glow, b * glow);
        }
    return image;
}

StaticMeshFile RingMesh(const std::string& picture)
{
    StaticMeshFile mesh;
    MaterialRecord& material = PaintWithPicture(mesh, picture, "RING");
    material.doubleSided = 1;
    material.collide = 0;
    material.textures[MaterialRecord::AdditiveLayer] = 0;
    const float s = kRingHalfSize, h = kRingHeight;
    mesh.objects.push_back(QuadsObject({Quad{{{-s, h, -s}, {-s, h, s}, {s, h, s}, {s, h, -s}}, {0, 1, 0}}}));
    return mesh;
}
} // namespace

void BuildRingContent(ContentTree& tree)
{
    const struct
    {
        const char* name;
        float r, g, b;
    } rings[] = {
        {"goodring", 0.3f, 1.0f, 0.4f}, {"evilring", 1.0f, 0.25f, 0.2f}, {"neutralring", 1.0f, 0.85f, 0.3f}};
    for (const auto& ring : rings)
    {
        const std::string picture = std::string(ring.name) + ".png";
        tree.Write("UI/" + std::string(ring.name) + ".mdl", WriteStaticMesh(RingMesh(picture)));
        tree.Write("UI/" + picture, WritePng(RingPicture(ring.r, ring.g, ring.b), false));
    }
}
} // namespace content
