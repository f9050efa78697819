/*
 * Makes a master quest on each entry, gives it to the game and shows its offer text in the page's
 * label, then queues the start of the game once the page finishes. Create fills the label with the
 * first page's story, which stands there until a quest replaces it.
 */
#include "frontend/IntroPage2Screen.h"

#include "app/AppStateQueue.h"
#include "characters/Quest.h"
#include "frontend/HandOver.h"
#include "frontend/IntroPageScreen.h"
#include "world/client/Client.h"

namespace
{
constexpr float kTextX = 20.0f;
constexpr float kTextY = 200.0f;
} // namespace

IntroPage2Screen::IntroPage2Screen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                                   FrontEnd* frontEnd)
    : StoryPageScreen(resources, settings, stateQueue, frontEnd,
                      Pictures{"MENUS/intro2.png", "MENUS/intro5.png", 768.0f})
{
}

IntroPage2Screen::~IntroPage2Screen() = default;

void IntroPage2Screen::Create(GraphicsDevice* device)
{
    CreatePage(device, IntroPageScreen::StoryText(), kTextX, kTextY, 1.0f);
}

void IntroPage2Screen::OnEnter()
{
    StartPage();
    // Dropped first, so that an entry without a game leaves no quest from the last visit.
    masterQuest.reset();
    if (Client* game = GameOf(*this))
    {
        masterQuest = game->GenerateMasterQuest();
        // Without a quest of its own the game draws one when it starts, as it does for any new game.
        if (masterQuest)
            game->SetNewGameDescriptor(*masterQuest);
        else
            game->choices.masterQuest.reset();
    }
    StoryPageScreen::OnEnter();
}

void IntroPage2Screen::Render(GraphicsDevice* device)
{
    // OnEnter gets no device, so the text is set here; without a quest the label keeps what it
    // has.
    if (text && masterQuest)
        text->SetText(device, masterQuest->offerText);
    StoryPageScreen::Render(device);
}

void IntroPage2Screen::Finish()
{
    OnLeave();
    stateQueue->PushWithValues(AppStateQueue::kStateStartGame, 0, 0.0f);
}
