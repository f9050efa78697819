#pragma once

#include "frontend/MenuScreen.h"

// The credits: the game's logo and seven blocks of names on one page, over the backdrop, with a "Done"
// button back to the main menu. Nothing else leaves it, neither a click beside the button nor a key.
class CreditsScreen : public MenuScreen
{
  public:
    static constexpr int kDone = 0;

    CreditsScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd);

    void Create(GraphicsDevice* device) override;
    int HandleMouse(Window* window) override;
};
