/*
 * Owns the menu screens in a table indexed by screen number and passes each frame's work to the
 * one that currentScreen names. The constructor loads the pointer and font and makes the backdrop
 * before the screens, which receive a pointer to this manager. In a frame, Update moves the
 * pointer, previews, screen and backdrop; RenderOffscreen and RenderBackdrop draw the 3D part;
 * Render draws the 2D part. Key and mouse messages arriving in between go to the current screen
 * and to the manager's own keyboard and mouse, whose pressed flags last until the end of the next
 * Update.
 */
#include "frontend/FrontEnd.h"

#include "app/BitmapFont.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "frontend/CreditsScreen.h"
#include "frontend/DescendantCreationScreen.h"
#include "frontend/DescendantDifficultyScreen.h"
#include "frontend/DescendantPetScreen.h"
#include "frontend/DifficultyScreen.h"
#include "frontend/FrontEndBackdrop.h"
#include "frontend/HeroCreationScreen.h"
#include "frontend/IntroPage2Screen.h"
#include "frontend/IntroPageScreen.h"
#include "frontend/LoadGameScreen.h"
#include "frontend/LogoScreen.h"
#include "frontend/MainMenuScreen.h"
#include "frontend/MenuScreen.h"
#include "frontend/OptionsScreen.h"
#include "frontend/PetSelectScreen.h"
#include "frontend/RetireScreen.h"
#include "platform/core/WindowControl.h"

#include <algorithm>

namespace screen = front_end_screen;

namespace
{
// The order the screens are made in; each one's Create runs before the next is made.
constexpr int kCreationOrder[] = {
    screen::kMainMenu,
    screen::kOptions,
    screen::kHeroCreation,
    screen::kPetSelection,
    screen::kDescendantCreation,
    screen::kDescendantPet,
    screen::kLoadGame,
    screen::kIntroPage,
    screen::kLogo,
    screen::kIntroPage2,
    screen::kDifficulty,
    screen::kDescendantDifficulty,
    screen::kCredits,
    screen::kRetirement,
};

// The screen object of a table entry.
std::unique_ptr<MenuScreen> MakeScreen(int index, RefManager* resources, Settings* settings,
                                       AppStateQueue* stateQueue, FrontEnd* frontEnd)
{
    // Only constructs the object; CreateScreens calls its Create once it is in the table.
    switch (index)
    {
    case screen::kMainMenu:
        return std::make_unique<MainMenuScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kCredits:
        return std::make_unique<CreditsScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kLogo:
        return std::make_unique<LogoScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kHeroCreation:
        return std::make_unique<HeroCreationScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kPetSelection:
        return std::make_unique<PetSelectScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kDifficulty:
        return std::make_unique<DifficultyScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kDescendantCreation:
        return std::make_unique<DescendantCreationScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kDescendantPet:
        return std::make_unique<DescendantPetScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kDescendantDifficulty:
        return std::make_unique<DescendantDifficultyScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kIntroPage:
        return std::make_unique<IntroPageScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kIntroPage2:
        return std::make_unique<IntroPage2Screen>(resources, settings, stateQueue, frontEnd);

    case screen::kRetirement:
        return std::make_unique<RetireScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kLoadGame:
        return std::make_unique<LoadGameScreen>(resources, settings, stateQueue, frontEnd);

    case screen::kOptions:
        return std::make_unique<OptionsScreen>(resources, settings, stateQueue, frontEnd);

    default:
        // The table's unused numbers hold no screen.
        return nullptr;
    }
}
} // namespace

// The order matters at the end: the font's metrics are set and the backdrop exists before
// CreateScreens, so a screen's Create can already use both.
FrontEnd::FrontEnd(GraphicsDevice* device, RefManager* resources, Settings* settings, Client* client,
                   AppStateQueue* stateQueue, SoundManager* soundManager)
    : stateQueue(stateQueue), settings(settings), resources(resources), soundManager(soundManager),
      client(client)
{
    pointerTexture =
        resources->AddTexture(device, "MENUS/pointer.png", "MENUS/pointeralpha.png", false, true);
    pointerImage = std::make_unique<UiImage>(device, FromId<Material>(pointerTexture), 0.0f, 0.0f,
                                             kPointerSize, kPointerSize, 0.0f, 0.0f, 1.0f, 1.0f,
                                             kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
    fontTexture = resources->AddTexture(device, "FONT/font.png", "FONT/fonta.png", false, true);
    font = resources->AddFont("FONT/font.ini");
    // When the font's id leads to no object, the interface metrics are left as they were.
    if (auto* metrics = FromId<BitmapFont>(font))
        SetInterfaceMetrics(*metrics);
    backdrop = std::make_unique<FrontEndBackdrop>(device, resources, settings, soundManager, client);
    CreateScreens(device);
}

FrontEnd::~FrontEnd()
{
    resources->ReleaseFont(font);
    resources->ReleaseTexture(fontTexture);
    resources->ReleaseTexture(pointerTexture);
    // The screens go before the backdrop, so a screen being destroyed can still reach the backdrop
    // through its manager.
    for (auto& entry : screens)
        entry.reset();
    backdrop.reset();
    pointerImage.reset();
}

void FrontEnd::CreateScreens(GraphicsDevice* device)
{
    for (const int index : kCreationOrder)
    {
        // The screen is put into the table before its Create runs. GetScreen therefore finds it
        // and those made earlier, but gives null for the later ones: while the options screen is
        // created, the main menu is there and hero creation is not.
        screens[static_cast<size_t>(index)] = MakeScreen(index, resources, settings, stateQueue, this);
        if (MenuScreen* made = screens[static_cast<size_t>(index)].get())
            made->Create(device);
    }
}

MenuScreen* FrontEnd::GetScreen(int index) const
{
    // Null stands both for a number outside the table and for an entry that holds no screen, so
    // callers test the result.
    if (index < 0 || index >= screen::kTableSize)
        return nullptr;
    return screens[static_cast<size_t>(index)].get();
}

std::unique_ptr<MenuScreen> FrontEnd::ReplaceScreen(int index, std::unique_ptr<MenuScreen> screen)
{
    // A name before :: is looked up only among namespaces, types and templates, so this finds the
    // namespace alias although the parameter is also called screen.
    if (!screen::IsScreen(index))
        return screen;
    // After the swap the parameter holds the old screen, and ownership of it passes to the caller.
    // The new one gets neither Create nor OnEnter here, even if its entry is the current one; the
    // caller sees to that.
    std::swap(screens[static_cast<size_t>(index)], screen);
    return screen;
}

void FrontEnd::SwitchScreen(int index)
{
    // Only the table's screens are asked for; any other number would leave the menus without a screen.
    if (!screen::IsScreen(index) || !GetScreen(index))
        return;
    // OnLeave runs while currentScreen still names the old screen, and the purge follows it so
    // that resources the old screen lets go of there can be dropped. Switching to the screen that
    // is already current runs both its OnLeave and its OnEnter.
    if (MenuScreen* leaving = CurrentScreen())
        leaving->OnLeave();
    resources->PurgeAll();
    // Set before OnEnter, so that code called from there finds the new screen as the current one.
    currentScreen = index;
    CurrentScreen()->OnEnter();
    // Keys and clicks gathered under the old screen would otherwise still be in the manager's
    // state when the new screen first updates.
    keyboard.Clear();
    mouse.Reset();
}

// Unlike SwitchScreen this calls no OnLeave and purges nothing, so OnEnter must cope with being
// run twice in a row.
void FrontEnd::ReenterScreen()
{
    if (MenuScreen* current = CurrentScreen())
        current->OnEnter();
    keyboard.Clear();
    mouse.Reset();
}

void FrontEnd::UpdatePointer(Window* window)
{
    // Without a window (a headless run) the cursor stays where it was put.
    if (window)
        mouse.UpdateCursor(window);
    // The cursor is converted using the screen size from the settings, since the pointer image is
    // placed in units of the virtual screen and not in window pixels.
    const MousePoint at =
        mouse.ScaledPosition(static_cast<float>(settings->GetInt(IntSetting::ScreenWidth)),
                             static_cast<float>(settings->GetInt(IntSetting::ScreenHeight)));
    pointerImage->SetPosition(static_cast<float>(at.x), static_cast<float>(at.y));
}

void FrontEnd::Update(GraphicsDevice*, Window* window, float seconds)
{
    UpdatePointer(window);
    // After a two second stall the menus advance by 0.3 seconds only, so animations and the camera
    // don't leap.
    const float step = std::min(seconds, kMaxStep);
    // The previews move before the screen's own update, so a preview that the screen replaces in
    // this frame is first animated in the next one.
    backdrop->AnimatePreviews(step);
    if (MenuScreen* current = CurrentScreen())
        current->Update(window, step);
    backdrop->Update(step);
    // Cleared last, so that a press which arrived by message since the previous frame is there for
    // the screen's update and gone in the following one.
    mouse.ClearPressed();
    keyboard.ClearPressed();
}

void FrontEnd::RenderOffscreen(GraphicsDevice* device)
{
    const MenuScreen* current = CurrentScreen();
    // Without a current screen this passes false, and the backdrop then skips its passes.
    backdrop->RenderOffscreen(device, current && current->ShowsBackdrop());
}

void FrontEnd::RenderBackdrop(GraphicsDevice* device)
{
    MenuScreen* current = CurrentScreen();
    // RenderBackdrop answers false while the backdrop is hidden or not yet loaded; RenderScene is
    // then skipped too, so it can count on the backdrop having been drawn just before it.
    if (current && backdrop->RenderBackdrop(device, current->ShowsBackdrop()))
        current->RenderScene(device);
}

void FrontEnd::Enter(GraphicsDevice* device)
{
    backdrop->Enter(device);
    RestoreSystemCursor();
}

void FrontEnd::LoadBackdropScene(GraphicsDevice* device)
{
    backdrop->LoadBackdropScene(device);
    RestoreSystemCursor();
}

void FrontEnd::LoadBackdropContent()
{
    backdrop->LoadBackdropContent();
}

void FrontEnd::ReleaseBackdropScene()
{
    backdrop->ReleaseBackdropScene();
}

void FrontEnd::CreateHeroPreview(const CharacterRecord* heroRecord, const CharacterRecord* petRecord,
                                 int32_t gender, int32_t face, int32_t hair)
{
    backdrop->CreateHeroPreview(heroRecord, petRecord, gender, face, hair);
}

void FrontEnd::CreatePetPreview(const CharacterRecord* petRecord, bool dog)
{
    backdrop->CreatePetPreview(petRecord, dog);
}

void FrontEnd::Render(GraphicsDevice* device)
{
    if (MenuScreen* current = CurrentScreen())
        current->Render(device);
    // The pointer is drawn where the last Update put it, not where the mouse has moved since.
    if (settings->GetInt(IntSetting::CustomCursor) != 0)
        pointerImage->Render(device);
}

void FrontEnd::OnKeyMessage(unsigned message, WParam key)
{
    // The screen hears of the key before the manager's keyboard records it, so a handler that
    // looks at that keyboard sees the state from before this message.
    if (MenuScreen* current = CurrentScreen())
        current->OnKeyMessage(message, key);
    keyboard.OnKeyMessage(message, key);
}

void FrontEnd::OnMouseMessage(unsigned message, WParam wParam)
{
    if (MenuScreen* current = CurrentScreen())
        current->OnMouseMessage(message, wParam);
    mouse.OnMouseMessage(message, wParam);
}

void FrontEnd::RestoreDevice(GraphicsDevice* device)
{
    // Screens that are not current are visited as well, since they were all created at the start
    // and may be switched to without another Create.
    for (auto& entry : screens)
        if (entry)
            entry->RestoreDevice(device);
    RestoreSystemCursor();
}

void FrontEnd::RestoreSystemCursor()
{
    if (settings->GetInt(IntSetting::CustomCursor) == 0)
        SetSystemCursorPicture({}, 0, 0, 0, 0);
}
