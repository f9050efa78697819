#pragma once

#include "tools/content/IconArt.h"

#include <string>

namespace content
{
// The icon of the spell whose icon file has the stem ("firebolt"), of the sphere ("ATTACK", "DEFENSE",
// "CHARM"), at the size given: its sign, haloed in the sphere's colour, the mask following sign and halo.
// A stem with no sign of its own shows a star.
IconPictures SpellIconPictures(const std::string& stem, const std::string& sphere, int width, int height);
} // namespace content
