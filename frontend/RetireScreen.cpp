/*
 * Shows the farewell as a sequence driven by the fade. OnEnter() restarts it from black and marks
 * the text as due, the first Render() fills the text in, and Update() links the two buttons when
 * the fade-in ends. A click on one of them makes HandleMouse() unlink both, store the choice and
 * start the fade-out, whose end makes Update() request the chosen menu. Create() has to run first,
 * since it makes the label, the buttons and the fade's quad.
 */
#include "frontend/RetireScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/Material.h"
#include "app/SoundManager.h"
#include "frontend/HandOver.h"
#include "world/client/Client.h"

namespace
{
constexpr float kPictureX = 768.0f;
constexpr float kPictureY = 344.0f;
constexpr float kPictureSize = 512.0f;
constexpr float kTextX = 20.0f;
constexpr float kTextY = 200.0f;
constexpr float kTextWrap = 510.0f;
constexpr float kButtonX = 724.0f;
constexpr float kDescendantY = 650.0f;
constexpr float kRetireY = 700.0f;

constexpr const char* kFarewell =
    "At last, your \bjourney\b is complete...  \bWearied\b from your long years of \badventure\b, you at "
    "last settle down, and pass your \blegacy\b onto a \byounger\b hero. They will \bcarry on\b your name, "
    "\bfighting\b new battles, \brighting\b old wrongs, and pursuing their own \bDorn...\b\n\n";
} // namespace

RetireScreen::RetireScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                           FrontEnd* frontEnd)
    : MenuScreen(resources, settings, stateQueue, frontEnd)
{
}

RetireScreen::~RetireScreen()
{
    // The buttons belong to this class and are destroyed before the base class destructor runs, so
    // their pointers must leave the base's list here.
    ShowChoices(false);
}

const char* RetireScreen::FarewellText()
{
    return kFarewell;
}

void RetireScreen::Create(GraphicsDevice* device)
{
    LoadMenuArt(device);
    fade.Create(device, *settings);
    Material* picture = FromId<Material>(LoadColorKeyedTexture(device, "MENUS/retire.png"));
    AddSprite(new UiImage(device, picture, kPictureX, kPictureY, kPictureSize, kPictureSize, 0.0f, 0.0f, 1.0f,
                          1.0f, kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    text = AddText(new TextLabel(device, FontTexture(), Font(), "", kTextX, kTextY, 1.0f, false,
                                 TextLabel::kAlignLeft, kVirtualScreenWidth, kVirtualScreenHeight));
    text->SetWrapWidth(device, kTextWrap);
    descendantButton.reset(
        AddMenuButton(device, kButtonX, kDescendantY, kCreateDescendant, "Create Descendent"));
    retireButton.reset(AddMenuButton(device, kButtonX, kRetireY, kRetireForever, "Retire Forever"));
    ShowChoices(false);
}

void RetireScreen::ShowChoices(bool shown)
{
    // Unlinking first keeps each button in the list at most once, even when the choices are shown
    // twice in a row.
    RemoveButton(descendantButton.get());
    RemoveButton(retireButton.get());
    if (!shown)
        return;
    if (descendantButton)
        AddButton(descendantButton.get());
    if (retireButton)
        AddButton(retireButton.get());
}

bool RetireScreen::ChoicesShown() const
{
    // ShowChoices() links and unlinks both buttons together, so finding this one answers for both.
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element == retireButton.get())
            return true;
    return false;
}

void RetireScreen::OnEnter()
{
    textDue = true;
    fade.Restart();
    ShowChoices(false);
    if (frontEnd && frontEnd->soundManager)
        frontEnd->soundManager->StopMusic();
    MenuScreen::OnEnter();
}

void RetireScreen::Update(Window* window, float seconds)
{
    switch (fade.Advance(seconds))
    {
    // Advance() reports this step once per fade-out, so the menu is requested once.
    case ScreenFade::Step::OutDone:
        stateQueue->RequestMenu(choice == kCreateDescendant ? front_end_screen::kDescendantDifficulty
                                                            : front_end_screen::kMainMenu,
                                0.0f);
        OnLeave();
        break;
    case ScreenFade::Step::InDone:
        ShowChoices(true);
        break;
    case ScreenFade::Step::Moving:
        break;
    }
    MenuScreen::Update(window, seconds);
}

int RetireScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    const int id = HandleClick(mouse.WasPressed(0), true);
    // An id counts only while the buttons are linked, so a click during a fade cannot change the
    // choice.
    if ((id == kRetireForever || id == kCreateDescendant) && ChoicesShown())
    {
        ShowChoices(false);
        choice = id;
        fade.FadeOut();
    }
    return id;
}

void RetireScreen::Render(GraphicsDevice* device)
{
    // Setting the text needs the device, which OnEnter() does not receive, so it waits for the
    // first frame drawn after entry. Without a game the farewell stands alone.
    if (textDue && text)
    {
        const Client* game = GameOf(*this);
        text->SetText(device, std::string(kFarewell) + (game ? game->retirementSummary : std::string()));
        textDue = false;
    }
    MenuScreen::Render(device);
    fade.Draw(device);
}

void RetireScreen::RestoreDevice(GraphicsDevice* device)
{
    fade.Refill(device, *settings);
}
