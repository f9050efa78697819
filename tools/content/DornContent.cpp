// Dorn, who meets the fallen hero: a tall hooded shape in a deep blue robe edged with gold, rising out of
// the dark below with its arms held open, two pale eyes burning in the dark of its hood and mist curling from
// its hands. Its eyes are GLOW tags of "DORNEYE" and its hands PARTICLE tags of "DORNMIST"; its one clip,
// IDLE, floats it up and down and sways its arms. The revival dialog shows it in a place of its own, seen
// from a little above and 25 units away: it stands about 14 units tall, sunk 3 units below its origin so
// that its hood comes into the upper third of the view and its hem into the offers' lines.
#include "tools/content/FigureArt.h"
#include "tools/content/Modules.h"
#include "tools/content/MonsterFiles.h"

#include <cmath>

using namespace formats;

namespace content
{
namespace
{
enum DornBone : int
{
    Hips,
    Chest,
    Head,
    LeftArm,
    RightArm,
};

enum DornCell : int
{
    RobeCell,
    TrimCell,
    HoodCell,
    DarkCell,
    HandCell,
};

const std::vector<Colour> kDornPalette = {
    {0.24f, 0.27f, 0.6f},  {0.9f, 0.72f, 0.3f},  {0.18f, 0.18f, 0.42f},
    {0.02f, 0.02f, 0.04f}, {0.7f, 0.82f, 0.95f},
};

constexpr float kFloat = -3.0f;
constexpr float kRobeHeight = 7.5f;
constexpr float kChestHeight = 3.6f;
constexpr float kShoulder = 1.9f;
constexpr float kArmLength = 4.2f;

Figure DornFigure()
{
    Figure f;
    f.AddBone("HIPS", -1, {0, kFloat + kRobeHeight, 0});
    f.AddBone("CHEST", Hips, {0, 0, 0});
    f.AddBone("HEAD", Chest, {0, kChestHeight, 0});
    f.AddBone("LEFTARM", Chest, {-kShoulder, kChestHeight * 0.85f, 0});
    f.AddBone("RIGHTARM", Chest, {kShoulder, kChestHeight * 0.85f, 0});
    // The eyes hang just before the dark of the hood, which would hide their glow behind its depth.
    for (const auto& [name, x] : {std::pair{"GLOWLEFTEYE", -0.35f}, std::pair{"GLOWRIGHTEYE", 0.35f}})
        f.AddTag(name, Head, MatrixTranslation(x, 1.05f, 1.05f), std::string("DORNEYE"));
    f.AddTag("PARTICLELEFTHAND", LeftArm, MatrixTranslation(-0.2f, -kArmLength, 0.2f),
             std::string("DORNMIST"));
    f.AddTag("PARTICLERIGHTHAND", RightArm, MatrixTranslation(0.2f, -kArmLength, 0.2f),
             std::string("DORNMIST"));
    return f;
}

std::vector<Figure::Box> DornBoxes()
{
    const float arm = 0.45f;
    return {
        // The robe falls in three widening tiers to a gold hem.
        {Hips, {-1.5f, -2.6f, -1.1f}, {1.5f, 0.0f, 1.1f}, RobeCell, {}},
        {Hips, {-1.9f, -5.4f, -1.4f}, {1.9f, -2.6f, 1.4f}, RobeCell, {}},
        {Hips, {-2.3f, -7.1f, -1.7f}, {2.3f, -5.4f, 1.7f}, RobeCell, {}},
        {Hips, {-2.4f, -kRobeHeight, -1.8f}, {2.4f, -7.1f, 1.8f}, TrimCell, {}},
        {Chest, {-kShoulder, 0.0f, -1.0f}, {kShoulder, kChestHeight, 1.0f}, RobeCell, {}},
        // A gold clasp on the breast.
        {Chest, {-0.4f, kChestHeight * 0.55f, 1.0f}, {0.4f, kChestHeight * 0.75f, 1.1f}, TrimCell, {}},
        // The hood, its dark opening where the eyes burn.
        {Head, {-1.15f, 0.0f, -1.1f}, {1.15f, 2.4f, 0.9f}, HoodCell, {}},
        {Head, {-0.8f, 0.35f, 0.9f}, {0.8f, 1.8f, 0.95f}, DarkCell, {}},
        {Head, {-0.5f, 2.4f, -0.8f}, {0.5f, 2.9f, 0.3f}, HoodCell, {}},
        // Wide sleeves and the pale hands at their ends.
        {LeftArm, {-arm * 2, -kArmLength + 0.8f, -arm}, {0.1f, 0.3f, arm}, RobeCell, {}},
        {RightArm, {-0.1f, -kArmLength + 0.8f, -arm}, {arm * 2, 0.3f, arm}, RobeCell, {}},
        {LeftArm,
         {-arm * 1.6f, -kArmLength, -arm * 0.6f},
         {-0.1f, -kArmLength + 0.8f, arm * 0.6f},
         HandCell,
         {}},
        {RightArm,
         {0.1f, -kArmLength, -arm * 0.6f},
         {arm * 1.6f, -kArmLength + 0.8f, arm * 0.6f},
         HandCell,
         {}},
    };
}

std::vector<FigureClip> DornClips()
{
    return {{"IDLE",
             "idle.clp",
             48,
             12,
             true,
             [](float t, Figure::Pose& p)
             {
                 const float s = std::sin(2 * kPi * t);
                 p.shifts[Hips].y = 0.35f * s;
                 // The arms held open, swaying a little out of step with the float.
                 p.turns[LeftArm] =
                     SwingTowardPlusX(-0.55f - 0.08f * std::cos(2 * kPi * t)) * SwingForward(0.45f);
                 p.turns[RightArm] =
                     SwingTowardPlusX(0.55f + 0.08f * std::cos(2 * kPi * t)) * SwingForward(0.45f);
                 p.turns[Head] = MatrixRotationX(0.12f + 0.04f * s);
             },
             {}}};
}
} // namespace

void BuildDornContent(ContentTree& tree)
{
    const Figure figure = DornFigure();
    const std::string folder = MonsterFolder("dorn");
    tree.Write(MonsterModelPath("dorn"), WriteSkinnedMesh(figure.Mesh(DornBoxes(), "dorn.png", true)));
    tree.Write(folder + "dorn.png", WritePng(PalettePicture(kDornPalette, 77), false));
    WriteFigureClips(tree, folder, figure, DornClips());
}
} // namespace content
