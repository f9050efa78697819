#pragma once

#include <memory>

class GraphicsDevice;
class QuadVertexBuffer;
class Settings;

// The black a screen fades in from and out to: a level from 0 (clear) to 255 (black), moving 100 a second
// unless told otherwise (a whole fade of a story page or the farewell takes 2.55 seconds), and the quad over
// the whole screen that shows it.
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

    explicit ScreenFade(float levelsPerSecond = kLevelsPerSecond);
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
    const QuadVertexBuffer* GetQuad() const { return quad.get(); }

    float level = kBlack;
    // -1 fading in, +1 fading out, 0 still.
    float direction = -1.0f;

  private:
    float speed;
    std::unique_ptr<QuadVertexBuffer> quad;
};
