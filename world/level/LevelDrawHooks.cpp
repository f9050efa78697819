// The level's draw passes of characters, their rings, items and the props that take the projected light:
// until they are drawn, the level's frame shows the world and the props alone.
#include "world/level/Level.h"

void Level::DrawPropsProjected(const Matrix&, const Matrix&, Material*, const Camera*, bool) {}

void Level::DrawAlignmentRings(SceneLighting*, const Matrix&, const Camera*) {}

void Level::DrawItems(SceneLighting*, const Matrix&, const Camera*) {}
