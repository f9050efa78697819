#pragma once

#include <string>

class GraphicsDevice;

// What the application sets and draws of the loading screen: the progress, the notice text and the tip
// rotation. Long steps (the first-run texture compression, the initial load, leaving a game) draw a frame
// of it after each part, so the window keeps showing that the game is at work. This frame is black with a
// plain bar for the progress; the notice text and the tips are kept for the front end's screen, which
// draws them.
class LoadingProgress
{
  public:
    virtual ~LoadingProgress() = default;

    virtual void Create(GraphicsDevice* /*device*/) {}
    // With ownFrame the drawing is one complete frame: begin, clear to opaque black, draw, end, present.
    virtual void Render(GraphicsDevice* device, bool ownFrame);

    // Percent.
    float progress = 0.0f;
    std::string text;
    // From the end of the first load on, the screen shows a new tip at intervals.
    bool tipRotation = false;
};
