#include "ui/TipWindow.h"

#include "app/Material.h"
#include "app/Settings.h"
#include "ui/DialogButtons.h"
#include "ui/PopupLayout.h"
#include "world/client/GameUiServices.h"

namespace
{
constexpr float kCheckBoxX = 690.0f;
constexpr float kCheckBoxWidth = 70.0f;
constexpr float kCheckBoxHeight = 47.0f;
constexpr float kCheckLabelX = 650.0f;
constexpr float kInitialTextY = 172.0f;

// Where the buttons and the check box's caption stand under each frame.
struct TipRows
{
    float done, checkBox, checkLabel;
};
constexpr TipRows kShortRows{420.0f, 460.0f, 445.0f};
constexpr TipRows kTallRows{548.0f, 588.0f, 573.0f};
} // namespace

TipWindow::TipWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                     AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    Build(device);
}

void TipWindow::Build(GraphicsDevice* device)
{
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    shortFrameTexture = LoadColorKeyedTexture(device, "MENUS/popup.png");
    tallFrameTexture = LoadColorKeyedTexture(device, "MENUS/popup3.png");
    auto* art = FromId<Material>(buttonsTexture);
    const DialogButtonArt rects = DialogButtonRects(art);
    doneButton = AddCaptionedButton(device, art, kPopupCentreX, kTallRows.done, kDialogButtonWidth,
                                    kDialogButtonHeight, rects.normal, rects.hover, kDone, "Done");
    frameImage = sprites.AddToFront(new UiImage(
        device, FromId<Material>(shortFrameTexture), kPopupCentreX, kPopupCentreY, kPopupWidth,
        kTallPopupHeight, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    tipLabel = texts.AddToFront(new TextLabel(device, FontTexture(), Font(), "This is a tip", kPopupCentreX,
                                              kInitialTextY, 1.0f, false, TextLabel::kAlignCentre,
                                              kVirtualScreenWidth, kVirtualScreenHeight));
    tipLabel->SetWrapWidth(device, kPopupWrapWidth);
    checkBox = buttons.AddToFront(new UiButton(device, art, 0, clickSample, kCheckBoxX, kTallRows.checkBox,
                                               kCheckBoxWidth, kCheckBoxHeight, {}, {}, kAnchorCentre,
                                               kCheckBox, kVirtualScreenWidth, kVirtualScreenHeight));
    checkBoxLabel = texts.AddToFront(
        new TextLabel(device, FontTexture(), Font(), "Display Tips", kCheckLabelX, kTallRows.checkLabel, 1.0f,
                      false, TextLabel::kAlignRight, kVirtualScreenWidth, kVirtualScreenHeight));
    UpdateCheckBox();
}

void TipWindow::UpdateCheckBox()
{
    const Material* art = FromId<Material>(buttonsTexture);
    const bool ticked = settings->GetInt(IntSetting::ShowTips) != 0;
    const TextureRect rect = ticked ? TexelRect(art, 182, 196, 251, 242) : TexelRect(art, 111, 196, 180, 242);
    checkBox->SetNormalRect(rect);
    checkBox->SetHoverRect(rect);
}

void TipWindow::Show(GraphicsDevice* device, const std::string& text)
{
    open = true;
    tipLabel->SetText(device, text);
    const PopupLayout layout = LayOutPopup(tipLabel->GetTextHeight());
    tall = layout.tall;
    const TipRows& rows = tall ? kTallRows : kShortRows;
    checkBox->SetPosition(kCheckBoxX, rows.checkBox);
    doneButton->SetPosition(kPopupCentreX, rows.done);
    checkBoxLabel->SetPosition(kCheckLabelX, rows.checkLabel, kVirtualScreenWidth, kVirtualScreenHeight);
    frameImage->SetSize(kPopupWidth, layout.frameHeight);
    frameImage->material = FromId<Material>(tall ? tallFrameTexture : shortFrameTexture);
    tipLabel->SetPosition(kPopupCentreX, layout.textY, kVirtualScreenWidth, kVirtualScreenHeight);
    UpdateCheckBox();
    ResetInput();
}

void TipWindow::Update(GameUiServices& owner)
{
    if (!open)
        return;
    UpdateHover();
    const int id = ClickedButton(mouse.WasPressed(0) || mouse.WasDoubleClicked(0));
    if (id == kDone)
    {
        open = false;
        owner.ResetWindowInput();
    }
    else if (id == kCheckBox)
    {
        settings->SetInt(IntSetting::ShowTips, settings->GetInt(IntSetting::ShowTips) != 0 ? 0 : 1);
        UpdateCheckBox();
    }
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

bool TipWindow::IsMouseOver()
{
    const PopupBounds bounds = PopupFrameBounds(tall);
    return CursorInside(bounds.left, bounds.top, bounds.right, bounds.bottom);
}
