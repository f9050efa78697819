#pragma once

class Character;
class Level;

// Puts the targets of the hero's quests for the level's depth into a level just entered; `restored` says
// the level was laid back from the hero's snapshot of it.
void PlaceQuestTargets(Character& hero, Level& level, bool restored);
