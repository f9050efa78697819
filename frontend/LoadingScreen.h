#pragma once

#include "app/ProgressScreen.h"
#include "frontend/WidgetScreen.h"

#include <memory>
#include <string>

class TipDatabase;

// The picture shown while the program loads: a background, a progress bar, an optional logo and a tip that
// changes every 15 seconds. It is not a menu screen: nobody routes input to it and it is in no screen
// table. Whoever loads sets `progress` (and, during the one-time texture compression, `tipText`) and asks
// for a draw; a standalone draw is a whole frame (begin, clear, draw, end, present).
class LoadingScreen : public WidgetScreen, public ProgressScreen
{
  public:
    static constexpr float kTipSeconds = 15.0f;
    static constexpr float kBarWidth = 254.0f;
    static constexpr float kBarHeight = 28.0f;

    LoadingScreen(RefManager* resources, Settings* settings);
    ~LoadingScreen() override;

    // Loads the art, the font and the tips and builds the picture; once, right after construction.
    void Create(GraphicsDevice* device);
    // With tips on, a new random tip once more than 15 seconds passed since the last (or at the first
    // draw); then the bar at the progress and the tip, in the overlay pass.
    void Render(GraphicsDevice* device, bool standalone) override;

    const UiImage* GetBarImage() const { return barImage; }
    const TextLabel* GetTipLabel() const { return tipLabel; }

    // Shown under the bar; while tips are off, whatever was set last stays.
    std::string tipText;
    bool tipsOn = false;
    // Seconds of absolute time: the frame timer's; tests give their own.
    double (*clock)() = AbsoluteSeconds;

    static double AbsoluteSeconds();

  private:
    ResourceId backgroundTexture = 0;
    ResourceId barTexture = 0;
    UiImage* barImage = nullptr;
    TextLabel* tipLabel = nullptr;
    std::unique_ptr<TipDatabase> tips;
    // When the current tip was picked, by the clock; -1 before the first. Held as a double: the frame timer's
    // absolute seconds are too large for a float to tell 15 seconds apart reliably.
    double lastTipTime = -1.0;
};
