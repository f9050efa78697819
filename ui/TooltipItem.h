#pragma once

// The tooltip of an item on the cursor or under the pointer: the trading price while a merchant's goods are
// shown, the name, free sockets, the weapon, armour or jewellery figures, the magic or that it is not yet
// identified, what a gem adds, the requirements as the hero meets them, and the hints of scrolls, other
// usable items and pet food.

#include "ui/Tooltip.h"

TooltipText BuildItemTooltip(const Item& item, const TooltipFacts& facts);
