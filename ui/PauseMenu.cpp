/*
 * Builds a fixed pop-up of one colour-keyed background and two captioned buttons that share a
 * texture, then leaves stepping and drawing to the base class. The two button ids are what tells
 * the choices apart, and the only behaviour added here is the hit test over the background.
 */
#include "ui/PauseMenu.h"

#include "app/Material.h"

namespace
{
constexpr float kCentreX = 512.0f;
constexpr float kPopupY = 384.0f;
constexpr float kPopupWidth = 512.0f;
constexpr float kPopupHeight = 256.0f;
constexpr float kButtonWidth = 256.0f;
constexpr float kButtonHeight = 48.0f;
constexpr float kSaveY = 364.0f;
constexpr float kResumeY = 424.0f;
} // namespace

PauseMenu::PauseMenu(GraphicsDevice* device, RefManager* resources, Settings* settings,
                     AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    Build(device);
}

void PauseMenu::Build(GraphicsDevice* device)
{
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    popupTexture = LoadColorKeyedTexture(device, "MENUS/popup.png");
    auto* art = FromId<Material>(buttonsTexture);
    // Both states are 48 texels tall in the same picture: hover covers rows 0 to 48, normal 49 to
    // 97.
    const TextureRect normal = TexelRect(art, 0, 49, 256, 97);
    const TextureRect hover = TexelRect(art, 0, 0, 256, 48);
    AddCaptionedButton(device, art, kCentreX, kSaveY, kButtonWidth, kButtonHeight, normal, hover,
                       kSaveAndExit, "Save and Exit");
    AddCaptionedButton(device, art, kCentreX, kResumeY, kButtonWidth, kButtonHeight, normal, hover,
                       kResumeGame, "Resume Game");
    sprites.AddToFront(new UiImage(device, FromId<Material>(popupTexture), kCentreX, kPopupY, kPopupWidth,
                                   kPopupHeight, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorCentre, kVirtualScreenWidth,
                                   kVirtualScreenHeight));
}

bool PauseMenu::IsMouseOver()
{
    // The background is placed by its centre, so half its size goes to each side: x 256 to 768, y
    // 256 to 512.
    return CursorInside(kCentreX - kPopupWidth / 2, kPopupY - kPopupHeight / 2, kCentreX + kPopupWidth / 2,
                        kPopupY + kPopupHeight / 2);
}
