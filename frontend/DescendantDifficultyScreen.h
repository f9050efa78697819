#pragma once

#include "frontend/DifficultyScreen.h"

// The difficulty of a retired hero's descendant: the difficulty screen without its way back, so the
// descendant road only leads on, to descendant creation. Its choice is its own, apart from a new hero's.
class DescendantDifficultyScreen : public DifficultyScreen
{
  public:
    DescendantDifficultyScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                               FrontEnd* frontEnd);
};
