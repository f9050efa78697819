#pragma once

#include "frontend/PetSelectScreen.h"

// A descendant's pet: the pet screen with Back leading to the descendant's creation. Its kind is its own,
// apart from a new hero's pet.
class DescendantPetScreen : public PetSelectScreen
{
  public:
    DescendantPetScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                        FrontEnd* frontEnd);
};
