// Do-nothing body of placing the targets of the hero's quests in an entered level: no target is placed yet.
#include "world/level/QuestTargets.h"

void PlaceQuestTargets(Character&, Level&, bool) {}
