/*
 * Hands the pet screen its Back target; everything else it does is inherited.
 */
#include "frontend/DescendantPetScreen.h"

#include "app/FrontEndScreens.h"

DescendantPetScreen::DescendantPetScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                         FrontEnd* frontEnd)
    : PetSelectScreen(resources, settings, stateQueue, frontEnd, front_end_screen::kDescendantCreation)
{
}
