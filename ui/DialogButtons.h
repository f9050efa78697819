#pragma once

#include "app/widgets/WidgetQuad.h"

// The 148 x 48 buttons of the two-button dialogs, cut from the menu button atlas ("MENUS/buttons.png").
inline constexpr float kDialogButtonWidth = 148.0f;
inline constexpr float kDialogButtonHeight = 48.0f;
// The buttons' row under the small and under the tall centred pop-up.
inline constexpr float kSmallDialogButtonY = 460.0f;
inline constexpr float kTallDialogButtonY = 588.0f;
// The ids the dialogs start with, before a Show gives them the caller's.
inline constexpr int kDialogYes = 26;
inline constexpr int kDialogNo = 27;

struct DialogButtonArt
{
    TextureRect normal;
    TextureRect hover;
};

inline DialogButtonArt DialogButtonRects(const Material* atlas)
{
    return {TexelRect(atlas, 108, 145, 256, 193), TexelRect(atlas, 108, 97, 256, 145)};
}
