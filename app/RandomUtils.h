#pragma once

// Random values in closed ranges over the game's generator (platform/core/Random.h). Every
// call with a real range draws exactly one value, so seeded sequences stay reproducible.

// lo + draw mod (hi - lo + 1); lo without drawing when hi <= lo.
int RandomInt(int lo, int hi);
// lo + draw * (hi - lo) / 32767, both ends reachable; lo without drawing when lo == hi.
// A range given high end first gives a value between the two.
float RandomFloat(float lo, float hi);

// The float nearest 1/32767, which turns a draw into [0, 1].
inline constexpr float kRandUnit = 3.0518509e-5f;
