#pragma once

#include "ui/GameWindow.h"
#include "ui/PopupLayout.h"

// What the centred pop-ups (the confirm dialog, the info popup, the tip window) share: the click sound, the
// button atlas, the small and the tall frame with the frame sprite, and the message word-wrapped at 490
// units. A message up to 80 units tall gets the small frame (y 256 to 512) with its first line at 300, a
// longer one the tall frame (y 128 to 640) with the message centred on the screen's middle.
class CentredPopup : public GameWindow
{
  public:
    // Loads the art and makes the frame sprite and the message label with its first text at (512, textY).
    CentredPopup(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                 const std::string& initialText, float initialTextY);

    // The frame of the layout shown, edges included; false while closed.
    bool IsMouseOver() override;

    UiImage* frameImage = nullptr;
    ResourceId smallFrameTexture = 0;
    ResourceId tallFrameTexture = 0;
    ResourceId buttonsTexture = 0;
    TextLabel* messageLabel = nullptr;
    // Which frame the last layout chose.
    bool tall = false;

  protected:
    // Picks the frame for the message as laid out now and places the message; the caller places its buttons.
    void LayOutMessage();
    Material* ButtonArt() const;
};
