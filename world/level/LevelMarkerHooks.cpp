// The level's set-up from markers: the portals it may hold are not taken away yet, so a portal placed again
// stands beside the old one.
#include "world/level/Level.h"

void Level::RemovePortal() {}
