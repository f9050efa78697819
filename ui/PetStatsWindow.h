#pragma once

#include "ui/StatsSheetWindow.h"

// The pet's statistics sheet on the right half: its name, level, experience and statistics. A pet spends its
// level-up points itself, so its "+" buttons (on the left half, away from its values) only show for points
// it got some other way.
class PetStatsWindow : public StatsSheetWindow
{
  public:
    PetStatsWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                   AppStateQueue* stateQueue);
};
