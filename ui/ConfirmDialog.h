#pragma once

#include "ui/GameWindow.h"
#include "ui/PopupLayout.h"

// The centred yes-or-no pop-up: a message and two buttons whose captions and ids the caller picks at every
// Show. A message up to 80 units tall gets the small pop-up, a longer one the tall pop-up with the message
// centred on the screen. The dialog keeps answering clicks until whoever asked closes it.
class ConfirmDialog : public GameWindow
{
  public:
    static constexpr float kSmallTextHeight = kSmallPopupTextHeight;

    ConfirmDialog(GraphicsDevice* device, RefManager* resources, Settings* settings,
                  AppStateQueue* stateQueue);

    // Opens (or lays out again) with the message and the two buttons; clears the dialog's own input.
    void Show(GraphicsDevice* device, const std::string& text, const std::string& firstCaption, int firstId,
              const std::string& secondCaption, int secondId, float textScale);
    bool IsMouseOver();

    UiImage* popupImage = nullptr;
    ResourceId smallPopupTexture = 0;
    ResourceId tallPopupTexture = 0;
    ResourceId buttonsTexture = 0;
    TextLabel* messageLabel = nullptr;
    UiButton* firstButton = nullptr;
    UiButton* secondButton = nullptr;
    bool tall = false;

  private:
    void Build(GraphicsDevice* device);
};
