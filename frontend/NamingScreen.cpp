/*
 * Builds the widgets shared by screens that ask for a name and one of two icons, and routes clicks
 * and keys to them. A derived screen calls CreateNaming once, passes its click ids to
 * HandleNamingClick and calls LightChoice when its choice changes. The Accept button and Enter
 * both end in the derived Accept, while the name's line is laid out again from the entry on each
 * draw.
 */
#include "frontend/NamingScreen.h"

#include "app/AppStateQueue.h"
#include "app/Material.h"
#include "data/NameGenerator.h"
#include "frontend/ChoiceButton.h"

namespace
{
constexpr float kCornerX = 700.0f;
constexpr float kAcceptY = 580.0f;
constexpr float kBackY = 640.0f;
constexpr float kCentreX = 512.0f;
constexpr float kTitleY = 600.0f;
constexpr float kEntryY = 640.0f;
constexpr float kRandomNameY = 720.0f;
constexpr float kCentredCaptionY = -15.0f;
// Heroes and pets draw their names from the same word lists.
constexpr const char* kNameLists = "PLAYERNAMES";
} // namespace

NamingScreen::NamingScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                           FrontEnd* frontEnd, int back)
    : MenuScreen(resources, settings, stateQueue, frontEnd), back(back),
      names(std::make_unique<NameGenerator>(kNameLists))
{
}

NamingScreen::~NamingScreen() = default;

// The menu art comes first because the buttons and labels below use its textures, font and click
// sound.
void NamingScreen::CreateNaming(GraphicsDevice* device, const char* title, const std::string& sheet,
                                const std::string& sheetAlpha)
{
    LoadMenuArt(device);
    iconTexture = LoadTexture(device, sheet, sheetAlpha);
    Material* icons = FromId<Material>(iconTexture);
    const auto label = [&](const char* text, float y, bool highlighted)
    {
        return AddText(new TextLabel(device, FontTexture(), Font(), text, kCentreX, y, 1.0f, highlighted,
                                     TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    };
    AddLogo(device);
    AddMenuButton(device, kCornerX, kAcceptY, kAccept, "Accept");
    AddMenuButton(device, kCornerX, kBackY, kBack, "Back");
    label(title, kTitleY, true);
    firstButton = AddButton(MakeIconChoice(device, icons, clickSample, ChoiceSide::Left, kFirstChoice));
    secondButton = AddButton(MakeIconChoice(device, icons, clickSample, ChoiceSide::Right, kSecondChoice));
    // The line starts empty and is kept so that Render can write the name into it.
    entryLine = label("", kEntryY, false);
    AddMenuButton(device, kCentreX, kRandomNameY, kAnchorCentre, 0.0f, kCentredCaptionY, kRandomName,
                  "Random Name");
}

void NamingScreen::Update(Window* window, float seconds)
{
    name.Advance(seconds);
    MenuScreen::Update(window, seconds);
}

// The two icon ids give false too, so the derived screen has to act on them and light the choice
// itself.
bool NamingScreen::HandleNamingClick(int id)
{
    switch (id)
    {
    case kBack:
        stateQueue->RequestMenu(back, 0.0f);
        return true;
    case kAccept:
        // Unlike Enter, the button gets here with an empty name as well, so Accept must cope with
        // one.
        Accept();
        return true;
    case kRandomName:
        name.Draw(*names);
        return true;
    default:
        return false;
    }
}

void NamingScreen::OnKeyMessage(unsigned message, WParam key)
{
    // The base takes the message first: the entry reads Shift and Caps Lock from the keyboard
    // state it updates.
    MenuScreen::OnKeyMessage(message, key);
    if (name.OnKeyMessage(message, key, keyboard) == NameEntry::Outcome::Accept)
        Accept();
}

void NamingScreen::LightChoice(bool firstChosen)
{
    const Material* icons = FromId<Material>(iconTexture);
    if (firstButton)
        ShowChoice(*firstButton, IconChoiceForms(icons, ChoiceSide::Left), firstChosen);
    if (secondButton)
        ShowChoice(*secondButton, IconChoiceForms(icons, ChoiceSide::Right), !firstChosen);
}

void NamingScreen::Render(GraphicsDevice* device)
{
    // Laid out before the widgets are drawn, so a key typed or a caret blink shows in this same
    // frame.
    if (entryLine)
        entryLine->Layout(device, name.Shown(), kCentreX, kEntryY, 1.0f, false, TextLabel::kAlignCentre,
                          kVirtualScreenWidth, kVirtualScreenHeight);
    MenuScreen::Render(device);
}
