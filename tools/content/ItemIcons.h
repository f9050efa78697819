#pragma once

#include "tools/content/GearModels.h"
#include "tools/content/IconArt.h"

#include <string>

namespace content
{
// The metals and the bone the icons share, so a sword's steel and a helm's are one colour.
inline constexpr Colour kIconIron{0.6f, 0.61f, 0.64f};
inline constexpr Colour kIconSteel{0.8f, 0.83f, 0.9f};
inline constexpr Colour kIconDarkSteel{0.38f, 0.4f, 0.46f};
inline constexpr Colour kIconGold{0.95f, 0.74f, 0.3f};
inline constexpr Colour kIconBone{0.9f, 0.86f, 0.74f};

// What an item block says of its icon: its type key ("SWORD", "POTION" ...), the stem of the icon's file
// ("potion_red"), its value and the icon's size in pixels.
struct IconItem
{
    std::string type;
    std::string stem;
    int value = 0;
    int width = 48, height = 48;
};

// A picture of what the item is, at the icon's size, with its alpha image following the silhouette. Weapons
// and the fishing pole are drawn along the icon's length (corner to corner when it is two cells wide); the
// cheap, the common and the dear pieces of one kind differ in their metal. A type with no picture of its own
// shows a small pouch.
IconPictures ItemIconPictures(const IconItem& item);
// Long things: the weapons and the pole.
IconPictures LongItemIcon(const IconItem& item);
} // namespace content
