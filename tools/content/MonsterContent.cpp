// The sample creature: a rat of two boxes (body and head) skinned to two bones, with a
// walk and an idle clip and its animation list.
#include "tools/content/ContentArt.h"
#include "tools/content/Modules.h"

#include "tools/formats/AnimationClipFile.h"
#include "tools/formats/AnimationList.h"
#include "tools/formats/SkinnedMeshFile.h"

#include <cmath>

using namespace formats;

namespace content
{
namespace
{
constexpr float kPi = 3.14159265f;
// The head bone sits this far in front of the body bone.
const Vec3f kHeadOffset{0, 0.1f, 0.9f};
const Vec3f kBodyOrigin{0, 0.45f, 0};

RgbaImage FurPicture(int size)
{
    RgbaImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            const float fur = TileFractal(u * 16, v * 4, 16, 3, 41);
            const float shade = 0.55f + 0.45f * fur;
            SetPixel(image, x, y, 0.45f * shade, 0.38f * shade, 0.33f * shade);
        }
    return image;
}

// Vertices are given in the space of the bone they hang on.
void AddBox(SkinnedMeshFile::Segment& segment, const Vec3f& lo, const Vec3f& hi, std::int32_t bone)
{
    for (const Quad& quad : BoxQuads(lo, hi))
    {
        const auto base = static_cast<std::int32_t>(segment.vertices.size());
        segment.triangles.push_back({base, base + 1, base + 2, 0});
        segment.triangles.push_back({base, base + 2, base + 3, 0});
        for (int k = 0; k < 4; ++k)
        {
            segment.texCoords.push_back(kQuadUv[k]);
            segment.vertices.push_back({{bone, quad.corners[k], EncodeAngleNormal(quad.normal), 1.0f}});
        }
    }
}

std::array<float, 9> RotationX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {1, 0, 0, 0, c, s, 0, -s, c};
}

AnimationClipFile Clip(int frames, float bobHeight, float nod)
{
    AnimationClipFile clip;
    clip.boneNames = {"BODY", "HEAD"};
    for (int f = 0; f < frames; ++f)
    {
        const float phase = 2 * kPi * static_cast<float>(f) / static_cast<float>(frames);
        AnimationClipFile::Frame frame;
        frame.value = f;
        const Vec3f body{kBodyOrigin.x, kBodyOrigin.y + bobHeight * std::fabs(std::sin(phase)),
                         kBodyOrigin.z};
        frame.boneKeys.push_back(AnimationClipFile::BoneKey(body, RotationX(0)));
        frame.boneKeys.push_back(AnimationClipFile::BoneKey(kHeadOffset, RotationX(nod * std::sin(phase))));
        clip.frames.push_back(frame);
    }
    return clip;
}
} // namespace

void BuildMonsterContent(ContentTree& tree)
{
    SkinnedMeshFile rat;
    rat.textures = {{"rat.png", 0}};
    MaterialRecord fur;
    fur.name = "FUR";
    fur.textures[MaterialRecord::Colour] = 0;
    rat.materials = {fur};
    SkinnedMeshFile::Segment segment;
    segment.name = "RAT";
    AddBox(segment, {-0.35f, -0.3f, -0.7f}, {0.35f, 0.3f, 0.7f}, 0);
    AddBox(segment, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.35f}, 1);
    rat.segments.push_back(segment);
    rat.bones = {{"BODY", -1, kBodyOrigin, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}},
                 {"HEAD", 0, kHeadOffset, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}}};
    tree.Write("MONSTERS/RAT/rat.sms", WriteSkinnedMesh(rat));
    tree.Write("MONSTERS/RAT/rat.png", WritePng(FurPicture(64), false));
    tree.Write("MONSTERS/RAT/walk.clp", WriteAnimationClip(Clip(12, 0.08f, 0.15f)));
    tree.Write("MONSTERS/RAT/idle.clp", WriteAnimationClip(Clip(20, 0.0f, 0.3f)));

    AnimationListWriter list;
    list.Skinned("IDLE", "idle.clp", 20).Skinned("WALK", "walk.clp", 30);
    list.Key("WALK", 0, "FOOTSTEP").Key("WALK", 6, "FOOTSTEP");
    tree.WriteText("MONSTERS/RAT/animation.dat", list);
}
} // namespace content
