#include "ui/InfoPopup.h"

#include "app/Material.h"
#include "ui/DialogButtons.h"
#include "ui/PopupLayout.h"
#include "world/client/GameUiServices.h"

InfoPopup::InfoPopup(GraphicsDevice* device, RefManager* resources, Settings* settings,
                     AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    Build(device);
}

void InfoPopup::Build(GraphicsDevice* device)
{
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    smallFrameTexture = LoadColorKeyedTexture(device, "MENUS/popup.png");
    tallFrameTexture = LoadColorKeyedTexture(device, "MENUS/popup3.png");
    auto* art = FromId<Material>(buttonsTexture);
    const DialogButtonArt rects = DialogButtonRects(art);
    button = AddCaptionedButton(device, art, kPopupCentreX, kSmallDialogButtonY, kDialogButtonWidth,
                                kDialogButtonHeight, rects.normal, rects.hover, kDismiss, "Done");
    frameImage = sprites.AddToFront(new UiImage(
        device, FromId<Material>(smallFrameTexture), kPopupCentreX, kPopupCentreY, kPopupWidth,
        kTallPopupHeight, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    messageLabel = texts.AddToFront(
        new TextLabel(device, FontTexture(), Font(), "This is a tip", kPopupCentreX, kSmallPopupTextY, 1.0f,
                      false, TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    messageLabel->SetWrapWidth(device, kPopupWrapWidth);
}

void InfoPopup::Show(GraphicsDevice* device, const std::string& text, const std::string& caption, int id)
{
    open = true;
    messageLabel->SetText(device, text);
    SetAnswer(device, *button, caption, id == -1 ? kDismiss : id);
    const PopupLayout layout = LayOutPopup(messageLabel->GetTextHeight());
    tall = layout.tall;
    button->SetPosition(kPopupCentreX, tall ? kTallDialogButtonY : kSmallDialogButtonY);
    frameImage->SetSize(kPopupWidth, layout.frameHeight);
    frameImage->material = FromId<Material>(tall ? tallFrameTexture : smallFrameTexture);
    messageLabel->SetPosition(kPopupCentreX, layout.textY, kVirtualScreenWidth, kVirtualScreenHeight);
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

bool InfoPopup::IsMouseOver()
{
    const PopupBounds bounds = PopupFrameBounds(tall);
    return CursorInside(bounds.left, bounds.top, bounds.right, bounds.bottom);
}
