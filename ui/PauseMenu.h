#pragma once

#include "ui/GameWindow.h"

// The pop-up the game pauses under: "Save and Exit" and "Resume Game". It only reports which was clicked;
// the interface owner opens it, closes it and saves.
class PauseMenu : public GameWindow
{
  public:
    static constexpr int kSaveAndExit = 9;
    static constexpr int kResumeGame = 13;

    PauseMenu(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);

    // The pop-up's rectangle, edges included.
    bool IsMouseOver() override;

    ResourceId popupTexture = 0;
    ResourceId buttonsTexture = 0;

  private:
    void Build(GraphicsDevice* device);
};
