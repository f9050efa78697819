/*
 * Builds the main menu and turns each button's id into a request on the state queue. The continue
 * button is owned here rather than left to the base, because it goes in and out of the button list
 * depending on whether saved games exist. That check is made in OnEnter, which Create also calls
 * at its end.
 */
#include "frontend/MainMenuScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/Settings.h"
#include "app/StringUtils.h"
#include "world/client/Client.h"

namespace
{
constexpr const char* kSplashFile = "xklogo_menu.jpg";
constexpr const char* kSplashAlphaFile = "xklogo_menu_a.jpg";
// The splash picture's bottom-right corner.
constexpr float kSplashRight = 1014.0f;
constexpr float kSplashBottom = 758.0f;
constexpr float kVersionX = 16.0f;
constexpr float kVersionY = 735.0f;
constexpr float kVersionScale = 0.75f;
constexpr float kButtonX = 45.0f;
constexpr float kNewGameY = 420.0f;
constexpr float kContinueY = 360.0f;
constexpr float kOptionsY = 480.0f;
constexpr float kCreditsY = 540.0f;
constexpr float kQuitY = 600.0f;
} // namespace

MainMenuScreen::MainMenuScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                               FrontEnd* frontEnd)
    : MenuScreen(resources, settings, stateQueue, frontEnd)
{
}

MainMenuScreen::~MainMenuScreen()
{
    // The button is deleted by its own pointer here, so the base's list must let go of it first.
    RemoveButton(continueButton.get());
}

std::string MainMenuScreen::VersionText() const
{
    return "Version " + FloatToString(settings->GetFloat(FloatSetting::Version));
}

void MainMenuScreen::Create(GraphicsDevice* device)
{
    LoadMenuArt(device);
    // The picture's size is known only once it is loaded, so its place is worked out from the
    // lower right corner: a width of 300 puts its left edge at 1014 - 300 = 714.
    AddOptionalPicture(
        device, kSplashFile, kSplashAlphaFile, [](float width) { return kSplashRight - width; },
        [](float height) { return kSplashBottom - height; });
    AddLogo(device);
    versionLabel = AddText(new TextLabel(device, FontTexture(), Font(), VersionText(), kVersionX, kVersionY,
                                         kVersionScale, false, TextLabel::kAlignLeft, kVirtualScreenWidth,
                                         kVirtualScreenHeight));
    AddMenuButton(device, kButtonX, kNewGameY, kNewGame, "New Game");
    continueButton.reset(AddMenuButton(device, kButtonX, kContinueY, kContinueGame, "Continue Game"));
    AddMenuButton(device, kButtonX, kOptionsY, kOptions, "Options");
    AddMenuButton(device, kButtonX, kCreditsY, kCredits, "Credits");
    AddMenuButton(device, kButtonX, kQuitY, kQuit, "Quit");
    // AddMenuButton has already put the continue button in the list, so this must come after it,
    // to take the button out again when there are no saves.
    OnEnter();
}

void MainMenuScreen::OnEnter()
{
    MenuScreen::OnEnter();
    // Taken out in either case, so that entering the menu repeatedly cannot list the button twice.
    RemoveButton(continueButton.get());
    if (continueButton && !ListSavedGames().empty())
        AddButton(continueButton.get());
}

void MainMenuScreen::Render(GraphicsDevice* device)
{
    if (versionLabel)
        versionLabel->SetText(device, VersionText());
    MenuScreen::Render(device);
}

int MainMenuScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    // Yields the id of the button hit, or -1, which matches no case below and is returned
    // unchanged.
    const int id = HandleClick(mouse.WasPressed(0), true);
    switch (id)
    {
    case kNewGame:
        stateQueue->RequestMenu(front_end_screen::kDifficulty, 0.0f);
        break;
    case kContinueGame:
        stateQueue->RequestMenu(front_end_screen::kLoadGame, 0.0f);
        break;
    case kOptions:
        stateQueue->RequestMenu(front_end_screen::kOptions, 0.0f);
        break;
    case kCredits:
        stateQueue->RequestMenu(front_end_screen::kCredits, 0.0f);
        break;
    case kQuit:
        // Quitting is a program state of its own, so it is pushed directly instead of being
        // requested as a menu.
        stateQueue->Push(AppStateQueue::kStateQuit, 0.0f);
        break;
    default:
        break;
    }
    return id;
}
