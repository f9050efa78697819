#pragma once

#include "characters/CharacterTables.h"
#include "ui/GameWindow.h"

#include <array>

// The hero's life so far on the right half of the screen: his time played and his fifteen play
// statistics, one row each under the names the characters give them. It acts on no click itself: its Close
// answers 3, which the owner turns into the journal's toggle.
class JournalWindow : public GameWindow
{
  public:
    static constexpr int kClose = 3;

    JournalWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                  AppStateQueue* stateQueue);

    // The right half at any height, x 512 included.
    bool IsMouseOver() override;
    // The hover, and the Close's click sound on a click; the id is the owner's to act on.
    void Step(const WindowStep& step) override;
    // The values of this frame, then the frame with every label bound on its own.
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;
    // Row 0 the time played, rows 1-15 the counters, for the hero bound; nothing changes without one.
    void RefreshValues(GraphicsDevice* device);

    ResourceId buttonsTexture = 0;
    std::array<TextLabel*, kStatisticCount> valueLabels{};

  private:
    void Build(GraphicsDevice* device);
};
