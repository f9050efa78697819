/*
 * Runs a pop-up that shows one message with a button to dismiss it and a check box tied to the
 * ShowTips setting. The constructor builds the widgets once; Show then fills in the text, picks
 * one of two sets of rows and opens the window, and Step handles clicks while it is open. The
 * setting is the only record of the tick, so UpdateCheckBox has to run after each change made
 * here.
 */
#include "ui/TipWindow.h"

#include "app/Material.h"
#include "app/Settings.h"
#include "ui/DialogButtons.h"
#include "ui/GameUI.h"
#include "ui/PopupLayout.h"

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
// Both sets keep the same spacing: the caption 25 and the check box 40 units below the button, as
// in 420, 445 and 460.
constexpr TipRows kShortRows{420.0f, 460.0f, 445.0f};
constexpr TipRows kTallRows{548.0f, 588.0f, 573.0f};
} // namespace

TipWindow::TipWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                     AppStateQueue* stateQueue)
    : CentredPopup(device, resources, settings, stateQueue, "This is a tip", kInitialTextY)
{
    Material* art = ButtonArt();
    const DialogButtonArt rects = DialogButtonRects(art);
    doneButton = AddCaptionedButton(device, art, kPopupCentreX, kTallRows.done, kDialogButtonWidth,
                                    kDialogButtonHeight, rects.normal, rects.hover, kDone, "Done");
    // The empty rectangles are placeholders until UpdateCheckBox, at the end of the constructor,
    // picks the art.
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
    const Material* art = ButtonArt();
    const bool ticked = settings->GetInt(IntSetting::ShowTips) != 0;
    const TextureRect rect = ticked ? TexelRect(art, 182, 196, 251, 242) : TexelRect(art, 111, 196, 180, 242);
    checkBox->SetNormalRect(rect);
    checkBox->SetHoverRect(rect);
}

void TipWindow::Show(GraphicsDevice* device, const std::string& text)
{
    open = true;
    messageLabel->SetText(device, text);
    // The new text must be in the label before it is laid out, and tall is read only after that,
    // so the rows match this message.
    LayOutMessage();
    const TipRows& rows = tall ? kTallRows : kShortRows;
    checkBox->SetPosition(kCheckBoxX, rows.checkBox);
    doneButton->SetPosition(kPopupCentreX, rows.done);
    checkBoxLabel->SetPosition(kCheckLabelX, rows.checkLabel, kVirtualScreenWidth, kVirtualScreenHeight);
    UpdateCheckBox();
    ResetInput();
}

void TipWindow::Step(const WindowStep& step)
{
    if (!open)
        return;
    const int id = StepClicked(step);
    if (id == kDone)
    {
        open = false;
        if (step.owner)
            step.owner->ResetWindowInput();
    }
    else if (id == kCheckBox)
    {
        // Any non-zero setting counts as on and becomes 0; 0 becomes 1.
        settings->SetInt(IntSetting::ShowTips, settings->GetInt(IntSetting::ShowTips) != 0 ? 0 : 1);
        UpdateCheckBox();
    }
    ClearPressed();
}
