// Do-nothing body of counting a death for the character's quests: no quest advances yet.
#include "characters/Character.h"

void Character::CountQuestKill(Level&, Character*) {}
