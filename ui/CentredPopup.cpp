/*
 * Builds the art, frame sprite and message label that the centred pop-ups share, and fits the
 * frame to whatever message the label holds. A derived class sets the label's text and scale,
 * calls LayOutMessage, then reads tall to place its own buttons. The hit test uses the same flag,
 * so the area under the cursor follows the frame last laid out.
 */
#include "ui/CentredPopup.h"

#include "app/Material.h"

CentredPopup::CentredPopup(GraphicsDevice* device, RefManager* resources, Settings* settings,
                           AppStateQueue* stateQueue, const std::string& initialText, float initialTextY)
    : GameWindow(device, resources, settings, stateQueue)
{
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    smallFrameTexture = LoadColorKeyedTexture(device, "MENUS/popup.png");
    tallFrameTexture = LoadColorKeyedTexture(device, "MENUS/popup3.png");
    // The sprite starts with the small art at the tall height; LayOutMessage sets art and height
    // together.
    frameImage = sprites.AddToFront(new UiImage(
        device, FromId<Material>(smallFrameTexture), kPopupCentreX, kPopupCentreY, kPopupWidth,
        kTallPopupHeight, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    messageLabel = texts.AddToFront(new TextLabel(device, FontTexture(), Font(), initialText, kPopupCentreX,
                                                  initialTextY, 1.0f, false, TextLabel::kAlignCentre,
                                                  kVirtualScreenWidth, kVirtualScreenHeight));
    messageLabel->SetWrapWidth(device, kPopupWrapWidth);
}

Material* CentredPopup::ButtonArt() const
{
    return FromId<Material>(buttonsTexture);
}

void CentredPopup::LayOutMessage()
{
    // The height is that of the wrapped text, so text and scale must be final before this call.
    const PopupLayout layout = LayOutPopup(messageLabel->GetTextHeight());
    tall = layout.tall;
    frameImage->SetSize(kPopupWidth, layout.frameHeight);
    frameImage->material = FromId<Material>(tall ? tallFrameTexture : smallFrameTexture);
    messageLabel->SetPosition(kPopupCentreX, layout.textY, kVirtualScreenWidth, kVirtualScreenHeight);
}

bool CentredPopup::IsMouseOver()
{
    const PopupBounds bounds = PopupFrameBounds(tall);
    return CursorInside(bounds.left, bounds.top, bounds.right, bounds.bottom);
}
