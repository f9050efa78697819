/*
 * Gives choice buttons their plain and lit looks and builds the paired icon buttons.
 * IconChoiceForms cuts both looks from the sheet, MakeIconChoice starts a button with them, and
 * ShowChoice later swaps the resting look as the choice moves.
 */
#include "frontend/ChoiceButton.h"

#include "platform/core/VirtualScreen.h"

namespace
{
constexpr float kIconSize = 49.0f;
constexpr float kIconY = 540.0f;
constexpr float kLeftX = 472.0f;
constexpr float kRightX = 552.0f;
// The icons' places in the sheet, in texels: the plain form above the lit one.
constexpr float kLeftColumn = 155.0f;
// The left icon ends at texel 203 (155 + 48), so three texels separate the columns.
constexpr float kRightColumn = 206.0f;
constexpr float kNormalTop = 103.0f;
constexpr float kLitTop = 155.0f;
constexpr float kIconTexels = 48.0f;
} // namespace

void ShowChoice(UiButton& button, const ChoiceForms& forms, bool chosen)
{
    button.SetNormalRect(chosen ? forms.lit : forms.normal);
    button.SetHoverRect(forms.lit);
}

ChoiceForms IconChoiceForms(const Material* sheet, ChoiceSide side)
{
    const float left = side == ChoiceSide::Left ? kLeftColumn : kRightColumn;
    return {TexelRect(sheet, left, kNormalTop, left + kIconTexels, kNormalTop + kIconTexels),
            TexelRect(sheet, left, kLitTop, left + kIconTexels, kLitTop + kIconTexels)};
}

UiButton* MakeIconChoice(GraphicsDevice* device, Material* sheet, ResourceId clickSample, ChoiceSide side,
                         int id)
{
    const ChoiceForms forms = IconChoiceForms(sheet, side);
    // The button is a bare new, so the caller has to take ownership.
    return new UiButton(device, sheet, 0, clickSample, side == ChoiceSide::Left ? kLeftX : kRightX, kIconY,
                        kIconSize, kIconSize, forms.normal, forms.lit, kAnchorCentre, id, kVirtualScreenWidth,
                        kVirtualScreenHeight);
}
