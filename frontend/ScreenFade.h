#pragma once

#include <memory>

class GraphicsDevice;
class QuadVertexBuffer;
class Settings;

// The black a story page or the farewell fades in from and out to: a level from 0 (clear) to 255 (black),
// moving 100 a second (a whole fade takes 2.55 seconds), and the quad over the whole screen that shows it.
class ScreenFade
{
  public:
    static constexpr float kBlack = 255.0f;
    static constexpr float kLevelsPerSecond = 100.0f;

    enum class Step
    {
        Moving,
        // The step that took the level below 0 or past 255; the level is then exactly 0 or 255 and the fade
        // stands still.
        InDone,
        OutDone,
    };

    ScreenFade();
    ~ScreenFade();
    ScreenFade(const ScreenFade&) = delete;
    ScreenFade& operator=(const ScreenFade&) = delete;

    void Create(GraphicsDevice* device, const Settings& settings);
    // Black, fading in.
    void Restart();
    void FadeOut() { direction = 1.0f; }
    Step Advance(float seconds);
    // The quad in black at the level, then the overlay's blending states again, which the quad leaves off.
    void Draw(GraphicsDevice* device);
    // For a new screen size.
    void Refill(GraphicsDevice* device, const Settings& settings);

    bool Still() const { return direction == 0.0f; }

    float level = kBlack;
    // -1 fading in, +1 fading out, 0 still.
    float direction = -1.0f;

  private:
    std::unique_ptr<QuadVertexBuffer> quad;
};
