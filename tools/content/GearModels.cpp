/*
 * Builds the models of held and worn items as lists of axis-aligned painted boxes, with no mesh or
 * file written here. GearBoxes is the entry: it turns the icon's height into a length, picks a
 * builder by the type key and returns that builder's boxes. Some builders also use the item's
 * value, through WorthOf, to choose a material or a shape. The boxes carry colours only as cell
 * numbers, which refer to the palette that GearPicture paints, so boxes and picture must come from
 * the same palette. No state changes between calls.
 */
#include "tools/content/GearModels.h"

#include <algorithm>

namespace content
{
namespace
{
// Each value is a position in kGearPalette, from Steel at 0 to Bone at 11, so a new cell needs its
// colour at the same place in the list.
enum GearCell : int
{
    Steel,
    DarkSteel,
    Wood,
    Grip,
    Gold,
    String,
    ShieldPaint,
    Bronze,
    Padded,
    Leather,
    DarkWood,
    Bone,
};

// Padded and Leather repeat two gear colours at the end of kHeroPalette; changing one palette
// alone makes the two differ.
const std::vector<Colour> kGearPalette = {
    {0.78f, 0.8f, 0.84f},  {0.36f, 0.38f, 0.42f}, {0.56f, 0.4f, 0.24f},  {0.3f, 0.18f, 0.1f},
    {0.9f, 0.74f, 0.3f},   {0.9f, 0.88f, 0.8f},   {0.62f, 0.16f, 0.14f}, {0.7f, 0.5f, 0.26f},
    {0.66f, 0.55f, 0.38f}, {0.45f, 0.28f, 0.16f}, {0.34f, 0.22f, 0.12f}, {0.86f, 0.82f, 0.7f},
};

using Boxes = std::vector<PaintedBox>;

// A box about the vertical axis from `bottom` to `top`.
PaintedBox Rod(float half, float bottom, float top, int cell)
{
    return {{-half, bottom, -half}, {half, top, half}, cell};
}

int MaterialFor(int value, int cheap, int common, int dear)
{
    const Worth worth = WorthOf(value);
    return worth == Worth::Cheap ? cheap : worth == Worth::Common ? common : dear;
}

Boxes Sword(float length)
{
    return {Rod(0.13f, -0.15f, 0.0f, Bronze),
            Rod(0.08f, 0.0f, 0.55f, Grip),
            {{-0.45f, 0.55f, -0.1f}, {0.45f, 0.68f, 0.1f}, DarkSteel},
            {{-0.14f, 0.68f, -0.04f}, {0.14f, length - 0.35f, 0.04f}, Steel},
            {{-0.08f, length - 0.35f, -0.03f}, {0.08f, length, 0.03f}, Steel}};
}

// The head starts below the top of the shaft, at 0.55 or 0.6 of the length against 0.62, so no gap
// shows at any length.
Boxes Club(float length, int value)
{
    Boxes boxes = {Rod(0.09f, -0.1f, length * 0.62f, Wood)};
    if (WorthOf(value) == Worth::Cheap)
        boxes.push_back(Rod(0.22f, length * 0.55f, length, DarkWood));
    else
        for (const float turn : {0.0f, 1.0f})
            boxes.push_back({{-0.3f + 0.2f * turn, length * 0.6f, -0.1f - 0.2f * turn},
                             {0.3f - 0.2f * turn, length, 0.1f + 0.2f * turn},
                             DarkSteel});
    return boxes;
}

Boxes Axe(float length)
{
    return {Rod(0.08f, -0.1f, length, Wood),
            {{0.08f, length - 0.8f, -0.05f}, {0.62f, length - 0.12f, 0.05f}, Steel},
            {{-0.22f, length - 0.55f, -0.07f}, {0.08f, length - 0.3f, 0.07f}, DarkSteel}};
}

Boxes Hammer(float length)
{
    return {Rod(0.09f, -0.1f, length - 0.3f, Wood),
            {{-0.48f, length - 0.55f, -0.22f}, {0.48f, length, 0.22f}, DarkSteel}};
}

Boxes Spear(float length, bool polearm)
{
    // The head's share is fixed and the shaft takes the rest: at length 4.4 a polearm's shaft ends
    // at 3.3, a spear's at 3.7.
    const float shaftTop = length - (polearm ? 1.1f : 0.7f);
    Boxes boxes = {Rod(0.06f, -1.0f, shaftTop, Wood)};
    if (polearm)
    {
        boxes.push_back({{-0.06f, shaftTop, -0.05f}, {0.38f, length, 0.05f}, Steel});
        boxes.push_back({{-0.3f, shaftTop + 0.2f, -0.04f}, {-0.06f, shaftTop + 0.35f, 0.04f}, DarkSteel});
    }
    else
    {
        boxes.push_back({{-0.13f, shaftTop, -0.03f}, {0.13f, length - 0.25f, 0.03f}, Steel});
        boxes.push_back({{-0.06f, length - 0.25f, -0.02f}, {0.06f, length, 0.02f}, Steel});
    }
    return boxes;
}

// The stacked parts end half a unit short of `length`.
Boxes Staff(float length)
{
    return {Rod(0.08f, -1.0f, length - 1.0f, Wood), Rod(0.18f, length - 1.0f, length - 0.65f, Gold),
            Rod(0.1f, length - 0.65f, length - 0.5f, Bone)};
}

// The limbs bend back from the grip to the string, in three steps each way.
Boxes Bow(float length)
{
    const float half = length / 2;
    Boxes boxes = {Rod(0.08f, -0.25f, 0.25f, Grip)};
    for (const float side : {-1.0f, 1.0f})
        for (int step = 0; step < 3; ++step)
        {
            // Each limb's span from the grip's edge to its tip is cut in thirds. At length 3.3,
            // half is 1.65 and the steps meet at about 0.72 and 1.18.
            const float from = 0.25f + (half - 0.25f) * static_cast<float>(step) / 3;
            const float to = 0.25f + (half - 0.25f) * static_cast<float>(step + 1) / 3;
            const float back = -0.12f * static_cast<float>(step);
            // The lower limb mirrors the upper one; negating and swapping the ends keeps the low
            // corner below the high one.
            const float y0 = side > 0 ? from : -to, y1 = side > 0 ? to : -from;
            boxes.push_back({{-0.05f, y0, back - 0.06f}, {0.05f, y1, back + 0.06f}, DarkWood});
        }
    boxes.push_back({{-0.015f, -half, -0.42f}, {0.015f, half, -0.39f}, String});
    return boxes;
}

Boxes Crossbow()
{
    return {{{-0.1f, -0.3f, -0.12f}, {0.1f, 1.7f, 0.12f}, Wood},
            {{-0.95f, 1.35f, -0.06f}, {0.95f, 1.5f, 0.06f}, DarkSteel},
            {{-0.9f, 1.2f, -0.02f}, {0.9f, 1.25f, 0.02f}, String},
            {{-0.04f, 0.2f, -0.3f}, {0.04f, 0.5f, -0.12f}, DarkSteel}};
}

Boxes Shield(int cellsHigh, int value)
{
    const int face = MaterialFor(value, Wood, ShieldPaint, ShieldPaint);
    // Icons over two cells high get the longer plate, which the extra box below carries down to
    // -1.95.
    const float bottom = cellsHigh > 2 ? -1.5f : -0.9f, width = cellsHigh > 2 ? 0.75f : 0.7f;
    Boxes boxes = {{{-0.08f, bottom, -width}, {0.08f, 0.5f, width}, face},
                   {{-0.1f, 0.42f, -width - 0.04f}, {0.1f, 0.56f, width + 0.04f}, Bronze},
                   {{-0.2f, -0.35f, -0.2f}, {-0.08f, 0.0f, 0.2f}, Bronze}};
    // A kite narrows to its point.
    if (cellsHigh > 2)
        boxes.push_back({{-0.08f, bottom - 0.45f, -0.35f}, {0.08f, bottom, 0.35f}, face});
    return boxes;
}

// Common and dear helmets are alike. The shell's half width of 0.42 clears the first male head's
// 0.36.
Boxes Helmet(int value)
{
    if (WorthOf(value) == Worth::Cheap)
        return {{{-0.41f, 0.55f, -0.43f}, {0.41f, 1.0f, 0.43f}, Leather},
                {{-0.43f, 0.52f, -0.45f}, {0.43f, 0.6f, 0.45f}, Grip}};
    return {{{-0.42f, 0.5f, -0.44f}, {0.42f, 1.02f, 0.44f}, Steel},
            {{-0.2f, 1.02f, -0.2f}, {0.2f, 1.12f, 0.2f}, DarkSteel},
            {{-0.05f, 0.28f, 0.43f}, {0.05f, 0.6f, 0.48f}, DarkSteel},
            {{-0.44f, 0.2f, -0.1f}, {-0.36f, 0.55f, 0.35f}, Steel},
            {{0.36f, 0.2f, -0.1f}, {0.44f, 0.55f, 0.35f}, Steel}};
}

// Over the worn body's chest, a little larger than it, about the chest point.
Boxes Breastplate(int value)
{
    // About the CHEST point the worn body's chest box spans 0.9 sideways and 0.35 up and down, so
    // these sizes must grow with it.
    const int cell = MaterialFor(value, Padded, Steel, DarkSteel);
    return {{{-0.96f, -0.45f, -0.53f}, {0.96f, 0.4f, 0.53f}, cell},
            {{-1.1f, 0.25f, -0.45f}, {-0.8f, 0.5f, 0.45f}, cell},
            {{0.8f, 0.25f, -0.45f}, {1.1f, 0.5f, 0.45f}, cell}};
}

// Wrapped round the right forearm, whose point lies on its outer side.
Boxes Bracer()
{
    // The RIGHTARM point is 0.28 out from the forearm's axis, so the arm spans x from -0.49 to
    // -0.07 here and the leather clears it by 0.03 on each side.
    return {{{-0.52f, -0.45f, -0.26f}, {-0.04f, -0.05f, 0.26f}, Leather}};
}

Boxes Boots()
{
    Boxes boxes;
    for (const float side : {-1.0f, 1.0f})
    {
        // The 0.4 width is added only on the outer side, giving x from -0.45 to -0.05 and from
        // 0.05 to 0.45, low corner first.
        boxes.push_back({{side * 0.05f - (side < 0 ? 0.4f : 0.0f), 0.0f, -0.3f},
                         {side * 0.05f + (side > 0 ? 0.4f : 0.0f), 1.0f, 0.3f},
                         Leather});
        boxes.push_back({{side * 0.05f - (side < 0 ? 0.4f : 0.0f), 0.0f, 0.3f},
                         {side * 0.05f + (side > 0 ? 0.4f : 0.0f), 0.32f, 0.75f},
                         Leather});
    }
    return boxes;
}

Boxes Belt()
{
    return {{{-0.7f, 0.0f, -0.12f}, {0.7f, 0.1f, 0.12f}, Leather},
            {{-0.16f, 0.0f, -0.16f}, {0.16f, 0.14f, 0.16f}, Gold}};
}
} // namespace

// The limits belong to the upper kind: 149 is cheap, 150 common, 499 common and 500 dear.
Worth WorthOf(int value)
{
    return value < 150 ? Worth::Cheap : value < 500 ? Worth::Common : Worth::Dear;
}

formats::RgbaImage GearPicture()
{
    return PalettePicture(kGearPalette, 83);
}

// Keys match exactly, case included, and an unknown one gives nullopt rather than an empty list.
std::optional<std::vector<PaintedBox>> GearBoxes(const std::string& type, int cellsHigh, int value)
{
    // A cell of the icon is a little over a unit of the weapon.
    const float length = 1.1f * static_cast<float>(std::max(cellsHigh, 1));
    if (type == "SWORD")
        return Sword(length);
    if (type == "CLUB")
        return Club(length, value);
    if (type == "AXE")
        return Axe(length);
    if (type == "HAMMER")
        return Hammer(length);
    if (type == "SPEAR" || type == "POLEARM")
        return Spear(length, type == "POLEARM");
    if (type == "STAFF")
        return Staff(length);
    if (type == "BOW")
        return Bow(length);
    if (type == "CROSSBOW")
        return Crossbow();
    if (type == "SHIELD")
        return Shield(cellsHigh, value);
    if (type == "HELMET")
        return Helmet(value);
    if (type == "SHIRT")
        return Breastplate(value);
    if (type == "GLOVES")
        return Bracer();
    if (type == "BOOTS")
        return Boots();
    if (type == "BELT")
        return Belt();
    return std::nullopt;
}
} // namespace content
