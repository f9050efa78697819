#pragma once

#include "frontend/HeroCreationScreen.h"

// A retired hero's descendant: hero creation with the title "Descendent Name", Back to the descendant's
// difficulty and the descendant's pet after Accept, which gives the descendant the retired hero's generation
// plus one. Its looks are its own, apart from a new hero's.
class DescendantCreationScreen : public HeroCreationScreen
{
  public:
    DescendantCreationScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                             FrontEnd* frontEnd);
};
