/*
 * Builds palette-coloured box meshes and skeletal clips sampled from pose functions. A figure is
 * filled first, bones and then the tags on them; Mesh and Clip walk both lists in insertion order,
 * so bone indices, names and keys agree. For each frame Clip has a pose function set turns and
 * shifts, and Transforms chains them from parent to child to place the tags. Matrices act on row
 * vectors, so a local transform stands left of its parent's.
 */
#include "tools/content/FigureArt.h"

#include "tools/content/ContentArt.h"

#include "tools/formats/AnimationList.h"

#include <algorithm>
#include <cmath>

using namespace formats;

namespace content
{
namespace
{
constexpr int kPaletteSize = 64;
constexpr int kCellsPerRow = 4;
constexpr int kCellSize = kPaletteSize / kCellsPerRow;
// A quarter of a cell on each side stays unsampled.
constexpr float kCellInset = 0.25f / kCellsPerRow;

Vec3f ToFile(const Vec3& v)
{
    return {v.x, v.y, v.z};
}

// The corners of a quad on the picture or on one cell, in BoxQuads' corner order.
std::array<Vec2f, 4> QuadCoords(const std::optional<int>& cell)
{
    if (!cell)
        return {kQuadUv[0], kQuadUv[1], kQuadUv[2], kQuadUv[3]};
    const CellRect r = PaletteCell(*cell);
    return {Vec2f{r.lo.u, r.hi.v}, Vec2f{r.lo.u, r.lo.v}, Vec2f{r.hi.u, r.lo.v}, Vec2f{r.hi.u, r.hi.v}};
}

// The translation goes in the fourth row, where it applies after the turn, so a part rotates about
// its own joint before it is moved. Whatever `turn` held there is overwritten.
Matrix Local(const Matrix& turn, const Vec3& place)
{
    Matrix m = turn;
    m.m[3][0] = place.x;
    m.m[3][1] = place.y;
    m.m[3][2] = place.z;
    return m;
}
} // namespace

RgbaImage PalettePicture(const std::vector<Colour>& cells, std::uint32_t seed)
{
    RgbaImage image(kPaletteSize, kPaletteSize);
    for (int y = 0; y < kPaletteSize; ++y)
        for (int x = 0; x < kPaletteSize; ++x)
        {
            // Cells run left to right, then down: pixel (20, 35) is in column 1 of row 2, so it
            // takes cell 9. Cells missing from the list come out white.
            const auto index = static_cast<std::size_t>((y / kCellSize) * kCellsPerRow + x / kCellSize);
            const Colour c = index < cells.size() ? cells[index] : Colour{};
            const float u = static_cast<float>(x) / kCellSize, v = static_cast<float>(y) / kCellSize;
            const float shade = 0.88f + 0.12f * TileFractal(u * 4, v * 4, 4, 2, seed);
            SetPixel(image, x, y, c.r * shade, c.g * shade, c.b * shade);
        }
    return image;
}

// Numbers cells as PalettePicture does. Cell 6 is column 2 of row 1, starting at (0.5, 0.25); the
// inset of 0.0625, four pixels, leaves (0.5625, 0.3125) to (0.6875, 0.4375). Callers must keep to
// 0 to 15.
CellRect PaletteCell(int cell)
{
    const float size = 1.0f / kCellsPerRow;
    const float u = static_cast<float>(cell % kCellsPerRow) * size;
    const float v = static_cast<float>(cell / kCellsPerRow) * size;
    return {{u + kCellInset, v + kCellInset}, {u + size - kCellInset, v + size - kCellInset}};
}

StaticMeshFile PaintedMesh(const std::vector<PaintedBox>& boxes, const std::string& picture)
{
    StaticMeshFile mesh;
    PaintWithPicture(mesh, picture, "PAINT");
    std::vector<Quad> quads;
    std::vector<std::array<Vec2f, 4>> coords;
    for (const PaintedBox& box : boxes)
        for (const Quad& quad : BoxQuads(box.lo, box.hi))
        {
            quads.push_back(quad);
            coords.push_back(QuadCoords(box.cell));
        }
    mesh.objects.push_back(QuadsObject(quads, coords));
    return mesh;
}

StaticMeshFile CollisionBoxMesh(float halfWidth, float height)
{
    StaticMeshFile mesh;
    mesh.objects.push_back(
        QuadsObject(BoxQuads({-halfWidth, 0, -halfWidth}, {halfWidth, height, halfWidth})));
    return mesh;
}

int Figure::AddBone(std::string name, int parent, const Vec3& offset)
{
    bones.push_back({std::move(name), parent, offset});
    return static_cast<int>(bones.size()) - 1;
}

void Figure::AddTag(std::string name, int bone, const Matrix& placeOnBone, std::optional<std::string> data)
{
    tags.push_back({std::move(name), bone, placeOnBone, std::move(data)});
}

Figure::Pose Figure::RestPose() const
{
    return {std::vector<Matrix>(bones.size(), MatrixIdentity()), std::vector<Vec3>(bones.size())};
}

// The pose needs one turn and one shift per bone, as RestPose supplies. A parent's result is read
// from `out`, so it must have a lower index than its child. Without turns, a bone 0.5 above a
// parent at height 1 lands at 1.5.
std::vector<Matrix> Figure::Transforms(const Pose& pose) const
{
    std::vector<Matrix> out(bones.size());
    for (std::size_t b = 0; b < bones.size(); ++b)
    {
        const Matrix local = Local(pose.turns[b], bones[b].offset + pose.shifts[b]);
        out[b] = bones[b].parent < 0 ? local : local * out[static_cast<std::size_t>(bones[b].parent)];
    }
    return out;
}

SkinnedMeshFile Figure::Mesh(const std::vector<Box>& boxes, const std::string& picture, bool withTags) const
{
    SkinnedMeshFile mesh;
    PaintWithPicture(mesh, picture, "SKIN");
    if (withTags)
        for (const Tag& tag : tags)
            mesh.tags.push_back({tag.name, tag.data});
    SkinnedMeshFile::Segment segment;
    segment.name = "BODY";
    for (const Box& box : boxes)
    {
        const std::array<Vec2f, 4> coords = QuadCoords(box.cell);
        for (const Quad& quad : BoxQuads(box.lo, box.hi))
        {
            // Each quad has four vertices of its own, because faces meeting at a corner need
            // different normals. The second quad starts at 4 and gives triangles 4, 5, 6 and 4, 6,
            // 7.
            const auto base = static_cast<std::int32_t>(segment.vertices.size());
            segment.triangles.push_back({base, base + 1, base + 2, 0});
            segment.triangles.push_back({base, base + 2, base + 3, 0});
            for (int k = 0; k < 4; ++k)
            {
                Vec3f corner = quad.corners[k];
                int bone = box.bone;
                // The comparison is exact, so it relies on the quads carrying hi.z unchanged. The
                // corner's x and y are kept and now count in the far bone's space.
                if (box.farBone && corner.z == box.hi.z)
                {
                    bone = *box.farBone;
                    corner.z = 0;
                }
                segment.texCoords.push_back(coords[k]);
                segment.vertices.push_back({{bone, corner, EncodeAngleNormal(quad.normal), 1.0f}});
            }
        }
    }
    mesh.segments.push_back(segment);
    for (const Bone& bone : bones)
        mesh.bones.push_back(
            {bone.name, bone.parent, ToFile(bone.offset), {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}});
    return mesh;
}

AnimationClipFile Figure::Clip(int frames, bool looped, const PoseFunction& pose) const
{
    AnimationClipFile clip;
    for (const Tag& tag : tags)
        clip.tagNames.push_back(tag.name);
    for (const Bone& bone : bones)
        clip.boneNames.push_back(bone.name);
    // Four looped frames sample 0, 0.25, 0.5 and 0.75; five played once sample 0 to 1 in quarters.
    // The minimum of 1 keeps a single frame at t = 0 instead of dividing zero by zero.
    const int steps = looped ? frames : std::max(frames - 1, 1);
    for (int f = 0; f < frames; ++f)
    {
        // Starting each frame from rest lets a pose function set just the bones that move, with
        // nothing carried over.
        Pose p = RestPose();
        pose(static_cast<float>(f) / static_cast<float>(steps), p);
        const std::vector<Matrix> model = Transforms(p);
        AnimationClipFile::Frame frame;
        frame.value = f;
        for (const Tag& tag : tags)
        {
            const Matrix m = tag.place * model[static_cast<std::size_t>(tag.bone)];
            frame.tagKeys.push_back(
                AnimationClipFile::TagKey({m.m[3][0], m.m[3][1], m.m[3][2]}, TurnRows(m)));
        }
        // Bone keys are relative to the parent, unlike the tag keys, which are in model space.
        for (std::size_t b = 0; b < bones.size(); ++b)
            frame.boneKeys.push_back(
                AnimationClipFile::BoneKey(ToFile(bones[b].offset + p.shifts[b]), TurnRows(p.turns[b])));
        clip.frames.push_back(frame);
    }
    return clip;
}

void WriteFigureClips(ContentTree& tree, const std::string& folder, const Figure& figure,
                      const std::vector<FigureClip>& clips)
{
    AnimationListWriter list;
    for (const FigureClip& clip : clips)
    {
        tree.Write(folder + clip.file, WriteAnimationClip(figure.Clip(clip.frames, clip.looped, clip.pose)));
        list.Skinned(clip.name, clip.file, clip.framesPerSecond);
    }
    for (const FigureClip& clip : clips)
        for (const FigureClip::Key& key : clip.keys)
            list.Key(clip.name, static_cast<float>(key.frame), key.name);
    tree.WriteText(folder + "animation.dat", list);
}

Matrix SwingForward(float radians)
{
    // A positive turn about x carries -y toward -z, so the angle is negated to bring a hanging
    // limb forward.
    return MatrixRotationX(-radians);
}

Matrix SwingTowardPlusX(float radians)
{
    return MatrixRotationZ(radians);
}

std::array<float, 9> TurnRows(const Matrix& m)
{
    return {m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1],
            m.m[1][2], m.m[2][0], m.m[2][1], m.m[2][2]};
}

float Ease(float t)
{
    // Clamping comes first because the cubic leaves the range outside 0..1: t = 2 would give -4.
    // Inside, 0.25 gives 0.15625.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float Between(float t, float a, float b)
{
    // Between(0.35, 0.2, 0.5) is 0.5. The bounds must differ; with a above b the ramp falls from 1
    // to 0 as t rises.
    return std::clamp((t - a) / (b - a), 0.0f, 1.0f);
}
} // namespace content
