#include "ui/ConfirmDialog.h"

#include "app/Material.h"
#include "ui/DialogButtons.h"
#include "ui/PopupLayout.h"

namespace
{
constexpr float kFirstX = 424.0f;
constexpr float kSecondX = 600.0f;
} // namespace

ConfirmDialog::ConfirmDialog(GraphicsDevice* device, RefManager* resources, Settings* settings,
                             AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    Build(device);
}

void ConfirmDialog::Build(GraphicsDevice* device)
{
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    smallPopupTexture = LoadColorKeyedTexture(device, "MENUS/popup.png");
    tallPopupTexture = LoadColorKeyedTexture(device, "MENUS/popup3.png");
    auto* art = FromId<Material>(buttonsTexture);
    const DialogButtonArt rects = DialogButtonRects(art);
    firstButton = AddCaptionedButton(device, art, kFirstX, kSmallDialogButtonY, kDialogButtonWidth,
                                     kDialogButtonHeight, rects.normal, rects.hover, kDialogYes, "Yes");
    secondButton = AddCaptionedButton(device, art, kSecondX, kSmallDialogButtonY, kDialogButtonWidth,
                                      kDialogButtonHeight, rects.normal, rects.hover, kDialogNo, "No");
    popupImage = sprites.AddToFront(new UiImage(
        device, FromId<Material>(smallPopupTexture), kPopupCentreX, kPopupCentreY, kPopupWidth,
        kTallPopupHeight, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    messageLabel = texts.AddToFront(new TextLabel(device, FontTexture(), Font(), "Confirm?", kPopupCentreX,
                                                  kSmallPopupTextY, 1.0f, false, TextLabel::kAlignCentre,
                                                  kVirtualScreenWidth, kVirtualScreenHeight));
    messageLabel->SetWrapWidth(device, kPopupWrapWidth);
}

void ConfirmDialog::Show(GraphicsDevice* device, const std::string& text, const std::string& firstCaption,
                         int firstId, const std::string& secondCaption, int secondId, float textScale)
{
    open = true;
    messageLabel->SetText(device, text);
    messageLabel->SetScale(device, textScale);
    const PopupLayout layout = LayOutPopup(messageLabel->GetTextHeight());
    tall = layout.tall;
    const float buttonY = tall ? kTallDialogButtonY : kSmallDialogButtonY;
    firstButton->SetPosition(kFirstX, buttonY);
    secondButton->SetPosition(kSecondX, buttonY);
    popupImage->SetSize(kPopupWidth, layout.frameHeight);
    popupImage->material = FromId<Material>(tall ? tallPopupTexture : smallPopupTexture);
    messageLabel->SetPosition(kPopupCentreX, layout.textY, kVirtualScreenWidth, kVirtualScreenHeight);
    SetAnswer(device, *firstButton, firstCaption, firstId);
    SetAnswer(device, *secondButton, secondCaption, secondId);
    ResetInput();
}

bool ConfirmDialog::IsMouseOver()
{
    const PopupBounds bounds = PopupFrameBounds(tall);
    return CursorInside(bounds.left, bounds.top, bounds.right, bounds.bottom);
}
