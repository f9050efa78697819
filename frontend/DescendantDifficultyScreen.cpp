/*
 * Differs from the base screen by its Road alone: the false drops the Back button, and creation
 * comes next.
 */
#include "frontend/DescendantDifficultyScreen.h"

#include "app/FrontEndScreens.h"

DescendantDifficultyScreen::DescendantDifficultyScreen(RefManager* resources, Settings* settings,
                                                       AppStateQueue* stateQueue, FrontEnd* frontEnd)
    : DifficultyScreen(resources, settings, stateQueue, frontEnd,
                       Road{false, front_end_screen::kDescendantCreation})
{
}
