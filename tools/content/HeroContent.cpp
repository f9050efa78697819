// The hero: a lower body, two upper bodies (male and female) on one skeleton, heads and hair
// placed at the HEAD point, the collision box, and the fishing pole and fish. The pole is
// drawn in the hero's own space, so its clips carry the hand's path through each fishing
// animation of the body: played side by side they stay in the hand. The worn models of armour,
// boots and gloves are bodies of the same skeleton painted from the hero's picture, whose last
// cells hold the colours of the gear.
#include "tools/content/FigureArt.h"
#include "tools/content/HeroFigure.h"
#include "tools/content/Modules.h"

#include "app/StringUtils.h"

#include <cmath>

using namespace formats;

namespace content
{
namespace
{
enum HeroBone : int
{
    Pelvis,
    Spine,
    Chest,
    Neck,
    LeftUpperArm,
    LeftForearm,
    LeftHand,
    RightUpperArm,
    RightForearm,
    RightHand,
    LeftThigh,
    LeftShin,
    LeftFoot,
    RightThigh,
    RightShin,
    RightFoot,
};

enum HeroCell : int
{
    SkinCell,
    LipCell,
    EyeCell,
    TunicCell,
    DressCell,
    TrousersCell,
    BootsCell,
    BeltCell,
    BrownHairCell,
    AuburnHairCell,
    BlondeHairCell,
    TrimCell,
};
static_assert(static_cast<int>(WornCell::Padded) == TrimCell + 1);

const std::vector<Colour> kHeroPalette = {
    {0.93f, 0.74f, 0.6f},
    {0.72f, 0.36f, 0.34f},
    {0.12f, 0.1f, 0.1f},
    {0.22f, 0.36f, 0.62f},
    {0.3f, 0.52f, 0.3f},
    {0.42f, 0.33f, 0.24f},
    {0.28f, 0.18f, 0.12f},
    {0.55f, 0.4f, 0.16f},
    {0.38f, 0.24f, 0.14f},
    {0.55f, 0.22f, 0.12f},
    {0.86f, 0.72f, 0.38f},
    {0.82f, 0.8f, 0.72f},
    // The gear the worn models show: padded cloth, mail, dark scale, leather.
    {0.66f, 0.55f, 0.38f},
    {0.62f, 0.64f, 0.68f},
    {0.34f, 0.36f, 0.4f},
    {0.45f, 0.28f, 0.16f},
};

constexpr float kPelvisHeight = 3.0f;
// The hand's grip, where both the held items and the rod sit.
const Vec3 kGrip{0, -0.25f, 0};

Figure HeroFigure()
{
    Figure f;
    f.AddBone("PELVIS", -1, {0, kPelvisHeight, 0});
    f.AddBone("SPINE", Pelvis, {0, 0.35f, 0});
    f.AddBone("CHEST", Spine, {0, 0.95f, 0});
    f.AddBone("NECK", Chest, {0, 0.75f, 0});
    for (const float side : {-1.0f, 1.0f})
    {
        const int upper = f.AddBone(side < 0 ? "LUPPERARM" : "RUPPERARM", Chest, {0.95f * side, 0.55f, 0});
        const int fore = f.AddBone(side < 0 ? "LFOREARM" : "RFOREARM", upper, {0, -1.05f, 0});
        f.AddBone(side < 0 ? "LHAND" : "RHAND", fore, {0, -0.95f, 0});
    }
    for (const float side : {-1.0f, 1.0f})
    {
        const int thigh = f.AddBone(side < 0 ? "LTHIGH" : "RTHIGH", Pelvis, {0.42f * side, -0.1f, 0});
        const int shin = f.AddBone(side < 0 ? "LSHIN" : "RSHIN", thigh, {0, -1.4f, 0});
        f.AddBone(side < 0 ? "LFOOT" : "RFOOT", shin, {0, -1.3f, 0});
    }
    // Held items lie along the point's y axis: a blade held forward and a little up.
    const Matrix held = MatrixRotationX(Radians(75)) * MatrixTranslation(kGrip.x, kGrip.y, kGrip.z);
    f.AddTag("HEAD", Neck, MatrixIdentity());
    f.AddTag("CHEST", Chest, MatrixTranslation(0, 0.35f, 0));
    f.AddTag("LEFTHAND", LeftHand, held);
    f.AddTag("RIGHTHAND", RightHand, held);
    f.AddTag("LEFTARM", LeftForearm, MatrixTranslation(-0.28f, -0.5f, 0));
    f.AddTag("RIGHTARM", RightForearm, MatrixTranslation(0.28f, -0.5f, 0));
    return f;
}

// Worn boots reach higher up the shin and stand a little wider than the hero's own.
std::vector<Figure::Box> LowerBody(int boots = BootsCell, bool worn = false)
{
    const float grow = worn ? 0.03f : 0.0f, top = worn ? -0.35f : -0.62f;
    std::vector<Figure::Box> boxes = {
        {Pelvis, {-0.75f, -0.35f, -0.42f}, {0.75f, 0.35f, 0.42f}, TrousersCell, {}}};
    for (const int thigh : {LeftThigh, RightThigh})
    {
        boxes.push_back({thigh, {-0.3f, -1.45f, -0.32f}, {0.3f, 0.05f, 0.32f}, TrousersCell, {}});
        boxes.push_back({thigh + 1, {-0.26f, -0.7f, -0.28f}, {0.26f, 0.02f, 0.28f}, TrousersCell, {}});
        boxes.push_back(
            {thigh + 1, {-0.29f - grow, -1.3f, -0.31f - grow}, {0.29f + grow, top, 0.31f + grow}, boots, {}});
        boxes.push_back({thigh + 2,
                         {-0.29f - grow, -0.2f, -0.31f - grow},
                         {0.29f + grow, 0.1f, 0.75f + grow},
                         boots,
                         {}});
    }
    return boxes;
}

std::vector<Figure::Box> UpperBody(bool female, std::optional<int> armour = std::nullopt)
{
    const int cloth = armour ? *armour : female ? DressCell : TunicCell;
    const float shoulder = female ? 0.82f : 0.9f;
    std::vector<Figure::Box> boxes = {
        {Spine, {-0.7f, -0.05f, -0.4f}, {0.7f, 0.95f, 0.4f}, cloth, {}},
        {Chest, {-shoulder, 0, -0.48f}, {shoulder, 0.7f, 0.48f}, cloth, {}},
        {Neck, {-0.2f, -0.15f, -0.2f}, {0.2f, 0.05f, 0.2f}, SkinCell, {}},
        {Spine, {-0.72f, -0.1f, -0.42f}, {0.72f, 0.12f, 0.42f}, BeltCell, {}},
    };
    if (armour)
        // The skirt of the armour hangs over the hips.
        boxes.push_back({Spine, {-0.76f, -0.62f, -0.46f}, {0.76f, 0.05f, 0.46f}, *armour, {}});
    else if (female)
        boxes.push_back({Spine, {-0.86f, -0.85f, -0.52f}, {0.86f, 0.05f, 0.52f}, DressCell, {}});
    else
        boxes.push_back({Chest, {-0.3f, 0.45f, 0.47f}, {0.3f, 0.68f, 0.5f}, TrimCell, {}});
    for (const int upper : {LeftUpperArm, RightUpperArm})
    {
        boxes.push_back({upper, {-0.25f, -1.05f, -0.25f}, {0.25f, 0.15f, 0.25f}, cloth, {}});
        boxes.push_back({upper + 1, {-0.21f, -0.95f, -0.21f}, {0.21f, 0.02f, 0.21f}, SkinCell, {}});
        boxes.push_back({upper + 2, {-0.2f, -0.45f, -0.2f}, {0.2f, 0.02f, 0.2f}, SkinCell, {}});
    }
    return boxes;
}

// Gloves a little wider than the hands, with a cuff over the wrist.
std::vector<Figure::Box> Gloves(int cell)
{
    std::vector<Figure::Box> boxes;
    for (const int hand : {LeftHand, RightHand})
    {
        boxes.push_back({hand, {-0.23f, -0.48f, -0.23f}, {0.23f, 0.05f, 0.23f}, cell, {}});
        boxes.push_back({hand - 1, {-0.25f, -0.97f, -0.25f}, {0.25f, -0.68f, 0.25f}, cell, {}});
    }
    return boxes;
}

// Heads and hair lie in the HEAD point's space: the neck at the origin, the face toward +z.
std::vector<PaintedBox> Head(bool female)
{
    const float w = female ? 0.33f : 0.36f, h = female ? 0.8f : 0.85f, d = female ? 0.35f : 0.38f;
    return {
        {{-w, 0, -d}, {w, h, d}, SkinCell},
        {{-0.22f, 0.48f, d}, {-0.08f, 0.58f, d + 0.03f}, EyeCell},
        {{0.08f, 0.48f, d}, {0.22f, 0.58f, d + 0.03f}, EyeCell},
        {{-0.05f, 0.3f, d}, {0.05f, 0.45f, d + 0.1f}, SkinCell},
        {{-0.14f, 0.16f, d}, {0.14f, 0.22f, d + 0.03f}, LipCell},
    };
}

std::vector<PaintedBox> ShortHair()
{
    return {
        {{-0.4f, 0.72f, -0.42f}, {0.4f, 0.98f, 0.42f}, BrownHairCell},
        {{-0.4f, 0.25f, -0.44f}, {0.4f, 0.85f, -0.3f}, BrownHairCell},
        {{-0.41f, 0.5f, -0.3f}, {-0.35f, 0.8f, 0.15f}, BrownHairCell},
        {{0.35f, 0.5f, -0.3f}, {0.41f, 0.8f, 0.15f}, BrownHairCell},
    };
}

std::vector<PaintedBox> LongHair()
{
    return {
        {{-0.37f, 0.68f, -0.39f}, {0.37f, 0.93f, 0.39f}, AuburnHairCell},
        {{-0.38f, -0.75f, -0.55f}, {0.38f, 0.85f, -0.34f}, AuburnHairCell},
        {{-0.39f, -0.2f, -0.36f}, {-0.32f, 0.8f, 0.18f}, AuburnHairCell},
        {{0.32f, -0.2f, -0.36f}, {0.39f, 0.8f, 0.18f}, AuburnHairCell},
    };
}

std::vector<PaintedBox> HairInABun()
{
    return {
        {{-0.37f, 0.66f, -0.39f}, {0.37f, 0.92f, 0.39f}, BlondeHairCell},
        {{-0.37f, 0.3f, -0.42f}, {0.37f, 0.8f, -0.3f}, BlondeHairCell},
        {{-0.2f, 0.55f, -0.66f}, {0.2f, 0.95f, -0.38f}, BlondeHairCell},
    };
}

// The looks the hero screen offers beyond the first of each: faces of other proportions, and hairstyles
// that take the three shapes in turn in the three colours, each a little fuller or flatter.
std::vector<PaintedBox> Scaled(std::vector<PaintedBox> boxes, float sideways, float upwards, int cell)
{
    for (PaintedBox& box : boxes)
    {
        box.lo.x *= sideways;
        box.hi.x *= sideways;
        box.lo.z *= sideways;
        box.hi.z *= sideways;
        box.lo.y *= upwards;
        box.hi.y *= upwards;
        if (cell >= 0)
            box.cell = cell;
    }
    return boxes;
}

std::vector<PaintedBox> Face(bool female, int index)
{
    const float sideways = 1.0f + 0.05f * static_cast<float>(index % 4 - 1);
    const float upwards =
        1.0f + 0.04f * static_cast<float>(index / 4) - 0.02f * static_cast<float>(index % 2);
    return index == 0 ? Head(female) : Scaled(Head(female), sideways, upwards, -1);
}

std::vector<PaintedBox> Hairstyle(int index)
{
    using Shape = std::vector<PaintedBox> (*)();
    const Shape shapes[] = {ShortHair, LongHair, HairInABun};
    const int colours[] = {BrownHairCell, AuburnHairCell, BlondeHairCell};
    const float fuller = 1.0f + 0.03f * static_cast<float>(index / 9);
    return Scaled(shapes[index % 3](), fuller, 1.0f, colours[(index / 3) % 3]);
}

// ---------------------------------------------------------------------------------------------------------
// Poses

struct Arm
{
    float swing = 0.05f; // forward, radians
    float elbow = 0.15f;
    float spread = 0.08f; // away from the body
};
const Arm kIdleArm;
const Arm kFishingRightArm{0.45f, 0.2f, 0.1f};
const Arm kFishingLeftArm{0.35f, 0.7f, 0.12f};

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

Arm Lerp(const Arm& a, const Arm& b, float t)
{
    return {Lerp(a.swing, b.swing, t), Lerp(a.elbow, b.elbow, t), Lerp(a.spread, b.spread, t)};
}

void SetArm(Figure::Pose& p, int upper, float side, const Arm& arm)
{
    p.turns[upper] = SwingTowardPlusX(arm.spread * side) * SwingForward(arm.swing);
    p.turns[upper + 1] = SwingForward(arm.elbow);
}

void SetArms(Figure::Pose& p, const Arm& left, const Arm& right)
{
    SetArm(p, LeftUpperArm, -1, left);
    SetArm(p, RightUpperArm, 1, right);
}

// A thigh's forward swing and a knee's bend (which takes the shin back).
void SetLeg(Figure::Pose& p, int thigh, float swing, float knee)
{
    p.turns[thigh] = SwingForward(swing);
    p.turns[thigh + 1] = SwingForward(-knee);
}

// The torso leans forward from the hips.
void Lean(Figure::Pose& p, float radians)
{
    p.turns[Spine] = MatrixRotationX(radians);
}

void Breathe(Figure::Pose& p, float t)
{
    p.shifts[Chest].y = 0.02f * std::sin(2 * kPi * t);
}

void Idle(float t, Figure::Pose& p)
{
    Breathe(p, t);
    const float sway = 0.02f * std::sin(2 * kPi * t);
    SetArms(p, {kIdleArm.swing, kIdleArm.elbow, kIdleArm.spread + sway},
            {kIdleArm.swing, kIdleArm.elbow, kIdleArm.spread + sway});
    p.turns[Neck] = MatrixRotationY(0.08f * std::sin(2 * kPi * t));
}

void Stride(Figure::Pose& p, float t, float legSwing, float knee, float armSwing, float elbow, float bob)
{
    const float s = std::sin(2 * kPi * t), c = std::cos(2 * kPi * t);
    SetLeg(p, LeftThigh, legSwing * s, knee * std::max(0.0f, c));
    SetLeg(p, RightThigh, -legSwing * s, knee * std::max(0.0f, -c));
    SetArms(p, {-armSwing * s, elbow, 0.08f}, {armSwing * s, elbow, 0.08f});
    p.shifts[Pelvis].y = bob * std::cos(4 * kPi * t);
}

void Walk(float t, Figure::Pose& p)
{
    Stride(p, t, 0.45f, 0.6f, 0.35f, 0.25f, 0.06f);
}

void Run(float t, Figure::Pose& p)
{
    Stride(p, t, 0.75f, 1.1f, 0.7f, 1.2f, 0.12f);
    Lean(p, 0.2f);
}

void Punch(float t, Figure::Pose& p)
{
    const float windUp = Ease(Between(t, 0.0f, 0.35f)), thrust = Ease(Between(t, 0.35f, 0.55f));
    const float back = Ease(Between(t, 0.6f, 1.0f));
    const Arm cocked{-0.3f, 1.4f, 0.15f}, out{1.45f, 0.1f, 0.0f};
    const Arm right = Lerp(Lerp(Lerp(kIdleArm, cocked, windUp), out, thrust), kIdleArm, back);
    const Arm guard{0.5f, 1.6f, 0.05f};
    const Arm left = Lerp(Lerp(kIdleArm, guard, windUp), kIdleArm, back);
    SetArms(p, left, right);
    p.turns[Chest] = MatrixRotationY(-0.3f * thrust * (1 - back) + 0.15f * windUp * (1 - thrust));
    SetLeg(p, LeftThigh, 0.2f * windUp * (1 - back), 0.1f * windUp * (1 - back));
}

// The weapons' swings, one per hand where the weapon is held in either (the main weapon rides in the left
// hand). Each strikes at its middle, where the clips carry their "HIT" key.
void OneArm(Figure::Pose& p, bool left, const Arm& arm, const Arm& other)
{
    if (left)
        SetArms(p, arm, other);
    else
        SetArms(p, other, arm);
}

// From over the shoulder down across the body, the chest turning into the cut.
void Slash(float t, Figure::Pose& p, bool left)
{
    const float raise = Ease(Between(t, 0.0f, 0.4f)), cut = Ease(Between(t, 0.4f, 0.6f));
    const float back = Ease(Between(t, 0.65f, 1.0f));
    const Arm high{2.5f, 0.9f, 0.35f}, low{0.8f, 0.1f, -0.15f};
    OneArm(p, left, Lerp(Lerp(Lerp(kIdleArm, high, raise), low, cut), kIdleArm, back), kIdleArm);
    const float side = left ? 1.0f : -1.0f;
    p.turns[Chest] = MatrixRotationY(side * (0.3f * raise * (1 - cut) - 0.35f * cut * (1 - back)));
    Lean(p, 0.15f * cut * (1 - back));
    SetLeg(p, left ? LeftThigh : RightThigh, 0.25f * cut * (1 - back), 0.15f * cut * (1 - back));
}

void LeftSlash(float t, Figure::Pose& p)
{
    Slash(t, p, true);
}

void RightSlash(float t, Figure::Pose& p)
{
    Slash(t, p, false);
}

// A thrust straight ahead with a lunge; with both hands on a long shaft for a pike.
void Stab(float t, Figure::Pose& p, bool left, bool twoHanded)
{
    const float draw = Ease(Between(t, 0.0f, 0.35f)), thrust = Ease(Between(t, 0.35f, 0.55f));
    const float back = Ease(Between(t, 0.6f, 1.0f));
    const Arm cocked{-0.25f, 1.5f, 0.12f}, out{1.5f, 0.05f, 0.02f};
    const Arm arm = Lerp(Lerp(Lerp(kIdleArm, cocked, draw), out, thrust), kIdleArm, back);
    const Arm other =
        twoHanded ? Lerp(Lerp(Lerp(kIdleArm, {0.4f, 1.2f, -0.1f}, draw), {1.3f, 0.3f, -0.15f}, thrust),
                         kIdleArm, back)
                  : kIdleArm;
    OneArm(p, left, arm, other);
    Lean(p, 0.2f * thrust * (1 - back));
    SetLeg(p, left ? LeftThigh : RightThigh, 0.35f * thrust * (1 - back), 0.25f * thrust * (1 - back));
}

void LeftStab(float t, Figure::Pose& p)
{
    Stab(t, p, true, false);
}

void RightStab(float t, Figure::Pose& p)
{
    Stab(t, p, false, false);
}

void LeftPikeStab(float t, Figure::Pose& p)
{
    Stab(t, p, true, true);
}

void RightPikeStab(float t, Figure::Pose& p)
{
    Stab(t, p, false, true);
}

// The bow held out in the left hand, the string drawn back by the right and loosed.
void DrawBow(float t, Figure::Pose& p)
{
    const float raise = Ease(Between(t, 0.0f, 0.3f)), pull = Ease(Between(t, 0.2f, 0.5f));
    const float loose = Between(t, 0.5f, 0.6f), back = Ease(Between(t, 0.7f, 1.0f));
    const Arm held{1.5f, 0.05f, 0.1f}, drawn{1.3f, 2.0f, 0.2f};
    SetArms(p, Lerp(Lerp(kIdleArm, held, raise), kIdleArm, back),
            Lerp(Lerp(Lerp(kIdleArm, held, raise), drawn, pull * (1 - loose)), kIdleArm, back));
    p.turns[Chest] = MatrixRotationY(0.4f * raise * (1 - back));
}

// The crossbow levelled in both hands; it kicks when it shoots.
void ShootCrossbow(float t, Figure::Pose& p)
{
    const float raise = Ease(Between(t, 0.0f, 0.35f)), kick = std::sin(kPi * Between(t, 0.5f, 0.7f));
    const float back = Ease(Between(t, 0.75f, 1.0f));
    const Arm aim{1.35f - 0.3f * kick, 0.5f, 0.05f};
    const Arm arm = Lerp(Lerp(kIdleArm, aim, raise), kIdleArm, back);
    SetArms(p, arm, arm);
    Lean(p, -0.1f * kick);
}

void FallBackward(float t, Figure::Pose& p)
{
    const float k = Ease(Between(t, 0.1f, 0.8f));
    p.turns[Pelvis] = MatrixRotationX(-kPi / 2 * k);
    p.shifts[Pelvis] = {0, -(kPelvisHeight - 0.45f) * k, -1.0f * k};
    const float knees = 0.8f * std::sin(kPi * k);
    SetLeg(p, LeftThigh, knees * 0.5f, knees);
    SetLeg(p, RightThigh, knees * 0.4f, knees * 0.9f);
    const Arm flung{0.6f * std::sin(kPi * k), 0.3f, 0.08f + 1.0f * k};
    SetArms(p, flung, flung);
    p.turns[Neck] = MatrixRotationX(0.3f * k);
}

void FallForward(float t, Figure::Pose& p)
{
    const float buckle = Ease(Between(t, 0.0f, 0.4f)), fall = Ease(Between(t, 0.3f, 0.85f));
    const float bent = buckle * (1 - fall);
    p.turns[Pelvis] = MatrixRotationX(kPi / 2 * fall);
    p.shifts[Pelvis] = {0, -1.0f * bent - (kPelvisHeight - 0.5f) * fall, 1.2f * fall};
    SetLeg(p, LeftThigh, 0.8f * bent, 1.2f * bent);
    SetLeg(p, RightThigh, 0.7f * bent, 1.1f * bent);
    // The arms reach out to break the fall, then lie along the body: any forward swing would
    // now point into the ground.
    const Arm reach{0.9f, 0.3f, 0.2f}, lying{-0.1f, 0.2f, 0.35f};
    const Arm arm = Lerp(Lerp(kIdleArm, reach, buckle), lying, fall);
    SetArms(p, arm, arm);
}

// Both hands rise toward the target and hold there while the spell forms.
void Cast(float t, Figure::Pose& p)
{
    const float up = Ease(Between(t, 0.0f, 0.55f)), down = Ease(Between(t, 0.75f, 1.0f));
    const Arm raised{2.0f, 0.3f, 0.25f};
    const Arm arm = Lerp(Lerp(kIdleArm, raised, up), kIdleArm, down);
    SetArms(p, arm, arm);
    Lean(p, -0.1f * up * (1 - down));
}

void FastCast(float t, Figure::Pose& p)
{
    const float out = Ease(Between(t, 0.0f, 0.5f)), back = Ease(Between(t, 0.6f, 1.0f));
    SetArms(p, kIdleArm, Lerp(Lerp(kIdleArm, {1.6f, 0.1f, 0.0f}, out), kIdleArm, back));
    p.turns[Chest] = MatrixRotationY(-0.2f * out * (1 - back));
}

// The rod goes back over the shoulder and whips forward; the line flies until the splash.
void FishCast(float t, Figure::Pose& p)
{
    const float back = Ease(Between(t, 0.0f, 0.35f)), forward = Ease(Between(t, 0.35f, 0.6f));
    const Arm overhead{2.6f, 0.5f, 0.1f};
    SetArms(p, Lerp(kIdleArm, kFishingLeftArm, Ease(Between(t, 0.0f, 0.3f))),
            Lerp(Lerp(kIdleArm, overhead, back), kFishingRightArm, forward));
    Lean(p, -0.12f * std::sin(kPi * Between(t, 0.0f, 0.35f)) +
                0.12f * std::sin(kPi * Between(t, 0.35f, 0.7f)) + 0.05f * Between(t, 0.6f, 1.0f));
}

void FishIdle(float t, Figure::Pose& p)
{
    Breathe(p, t);
    Arm right = kFishingRightArm;
    right.swing += 0.03f * std::sin(2 * kPi * t);
    SetArms(p, kFishingLeftArm, right);
    Lean(p, 0.05f);
}

// The tip jerks down with each tug, weaker toward the end.
float Tugs(float t)
{
    return (1 - t) * std::fabs(std::sin(3 * kPi * t));
}

void FishBite(float t, Figure::Pose& p)
{
    const float j = Tugs(t);
    SetArms(
        p, kFishingLeftArm,
        {kFishingRightArm.swing - 0.15f * j, kFishingRightArm.elbow + 0.15f * j, kFishingRightArm.spread});
    Lean(p, 0.05f + 0.04f * j);
}

// The rod comes up high to lift the line out, then the hero settles back to standing.
void FishPull(float t, Figure::Pose& p)
{
    const float lift = Ease(Between(t, 0.0f, 0.45f)), settle = Ease(Between(t, 0.5f, 1.0f));
    const Arm high{2.2f, 0.45f, 0.1f};
    SetArms(p, Lerp(kFishingLeftArm, kIdleArm, settle),
            Lerp(Lerp(kFishingRightArm, high, lift), kIdleArm, settle));
    Lean(p, Lerp(Lerp(0.05f, -0.12f, lift), 0.0f, settle));
}

// The body's animations; the pole plays the fishing ones and IDLE beside it.
const std::vector<FigureClip> kHeroAnimations = {
    {"IDLE", "idle.clp", 24, 12, true, Idle, {}},
    {"WALK", "walk.clp", 16, 20, true, Walk, {{4, "FOOTSTEP"}, {12, "FOOTSTEP"}}},
    {"RUN", "run.clp", 12, 20, true, Run, {{3, "FOOTSTEP"}, {9, "FOOTSTEP"}}},
    {"PUNCH", "punch.clp", 12, 24, false, Punch, {{6, "HIT"}}},
    {"LEFTSLASH", "leftslash.clp", 16, 24, false, LeftSlash, {{9, "HIT"}}},
    {"RIGHTSLASH", "rightslash.clp", 16, 24, false, RightSlash, {{9, "HIT"}}},
    {"LEFTSTAB", "leftstab.clp", 14, 24, false, LeftStab, {{8, "HIT"}}},
    {"RIGHTSTAB", "rightstab.clp", 14, 24, false, RightStab, {{8, "HIT"}}},
    {"LEFTPIKESTAB", "leftpikestab.clp", 16, 24, false, LeftPikeStab, {{9, "HIT"}}},
    {"RIGHTPIKESTAB", "rightpikestab.clp", 16, 24, false, RightPikeStab, {{9, "HIT"}}},
    {"BOW", "bow.clp", 20, 24, false, DrawBow, {{11, "HIT"}}},
    {"RIGHTCROSSBOW", "rightcrossbow.clp", 16, 24, false, ShootCrossbow, {{9, "HIT"}}},
    {"DIE1", "die1.clp", 20, 20, false, FallBackward, {}},
    {"DIE2", "die2.clp", 20, 20, false, FallForward, {}},
    {"CAST", "cast.clp", 20, 20, false, Cast, {{12, "CAST"}}},
    {"FASTCAST", "fastcast.clp", 10, 20, false, FastCast, {{5, "CAST"}}},
    {"FISHCAST", "fishcast.clp", 24, 20, false, FishCast, {{17, "CASTSPLASH"}}},
    {"FISHIDLE", "fishidle.clp", 20, 10, true, FishIdle, {}},
    // A bite lasts a second at full speed, longer than the 0.75 s in which the hook can be set.
    {"FISHBITE", "fishbite.clp", 16, 16, false, FishBite, {}},
    {"FISHPULL", "fishpull.clp", 20, 20, false, FishPull, {{4, "PULLSPLASH"}}},
};

const FigureClip& HeroAnimationNamed(std::string_view name)
{
    for (const FigureClip& a : kHeroAnimations)
        if (name == a.name)
            return a;
    return kHeroAnimations[0];
}

// ---------------------------------------------------------------------------------------------------------
// The pole and the fish

enum PoleBone : int
{
    Rod,
    Tip,
    LineEnd,
};
constexpr float kRodLength = 5.0f;
// Where the line lies on the water, in front of the hero and a little to the right.
const Vec3 kFloat{0.9f, -0.4f, 11.0f};
const Vec3 kHang{0, -1.3f, 0};

enum PoleCell : int
{
    CorkCell,
    WoodCell,
    LineCell,
    ReelCell,
};

Figure PoleFigure()
{
    Figure f;
    f.AddBone("ROD", -1, {});
    f.AddBone("TIP", Rod, {0, 0, kRodLength});
    f.AddBone("LINEEND", -1, {});
    f.AddTag("FISH", LineEnd, MatrixIdentity());
    return f;
}

Vec3 Translation(const Matrix& m)
{
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t)
{
    return a + (b - a) * t;
}

// Where the end of the line is, given where the tip is, at t of an animation.
Vec3 LineEndAt(std::string_view animation, float t, const Vec3& tip)
{
    const Vec3 hanging = tip + kHang;
    if (animation == "FISHCAST")
    {
        const float flight = Between(t, 0.45f, 0.72f);
        if (flight <= 0)
            return hanging;
        return Lerp(hanging, kFloat, flight) + Vec3{0, 3.0f * std::sin(kPi * flight), 0};
    }
    if (animation == "FISHIDLE")
        return kFloat + Vec3{0, 0.06f * std::sin(2 * kPi * t), 0};
    if (animation == "FISHBITE")
        return kFloat + Vec3{0.25f * std::sin(6 * kPi * t) * (1 - t), -0.25f * Tugs(t), 0};
    if (animation == "FISHPULL")
    {
        const float out = Ease(Between(t, 0.15f, 0.6f));
        return Lerp(kFloat, hanging, out) + Vec3{0, 2.0f * std::sin(kPi * out), 0};
    }
    return hanging;
}

// The pole's clip of one of the body's animations: the rod in the hand, the line's end where that moment
// of the animation puts it.
FigureClip PoleClip(const Figure& hero, const FigureClip& animation)
{
    FigureClip clip = animation;
    clip.keys.clear();
    clip.pose = [&hero, &animation](float t, Figure::Pose& p)
    {
        Figure::Pose body = hero.RestPose();
        animation.pose(t, body);
        const Matrix rod = MatrixTranslation(kGrip.x, kGrip.y, kGrip.z) * hero.Transforms(body)[RightHand];
        p.turns[Rod] = rod;
        p.turns[Rod].m[3][0] = p.turns[Rod].m[3][1] = p.turns[Rod].m[3][2] = 0;
        p.shifts[Rod] = Translation(rod);
        const Vec3 tip = Translation(MatrixTranslation(0, 0, kRodLength) * rod);
        p.shifts[LineEnd] = LineEndAt(animation.name, t, tip);
    };
    return clip;
}

void BuildPole(ContentTree& tree, const Figure& hero)
{
    const Figure pole = PoleFigure();
    const std::vector<Figure::Box> boxes = {
        {Rod, {-0.07f, -0.07f, -0.6f}, {0.07f, 0.07f, 0.8f}, CorkCell, {}},
        {Rod, {-0.04f, -0.04f, 0.8f}, {0.04f, 0.04f, kRodLength}, WoodCell, {}},
        {Rod, {-0.1f, -0.25f, 0.1f}, {0.1f, -0.07f, 0.35f}, ReelCell, {}},
        {Tip, {-0.025f, -0.025f, 0}, {0.025f, 0.025f, 1}, LineCell, LineEnd},
    };
    tree.Write("PLAYER/POLE/pole.sms", WriteSkinnedMesh(pole.Mesh(boxes, "pole.png", true)));
    tree.Write("PLAYER/POLE/pole.png", WritePng(PalettePicture({{0.62f, 0.42f, 0.26f},
                                                                {0.5f, 0.34f, 0.18f},
                                                                {0.9f, 0.9f, 0.86f},
                                                                {0.35f, 0.35f, 0.38f}},
                                                               71),
                                                false));
    std::vector<FigureClip> clips;
    for (const char* name : {"IDLE", "FISHCAST", "FISHIDLE", "FISHBITE", "FISHPULL"})
        clips.push_back(PoleClip(hero, HeroAnimationNamed(name)));
    WriteFigureClips(tree, "PLAYER/POLE/", pole, clips);
}

enum FishBone : int
{
    FishBody,
    FishTail,
};

// The fish hangs from the line by its mouth, so it lies along -y from the hook.
void BuildFish(ContentTree& tree)
{
    Figure fish;
    fish.AddBone("BODY", -1, {});
    fish.AddBone("TAIL", FishBody, {0, -0.75f, 0});
    const std::vector<Figure::Box> boxes = {
        {FishBody, {-0.1f, -0.78f, -0.22f}, {0.1f, -0.02f, 0.22f}, 0, {}},
        {FishBody, {-0.02f, -0.6f, 0.22f}, {0.02f, -0.2f, 0.32f}, 1, {}},
        {FishBody, {-0.11f, -0.16f, 0.04f}, {0.11f, -0.1f, 0.1f}, 2, {}},
        {FishTail, {-0.03f, -0.4f, -0.28f}, {0.03f, 0.02f, 0.28f}, 1, {}},
    };
    tree.Write("PLAYER/FISH/fish.sms", WriteSkinnedMesh(fish.Mesh(boxes, "fish.png", false)));
    tree.Write(
        "PLAYER/FISH/fish.png",
        WritePng(PalettePicture({{0.72f, 0.78f, 0.8f}, {0.36f, 0.5f, 0.58f}, {0.08f, 0.08f, 0.1f}}, 73),
                 false));
    const FigureClip wriggle = {"WRIGGLE",
                                "wriggle.clp",
                                12,
                                12,
                                true,
                                [](float t, Figure::Pose& p)
                                {
                                    const float s = std::sin(2 * kPi * t);
                                    p.turns[FishBody] = MatrixRotationY(0.4f * s) * MatrixRotationZ(0.2f * s);
                                    p.turns[FishTail] = MatrixRotationZ(0.5f * std::sin(2 * kPi * t + 1.0f));
                                },
                                {}};
    WriteFigureClips(tree, "PLAYER/FISH/", fish, {wriggle});
}
} // namespace

formats::SkinnedMeshFile HeroWornMesh(WornPart part, WornCell cell)
{
    const Figure hero = HeroFigure();
    const int c = static_cast<int>(cell);
    switch (part)
    {
    case WornPart::Armour:
        return hero.Mesh(UpperBody(false, c), "hero.png", false);
    case WornPart::Boots:
        return hero.Mesh(LowerBody(c, true), "hero.png", true);
    case WornPart::Gloves:
        break;
    }
    return hero.Mesh(Gloves(c), "hero.png", false);
}

void BuildHeroContent(ContentTree& tree)
{
    const Figure hero = HeroFigure();
    tree.Write("PLAYER/lower.sms", WriteSkinnedMesh(hero.Mesh(LowerBody(), "hero.png", true)));
    tree.Write("PLAYER/upper.sms", WriteSkinnedMesh(hero.Mesh(UpperBody(false), "hero.png", false)));
    tree.Write("PLAYER/femaleupper.sms", WriteSkinnedMesh(hero.Mesh(UpperBody(true), "hero.png", false)));
    tree.Write("PLAYER/hero.png", WritePng(PalettePicture(kHeroPalette, 67), false));

    WriteFigureClips(tree, "PLAYER/", hero, kHeroAnimations);

    // Every face and hairstyle the hero screen offers: 8 faces each, 13 hairstyles for a man, 19 for a woman.
    for (int face = 0; face < 8; ++face)
    {
        const std::string n = IntToString(face + 1);
        tree.Write("PLAYER/head" + n + ".mdl", WriteStaticMesh(PaintedMesh(Face(false, face), "hero.png")));
        tree.Write("PLAYER/headfemale" + n + ".mdl",
                   WriteStaticMesh(PaintedMesh(Face(true, face), "hero.png")));
    }
    tree.Write("PLAYER/hair1.mdl", WriteStaticMesh(PaintedMesh(ShortHair(), "hero.png")));
    tree.Write("PLAYER/hairfemale1.mdl", WriteStaticMesh(PaintedMesh(LongHair(), "hero.png")));
    tree.Write("PLAYER/hairfemale3.mdl", WriteStaticMesh(PaintedMesh(HairInABun(), "hero.png")));
    for (int hair = 1; hair < 19; ++hair)
    {
        const std::string n = IntToString(hair + 1);
        if (hair < 13)
            tree.Write("PLAYER/hair" + n + ".mdl", WriteStaticMesh(PaintedMesh(Hairstyle(hair), "hero.png")));
        // A woman's third is the bun, and her first the long hair, as before; the rest come in turn.
        if (hair != 2)
            tree.Write("PLAYER/hairfemale" + n + ".mdl",
                       WriteStaticMesh(PaintedMesh(Hairstyle(hair + 4), "hero.png")));
    }

    // A collision radius of 1.5.
    tree.Write("PLAYER/collision.mdl", WriteStaticMesh(CollisionBoxMesh(2.5f, 6.2f)));

    BuildPole(tree, hero);
    BuildFish(tree);
}
} // namespace content
