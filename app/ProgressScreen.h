#pragma once

class GraphicsDevice;

// What a long step writes its progress into and redraws after each part, so the window keeps showing that the
// game is at work: the first-run texture compression, the initial load, and the level and the running game
// while they build a level or leave one. The application owns the screen; the others are only handed it.
class ProgressScreen
{
  public:
    virtual ~ProgressScreen() = default;

    // With ownFrame the drawing is one complete frame: begin, clear, draw, end, present.
    virtual void Render(GraphicsDevice* device, bool ownFrame) = 0;

    // Percent, 0 to 100.
    float progress = 0.0f;
};
