#pragma once

#include "app/CacheList.h"
#include "frontend/StoryPageScreen.h"

// The first intro page: the story of the valley rises beside two pictures while the narrator reads it. The
// effects are turned down under the voice and given back when the page is left; its fade-out opens the
// second page.
class IntroPageScreen : public StoryPageScreen
{
  public:
    static constexpr float kTextStart = 700.0f;
    static constexpr float kTextEnd = 50.0f;
    static constexpr float kTextSpeed = 10.0f;
    static constexpr float kTextX = 520.0f;
    // How far the effects drop under the voice and the voice rises above them, in the library's levels.
    static constexpr int kVoiceLift = 75;

    IntroPageScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd);
    ~IntroPageScreen() override;

    void Create(GraphicsDevice* device) override;
    void OnEnter() override;
    // The voice stops and the effects come back; once, however often the page and the manager call it.
    void OnLeave() override;

    // The page's story, the same on every entry.
    static const char* StoryText();

    float textOffset = kTextStart;
    // -1 while no voice plays.
    int narrationChannel = -1;

  private:
    void MoveText(float seconds) override;
    void Finish() override;

    ResourceId narration = 0;
    bool effectsLowered = false;
};
