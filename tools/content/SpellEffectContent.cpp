// The effects of the town portal: the standing swirl of an open portal (an animated mesh that turns through
// its frames, looped) and the flash of an opening or a dispelling (crossed glowing planes). Both are drawn
// in the additive pass, so their black shows nothing.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "tools/formats/AnimatedMeshFile.h"
#include "tools/formats/AnimationList.h"
#include "tools/formats/StaticMeshFile.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using namespace formats;

namespace content
{
namespace
{
constexpr int kPictureSize = 64;
constexpr int kPortalFrames = 16;
constexpr float kPortalHalfWidth = 3.0f;
constexpr float kPortalHeight = 6.0f;
constexpr float kFlashHalfSize = 3.0f;
constexpr float kTwoPi = 6.28318530718f;

// A bright rim round a dark middle for the portal; a soft spot for the flash.
RgbaImage GlowPicture(bool ring, float r, float g, float b)
{
    RgbaImage image(kPictureSize, kPictureSize);
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / kPictureSize * 2 - 1;
            const float v = (static_cast<float>(y) + 0.5f) / kPictureSize * 2 - 1;
            const float d = std::sqrt(u * u + v * v);
            const float band = ring ? (d - 0.8f) / 0.15f : d / 0.5f;
            const float swirl = ring ? 0.75f + 0.25f * std::sin(6.0f * std::atan2(v, u) + 8.0f * d) : 1.0f;
            const float glow = std::exp(-band * band) * swirl;
            SetPixel(image, x, y, r * glow, g * glow, b * glow);
        }
    return image;
}

template <typename MeshFile> void PaintAdditive(MeshFile& mesh, const char* picture, const char* name)
{
    MaterialRecord& material = PaintWithPicture(mesh, picture, name);
    material.doubleSided = 1;
    material.collide = 0;
    material.textures[MaterialRecord::AdditiveLayer] = 0;
}

// Vertex positions are int16 steps of 1/64 unit.
AnimatedMeshFile::FrameVertex PortalVertex(float x, float y, float angle)
{
    const auto step = [](float v) { return static_cast<std::int16_t>(std::lround(v * 64.0f)); };
    const float c = std::cos(angle), s = std::sin(angle);
    return {step(x * c), step(y), step(x * s), EncodeAngleNormal({-s, 0.0f, c})};
}

void BuildPortal(ContentTree& tree)
{
    AnimatedMeshFile portal;
    portal.version = AnimatedMeshFile::Version::V4;
    portal.frameCount = kPortalFrames;
    PaintAdditive(portal, "portal.png", "PORTAL");
    AnimatedMeshFile::Surface surface;
    surface.name = "SWIRL";
    surface.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    for (const Vec2f& uv : kQuadUv)
        surface.texCoords.push_back(uv);
    for (int f = 0; f < kPortalFrames; ++f)
    {
        portal.sourceFrames.push_back(f);
        // Half a turn over the loop: the face looks the same from both sides.
        const float angle = kTwoPi * 0.5f * static_cast<float>(f) / kPortalFrames;
        const float w = kPortalHalfWidth, h = kPortalHeight;
        for (const auto& [x, y] :
             {std::pair{-w, h}, std::pair{w, h}, std::pair{w, 0.0f}, std::pair{-w, 0.0f}})
            surface.vertices.push_back(PortalVertex(x, y, angle));
    }
    portal.surfaces.push_back(surface);
    tree.Write("SPELLS/EFFECTS/PORTAL/portal.ams", WriteAnimatedMesh(portal));
    tree.Write("SPELLS/EFFECTS/PORTAL/portal.png", WritePng(GlowPicture(true, 0.35f, 0.6f, 1.0f), false));
    AnimationListWriter list;
    list.Animated("SWIRL", 0, kPortalFrames - 1, 12);
    tree.WriteText("SPELLS/EFFECTS/PORTAL/animation.dat", list);
}

void BuildFlash(ContentTree& tree)
{
    StaticMeshFile flash;
    PaintAdditive(flash, "dispel.png", "DISPEL");
    const float s = kFlashHalfSize;
    flash.objects.push_back(QuadsObject({
        Quad{{{-s, 0, 0}, {-s, 2 * s, 0}, {s, 2 * s, 0}, {s, 0, 0}}, {0, 0, -1}},
        Quad{{{0, 0, -s}, {0, 2 * s, -s}, {0, 2 * s, s}, {0, 0, s}}, {1, 0, 0}},
        Quad{{{-s, s, -s}, {-s, s, s}, {s, s, s}, {s, s, -s}}, {0, 1, 0}},
    }));
    tree.Write("SPELLS/EFFECTS/DISPEL/dispel.mdl", WriteStaticMesh(flash));
    tree.Write("SPELLS/EFFECTS/DISPEL/dispel.png", WritePng(GlowPicture(false, 1.0f, 0.95f, 0.8f), false));
}
} // namespace

void BuildSpellEffectContent(ContentTree& tree)
{
    BuildPortal(tree);
    BuildFlash(tree);
}
} // namespace content
