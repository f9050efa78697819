// The sample props: a textured crate (static mesh) and a chest whose lid opens (animated
// mesh with its animation list).
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "tools/formats/AnimatedMeshFile.h"
#include "tools/formats/AnimationList.h"
#include "tools/formats/StaticMeshFile.h"

#include <cmath>

using namespace formats;

namespace content
{
namespace
{
// The result is the base colour times one shade per pixel, so the same code gives the crate and
// the chest different woods by colour and seed alone.
RgbaImage WoodPicture(int size, std::uint32_t seed, float r, float g, float b)
{
    RgbaImage image(size, size);
    const int planks = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            // Noise runs eight times faster down than across, which draws it out into streaks
            // along the planks. Both spans, 4 and 32, are multiples of the period 4, so the grain
            // meets itself at the picture's edges.
            const float grain = TileFractal(u * 4, v * 32, 4, 3, seed);
            // Darkens a thin seam where two planks meet. At size 128 a plank is 32 rows and only
            // rows 0, 32, 64 and 96 pass the test.
            const float plankEdge = std::fabs(std::fmod(v * planks, 1.0f) - 0.5f) > 0.47f ? 0.55f : 1.0f;
            const float frame = (u < 0.06f || u > 0.94f || v < 0.06f || v > 0.94f) ? 0.7f : 1.0f;
            const float shade = (0.75f + 0.35f * grain) * plankEdge * frame;
            SetPixel(image, x, y, r * shade, g * shade, b * shade);
        }
    return image;
}

void BuildCrate(ContentTree& tree)
{
    StaticMeshFile crate;
    PaintWithPicture(crate, "crate.png", "CRATE");
    // The box starts at y = 0, so the crate's origin is the middle of its underside and it stands
    // on the floor where it is placed.
    crate.objects.push_back(QuadsObject(BoxQuads({-1, 0, -1}, {1, 2, 1})));
    tree.Write("PROPS/crate.mdl", WriteStaticMesh(crate));
    tree.Write("PROPS/crate.png", WritePng(WoodPicture(128, 11, 0.62f, 0.45f, 0.26f), false));
}

// Vertex positions are int16 steps of 1/64 unit.
AnimatedMeshFile::FrameVertex FrameVertexAt(const Vec3f& p, const Vec3f& normal)
{
    // Rounds to the nearest step, so 1.2 becomes 77 rather than 76. Coordinates must stay within
    // about 512 units of the origin to fit.
    const auto step = [](float v) { return static_cast<std::int16_t>(std::lround(v * 64.0f)); };
    return {step(p.x), step(p.y), step(p.z), EncodeAngleNormal(normal)};
}

// The lid turns about the hinge along the back top edge (z = 0.8, y = 1.2).
Vec3f OpenLid(const Vec3f& p, float angle, bool isNormal)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Points are taken relative to the hinge and put back afterwards; normals are directions and
    // only turn. At -1.9 the lid's lower front edge goes from y 1.2, z -0.8 to about y 2.71, z
    // 1.32, up and over the hinge.
    const float y = isNormal ? p.y : p.y - 1.2f, z = isNormal ? p.z : p.z - 0.8f;
    const Vec3f turned{p.x, y * c + z * s, -y * s + z * c};
    return isNormal ? turned : Vec3f{turned.x, turned.y + 1.2f, turned.z + 0.8f};
}

AnimatedMeshFile::Surface ChestSurface(const char* name, const std::vector<Quad>& quads, int frames, bool lid)
{
    AnimatedMeshFile::Surface surface;
    surface.name = name;
    for (std::int32_t q = 0; q < static_cast<std::int32_t>(quads.size()); ++q)
    {
        // Indices count within one frame: quad 1 owns vertices 4 to 7 and gives 4, 5, 6 and 4, 6,
        // 7. The vertex loops below must keep this quad and corner order in every frame.
        surface.triangles.push_back({q * 4, q * 4 + 1, q * 4 + 2, 0});
        surface.triangles.push_back({q * 4, q * 4 + 2, q * 4 + 3, 0});
        for (int k = 0; k < 4; ++k)
            surface.texCoords.push_back(kQuadUv[k]);
    }
    for (int f = 0; f < frames; ++f)
    {
        // Frame 0 is shut and the last frame fully open; of 11 frames, frame 5 stands at -0.95. A
        // lid needs at least two frames, since the divisor is frames - 1.
        const float angle = lid ? -1.9f * static_cast<float>(f) / static_cast<float>(frames - 1) : 0.0f;
        for (const Quad& quad : quads)
            for (const Vec3f& corner : quad.corners)
                surface.vertices.push_back(
                    FrameVertexAt(OpenLid(corner, angle, false), OpenLid(quad.normal, angle, true)));
    }
    return surface;
}

void BuildChest(ContentTree& tree)
{
    const int frames = 11;
    AnimatedMeshFile chest;
    chest.version = AnimatedMeshFile::Version::V4;
    chest.frameCount = frames;
    PaintWithPicture(chest, "chest.png", "CHEST");
    for (int f = 0; f < frames; ++f)
        chest.sourceFrames.push_back(f);
    chest.surfaces.push_back(
        ChestSurface("BOX", BoxQuads({-1.2f, 0, -0.8f}, {1.2f, 1.2f, 0.8f}), frames, false));
    // The lid's base and back edge match the hinge numbers fixed in OpenLid, so resizing the chest
    // means changing those too.
    chest.surfaces.push_back(
        ChestSurface("LID", BoxQuads({-1.2f, 1.2f, -0.8f}, {1.2f, 1.5f, 0.8f}), frames, true));
    tree.Write("PROPS/CHEST/chest.ams", WriteAnimatedMesh(chest));
    tree.Write("PROPS/CHEST/chest.png", WritePng(WoodPicture(128, 23, 0.5f, 0.3f, 0.18f), false));

    AnimationListWriter list;
    // OPEN begins on the very frame CLOSED holds, so the lid does not jump when one follows the
    // other.
    list.Animated("CLOSED", 0, 0, 30).Animated("OPEN", 0, frames - 1, 20).Key("OPEN", 1, "CREAK");
    tree.WriteText("PROPS/CHEST/animation.dat", list);
}
} // namespace

void BuildPropContent(ContentTree& tree)
{
    BuildCrate(tree);
    BuildChest(tree);
}
} // namespace content
