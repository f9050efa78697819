#pragma once

#include "frontend/MenuScreen.h"

#include <memory>

// The hub of the menus: the logo leads here and the other screens' Back and Done buttons return here. It
// offers "New Game", "Continue Game" (only while a saved game exists), "Options", "Credits" and "Quit", with
// the game's logo, the version of the installed data and, when the file is there, a splash picture in the
// lower right corner.
class MainMenuScreen : public MenuScreen
{
  public:
    // The buttons' ids; 3 is none.
    static constexpr int kNewGame = 0;
    static constexpr int kContinueGame = 1;
    static constexpr int kOptions = 2;
    static constexpr int kCredits = 4;
    static constexpr int kQuit = 5;

    MainMenuScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd);
    ~MainMenuScreen() override;

    void Create(GraphicsDevice* device) override;
    // The base's clearing, then "Continue Game" shown only when the saved-game folder holds a saved game, as
    // it is at this moment.
    void OnEnter() override;
    // The version text follows the setting on every frame.
    void Render(GraphicsDevice* device) override;
    int HandleMouse(Window* window) override;

    // Kept apart from the button list so that it can leave it and come back.
    const UiButton* GetContinueButton() const { return continueButton.get(); }
    const TextLabel* GetVersionLabel() const { return versionLabel; }

  private:
    std::string VersionText() const;

    std::unique_ptr<UiButton> continueButton;
    TextLabel* versionLabel = nullptr;
};
