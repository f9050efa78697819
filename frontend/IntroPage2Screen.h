#pragma once

#include "frontend/StoryPageScreen.h"

#include <memory>

struct Quest;

// The second intro page: each entry makes the game's master quest anew and shows its telling beside two
// more pictures; the game keeps a copy. Its fade-out starts the game.
class IntroPage2Screen : public StoryPageScreen
{
  public:
    IntroPage2Screen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                     FrontEnd* frontEnd);
    ~IntroPage2Screen() override;

    void Create(GraphicsDevice* device) override;
    void OnEnter() override;
    // The label shows the quest's telling.
    void Render(GraphicsDevice* device) override;

    // Null without a game, or when the game's monsters hold nothing to hunt.
    const Quest* GetMasterQuest() const { return masterQuest.get(); }

  private:
    void Finish() override;

    std::unique_ptr<Quest> masterQuest;
};
