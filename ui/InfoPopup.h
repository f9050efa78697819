#pragma once

#include "ui/CentredPopup.h"

// The in-game message box: a message in the centred pop-up with one button under it. The button answers
// the id its Show named; with the usual 26 ("OK", "Done") the popup closes itself, any other id is left to
// the interface owner.
class InfoPopup : public CentredPopup
{
  public:
    static constexpr int kDismiss = 26;

    InfoPopup(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);

    // Opens (or replaces the message at once); id -1 gives the button the usual 26. Clears the popup's own
    // input.
    void Show(GraphicsDevice* device, const std::string& text, const std::string& caption, int id);
    // The hover, then a click on a 26 button closes the popup and makes every window of the owner forget
    // its input, so the same click does nothing else; then the pressed flags go.
    void Step(const WindowStep& step) override;

    UiButton* button = nullptr;
};
