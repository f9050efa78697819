#pragma once

#include "ui/GameWindow.h"

class GameUiServices;

// The in-game message box: a message in the centred pop-up with one button under it. A message up to 80
// units tall gets the small frame, a longer one the tall frame with the message centred on the screen. The
// button answers the id its Show named; with the usual 26 ("OK", "Done") the popup closes itself, any other
// id is left to the interface owner.
class InfoPopup : public GameWindow
{
  public:
    static constexpr int kDismiss = 26;

    InfoPopup(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);

    // Opens (or replaces the message at once); id -1 gives the button the usual 26. Clears the popup's own
    // input.
    void Show(GraphicsDevice* device, const std::string& text, const std::string& caption, int id);
    // With the cursor the owner put in: the hover, then a click on a 26 button closes the popup and makes
    // every window forget its input, so the same click does nothing else; then the pressed flags go.
    void Update(GameUiServices& owner);
    bool IsMouseOver();

    UiImage* frameImage = nullptr;
    ResourceId smallFrameTexture = 0;
    ResourceId tallFrameTexture = 0;
    ResourceId buttonsTexture = 0;
    TextLabel* messageLabel = nullptr;
    UiButton* button = nullptr;
    bool tall = false;

  private:
    void Build(GraphicsDevice* device);
};
