#pragma once

#include "tools/content/FigureArt.h"

#include <optional>
#include <string>
#include <vector>

namespace content
{
// The models of the gear a hero holds and wears, one painted static mesh per item type, shaped so that they
// read both on the ground and at the body's points: weapons from their grip along +y (the hands hold items
// along the point's y axis), a shield as a plate in the y-z plane facing -x (outward from the left
// forearm), a helmet around the head from the neck, a breastplate about the chest point, a bracer on the
// right forearm. They are painted from the gear's picture "gear.png" beside them.
inline constexpr const char* kGearPicture = "ITEMS/gear.png";
formats::RgbaImage GearPicture();

// The cheap, the common and the dear kind of a piece, by what it is worth: its metal, its cloth or mail.
enum class Worth
{
    Cheap,
    Common,
    Dear
};
Worth WorthOf(int value);

// The boxes of an item of the type key ("SWORD", "SHIELD" ...) whose icon is `cellsHigh` cells tall and
// whose value is `value`; none for a type that is no gear.
std::optional<std::vector<PaintedBox>> GearBoxes(const std::string& type, int cellsHigh, int value);
} // namespace content
