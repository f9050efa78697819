/*
 * Runs one timed story page whose closing step a derived class supplies. CreatePage() builds the
 * widgets, StartPage() resets the pictures and the fade, and Update() then moves text, pictures
 * and fade together. The end of the fade-in links the button, a click on it unlinks it and starts
 * the fade-out, and the end of that calls Finish(). Whether the button can be pressed is recorded
 * only by its place in the screen's list.
 */
#include "frontend/StoryPageScreen.h"

#include "app/Material.h"
#include "app/SoundManager.h"
#include "frontend/FrontEnd.h"

namespace
{
constexpr float kPictureSize = 512.0f;
constexpr float kBottomShadeY = 640.0f;
constexpr float kBottomShadeHeight = 129.0f;
constexpr float kTopShadeY = -1.0f;
constexpr float kTopShadeHeight = 48.0f;
// The shade's picture fades from clear at its top to black; the top shade shows it upside down.
constexpr float kShadeClearV = 0.1f;
constexpr float kTextWrap = 510.0f;
constexpr float kContinueX = 724.0f;
constexpr float kContinueY = 700.0f;
} // namespace

StoryPageScreen::StoryPageScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                 FrontEnd* frontEnd, Pictures pictures)
    : MenuScreen(resources, settings, stateQueue, frontEnd), pictures(pictures)
{
}

StoryPageScreen::~StoryPageScreen()
{
    // The page owns the button, which is destroyed before the base class and its list, so the list
    // must let go of it first.
    RemoveButton(continueButton.get());
}

void StoryPageScreen::CreatePage(GraphicsDevice* device, const char* startText, float textX, float textY,
                                 float textScale)
{
    LoadMenuArt(device);
    fade.Create(device, *settings);
    Material* shade = FromId<Material>(LoadTexture(device, "MENUS/black.png", "MENUS/gradient.png"));
    Material* first = FromId<Material>(LoadColorKeyedTexture(device, pictures.first));
    Material* second = FromId<Material>(LoadColorKeyedTexture(device, pictures.second));
    // Sprites go to the front of the list and are drawn from its head, so those added last are
    // drawn first. Adding the shades before the pictures is what puts the shades on top.
    AddSprite(new UiImage(device, shade, 0.0f, kBottomShadeY, kVirtualScreenWidth, kBottomShadeHeight, 0.0f,
                          kShadeClearV, 1.0f, 1.0f, kAnchorTopLeft, kVirtualScreenWidth,
                          kVirtualScreenHeight));
    AddSprite(new UiImage(device, shade, 0.0f, kTopShadeY, kVirtualScreenWidth, kTopShadeHeight, 0.0f, 1.0f,
                          1.0f, kShadeClearV, kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight));
    firstPicture =
        AddSprite(new UiImage(device, first, pictures.x, kPictureStart, kPictureSize, kPictureSize, 0.0f,
                              0.0f, 1.0f, 1.0f, kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    secondPicture = AddSprite(new UiImage(device, second, pictures.x, kPictureStart - kPictureGap,
                                          kPictureSize, kPictureSize, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorCentre,
                                          kVirtualScreenWidth, kVirtualScreenHeight));
    text = AddText(new TextLabel(device, FontTexture(), Font(), "", textX, textY, textScale, false,
                                 TextLabel::kAlignLeft, kVirtualScreenWidth, kVirtualScreenHeight));
    text->SetWrapWidth(device, kTextWrap);
    text->SetText(device, startText);
    continueButton.reset(AddMenuButton(device, kContinueX, kContinueY, kContinue, "Continue..."));
    // The button is made now but stays out of the list until the fade-in ends.
    RemoveButton(continueButton.get());
}

void StoryPageScreen::StartPage()
{
    pictureOffset = kPictureStart;
    fade.Restart();
    RemoveButton(continueButton.get());
    if (frontEnd && frontEnd->soundManager)
        frontEnd->soundManager->StopMusic();
}

void StoryPageScreen::PlacePictures()
{
    if (firstPicture)
        firstPicture->SetPosition(pictures.x, pictureOffset);
    if (secondPicture)
        secondPicture->SetPosition(pictures.x, pictureOffset - kPictureGap);
}

void StoryPageScreen::Update(Window* window, float seconds)
{
    MoveText(seconds);
    // At 20 a second the way from 344 to 1024 takes 34 seconds. The second picture meanwhile goes
    // from -336 to 344, so it stops where the first one began.
    pictureOffset = std::min(pictureOffset + kPictureSpeed * seconds, kPictureEnd);
    PlacePictures();
    switch (fade.Advance(seconds))
    {
    case ScreenFade::Step::OutDone:
        // The base update below still runs on this page afterwards, so Finish() must not destroy
        // it.
        Finish();
        break;
    case ScreenFade::Step::InDone:
        if (continueButton)
            AddButton(continueButton.get());
        break;
    case ScreenFade::Step::Moving:
        break;
    }
    MenuScreen::Update(window, seconds);
}

int StoryPageScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    const int id = HandleClick(mouse.WasPressed(0), true);
    if (id == kContinue && ContinueShown())
    {
        RemoveButton(continueButton.get());
        fade.FadeOut();
    }
    return id;
}

bool StoryPageScreen::ContinueShown() const
{
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element == continueButton.get())
            return true;
    return false;
}

void StoryPageScreen::Render(GraphicsDevice* device)
{
    // Unlike RenderWidgets(), this draws the texts before the sprites, so text that reaches the
    // shades is covered by them.
    RenderTexts(device);
    RenderSprites(device);
    RenderButtons(device);
    RenderDropDowns(device);
    fade.Draw(device);
}

void StoryPageScreen::RestoreDevice(GraphicsDevice* device)
{
    fade.Refill(device, *settings);
}
