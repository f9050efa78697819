// The tooltip of what the pointer rests on.
#include "ui/GameUI.h"

void GameUI::BuildTooltip(GraphicsDevice*, RunningGame&) {}
