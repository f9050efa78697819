// The sample creatures: a rat of two boxes (body and head) on two bones, a chest that bites, the hero's two
// pets and the dungeon's wolf and spider on four legs, the folk on two legs (goblins, the dead, the golem,
// the wraith and the town's people), and a collision box for every creature the templates name.
#include "tools/content/ContentArt.h"
#include "tools/content/FigureArt.h"
#include "tools/content/Modules.h"
#include "tools/content/MonsterFiles.h"

#include <cmath>

using namespace formats;

namespace content
{
namespace
{
// Tints one brown by tileable noise and returns a square picture size pixels on a side.
RgbaImage FurPicture(int size)
{
    RgbaImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            // The noise is sampled over 16 units across but only 4 down, so its features come out
            // four times as long vertically as horizontally and read as strands of hair.
            const float fur = TileFractal(u * 16, v * 4, 16, 3, 41);
            // A noise value of 0 gives 0.55 of the base colour and 1 gives all of it, so the
            // troughs between hairs darken without going black.
            const float shade = 0.55f + 0.45f * fur;
            SetPixel(image, x, y, 0.45f * shade, 0.38f * shade, 0.33f * shade);
        }
    return image;
}

// ---------------------------------------------------------------------------------------------------------
// The rat

enum RatBone : int
{
    // The values number the bones in the order BuildRat adds them. They serve as the parent in
    // AddBone, as the bone of a box and as the index into a pose's shifts and turns, so the enum
    // and the AddBone calls must change together.
    RatBody,
    RatHead,
};

void BuildRat(ContentTree& tree)
{
    Figure rat;
    // The body's underside is 0.3 below this bone, which leaves it 0.15 clear of the ground.
    rat.AddBone("BODY", -1, {0, 0.45f, 0});
    // Bone positions are relative to the parent. The head box reaches back 0.2 from 0.9, so it
    // meets the body's front face at 0.7.
    rat.AddBone("HEAD", RatBody, {0, 0.1f, 0.9f});
    const std::vector<Figure::Box> boxes = {
        {RatBody, {-0.35f, -0.3f, -0.7f}, {0.35f, 0.3f, 0.7f}, {}, {}},
        {RatHead, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.35f}, {}, {}},
    };
    const std::string folder = MonsterFolder("rat");
    // The mesh refers to its picture by bare file name, so that name has to match the picture
    // written beside it in the same folder.
    tree.Write(folder + "rat.sms", WriteSkinnedMesh(rat.Mesh(boxes, "rat.png", false)));
    tree.Write(folder + "rat.png", WritePng(FurPicture(64), false));

    const auto scurry = [](float bob, float nod)
    {
        // Captured by value because the parameters of scurry are gone by the time the clip calls
        // the returned function.
        return [bob, nod](float t, Figure::Pose& p)
        {
            // The absolute sine makes two bounces in one cycle, touching down at t = 0 and 0.5.
            // The walk's footsteps at 0 and 6 of 12 mark those landings. The idle passes a bob of
            // 0, so just its head moves.
            p.shifts[RatBody].y = bob * std::fabs(std::sin(2 * kPi * t));
            p.turns[RatHead] = MatrixRotationX(nod * std::sin(2 * kPi * t));
        };
    };
    const std::vector<FigureClip> clips = {
        {"IDLE", "idle.clp", 20, 20, true, scurry(0.0f, 0.3f), {}},
        {"WALK", "walk.clp", 12, 30, true, scurry(0.08f, 0.15f), {{0, "FOOTSTEP"}, {6, "FOOTSTEP"}}},
        // A lunge with the head snapping down at the bite.
        {"BITE",
         "bite.clp",
         10,
         20,
         false,
         [](float t, Figure::Pose& p)
         {
             // Half a sine over the eased time goes out and comes back, so the clip ends in the
             // pose it began with. The hit at 5 of 10 falls at the middle, where the lunge is
             // deepest.
             const float lunge = std::sin(kPi * Ease(t));
             p.shifts[RatBody].z = 0.3f * lunge;
             p.turns[RatHead] = MatrixRotationX(0.35f * lunge);
         },
         {{5, "HIT"}}},
        // Over onto its side, the head lolling.
        {"DIE",
         "die.clp",
         16,
         20,
         false,
         [](float t, Figure::Pose& p)
         {
             const float k = Ease(Between(t, 0.0f, 0.6f));
             p.turns[RatBody] = MatrixRotationZ(kPi / 2 * k);
             // On its side the rat is half its width, 0.35, above the ground at the bone. The bone
             // stands at 0.45, so it drops by 0.1 as the roll completes.
             p.shifts[RatBody].y = -0.1f * k;
             p.turns[RatHead] = MatrixRotationX(0.3f * k);
         },
         {}},
    };
    WriteFigureClips(tree, folder, rat, clips);
}

// ---------------------------------------------------------------------------------------------------------
// The mimic: a chest on the floor like any other until it wakes, its lid a jaw hinged at the back with teeth
// under its front edge and a pair of yellow eyes that show only when it gapes.

enum MimicBone : int
{
    // Numbers the bones in the order BuildMimic adds them, and indexes poses in the same way as
    // the rat's enum.
    MimicBody,
    MimicLid,
};

enum MimicCell : int
{
    // Each value picks an entry of the palette in BuildMimic, so the colours there must keep this
    // order.
    MimicWood,
    MimicIron,
    MimicMaw,
    MimicTooth,
    MimicEye,
};

// Half sizes of the chest's body. The death clip uses them too, to work out where the chest comes
// to rest.
constexpr Vec3 kMimicHalf{1.3f, 0.6f, 0.9f};
constexpr float kMimicLidHeight = 0.45f;

// The lid's turn about its hinge: positive angles lift its front edge.
Matrix MimicGape(float radians)
{
    // The lid extends from its hinge towards +z, and a negative turn about X raises that end.
    return MatrixRotationX(-radians);
}

void BuildMimic(ContentTree& tree)
{
    const Vec3 h = kMimicHalf;
    Figure mimic;
    // Raised by its own half height, the body stands with its underside on the ground.
    mimic.AddBone("BODY", -1, {0, h.y, 0});
    // The hinge is the top back edge of the body, so the lid box starts at 0 in y and z and a
    // plain turn of this bone opens it.
    mimic.AddBone("LID", MimicBody, {0, h.y, -h.z});
    // The lid starts at the body's back and runs 0.04 past its front: 1.84 deep over a body 1.8
    // deep.
    const float lidDepth = 2 * h.z + 0.04f;
    // Small offsets of 0.01 and 0.02 keep the iron and the maw just proud of the wood, so their
    // faces do not coincide with it. The two rows of teeth and the eyes reach across the seam into
    // the other half's box, so they are hidden while the lid is shut and appear when it turns.
    // Both the lower teeth and the lid's teeth stand just behind the front edge.
    const std::vector<Figure::Box> boxes = {
        {MimicBody, {-h.x, -h.y, -h.z}, {h.x, h.y, h.z}, MimicWood, {}},
        // The iron bands round the body, and the maw inside it.
        {MimicBody,
         {-h.x * 0.75f, -h.y - 0.02f, -h.z - 0.02f},
         {-h.x * 0.6f, h.y, h.z + 0.02f},
         MimicIron,
         {}},
        {MimicBody, {h.x * 0.6f, -h.y - 0.02f, -h.z - 0.02f}, {h.x * 0.75f, h.y, h.z + 0.02f}, MimicIron, {}},
        {MimicBody,
         {-h.x * 0.9f, h.y * 0.7f, -h.z * 0.85f},
         {h.x * 0.9f, h.y + 0.01f, h.z * 0.85f},
         MimicMaw,
         {}},
        {MimicBody, {-h.x * 0.85f, h.y, h.z * 0.8f}, {h.x * 0.85f, h.y + 0.12f, h.z * 0.92f}, MimicTooth, {}},
        {MimicLid, {-h.x - 0.02f, 0, 0}, {h.x + 0.02f, kMimicLidHeight, lidDepth}, MimicWood, {}},
        {MimicLid,
         {-h.x * 0.75f, -0.01f, -0.02f},
         {-h.x * 0.6f, kMimicLidHeight + 0.03f, lidDepth + 0.02f},
         MimicIron,
         {}},
        {MimicLid,
         {h.x * 0.6f, -0.01f, -0.02f},
         {h.x * 0.75f, kMimicLidHeight + 0.03f, lidDepth + 0.02f},
         MimicIron,
         {}},
        {MimicLid,
         {-h.x * 0.85f, -0.14f, lidDepth - 0.16f},
         {h.x * 0.85f, 0, lidDepth - 0.04f},
         MimicTooth,
         {}},
        {MimicLid, {-h.x * 0.5f, -0.1f, lidDepth * 0.35f}, {-h.x * 0.25f, 0, lidDepth * 0.5f}, MimicEye, {}},
        {MimicLid, {h.x * 0.25f, -0.1f, lidDepth * 0.35f}, {h.x * 0.5f, 0, lidDepth * 0.5f}, MimicEye, {}},
    };
    const std::string folder = MonsterFolder("mimic");
    tree.Write(folder + "mimic.sms", WriteSkinnedMesh(mimic.Mesh(boxes, "mimic.png", false)));
    // Listed in MimicCell order: wood, iron, maw, tooth, eye.
    const std::vector<Colour> palette = {{0.45f, 0.3f, 0.16f},
                                         {0.3f, 0.3f, 0.32f},
                                         {0.45f, 0.06f, 0.08f},
                                         {0.9f, 0.86f, 0.72f},
                                         {0.95f, 0.8f, 0.1f}};
    tree.Write(folder + "mimic.png", WritePng(PalettePicture(palette, 77), false));

    // It goes by hops, the lid clapping at every landing, the faster the longer it runs.
    const auto hop = [](float height, float clap)
    {
        return [height, clap](float t, Figure::Pose& p)
        {
            // Two hops in a cycle. The height and the lid share this value, so the lid is widest
            // at the top of a hop and shut on the ground.
            const float s = std::fabs(std::sin(2 * kPi * t));
            p.shifts[MimicBody].y = height * s;
            // The plain sine changes sign between the two hops, so the chest tips one way on the
            // first and the other way on the second.
            p.turns[MimicBody] = MatrixRotationX(-0.12f * std::sin(2 * kPi * t));
            p.turns[MimicLid] = MimicGape(clap * s);
        };
    };
    const std::vector<FigureClip> clips = {
        // Shut and still: a chest like any other.
        {"IDLE", "idle.clp", 20, 10, true, [](float, Figure::Pose&) {}, {}},
        {"WALK", "walk.clp", 12, 24, true, hop(0.25f, 0.3f), {{0, "FOOTSTEP"}}},
        {"RUN", "run.clp", 10, 24, true, hop(0.45f, 0.5f), {{0, "FOOTSTEP"}}},
        // The lid flies open and slams shut on what stands before it.
        {"BITE",
         "bite.clp",
         10,
         20,
         false,
         [](float t, Figure::Pose& p)
         {
             // The jaws open and close within the first 0.7 of the clip, widest about halfway
             // through that span. The hit at 6 of 10 therefore falls while they are closing, and
             // the rest of the clip holds them shut.
             const float open = std::sin(kPi * Ease(Between(t, 0.0f, 0.7f)));
             p.shifts[MimicBody].z = 0.35f * open;
             p.turns[MimicLid] = MimicGape(1.1f * open);
         },
         {{6, "HIT"}}},
        // Over onto its side, the jaw hanging open.
        {"DIE",
         "die.clp",
         16,
         20,
         false,
         [](float t, Figure::Pose& p)
         {
             const float k = Ease(Between(t, 0.0f, 0.6f));
             p.turns[MimicBody] = MatrixRotationZ(kPi / 2 * k);
             // Lying on its side the chest is 1.3 from centre to ground instead of 0.6, so the
             // bone rises by 0.7 as it rolls. Without this it would sink into the floor.
             p.shifts[MimicBody].y = (kMimicHalf.x - kMimicHalf.y) * k;
             // The jaw starts later than the roll and finishes after it, at 0.8 against 0.6, so it
             // falls open as the body settles.
             p.turns[MimicLid] = MimicGape(1.4f * Ease(Between(t, 0.2f, 0.8f)));
         },
         {}},
    };
    WriteFigureClips(tree, folder, mimic, clips);
}

// ---------------------------------------------------------------------------------------------------------
// The pets

enum PetBone : int
{
    // Numbers the bones in the order PetFigure adds them. The beasts use the same skeleton, so a
    // change here touches their boxes and clips as well.
    PetBody,
    PetHead,
    PetTail,
    FrontLeft,
    FrontRight,
    BackLeft,
    BackRight,
};

enum PetCell : int
{
    // Indexes Pet::palette, so each palette lists coat, marking, nose and eye in this order.
    CoatCell,
    MarkingCell,
    NoseCell,
    EyeCell,
};

// Measurements from which the skeleton, boxes and clips of one four-legged creature are all
// derived. The tables below fill it by position, so a new field must go into each row at the same
// place.
struct Pet
{
    // Names the folder, the picture and the model file, and must match a row of kCollisionBoxes.
    const char* model;
    Vec3 body;     // half sizes
    float leg;     // from the body's underside to the ground
    float legHalf; // half width of a leg
    Vec3 head;     // half sizes of the skull
    // How far the muzzle sticks out in front of the skull.
    float snout;
    // Length of the tail, which is built upright and then leaned back by SetTail.
    float tail;
    float tailLean; // back from upright, radians
    // Name of the attack clip. It also chooses the motion: "BITE" snaps with the head, and any
    // other name rears and swipes.
    const char* attack;
    std::vector<Colour> palette;
};

// Places the bones so that the feet stand at height 0 for any set of sizes.
Figure PetFigure(const Pet& pet)
{
    Figure f;
    f.AddBone("BODY", -1, {0, pet.leg + pet.body.y, 0});
    f.AddBone("HEAD", PetBody, {0, pet.body.y * 0.7f, pet.body.z});
    f.AddBone("TAIL", PetBody, {0, pet.body.y * 0.6f, -pet.body.z});
    // The outer face of a leg lies flush with the body's side, and its front or back face is inset
    // by half of legHalf. For the terrier x is 0.2 and z is 0.55, so a leg reaches 0.3 sideways
    // and 0.65 forward.
    const float x = pet.body.x - pet.legHalf, z = pet.body.z - 1.5f * pet.legHalf;
    f.AddBone("FRONTLEFT", PetBody, {-x, -pet.body.y * 0.5f, z});
    f.AddBone("FRONTRIGHT", PetBody, {x, -pet.body.y * 0.5f, z});
    f.AddBone("BACKLEFT", PetBody, {-x, -pet.body.y * 0.5f, -z});
    f.AddBone("BACKRIGHT", PetBody, {x, -pet.body.y * 0.5f, -z});
    return f;
}

// Builds the boxes relative to the bones of PetFigure, so the fractions of the body and leg sizes
// used in both have to agree.
std::vector<Figure::Box> PetBoxes(const Pet& pet)
{
    const Vec3 b = pet.body, h = pet.head;
    // The marking pokes out 0.01 below the body and is smaller on its other sides, so it shows as
    // a belly patch. The skull keeps its full size but is shifted forward and up from the neck.
    // The snout, nose and eyes begin where the skull or snout ends: on the terrier the skull's
    // front is at 0.32, the snout runs to 0.52 and the nose to 0.55.
    std::vector<Figure::Box> boxes = {
        {PetBody, {-b.x, -b.y, -b.z}, {b.x, b.y, b.z}, CoatCell, {}},
        {PetBody,
         {-b.x * 0.8f, -b.y - 0.01f, -b.z * 0.6f},
         {b.x * 0.8f, -b.y * 0.4f, b.z * 0.7f},
         MarkingCell,
         {}},
        {PetHead, {-h.x, -h.y * 0.3f, -h.z * 0.4f}, {h.x, h.y * 1.7f, h.z * 1.6f}, CoatCell, {}},
        {PetHead,
         {-h.x * 0.5f, 0, h.z * 1.6f},
         {h.x * 0.5f, h.y * 0.8f, h.z * 1.6f + pet.snout},
         MarkingCell,
         {}},
        {PetHead,
         {-h.x * 0.2f, h.y * 0.5f, h.z * 1.6f + pet.snout},
         {h.x * 0.2f, h.y * 0.8f, h.z * 1.6f + pet.snout + 0.03f},
         NoseCell,
         {}},
        {PetHead,
         {-h.x * 0.7f, h.y * 1.1f, h.z * 1.6f},
         {-h.x * 0.25f, h.y * 1.3f, h.z * 1.6f + 0.03f},
         EyeCell,
         {}},
        {PetHead,
         {h.x * 0.25f, h.y * 1.1f, h.z * 1.6f},
         {h.x * 0.7f, h.y * 1.3f, h.z * 1.6f + 0.03f},
         EyeCell,
         {}},
        {PetHead, {-h.x, h.y * 1.7f, -h.z * 0.1f}, {-h.x * 0.45f, h.y * 2.4f, h.z * 0.3f}, CoatCell, {}},
        {PetHead, {h.x * 0.45f, h.y * 1.7f, -h.z * 0.1f}, {h.x, h.y * 2.4f, h.z * 0.3f}, CoatCell, {}},
        {PetTail, {-0.05f, 0, -0.05f}, {0.05f, pet.tail, 0.05f}, CoatCell, {}},
    };
    const float w = pet.legHalf;
    // The leg bone sits half of body.y below the body's centre, so a leg of this length ends on
    // the ground. For the terrier the bone is at 0.83 - 0.14 = 0.69, and the leg is 0.55 + 0.14 =
    // 0.69 long. The extra 0.05 on top hides the joint inside the body.
    for (const int leg : {FrontLeft, FrontRight, BackLeft, BackRight})
        boxes.push_back({leg, {-w, -pet.leg - pet.body.y * 0.5f, -w}, {w, 0.05f, w}, CoatCell, {}});
    return boxes;
}

// The lean exists only in the pose, not in the skeleton, so each clip calls this even when the wag
// is 0. Without the call the tail would stand straight up.
void SetTail(Figure::Pose& p, const Pet& pet, float wag)
{
    p.turns[PetTail] = MatrixRotationZ(wag) * MatrixRotationX(-pet.tailLean);
}

// Legs swing in diagonal pairs at a walk; at a run the front pair and the back pair each move
// together, the body rocking between them.
void Gait(Figure::Pose& p, float t, float swing, bool gallop)
{
    const float s = std::sin(2 * kPi * t);
    // At t = 0.25 the sine is 1. A walk with swing 0.45 then has front left and back right at 0.45
    // and the other two at -0.45. A run with swing 0.7 has both front legs at 0.7 and both back
    // legs at -0.7.
    const float pair = gallop ? s : -s;
    p.turns[FrontLeft] = SwingForward(swing * s);
    p.turns[BackRight] = SwingForward(swing * (gallop ? -s : s));
    p.turns[FrontRight] = SwingForward(swing * pair);
    p.turns[BackLeft] = SwingForward(swing * (gallop ? -pair : pair));
}

// The pose functions capture the pet by value, so the returned clips do not depend on the
// reference passed in.
std::vector<FigureClip> PetClips(const Pet& pet)
{
    // Drop that brings the body's centre from standing height down to half its width, where it
    // rests on its side. For the terrier this is 0.55 + 0.28 - 0.3 = 0.53, leaving the centre at
    // 0.3.
    const float lying = pet.leg + pet.body.y - pet.body.x;
    std::vector<FigureClip> clips = {
        {"IDLE",
         "idle.clp",
         24,
         12,
         true,
         [pet](float t, Figure::Pose& p)
         {
             p.shifts[PetBody].y = 0.015f * std::sin(2 * kPi * t);
             p.turns[PetHead] = MatrixRotationY(0.25f * std::sin(2 * kPi * t));
             // The tail wags twice for one turn of the head. A looping clip needs whole cycles
             // between t = 0 and 1, or it would jump where it starts over.
             SetTail(p, pet, 0.35f * std::sin(4 * kPi * t));
         },
         {}},
        {"WALK",
         "walk.clp",
         12,
         20,
         true,
         [pet](float t, Figure::Pose& p)
         {
             Gait(p, t, 0.45f, false);
             // The body is lowest at t = 0.25 and 0.75, when the legs are spread widest, and the
             // footsteps at 3 and 9 of 12 fall there.
             p.shifts[PetBody].y = 0.03f * std::cos(4 * kPi * t);
             SetTail(p, pet, 0.2f * std::sin(2 * kPi * t));
         },
         {{3, "FOOTSTEP"}, {9, "FOOTSTEP"}}},
        {"RUN",
         "run.clp",
         8,
         20,
         true,
         [pet](float t, Figure::Pose& p)
         {
             Gait(p, t, 0.7f, true);
             // The legs hang from the body bone, so they rock with it on top of their own swing.
             p.turns[PetBody] = MatrixRotationX(0.12f * std::sin(2 * kPi * t));
             p.shifts[PetBody].y = 0.06f * std::fabs(std::sin(2 * kPi * t));
             SetTail(p, pet, 0.1f * std::sin(2 * kPi * t));
         },
         {{2, "FOOTSTEP"}, {6, "FOOTSTEP"}}},
        {"DIE",
         "die.clp",
         16,
         20,
         false,
         [pet, lying](float t, Figure::Pose& p)
         {
             const float k = Ease(Between(t, 0.0f, 0.6f));
             p.turns[PetBody] = MatrixRotationZ(kPi / 2 * k);
             p.shifts[PetBody].y = -lying * k;
             p.turns[PetHead] = MatrixRotationX(0.3f * k);
             for (const int leg : {FrontLeft, FrontRight, BackLeft, BackRight})
                 p.turns[leg] = SwingForward(0.3f * k);
             SetTail(p, pet, 0);
         },
         {}},
    };
    // The terrier snaps with its jaws; the cat rears and swipes with a forepaw.
    const bool bite = std::string_view(pet.attack) == "BITE";
    // The clip's name varies with the pet but its file is attack.clp for all of them. The test
    // above compares text through string_view, since comparing the two char pointers would compare
    // addresses.
    clips.push_back({pet.attack,
                     "attack.clp",
                     10,
                     20,
                     false,
                     [pet, bite](float t, Figure::Pose& p)
                     {
                         // Rises and returns to 0, so both motions end where they started, with
                         // the hit at 5 of 10 at the peak.
                         const float strike = std::sin(kPi * Ease(t));
                         if (bite)
                         {
                             p.shifts[PetBody].z = 0.25f * strike;
                             p.turns[PetHead] = MatrixRotationX(0.4f * strike);
                         }
                         else
                         {
                             // A negative turn about X lifts the front, and the forelegs go up
                             // with the body before the right one swings out.
                             p.turns[PetBody] = MatrixRotationX(-0.25f * strike);
                             p.turns[FrontRight] = SwingForward(1.3f * strike);
                         }
                         SetTail(p, pet, 0);
                     },
                     {{5, "HIT"}}});
    return clips;
}

// The position in this table and the ones after it decides the seed of each picture, so inserting
// or reordering rows changes the pictures of later creatures.
const Pet kPets[] = {
    {"terrier",
     {0.3f, 0.28f, 0.7f},
     0.55f,
     0.1f,
     {0.24f, 0.2f, 0.2f},
     0.2f,
     0.4f,
     0.5f,
     "BITE",
     {{0.72f, 0.54f, 0.32f}, {0.92f, 0.9f, 0.84f}, {0.08f, 0.06f, 0.06f}, {0.1f, 0.08f, 0.06f}}},
    {"cat",
     {0.24f, 0.22f, 0.6f},
     0.5f,
     0.08f,
     {0.2f, 0.18f, 0.17f},
     0.08f,
     0.75f,
     0.35f,
     "CLAW",
     {{0.5f, 0.5f, 0.52f}, {0.78f, 0.76f, 0.72f}, {0.75f, 0.45f, 0.48f}, {0.3f, 0.55f, 0.2f}}},
};

// The dungeon's other beasts walk on four legs like the pets.
const Pet kBeasts[] = {
    {"wolf",
     {0.32f, 0.3f, 0.85f},
     0.6f,
     0.1f,
     {0.26f, 0.22f, 0.24f},
     0.3f,
     0.5f,
     0.9f,
     "BITE",
     {{0.45f, 0.45f, 0.47f}, {0.75f, 0.74f, 0.7f}, {0.08f, 0.07f, 0.07f}, {0.85f, 0.7f, 0.2f}}},
    {"spider",
     {0.55f, 0.3f, 0.55f},
     0.35f,
     0.08f,
     {0.3f, 0.2f, 0.22f},
     0.05f,
     0.05f,
     1.4f,
     "BITE",
     {{0.16f, 0.13f, 0.12f}, {0.45f, 0.12f, 0.1f}, {0.05f, 0.05f, 0.05f}, {0.8f, 0.15f, 0.1f}}},
};

// ---------------------------------------------------------------------------------------------------------
// The folk on two legs: the goblins, the restless dead, the golem and the wraith of the dungeon and the
// people of the town share one skeleton, each with its own sizes, colours and blow.

enum BipedBone : int
{
    // Numbers the bones in the order BipedFigure adds them. Chest and legs hang from the hips, and
    // head and arms from the chest, so turning a parent carries the rest along.
    BipedHips,
    BipedChest,
    BipedHead,
    BipedLeftArm,
    BipedRightArm,
    BipedLeftLeg,
    BipedRightLeg,
};

// Sizes and colours of one two-legged figure; proportions are fixed fractions of height and width
// in BipedFigure and BipedBoxes.
struct Biped
{
    const char* model;
    float height; // to the top of the head
    float width;  // half the shoulders
    const char* attack;
    // BipedBoxes picks these by the bare numbers 0 to 3, so the order matters.
    std::vector<Colour> palette; // skin, clothes, hair, eyes
};

const Biped kBipeds[] = {
    {"goblin",
     3.6f,
     0.5f,
     "ATTACK",
     {{0.35f, 0.5f, 0.22f}, {0.4f, 0.28f, 0.15f}, {0.1f, 0.1f, 0.08f}, {0.9f, 0.8f, 0.1f}}},
    {"skeleton",
     5.0f,
     0.6f,
     "SLASH",
     {{0.85f, 0.82f, 0.72f}, {0.6f, 0.57f, 0.5f}, {0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}}},
    {"golem",
     7.0f,
     1.2f,
     "SLAM",
     {{0.55f, 0.4f, 0.3f}, {0.45f, 0.33f, 0.25f}, {0.3f, 0.22f, 0.16f}, {0.9f, 0.5f, 0.1f}}},
    {"wraith",
     5.4f,
     0.6f,
     "TOUCH",
     {{0.3f, 0.3f, 0.35f}, {0.15f, 0.15f, 0.18f}, {0.05f, 0.05f, 0.06f}, {0.6f, 0.8f, 1.0f}}},
    {"townsman",
     5.6f,
     0.6f,
     "ATTACK",
     {{0.85f, 0.65f, 0.5f}, {0.35f, 0.4f, 0.6f}, {0.4f, 0.25f, 0.12f}, {0.2f, 0.3f, 0.5f}}},
};

Figure BipedFigure(const Biped& b)
{
    // Legs, torso and head take 0.45, 0.35 and 0.2 of the height, which add up to the whole. A
    // goblin of 3.6 has legs of 1.62, a torso of 1.26 and a head of 0.72. BipedBoxes repeats these
    // fractions, and the two must stay equal.
    const float leg = b.height * 0.45f, torso = b.height * 0.35f;
    Figure f;
    f.AddBone("HIPS", -1, {0, leg, 0});
    f.AddBone("CHEST", BipedHips, {0, torso * 0.5f, 0});
    f.AddBone("HEAD", BipedChest, {0, torso * 0.5f, 0});
    f.AddBone("LEFTARM", BipedChest, {-b.width, torso * 0.45f, 0});
    f.AddBone("RIGHTARM", BipedChest, {b.width, torso * 0.45f, 0});
    f.AddBone("LEFTLEG", BipedHips, {-b.width * 0.45f, 0, 0});
    f.AddBone("RIGHTLEG", BipedHips, {b.width * 0.45f, 0, 0});
    return f;
}

std::vector<Figure::Box> BipedBoxes(const Biped& b)
{
    const float leg = b.height * 0.45f, torso = b.height * 0.35f, head = b.height * 0.2f;
    // The arm is as long as the shoulder is high above the hips (0.5 + 0.45 of the torso), so a
    // hanging hand ends level with the hip joint.
    const float w = b.width, limb = b.width * 0.3f, arm = torso * 0.95f;
    // Boxes are relative to their bones. The hips reach one limb below the joint to cover the tops
    // of the legs. The arms extend outward from the shoulder, making the figure 1.6 times width to
    // each side. The hair overlaps the skull at the top, back and sides but stops short of the
    // face, and the eyes stand slightly in front of it.
    return {
        {BipedHips, {-w * 0.8f, -limb, -w * 0.45f}, {w * 0.8f, torso * 0.5f, w * 0.45f}, 1, {}},
        {BipedChest, {-w, 0, -w * 0.5f}, {w, torso * 0.5f, w * 0.5f}, 1, {}},
        {BipedHead, {-head * 0.4f, 0, -head * 0.4f}, {head * 0.4f, head, head * 0.4f}, 0, {}},
        {BipedHead,
         {-head * 0.42f, head * 0.75f, -head * 0.45f},
         {head * 0.42f, head * 1.05f, head * 0.3f},
         2,
         {}},
        {BipedHead,
         {-head * 0.3f, head * 0.55f, head * 0.4f},
         {-head * 0.1f, head * 0.68f, head * 0.43f},
         3,
         {}},
        {BipedHead,
         {head * 0.1f, head * 0.55f, head * 0.4f},
         {head * 0.3f, head * 0.68f, head * 0.43f},
         3,
         {}},
        {BipedLeftArm, {-limb * 2, -arm, -limb}, {0, 0, limb}, 0, {}},
        {BipedRightArm, {0, -arm, -limb}, {limb * 2, 0, limb}, 0, {}},
        {BipedLeftLeg, {-limb, -leg, -limb}, {limb, 0, limb * 1.3f}, 1, {}},
        {BipedRightLeg, {-limb, -leg, -limb}, {limb, 0, limb * 1.3f}, 1, {}},
    };
}

// Each arm swings against the leg on its own side, at 0.8 of the angle. With swing 0.45 at t =
// 0.25 the left leg is at 0.45, the left arm at -0.36, and the right side mirrors them.
void Stride(Figure::Pose& p, float t, float swing)
{
    const float s = std::sin(2 * kPi * t);
    p.turns[BipedLeftLeg] = SwingForward(swing * s);
    p.turns[BipedRightLeg] = SwingForward(-swing * s);
    p.turns[BipedLeftArm] = SwingForward(-0.8f * swing * s);
    p.turns[BipedRightArm] = SwingForward(0.8f * swing * s);
}

std::vector<FigureClip> BipedClips(const Biped& b)
{
    // The hips stand at 0.45 of the height and drop by 0.4 of it, so a goblin's go from 1.62 to
    // 0.18.
    const float fall = b.height * 0.4f;
    return {
        {"IDLE",
         "idle.clp",
         24,
         12,
         true,
         [](float t, Figure::Pose& p)
         {
             p.shifts[BipedChest].y = 0.02f * std::sin(2 * kPi * t);
             p.turns[BipedHead] = MatrixRotationY(0.2f * std::sin(2 * kPi * t));
         },
         {}},
        {"WALK",
         "walk.clp",
         16,
         20,
         true,
         [](float t, Figure::Pose& p) { Stride(p, t, 0.45f); },
         {{4, "FOOTSTEP"}, {12, "FOOTSTEP"}}},
        {"RUN",
         "run.clp",
         10,
         20,
         true,
         [](float t, Figure::Pose& p)
         {
             // The stride is widest at t = 0.25 and 0.75, which is 2.5 and 7.5 of 10, so the
             // footsteps sit on the whole numbers just below.
             Stride(p, t, 0.8f);
             // A constant forward lean, which the head and arms share as children of the chest.
             p.turns[BipedChest] = MatrixRotationX(0.15f);
         },
         {{2, "FOOTSTEP"}, {7, "FOOTSTEP"}}},
        // A blow from over the shoulder with the right arm.
        {b.attack,
         "attack.clp",
         12,
         20,
         false,
         [](float t, Figure::Pose& p)
         {
             // The strike starts exactly when the raise ends, at 0.45, and is over at 0.7; the hit
             // at 8 of 12 comes just before that.
             const float raise = Ease(Between(t, 0.0f, 0.45f)), strike = Ease(Between(t, 0.45f, 0.7f));
             // The arm goes up to 2.6 radians and comes down to 2.6 - 2.0 = 0.6. The chest winds
             // back to -0.3 and follows through to 0.2, so the clip ends in the follow-through and
             // not at rest.
             p.turns[BipedRightArm] = SwingForward(2.6f * raise - 2.0f * strike);
             p.turns[BipedChest] = MatrixRotationY(-0.3f * raise + 0.5f * strike);
         },
         {{8, "HIT"}}},
        // Down onto the back.
        {"DIE",
         "die.clp",
         18,
         20,
         false,
         [fall](float t, Figure::Pose& p)
         {
             const float k = Ease(Between(t, 0.0f, 0.7f));
             // A quarter turn backwards at the hips, the root bone, lays the whole figure face up.
             p.turns[BipedHips] = MatrixRotationX(-kPi / 2 * k);
             p.shifts[BipedHips].y = -fall * k;
             p.turns[BipedLeftArm] = SwingTowardPlusX(-0.8f * k);
             p.turns[BipedRightArm] = SwingTowardPlusX(0.8f * k);
         },
         {}},
    };
}

// The same figure goes into the mesh and the clips, so both agree on the bones. The picture's name
// is given to the mesh and used again for the file.
void BuildBiped(ContentTree& tree, const Biped& biped, std::uint32_t seed)
{
    const Figure figure = BipedFigure(biped);
    const std::string folder = MonsterFolder(biped.model);
    const std::string picture = std::string(biped.model) + ".png";
    tree.Write(MonsterModelPath(biped.model),
               WriteSkinnedMesh(figure.Mesh(BipedBoxes(biped), picture, false)));
    tree.Write(folder + picture, WritePng(PalettePicture(biped.palette, seed), false));
    WriteFigureClips(tree, folder, figure, BipedClips(biped));
}

// Serves the pets and the beasts alike, following the same steps as BuildBiped.
void BuildPet(ContentTree& tree, const Pet& pet, std::uint32_t seed)
{
    const Figure figure = PetFigure(pet);
    const std::string folder = MonsterFolder(pet.model);
    const std::string picture = std::string(pet.model) + ".png";
    tree.Write(MonsterModelPath(pet.model), WriteSkinnedMesh(figure.Mesh(PetBoxes(pet), picture, false)));
    tree.Write(folder + picture, WritePng(PalettePicture(pet.palette, seed), false));
    WriteFigureClips(tree, folder, figure, PetClips(pet));
}

// ---------------------------------------------------------------------------------------------------------
// Collision boxes

struct CollisionBox
{
    // Must equal the model name the creature is built under, since the collision path is made from
    // it.
    const char* model;
    float halfWidth;
    float height;
};

// These sizes are set by hand and not derived from the figures: the golem is 7 high but its box is
// 8. Resizing a creature does not change its box, and a new creature needs its own row.
const CollisionBox kCollisionBoxes[] = {
    {"rat", 0.75f, 0.8f},    {"spider", 1.2f, 1.2f}, {"skeleton", 2.0f, 5.6f}, {"goblin", 1.6f, 4.2f},
    {"wolf", 1.5f, 2.4f},    {"golem", 3.0f, 8.0f},  {"wraith", 2.0f, 6.0f},   {"townsman", 2.5f, 6.2f},
    {"terrier", 1.0f, 1.4f}, {"cat", 0.9f, 1.2f},    {"mimic", 1.4f, 1.6f},
};
} // namespace

void BuildMonsterContent(ContentTree& tree)
{
    BuildRat(tree);
    BuildMimic(tree);
    // One counter runs through all three tables, giving the terrier 81, the wolf 83 and the goblin
    // 85. The rat and the mimic do not draw from it.
    std::uint32_t seed = 81;
    for (const Pet& pet : kPets)
        BuildPet(tree, pet, seed++);
    for (const Pet& beast : kBeasts)
        BuildPet(tree, beast, seed++);
    for (const Biped& biped : kBipeds)
        BuildBiped(tree, biped, seed++);
    for (const CollisionBox& box : kCollisionBoxes)
        tree.Write(MonsterCollisionPath(box.model),
                   WriteStaticMesh(CollisionBoxMesh(box.halfWidth, box.height)));
}
} // namespace content
