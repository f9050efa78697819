#include "ui/ConfirmDialog.h"

#include "app/Material.h"
#include "ui/DialogButtons.h"

namespace
{
constexpr float kCentreX = 512.0f;
constexpr float kCentreY = 384.0f;
constexpr float kFirstX = 424.0f;
constexpr float kSecondX = 600.0f;
constexpr float kSmallButtonY = 460.0f;
constexpr float kTallButtonY = 588.0f;
constexpr float kPopupWidth = 512.0f;
constexpr float kSmallHeight = 256.0f;
constexpr float kTallHeight = 512.0f;
constexpr float kSmallTextY = 300.0f;
constexpr float kWrapWidth = 490.0f;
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
    firstButton = AddCaptionedButton(device, art, kFirstX, kSmallButtonY, kDialogButtonWidth,
                                     kDialogButtonHeight, rects.normal, rects.hover, kDialogYes, "Yes");
    secondButton = AddCaptionedButton(device, art, kSecondX, kSmallButtonY, kDialogButtonWidth,
                                      kDialogButtonHeight, rects.normal, rects.hover, kDialogNo, "No");
    popupImage = sprites.AddToFront(new UiImage(device, FromId<Material>(smallPopupTexture), kCentreX,
                                                kCentreY, kPopupWidth, kTallHeight, 0.0f, 0.0f, 1.0f, 1.0f,
                                                kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    messageLabel = texts.AddToFront(new TextLabel(device, FontTexture(), Font(), "Confirm?", kCentreX,
                                                  kSmallTextY, 1.0f, false, TextLabel::kAlignCentre,
                                                  kVirtualScreenWidth, kVirtualScreenHeight));
    messageLabel->SetWrapWidth(device, kWrapWidth);
}

void ConfirmDialog::Show(GraphicsDevice* device, const std::string& text, const std::string& firstCaption,
                         int firstId, const std::string& secondCaption, int secondId, float textScale)
{
    open = true;
    messageLabel->SetText(device, text);
    messageLabel->SetScale(device, textScale);
    const float height = messageLabel->GetTextHeight();
    tall = height > kSmallTextHeight;
    const float buttonY = tall ? kTallButtonY : kSmallButtonY;
    firstButton->SetPosition(kFirstX, buttonY);
    secondButton->SetPosition(kSecondX, buttonY);
    popupImage->SetSize(kPopupWidth, tall ? kTallHeight : kSmallHeight);
    popupImage->material = FromId<Material>(tall ? tallPopupTexture : smallPopupTexture);
    const float textY = tall ? kCentreY - height / 2 : kSmallTextY;
    messageLabel->SetPosition(kCentreX, textY, kVirtualScreenWidth, kVirtualScreenHeight);
    SetAnswer(device, *firstButton, firstCaption, firstId);
    SetAnswer(device, *secondButton, secondCaption, secondId);
    ResetInput();
}

bool ConfirmDialog::IsMouseOver()
{
    const float half = (tall ? kTallHeight : kSmallHeight) / 2;
    return CursorInside(kCentreX - kPopupWidth / 2, kCentreY - half, kCentreX + kPopupWidth / 2,
                        kCentreY + half);
}
