#pragma once

// The tooltip of a spell under the pointer: what a click does, the spell's school, target, casting time,
// mana, duration, one line per effect at the hero's skill in the school, the requirements and the
// description.

#include "ui/Tooltip.h"

class ItemEffect;

// `castable` says the pointer rests on the spell book's active-spell button while the spell is the active
// one: a click casts it from there.
TooltipText BuildSpellTooltip(const SpellTemplate& spell, Character& hero, bool castable);

// One effect's line (with its leading line break) at the school skill, or "" for an effect whose first two
// values are both 0. `payload` names the effect by the school: an attack's payload harms, the rest help.
std::string SpellEffectLine(const SpellTemplate& spell, const ItemEffect& effect, const Character& hero,
                            int32_t skill, bool payload);
