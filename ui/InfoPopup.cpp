#include "ui/InfoPopup.h"

#include "ui/DialogButtons.h"
#include "world/client/GameUiServices.h"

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
    button->SetPosition(kPopupCentreX, tall ? kTallDialogButtonY : kSmallDialogButtonY);
    ResetInput();
}

void InfoPopup::Update(GameUiServices& owner)
{
    if (!open)
        return;
    UpdateHover();
    if (ClickedButton(mouse.WasPressed(0) || mouse.WasDoubleClicked(0)) == kDismiss)
    {
        open = false;
        owner.ResetWindowInput();
    }
    keyboard.ClearPressed();
    mouse.ClearPressed();
}
