#pragma once

#include "ui/CentredPopup.h"

// The centred yes-or-no pop-up: a message and two buttons whose captions and ids the caller picks at every
// Show. The dialog keeps answering clicks until whoever asked closes it.
class ConfirmDialog : public CentredPopup
{
  public:
    static constexpr float kSmallTextHeight = kSmallPopupTextHeight;

    ConfirmDialog(GraphicsDevice* device, RefManager* resources, Settings* settings,
                  AppStateQueue* stateQueue);

    // Opens (or lays out again) with the message and the two buttons; clears the dialog's own input.
    void Show(GraphicsDevice* device, const std::string& text, const std::string& firstCaption, int firstId,
              const std::string& secondCaption, int secondId, float textScale);

    UiButton* firstButton = nullptr;
    UiButton* secondButton = nullptr;
};
