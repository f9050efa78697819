/*
 * Puts two buttons side by side in a centred pop-up and refits them each time a question is shown.
 * The constructor's captions and ids are placeholders that Show replaces. Show also lets the base
 * choose the frame, then moves the button row to suit it.
 */
#include "ui/ConfirmDialog.h"

#include "ui/DialogButtons.h"

namespace
{
// The two positions are 88 units either side of 512; being 176 apart, buttons 148 wide leave a gap
// of 28.
constexpr float kFirstX = 424.0f;
constexpr float kSecondX = 600.0f;
} // namespace

ConfirmDialog::ConfirmDialog(GraphicsDevice* device, RefManager* resources, Settings* settings,
                             AppStateQueue* stateQueue)
    : CentredPopup(device, resources, settings, stateQueue, "Confirm?", kSmallPopupTextY)
{
    Material* art = ButtonArt();
    const DialogButtonArt rects = DialogButtonRects(art);
    firstButton = AddCaptionedButton(device, art, kFirstX, kSmallDialogButtonY, kDialogButtonWidth,
                                     kDialogButtonHeight, rects.normal, rects.hover, kDialogYes, "Yes");
    secondButton = AddCaptionedButton(device, art, kSecondX, kSmallDialogButtonY, kDialogButtonWidth,
                                      kDialogButtonHeight, rects.normal, rects.hover, kDialogNo, "No");
}

void ConfirmDialog::Show(GraphicsDevice* device, const std::string& text, const std::string& firstCaption,
                         int firstId, const std::string& secondCaption, int secondId, float textScale)
{
    open = true;
    // Text and scale both change the wrapped height, so they precede LayOutMessage, and tall is up
    // to date only after it.
    messageLabel->SetText(device, text);
    messageLabel->SetScale(device, textScale);
    LayOutMessage();
    const float buttonY = tall ? kTallDialogButtonY : kSmallDialogButtonY;
    firstButton->SetPosition(kFirstX, buttonY);
    secondButton->SetPosition(kSecondX, buttonY);
    SetAnswer(device, *firstButton, firstCaption, firstId);
    SetAnswer(device, *secondButton, secondCaption, secondId);
    ResetInput();
}
