/*
 * Adds no behaviour of its own: the title, the two neighbouring screens and the flag in its Road
 * steer the inherited hero creation.
 */
#include "frontend/DescendantCreationScreen.h"

#include "app/FrontEndScreens.h"

DescendantCreationScreen::DescendantCreationScreen(RefManager* resources, Settings* settings,
                                                   AppStateQueue* stateQueue, FrontEnd* frontEnd)
    : HeroCreationScreen(resources, settings, stateQueue, frontEnd,
                         Road{"Descendent Name", front_end_screen::kDescendantDifficulty,
                              front_end_screen::kDescendantPet, true})
{
}
