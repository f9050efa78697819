#pragma once

// Every 2D layout and hit test of the game is made on a virtual screen of this size, whatever the back buffer
// is: the cursor is scaled onto it and the overlay pass projects it over the whole frame.
inline constexpr int kVirtualScreenWidth = 1024;
inline constexpr int kVirtualScreenHeight = 768;
