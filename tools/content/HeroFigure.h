#pragma once

#include "tools/formats/SkinnedMeshFile.h"

namespace content
{
// The worn models on the hero's skeleton: armour takes the upper body's place, boots the whole body's (the
// hips and legs come with them), gloves are drawn over the hands. They are painted from the hero's own
// picture, so they lie beside it in "PLAYER/", in one of the gear's cells of that picture.
enum class WornPart
{
    Armour,
    Boots,
    Gloves,
};
enum class WornCell
{
    Padded = 12,
    Mail,
    Scale,
    Leather,
};
formats::SkinnedMeshFile HeroWornMesh(WornPart part, WornCell cell);
} // namespace content
