#pragma once

// Skinned creatures made from code: a small skeleton with boxes hung on its bones, tag
// points fixed to bones, and clips whose every frame comes from a pose function. The
// skinned loader moves vertices by the bones' model-space transforms and reads tag points
// from the clips, so a tag's track is the bone's transform at each frame times the tag's own
// place on it; Figure works both out here, once, so the meshes and clips of one skeleton
// always agree.
//
// Coordinates are the game's: y up, the creature facing +z, its left at -x, its feet at 0.

#include "platform/core/Math.h"
#include "tools/content/ContentTree.h"
#include "tools/formats/AnimationClipFile.h"
#include "tools/formats/MeshRecords.h"
#include "tools/formats/PngWriter.h"
#include "tools/formats/SkinnedMeshFile.h"
#include "tools/formats/StaticMeshFile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace content
{
// A 4 x 4 grid of flat colours with a little grain. Parts pick their colour by cell, so one
// picture serves a whole model and the light tint, which replaces the material colour, keeps
// the colours.
struct Colour
{
    float r = 1, g = 1, b = 1;
};
formats::RgbaImage PalettePicture(const std::vector<Colour>& cells, std::uint32_t seed);
// The inner part of a cell, clear of its neighbours in every mip level that still has a pixel
// per cell.
struct CellRect
{
    formats::Vec2f lo, hi;
};
CellRect PaletteCell(int cell);

// A box of a static mesh, painted with one palette cell.
struct PaintedBox
{
    formats::Vec3f lo, hi;
    int cell = 0;
};
// A static mesh of the boxes, one face group over one material of the picture.
formats::StaticMeshFile PaintedMesh(const std::vector<PaintedBox>& boxes, const std::string& picture);

// A creature's collision box, untextured: square about the vertical axis, from the ground up.
// The character's collision radius is 0.6 of the half width.
formats::StaticMeshFile CollisionBoxMesh(float halfWidth, float height);

class Figure
{
  public:
    // A box on a bone, in the bone's own space (its joint at the origin). Without a cell it
    // shows the whole picture on each face. With a far bone, the corners at hi.z hang on that
    // bone instead, at z = 0 there, so the box stretches between the two joints (a line).
    struct Box
    {
        int bone = 0;
        formats::Vec3f lo, hi;
        std::optional<int> cell;
        std::optional<int> farBone;
    };
    // One moment: each bone's turn about its joint and its shift from its rest place.
    struct Pose
    {
        std::vector<Matrix> turns;
        std::vector<Vec3> shifts;
    };
    // t runs over [0, 1): for a looping clip the frame after the last is the first again; for
    // a clip played once it reaches 1 at the last frame.
    using PoseFunction = std::function<void(float t, Pose& pose)>;

    // A bone with no parent hangs under the skeleton's root. Parents come before children.
    int AddBone(std::string name, int parent, const Vec3& offset);
    // A tag may carry a data text: the particle or glow type of a PARTICLE or GLOW tag.
    void AddTag(std::string name, int bone, const Matrix& placeOnBone,
                std::optional<std::string> data = std::nullopt);

    Pose RestPose() const;
    // Model-space transforms of every bone in the pose.
    std::vector<Matrix> Transforms(const Pose& pose) const;

    // The mesh of these boxes over the whole skeleton, with the tags or without.
    formats::SkinnedMeshFile Mesh(const std::vector<Box>& boxes, const std::string& picture,
                                  bool withTags) const;
    // A clip of the given frames; looped clips sample t = f / frames, others f / (frames - 1).
    formats::AnimationClipFile Clip(int frames, bool looped, const PoseFunction& pose) const;

  private:
    struct Bone
    {
        std::string name;
        int parent = -1;
        Vec3 offset;
    };
    struct Tag
    {
        std::string name;
        int bone = 0;
        Matrix place;
        std::optional<std::string> data;
    };

    std::vector<Bone> bones;
    std::vector<Tag> tags;
};

// One clip of a figure's animation list, with the key events on its frames.
struct FigureClip
{
    struct Key
    {
        int frame;
        const char* name;
    };
    const char* name;
    const char* file;
    int frames;
    float framesPerSecond;
    bool looped;
    Figure::PoseFunction pose;
    std::vector<Key> keys;
};
// Writes the clips into the folder (which ends with a separator) and the folder's
// "animation.dat" naming them.
void WriteFigureClips(ContentTree& tree, const std::string& folder, const Figure& figure,
                      const std::vector<FigureClip>& clips);

// Turns a limb that hangs down: positive angles swing its far end forward (+z), or outward
// toward +x.
Matrix SwingForward(float radians);
Matrix SwingTowardPlusX(float radians);
// The rows of a matrix's turn, as the format writers take them.
std::array<float, 9> TurnRows(const Matrix& m);
// A smooth 0..1 ease over 0..1, held at the ends.
float Ease(float t);
// 0..1 of t between a and b, held outside.
float Between(float t, float a, float b);
inline constexpr float kPi = 3.14159265f;
inline float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}
} // namespace content
