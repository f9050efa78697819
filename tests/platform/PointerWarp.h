#pragma once

// Moves the display's pointer to a point of the desktop from a connection of its own, as another program
// (a remote desktop, a test driver) does: the game's window hears of it only through its own events.
// False without a display.
bool WarpPointerFromOutside(int desktopX, int desktopY);
