// The effects of the town portal, of the town's fireflies and of a level-up: the standing swirl of an open
// portal, the small one of a firefly and the golden ring round a hero who gains a level (animated meshes that
// turn through their frames, looped), the healing light of a hero sent on or revived (the same swirl, played
// once) and the flash of an opening or a dispelling (crossed glowing planes). All are drawn in the additive
// pass, so their black shows nothing.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "tools/formats/AnimatedMeshFile.h"
#include "tools/formats/AnimationList.h"
#include "tools/formats/StaticMeshFile.h"

#include <cmath>
#include <cstdint>
#include <string>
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
constexpr float kFireflyHalfWidth = 0.3f;
constexpr float kFireflyHeight = 0.6f;
constexpr float kLevelUpHalfWidth = 1.5f;
constexpr float kLevelUpHeight = 3.0f;
constexpr float kFlashHalfSize = 3.0f;
constexpr float kHealHalfWidth = 2.2f;
constexpr float kHealHeight = 7.0f;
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

// A quad turning half a turn over its loop in the folder (its mesh, picture and animation list named by the
// stem), standing on the ground.
void BuildSwirl(ContentTree& tree, const std::string& folder, const std::string& stem,
                const std::string& material, float halfWidth, float height, const RgbaImage& picture)
{
    AnimatedMeshFile swirl;
    swirl.version = AnimatedMeshFile::Version::V4;
    swirl.frameCount = kPortalFrames;
    PaintAdditive(swirl, (stem + ".png").c_str(), material.c_str());
    AnimatedMeshFile::Surface surface;
    surface.name = "SWIRL";
    surface.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    for (const Vec2f& uv : kQuadUv)
        surface.texCoords.push_back(uv);
    for (int f = 0; f < kPortalFrames; ++f)
    {
        swirl.sourceFrames.push_back(f);
        // Half a turn over the loop: the face looks the same from both sides.
        const float angle = kTwoPi * 0.5f * static_cast<float>(f) / kPortalFrames;
        const float w = halfWidth, h = height;
        for (const auto& [x, y] :
             {std::pair{-w, h}, std::pair{w, h}, std::pair{w, 0.0f}, std::pair{-w, 0.0f}})
            surface.vertices.push_back(PortalVertex(x, y, angle));
    }
    swirl.surfaces.push_back(surface);
    tree.Write(folder + stem + ".ams", WriteAnimatedMesh(swirl));
    tree.Write(folder + stem + ".png", WritePng(picture, false));
    AnimationListWriter list;
    list.Animated("SWIRL", 0, kPortalFrames - 1, 12);
    tree.WriteText(folder + "animation.dat", list);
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
    BuildSwirl(tree, "SPELLS/EFFECTS/PORTAL/", "portal", "PORTAL", kPortalHalfWidth, kPortalHeight,
               GlowPicture(true, 0.35f, 0.6f, 1.0f));
    BuildSwirl(tree, "SPELLS/EFFECTS/FIREFLY/", "firefly", "FIREFLY", kFireflyHalfWidth, kFireflyHeight,
               GlowPicture(false, 0.8f, 1.0f, 0.35f));
    BuildSwirl(tree, "SPELLS/EFFECTS/LEVELUP/", "levelupring", "LEVELUPRING", kLevelUpHalfWidth,
               kLevelUpHeight, GlowPicture(true, 1.0f, 0.8f, 0.3f));
    // The healing light of a hero sent on or revived: a pale green column turning once as it rises.
    BuildSwirl(tree, "SPELLS/EFFECTS/HEAL/", "heal", "HEAL", kHealHalfWidth, kHealHeight,
               GlowPicture(false, 0.55f, 1.0f, 0.6f));
    BuildFlash(tree);
}
} // namespace content
