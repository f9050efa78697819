#pragma once

// The centred pop-ups (the confirm dialog, the info popup, the tip window) share one frame: the small
// "MENUS/popup.png" (512 x 256) while their message is at most 80 units tall, the tall "MENUS/popup3.png"
// (512 x 512) with the message centred on the screen's middle beyond that.
inline constexpr float kPopupCentreX = 512.0f;
inline constexpr float kPopupCentreY = 384.0f;
inline constexpr float kPopupWidth = 512.0f;
inline constexpr float kSmallPopupHeight = 256.0f;
inline constexpr float kTallPopupHeight = 512.0f;
inline constexpr float kPopupWrapWidth = 490.0f;
inline constexpr float kSmallPopupTextY = 300.0f;
inline constexpr float kSmallPopupTextHeight = 80.0f;

struct PopupLayout
{
    bool tall;
    float frameHeight;
    float textY;
};

inline PopupLayout LayOutPopup(float textHeight)
{
    if (textHeight <= kSmallPopupTextHeight)
        return {false, kSmallPopupHeight, kSmallPopupTextY};
    return {true, kTallPopupHeight, kPopupCentreY - textHeight / 2};
}

struct PopupBounds
{
    float left, top, right, bottom;
};

inline PopupBounds PopupFrameBounds(bool tall)
{
    const float half = (tall ? kTallPopupHeight : kSmallPopupHeight) / 2;
    return {kPopupCentreX - kPopupWidth / 2, kPopupCentreY - half, kPopupCentreX + kPopupWidth / 2,
            kPopupCentreY + half};
}
