// The drag and drop of items: what a click on an item or spell slot does with what the hand holds.
#include "ui/GameUI.h"

void GameUI::HandleSlotClick(RunningGame&, Level*, int32_t) {}

void GameUI::HandleRightClick(RunningGame&, Level*) {}
