/*
 * Lets the player pick one of two pet kinds and give the pet a name, with clicks offered to the
 * naming screen first. Clicking the other kind, or entering while the backdrop shows a different
 * one, raises previewDue; the next RenderScene() remakes the backdrop's pet and lowers the flag.
 * Accept() copies the kind and name into the game's choices and asks for the next menu.
 */
#include "frontend/PetSelectScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "frontend/FrontEndBackdrop.h"
#include "frontend/HandOver.h"
#include "world/client/Client.h"

namespace screen = front_end_screen;

PetSelectScreen::PetSelectScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                 FrontEnd* frontEnd)
    : PetSelectScreen(resources, settings, stateQueue, frontEnd, screen::kHeroCreation)
{
}

PetSelectScreen::PetSelectScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                 FrontEnd* frontEnd, int back)
    : NamingScreen(resources, settings, stateQueue, frontEnd, back)
{
}

void PetSelectScreen::Create(GraphicsDevice* device)
{
    CreateNaming(device, "Pet's Name", "MENUS/buttons2.png", "MENUS/buttons2a.png");
}

void PetSelectScreen::OnEnter()
{
    NamingScreen::OnEnter();
    name.Clear();
    // The backdrop shows the kind chosen last on any pet screen; this screen's own choice may differ.
    if (frontEnd && frontEnd->Backdrop().PetIsDog() != dogChosen)
        previewDue = true;
}

int PetSelectScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    const int id = HandleClick(mouse.WasPressed(0), true);
    // Only an id that the naming screen leaves alone can change the kind. Clicking the kind
    // already chosen changes nothing, so no preview is remade.
    if (!HandleNamingClick(id) && (id == kDog || id == kCat) && dogChosen != (id == kDog))
    {
        dogChosen = id == kDog;
        previewDue = true;
    }
    return id;
}

void PetSelectScreen::RenderScene(GraphicsDevice*)
{
    LightChoice(dogChosen);
    if (previewDue && frontEnd)
    {
        previewDue = false;
        frontEnd->CreatePetPreview(nullptr, dogChosen);
    }
}

void PetSelectScreen::Accept()
{
    // An empty name keeps the player on this screen.
    if (name.Text().empty())
        return;
    if (Client* game = GameOf(*this))
    {
        game->choices.petIsDog = dogChosen;
        game->choices.petName = name.Text();
    }
    stateQueue->RequestMenu(screen::kIntroPage, 0.0f);
}
