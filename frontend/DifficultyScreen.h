#pragma once

#include "frontend/MenuScreen.h"
#include "world/level/Difficulty.h"

#include <array>
#include <cstdint>

// The difficulty of a new hero's game, the step after "New Game": "Page", "Adventurer", "Hero" or
// "Legend". The choice stays lit and is kept from visit to visit ("Adventurer" at first); only Accept
// hands it to the game, then hero creation follows. Back returns to the main menu. No key does anything.
class DifficultyScreen : public MenuScreen
{
  public:
    static constexpr int kBack = 0;
    static constexpr int kAccept = 1;
    // The four difficulty buttons answer 2 to 5, difficulty 0 to 3.
    static constexpr int kFirstDifficulty = 2;
    static constexpr int kDifficultyCount = ::kDifficultyCount;

    DifficultyScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                     FrontEnd* frontEnd);

    void Create(GraphicsDevice* device) override;
    // Lights the chosen difficulty; the others light only under the cursor.
    void RenderScene(GraphicsDevice* device) override;
    int HandleMouse(Window* window) override;
    // The choice into the game, then the next screen.
    void Accept();

    int32_t difficulty = 1;
    const UiButton* GetDifficultyButton(int value) const
    {
        return difficultyButtons[static_cast<size_t>(value)];
    }

  protected:
    // Where a screen of the road leads: whether it has a way back, and the screen after it.
    struct Road
    {
        bool hasBack;
        int next;
    };
    DifficultyScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd,
                     Road road);

  private:
    Road road;
    std::array<UiButton*, kDifficultyCount> difficultyButtons{};
};
