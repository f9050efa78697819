#pragma once

#include "ui/StatsSheetWindow.h"

// The hero's statistics sheet on the left half: his name with his fame's title and his line's numeral, his
// level, experience and fame with what the next step needs, his statistics, and the "+" buttons that spend
// his unspent points.
class CharacterStatsWindow : public StatsSheetWindow
{
  public:
    CharacterStatsWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                         AppStateQueue* stateQueue);
};
