#pragma once

#include "ui/CentredPopup.h"

// The hint pop-up: one tip in the centred pop-up, a "Done" button and a "Display Tips" check box that
// switches every later tip off or on at once (the SHOWTIPS setting). It shows the text it is given and
// knows nothing of where tips come from.
class TipWindow : public CentredPopup
{
  public:
    static constexpr int kDone = 26;
    static constexpr int kCheckBox = 40;

    TipWindow(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);

    // Opens (a new tip replaces one still open) and clears the window's own input.
    void Show(GraphicsDevice* device, const std::string& text);
    // With the cursor the owner put in: "Done" closes the window and makes every window forget its input;
    // the check box flips SHOWTIPS and its art; then the pressed flags go.
    void Step(const WindowStep& step) override;
    // The check box shows the setting: ticked while tips are on.
    void UpdateCheckBox();

    UiButton* checkBox = nullptr;
    UiButton* doneButton = nullptr;
    TextLabel* checkBoxLabel = nullptr;
};
