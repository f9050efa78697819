/*
 * Builds one message box with a single button and reuses it: Show rewrites its text, caption and
 * answer id, and Step closes it only on kDismiss.
 */
#include "ui/InfoPopup.h"

#include "ui/DialogButtons.h"
#include "ui/GameUI.h"

InfoPopup::InfoPopup(GraphicsDevice* device, RefManager* resources, Settings* settings,
                     AppStateQueue* stateQueue)
    : CentredPopup(device, resources, settings, stateQueue, "This is a tip", kSmallPopupTextY)
{
    Material* art = ButtonArt();
    const DialogButtonArt rects = DialogButtonRects(art);
    button = AddCaptionedButton(device, art, kPopupCentreX, kSmallDialogButtonY, kDialogButtonWidth,
                                kDialogButtonHeight, rects.normal, rects.hover, kDismiss, "Done");
}

void InfoPopup::Show(GraphicsDevice* device, const std::string& text, const std::string& caption, int id)
{
    open = true;
    messageLabel->SetText(device, text);
    SetAnswer(device, *button, caption, id == -1 ? kDismiss : id);
    LayOutMessage();
    // The height depends on tall, so the button is placed after the message is laid out.
    button->SetPosition(kPopupCentreX, tall ? kTallDialogButtonY : kSmallDialogButtonY);
    ResetInput();
}

void InfoPopup::Step(const WindowStep& step)
{
    if (!open)
        return;
    // Without a window the cursor stays where it was, and the hover is still worked out from it.
    if (step.window)
        mouse.UpdateCursor(step.window);
    UpdateHover();
    if (ClickedButton(mouse.WasPressed(0) || mouse.WasDoubleClicked(0)) == kDismiss)
    {
        open = false;
        if (step.owner)
            step.owner->ResetWindowInput();
    }
    // Runs whether or not the button was hit, so a press does not carry into the next Step.
    keyboard.ClearPressed();
    mouse.ClearPressed();
}
