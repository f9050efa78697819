#include "frontend/StandInScreen.h"

#include "app/AppStateQueue.h"
#include "frontend/FrontEnd.h"
#include "world/client/Client.h"

namespace screen = front_end_screen;

namespace
{
StandInScreen::Pass PassTo(int next)
{
    return [next](StandInScreen& standIn) { standIn.stateQueue->RequestMenu(next, 0.0f); };
}

void StartGame(StandInScreen& standIn)
{
    standIn.stateQueue->Push(AppStateQueue::kStateStartGame, 0.0f);
}

// What a new hero takes from the creation screen: the first free save, and names the game draws itself.
void NewHero(StandInScreen& standIn)
{
    if (Client* client = standIn.frontEnd->client)
    {
        client->choices.heroName.clear();
        client->choices.generation = 0;
        client->SetSavePath(FindFreeSavePath());
    }
    standIn.stateQueue->RequestMenu(screen::kPetSelection, 0.0f);
}

void NewPet(StandInScreen& standIn)
{
    if (Client* client = standIn.frontEnd->client)
        client->choices.petName.clear();
    standIn.stateQueue->RequestMenu(screen::kIntroPage, 0.0f);
}

// The last intro page hands over a new master quest; without one the game draws its own.
void NewMasterQuest(StandInScreen& standIn)
{
    if (Client* client = standIn.frontEnd->client)
        client->choices.masterQuest.reset();
    StartGame(standIn);
}

// The load screen's place: the saved game written last is continued, and without one the menu comes back.
void ContinueNewest(StandInScreen& standIn)
{
    const std::vector<DirectoryEntry> saves = ListSavedGames();
    const DirectoryEntry* newest = nullptr;
    for (const DirectoryEntry& save : saves)
        if (!newest || save.writeTime > newest->writeTime)
            newest = &save;
    if (!newest || !standIn.frontEnd->client)
    {
        standIn.stateQueue->RequestMenu(screen::kMainMenu, 0.0f);
        return;
    }
    standIn.frontEnd->client->SetSavePath(SavedGamePath(newest->name));
    StartGame(standIn);
}

StandInScreen::Pass RoadOf(int index)
{
    switch (index)
    {
    case screen::kHeroCreation:
        return NewHero;
    case screen::kPetSelection:
        return NewPet;
    case screen::kLoadGame:
        return ContinueNewest;
    case screen::kIntroPage:
        return PassTo(screen::kIntroPage2);
    case screen::kIntroPage2:
        return NewMasterQuest;
    case screen::kDifficulty:
        return PassTo(screen::kHeroCreation);
    case screen::kDescendantDifficulty:
        return PassTo(screen::kDescendantCreation);
    case screen::kDescendantCreation:
        return PassTo(screen::kDescendantPet);
    case screen::kDescendantPet:
        return PassTo(screen::kIntroPage);
    default:
        // The options and the retirement lead back to the main menu.
        return PassTo(screen::kMainMenu);
    }
}
} // namespace

StandInScreen::StandInScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                             FrontEnd* frontEnd, Pass pass)
    : MenuScreen(resources, settings, stateQueue, frontEnd), pass(std::move(pass))
{
}

void StandInScreen::OnEnter()
{
    MenuScreen::OnEnter();
    pending = true;
}

void StandInScreen::Update(Window* window, float seconds)
{
    MenuScreen::Update(window, seconds);
    if (!pending || stateQueue->currentState != AppStateQueue::kStateMenus)
        return;
    pending = false;
    pass(*this);
}

std::unique_ptr<MenuScreen> MakeStandInScreen(int index, RefManager* resources, Settings* settings,
                                              AppStateQueue* stateQueue, FrontEnd* frontEnd)
{
    if (!screen::IsScreen(index))
        return nullptr;
    return std::make_unique<StandInScreen>(resources, settings, stateQueue, frontEnd, RoadOf(index));
}
