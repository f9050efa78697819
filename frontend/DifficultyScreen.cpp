/*
 * Lets the player pick one difficulty and carries it into the game's choices. A click changes only
 * the difficulty member; RenderScene derives the look of the buttons from it, and Accept copies it
 * to the client and requests the next screen. The Road decides whether there is a way back and
 * where Accept leads, so derived screens need no code beyond their constructor.
 */
#include "frontend/DifficultyScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/Material.h"
#include "frontend/ChoiceButton.h"
#include "frontend/HandOver.h"
#include "world/client/Client.h"
#include "world/level/Difficulty.h"

#include <string>

namespace
{
constexpr float kCornerX = 700.0f;
constexpr float kAcceptY = 580.0f;
constexpr float kBackY = 640.0f;
constexpr float kColumnX = 512.0f;
constexpr float kTitleY = 290.0f;
constexpr float kFirstY = 350.0f;
constexpr float kSpacing = 50.0f;
// A centred button's caption sits above its centre.
constexpr float kCentredCaptionY = -15.0f;
} // namespace

DifficultyScreen::DifficultyScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                   FrontEnd* frontEnd)
    : DifficultyScreen(resources, settings, stateQueue, frontEnd, Road{true, front_end_screen::kHeroCreation})
{
}

DifficultyScreen::DifficultyScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                   FrontEnd* frontEnd, Road road)
    : MenuScreen(resources, settings, stateQueue, frontEnd), road(road)
{
}

void DifficultyScreen::Create(GraphicsDevice* device)
{
    LoadMenuArt(device);
    AddLogo(device);
    AddMenuButton(device, kCornerX, kAcceptY, kAccept, "Accept");
    if (road.hasBack)
        AddMenuButton(device, kCornerX, kBackY, kBack, "Back");
    AddText(new TextLabel(device, FontTexture(), Font(), "Select Difficulty", kColumnX, kTitleY, 1.0f, false,
                          TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    // Ids and places both follow from the value: value 2 gets the id kFirstDifficulty + 2 and y
    // 450 (350 + 2 * 50). HandleMouse turns the id back by subtracting.
    for (int value = 0; value < kDifficultyCount; ++value)
        difficultyButtons[static_cast<size_t>(value)] =
            AddMenuButton(device, kColumnX, kFirstY + kSpacing * static_cast<float>(value), kAnchorCentre,
                          0.0f, kCentredCaptionY, kFirstDifficulty + value,
                          std::string(kDifficultyNames[static_cast<size_t>(value)]));
}

void DifficultyScreen::RenderScene(GraphicsDevice*)
{
    // The sheet holds the lit form in rows 0 to 48 and the plain one in rows 49 to 97.
    const Material* sheet = FromId<Material>(buttonTexture);
    const ChoiceForms forms{TexelRect(sheet, 0.0f, 49.0f, 256.0f, 97.0f),
                            TexelRect(sheet, 0.0f, 0.0f, 256.0f, 48.0f)};
    // Before Create has stored the buttons a slot may be null, hence the test.
    for (int value = 0; value < kDifficultyCount; ++value)
        if (UiButton* button = difficultyButtons[static_cast<size_t>(value)])
            ShowChoice(*button, forms, value == difficulty);
}

int DifficultyScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    const int id = HandleClick(mouse.WasPressed(0), true);
    // The road is tested here too, so a screen without a Back button does not act on its id.
    if (id == kBack && road.hasBack)
        stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
    else if (id == kAccept)
        Accept();
    else if (id >= kFirstDifficulty && id < kFirstDifficulty + kDifficultyCount)
        difficulty = id - kFirstDifficulty;
    return id;
}

void DifficultyScreen::Accept()
{
    // Without a client the choice is not stored, yet the next screen is still requested.
    if (Client* game = GameOf(*this))
        game->choices.difficulty = difficulty;
    stateQueue->RequestMenu(road.next, 0.0f);
}
