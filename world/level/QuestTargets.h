#pragma once

class Character;
class Level;

// Puts into a level just entered the targets of the hero's quests (the carried ones in order, then the
// master quest) that belong to its depth and are not done: every such quest on a level built afresh, only
// those not placed before on a level laid back from the hero's snapshot (restored). When any was placed on a
// level the hero has a snapshot of, the level gains its visitors once.
void PlaceQuestTargets(Character& hero, Level& level, bool restored);
