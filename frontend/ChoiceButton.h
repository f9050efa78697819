#pragma once

#include "app/CacheList.h"
#include "app/widgets/UiButton.h"

class GraphicsDevice;
class Material;

// The two forms of a button among choices (a difficulty, a gender, a pet). The chosen one shows its lit
// form also while the cursor is away, so the player sees what stands chosen; the others light up only
// under the cursor. Both forms are set on every call, so a choice that moved on gives its form back.
struct ChoiceForms
{
    TextureRect normal;
    TextureRect lit;
};

void ShowChoice(UiButton& button, const ChoiceForms& forms, bool chosen);

// The creation screens' pair of 49 x 49 icons (male and female, dog and cat), side by side above the name,
// cut from the same places of their sheets.
enum class ChoiceSide
{
    Left,
    Right,
};
ChoiceForms IconChoiceForms(const Material* sheet, ChoiceSide side);
// The icon button of that side, centred at its place, with the click sound and no hover sound.
UiButton* MakeIconChoice(GraphicsDevice* device, Material* sheet, ResourceId clickSample, ChoiceSide side,
                         int id);
