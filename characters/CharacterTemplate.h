#pragma once

// The rules that turn a monster template into a creature's looks, attacks, sounds, spells, material and
// template effects; a monster made from its template runs them all once, and a transformation runs them
// again for the template it takes on. Each reads the template and writes the character, and reports nothing:
// what is missing (a particle, an animation, a sound, a spell) is left out.

#include <cstdint>
#include <string>

class Character;
class MonsterTemplate;

namespace character_template
{
// The particle of the template's blood, the red blood turned to stars when the settings ask.
int32_t BloodParticle(const Character& character, const MonsterTemplate& source);
// The animation list an ANIMATION_PATH names: a folder's "animation.dat", or the file itself; empty for none.
std::string AnimationListPath(const std::string& animationPath);
// The template's body, collision mesh and animations, then the rule that a run no faster than the walk is
// no run.
void BuildVisuals(Character& character, const MonsterTemplate& source);
// Copies of the template's attacks, each with the index of its animation in the body (-1 when missing).
void CopyAttacks(Character& character, const MonsterTemplate& source);
// Only the undead take damage of the UNDEAD type.
void ApplyUndeadRule(Character& character);
// The swing, strike and miss sounds under their animations, then the template's own sound events.
void AddSounds(Character& character, const MonsterTemplate& source);
// The material that replaces the body's first while drawn, with that one's settings.
void MakeMaterialOverride(Character& character, const MonsterTemplate& source);
// The template's spells into the rows of their spheres.
void PlaceSpells(Character& character, const MonsterTemplate& source);
// The template's passive effects, then its usage effects.
void AddTemplateEffects(Character& character, const MonsterTemplate& source);
} // namespace character_template
