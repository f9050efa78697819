/*
 * Adds no behaviour of its own: it hands StatsSheetWindow a default-constructed layout and
 * inherits the rest.
 */
#include "ui/CharacterStatsWindow.h"

CharacterStatsWindow::CharacterStatsWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                                           AppStateQueue* stateQueue)
    : StatsSheetWindow(device, resources, settings, stateQueue, StatsSheetLayout{})
{
}
