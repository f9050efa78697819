#pragma once

#include "app/ProgressScreen.h"

#include <string>

class GraphicsDevice;

// The application's loading screen until the front end's own takes its place: the progress, the notice text
// and the tip rotation. This frame is black with a plain bar for the progress; the notice text and the tips
// are kept for the front end's screen, which draws them.
class LoadingProgress : public ProgressScreen
{
  public:
    virtual void Create(GraphicsDevice* /*device*/) {}
    void Render(GraphicsDevice* device, bool ownFrame) override;

    std::string text;
    // From the end of the first load on, the screen shows a new tip at intervals.
    bool tipRotation = false;
};
